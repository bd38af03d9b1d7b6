/*
 * Hands out a socket's bytes as views into one staging array, which is refilled only when m_begin
 * has caught up with m_end.
 */
#include "gleanshot/http/ReceiveBuffer.h"

#include <algorithm>

ReceiveBuffer::ReceiveBuffer(CTimeSocket &socket)
    : m_socket(socket)
    , m_staging(kReadAheadSize)
{
}

QByteArrayView ReceiveBuffer::receive(int length)
{
    if (length <= 0)
        return {};
    if (m_begin == m_end) {
        const int received = m_socket.Receive(m_staging.data(), kReadAheadSize, 0);
        // The indices are still equal here, so the next call asks the socket again.
        if (received <= 0)
            return {};
        m_begin = 0;
        m_end = std::min(received, kReadAheadSize);
    }
    const int count = std::min(length, m_end - m_begin);
    const QByteArrayView block(m_staging.data() + m_begin, count);
    m_begin += count;
    return block;
}
