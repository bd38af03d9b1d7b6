/*
 * Gives a test the other end of a TCP connection through plain POSIX sockets: it listens, accepts,
 * exchanges bytes and reports who is connected. A LoopbackListener hands out ScopedFd values, and
 * their holder closes the descriptors by letting go of them. The free functions work on a borrowed
 * descriptor and leave closing to the caller. Accepting and receiving wait in poll() first, so a
 * silent peer leads to an empty result instead of a hang.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sockettest {
namespace {

sockaddr_in loopbackAddress(const char *address, quint16 port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &result.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address");
    return result;
}

sockaddr_in remoteOf(int fd)
{
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    getpeername(fd, reinterpret_cast<sockaddr *>(&remote), &length);
    return remote;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd watched{fd, events, 0};
    // A hang-up or error on the descriptor also counts as ready; the caller's next socket call
    // then reports it. A timeout and a failed poll() both give false.
    return ::poll(&watched, 1, timeoutMs) > 0;
}

} // namespace

ScopedFd &ScopedFd::operator=(ScopedFd &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int ScopedFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void ScopedFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

LoopbackListener::LoopbackListener(const char *address, int backlog)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in local = loopbackAddress(address, 0);
    if (!m_fd.valid() || ::bind(m_fd.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::listen(m_fd.get(), backlog) != 0)
        throw std::runtime_error("cannot listen on loopback");
    // Binding to port 0 lets the kernel choose, so the real port has to be read back from the
    // socket.
    socklen_t length = sizeof local;
    getsockname(m_fd.get(), reinterpret_cast<sockaddr *>(&local), &length);
    m_port = ntohs(local.sin_port);
}

ScopedFd LoopbackListener::acceptOne(int timeoutMs) const
{
    if (!waitFor(m_fd.get(), POLLIN, timeoutMs))
        return ScopedFd();
    return ScopedFd(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

std::vector<ScopedFd> LoopbackListener::fillAcceptQueue() const
{
    std::vector<ScopedFd> clients;
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    getsockname(m_fd.get(), reinterpret_cast<sockaddr *>(&remote), &length);
    // Nobody accepts here, so finished handshakes pile up. On Linux a backlog of 8 holds nine of
    // them, and the tenth attempt gets no answer within 300 ms.
    for (int attempt = 0; attempt < 16; ++attempt) {
        ScopedFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(client.get(), reinterpret_cast<sockaddr *>(&remote), sizeof remote);
        const bool established = waitFor(client.get(), POLLOUT, 300);
        clients.push_back(std::move(client));
        if (!established)
            return clients; // this attempt went unanswered: the queue is full
    }
    throw std::runtime_error("the accept queue never filled");
}

quint16 unusedLoopbackPort()
{
    ScopedFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local = loopbackAddress("127.0.0.1", 0);
    ::bind(probe.get(), reinterpret_cast<sockaddr *>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(probe.get(), reinterpret_cast<sockaddr *>(&local), &length);
    return ntohs(local.sin_port);
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // One send() may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.constData() + sent,
                                 static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            sent += n;
    }
    return true;
}

QByteArray receiveBytes(int fd, int count, int timeoutMs)
{
    QByteArray received;
    char chunk[4096];
    // The timeout starts afresh for each wait. A read takes up to 4096 bytes, so with count 10 and
    // 50 bytes pending the result holds all 50.
    while (received.size() < count && waitFor(fd, POLLIN, timeoutMs)) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, n);
    }
    return received;
}

quint16 peerPort(int fd)
{
    return ntohs(remoteOf(fd).sin_port);
}

QByteArray peerAddress(int fd)
{
    const sockaddr_in remote = remoteOf(fd);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &remote.sin_addr, text, sizeof text);
    return QByteArray(text);
}

} // namespace sockettest
