#include "gleanshot/http/ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

ReceiveBuffer::ReceiveBuffer(CTimeSocket &socket)
    : m_socket(socket)
    , m_staging(kReadAheadSize)
{
}

int ReceiveBuffer::receive(char *destination, int length)
{
    if (length <= 0)
        return 0;
    if (m_begin == m_end) {
        const int received = m_socket.Receive(m_staging.data(), kReadAheadSize, 0);
        if (received <= 0)
            return received;
        m_begin = 0;
        m_end = std::min(received, kReadAheadSize);
    }
    const int count = std::min(length, m_end - m_begin);
    std::memcpy(destination, m_staging.data() + m_begin, size_t(count));
    m_begin += count;
    return count;
}
