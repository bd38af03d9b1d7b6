#pragma once
// Read-ahead between CTimeSocket and the client's receive loop: the loop still takes the answer in
// blocks of 1024 bytes, but the socket is read in large pieces, so a big answer costs a few system
// calls instead of one per kilobyte. Bytes come out in the order and with the errors the socket
// gives: a failure is raised only once every byte received before it has been handed out.
#include "veneerkit/socket/CTimeSocket.h"

#include <QByteArrayView>

#include <vector>

class ReceiveBuffer
{
public:
    static constexpr int kReadAheadSize = 64 * 1024;

    explicit ReceiveBuffer(CTimeSocket &socket);

    // The next up to `length` bytes, reading the socket (one bounded Receive) only when nothing is
    // buffered. Empty once the peer has closed; socket failures raise RootException. The view
    // stays valid until the next call.
    QByteArrayView receive(int length);

private:
    CTimeSocket &m_socket;
    std::vector<char> m_staging;
    int m_begin = 0;
    int m_end = 0;
};
