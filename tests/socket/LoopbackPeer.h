#pragma once
// Plain loopback sockets for the other end of CTimeSocket tests.
#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace sockettest {

// Owns one file descriptor.
class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1) : m_fd(fd) {}
    ~ScopedFd() { reset(); }
    ScopedFd(ScopedFd &&other) noexcept : m_fd(other.release()) {}
    ScopedFd &operator=(ScopedFd &&other) noexcept;
    ScopedFd(const ScopedFd &) = delete;
    ScopedFd &operator=(const ScopedFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd;
};

// A listening TCP socket on a loopback address and a port the system chooses.
class LoopbackListener
{
public:
    explicit LoopbackListener(const char *address = "127.0.0.1", int backlog = 8);

    quint16 port() const { return m_port; }
    // Waits up to timeoutMs for one connection; an invalid ScopedFd when none came.
    ScopedFd acceptOne(int timeoutMs) const;
    // Leaves the accept queue full, so that the listener answers no further connection attempt.
    // Returns the clients that fill it; they must stay open while the queue is meant to be full.
    std::vector<ScopedFd> fillAcceptQueue() const;

private:
    ScopedFd m_fd;
    quint16 m_port = 0;
};

// A port on 127.0.0.1 where nothing listens (bound once and released again).
quint16 unusedLoopbackPort();

// Sends all bytes; false on failure.
bool sendAll(int fd, const QByteArray &bytes);
// Reads until `count` bytes arrived, the peer closed, or timeoutMs passed.
QByteArray receiveBytes(int fd, int count, int timeoutMs);
// The port of the remote end of a connected socket.
quint16 peerPort(int fd);
QByteArray peerAddress(int fd);

} // namespace sockettest
