#include "veneerkit/socket/CTimeSocket.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using vk::socket::SocketOperation;

namespace {

// The longest a waiting call goes without calling OnMessagePending.
constexpr int kPumpIntervalMs = 20;

// Guard identifiers, unique within the process like thread timer identifiers; they start above
// 1 so they never look like the "nothing started" result of SetTimeout.
std::atomic<int> g_nextGuardId{0x100};

bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Only the out-of-band and peek flags have a meaning for these calls; their numbers are the same
// here as under Windows Sockets. Writing to a closed peer must fail with EPIPE, not raise SIGPIPE.
int nativeFlags(int flags)
{
    return (flags & (MSG_OOB | MSG_PEEK)) | MSG_NOSIGNAL;
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// A dotted address directly, a host name through the resolver. Returns 0 or the Windows Sockets
// number of the failure.
int resolveIpv4(const QString &host, unsigned port, sockaddr_in *address)
{
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    const QByteArray name = host.toUtf8();
    if (inet_pton(AF_INET, name.constData(), &address->sin_addr) == 1)
        return 0;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int result = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (result != 0 || !found)
        return vk::socket::winsockErrorFromResolver(result);
    address->sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

// 0 when a send or receive may start on `fd` with this buffer, else the Windows Sockets number.
int transferArgumentsError(int fd, const void *buf, int len)
{
    if (fd < 0)
        return vk::socket::kWsaEnotsock;
    if (len < 0 || (!buf && len > 0))
        return vk::socket::kWsaEfault;
    return 0;
}

} // namespace

CTimeSocket::CTimeSocket() = default;

CTimeSocket::~CTimeSocket()
{
    Close();
}

int CTimeSocket::Create(unsigned /*port: the system chooses*/, int socketType,
                        const QString &localAddress)
{
    m_resetMark = 0;
    Close();
    if (socketType != kStreamSocket && socketType != kDatagramSocket)
        return 0;
    const int type = socketType == kStreamSocket ? SOCK_STREAM : SOCK_DGRAM;
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    if (!localAddress.isEmpty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        const QByteArray address = localAddress.toUtf8();
        if (inet_pton(AF_INET, address.constData(), &local.sin_addr) != 1
            || ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            ::close(fd);
            return 0;
        }
    }
    m_fd = fd;
    return 1;
}

void CTimeSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CTimeSocket::Connect(const QString &host, unsigned port)
{
    beginGuardedCall(m_connectTimeout);
    const int error = connectTo(host, port);
    KillTimeout();
    if (error != 0)
        raise(SocketOperation::Connect, error);
    return 1;
}

int CTimeSocket::Send(const void *buf, int len, int flags)
{
    beginGuardedCall(m_writeTimeout);
    int sent = 0;
    const int error = sendAll(static_cast<const char *>(buf), len, flags, &sent);
    KillTimeout();
    if (error != 0)
        raise(SocketOperation::Send, error);
    return sent;
}

int CTimeSocket::Receive(void *buf, int len, int flags)
{
    beginGuardedCall(m_readTimeout);
    int received = 0;
    const int error = receiveSome(buf, len, flags, &received);
    KillTimeout();
    if (error != 0)
        raise(SocketOperation::Receive, error);
    return received;
}

int CTimeSocket::OnMessagePending()
{
    if (guardExpired() || (m_cancelCheck && m_cancelCheck())) {
        CancelBlockingCall();
        return 0;
    }
    if (onGuiThread())
        QCoreApplication::processEvents();
    return 1;
}

int CTimeSocket::SetTimeout(quint32 ms)
{
    if (ms < kMinimumGuardedTimeout)
        return 1;
    m_timerId = g_nextGuardId.fetch_add(1, std::memory_order_relaxed);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return m_timerId;
}

int CTimeSocket::KillTimeout()
{
    if (m_timerId == 0)
        return 0;
    m_timerId = 0;
    return 1;
}

void CTimeSocket::CancelBlockingCall()
{
    m_cancelled = true;
}

// The pump's clock is not restarted: it runs on across calls, so a peer that sends a byte now
// and then, each ending one short wait, still cannot keep OnMessagePending (and with it the
// cancel check) from running every 20 ms.
void CTimeSocket::beginGuardedCall(quint32 timeout)
{
    m_cancelled = false;
    SetTimeout(timeout);
}

bool CTimeSocket::guardExpired() const
{
    return m_timerId != 0 && std::chrono::steady_clock::now() >= m_deadline;
}

void CTimeSocket::raise(SocketOperation operation, int errorCode)
{
    throw RootException(errorCode, vk::socket::socketErrorMessage(operation, errorCode));
}

int CTimeSocket::connectTo(const QString &host, unsigned port)
{
    if (m_fd < 0)
        return vk::socket::kWsaEnotsock;
    sockaddr_in remote{};
    if (const int error = resolveIpv4(host, port, &remote))
        return error;
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            return vk::socket::winsockErrorFromErrno(errno);
        if (const int error = waitReady(Wait::Write))
            return error;
        int pending = 0;
        socklen_t length = sizeof pending;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
            return vk::socket::winsockErrorFromErrno(errno);
        if (pending != 0)
            return vk::socket::winsockErrorFromErrno(pending);
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return vk::socket::winsockErrorFromErrno(errno);
    m_localPort = ntohs(local.sin_port);
    return 0;
}

int CTimeSocket::sendAll(const char *buf, int len, int flags, int *sent)
{
    if (const int error = transferArgumentsError(m_fd, buf, len))
        return error;
    while (*sent < len) {
        const ssize_t n = ::send(m_fd, buf + *sent, static_cast<size_t>(len - *sent),
                                 nativeFlags(flags));
        if (n >= 0) {
            *sent += static_cast<int>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!wouldBlock(errno))
            return vk::socket::winsockErrorFromErrno(errno);
        if (const int error = waitReady(Wait::Write))
            return error;
    }
    return 0;
}

int CTimeSocket::receiveSome(void *buf, int len, int flags, int *received)
{
    if (const int error = transferArgumentsError(m_fd, buf, len))
        return error;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buf, static_cast<size_t>(len), nativeFlags(flags));
        if (n >= 0) {
            *received = static_cast<int>(n);
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (!wouldBlock(errno))
            return vk::socket::winsockErrorFromErrno(errno);
        if (const int error = waitReady(Wait::Read))
            return error;
    }
}

int CTimeSocket::waitReady(Wait direction)
{
    using std::chrono::milliseconds;
    constexpr milliseconds kPumpInterval{kPumpIntervalMs};
    pollfd watched{};
    watched.fd = m_fd;
    watched.events = direction == Wait::Read ? POLLIN : POLLOUT;
    for (;;) {
        const auto sincePump = std::chrono::duration_cast<milliseconds>(
            std::chrono::steady_clock::now() - m_lastPump);
        const int sliceMs = static_cast<int>(std::max(milliseconds(0), kPumpInterval - sincePump).count());
        watched.revents = 0;
        const int ready = ::poll(&watched, 1, sliceMs);
        if (ready < 0 && errno != EINTR)
            return vk::socket::winsockErrorFromErrno(errno);
        // Also when the socket keeps becoming ready, so a trickling peer cannot starve the pump
        // (and with it the guard) during a long call.
        if (ready <= 0 || std::chrono::steady_clock::now() - m_lastPump >= kPumpInterval) {
            m_lastPump = std::chrono::steady_clock::now();
            OnMessagePending();
            if (m_cancelled) {
                m_cancelled = false;
                return vk::socket::kWsaEintr;
            }
        }
        if (ready > 0)
            return 0; // readable, writable, or an error that the retried call reports
    }
}
