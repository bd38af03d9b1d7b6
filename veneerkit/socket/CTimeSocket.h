#pragma once
// A blocking TCP socket whose connect, send and receive are each bounded by a time-out of their own.
// Every failure of those three calls is raised as RootException; a time-out fails with 10004
// (WSAEINTR) and the operation's "WSAEINTR WSACancelBlockingCall" message.
//
// While a call waits, OnMessagePending is called at least every 20 ms. On the thread of the
// QCoreApplication it processes pending Qt events, so windows stay responsive during a download.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/socket/RootException.h"
#include "veneerkit/socket/SocketError.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>

class VENEERKIT_API CTimeSocket
{
public:
    // Time-outs below this many milliseconds start no guard: the call may wait without limit.
    static constexpr quint32 kMinimumGuardedTimeout = 5000;
    static constexpr quint32 kDefaultTimeout = 5000;
    static constexpr int kStreamSocket = 1;
    static constexpr int kDatagramSocket = 2;

    CTimeSocket();
    virtual ~CTimeSocket();
    CTimeSocket(const CTimeSocket &) = delete;
    CTimeSocket &operator=(const CTimeSocket &) = delete;

    void SetReadTimeout(quint32 ms) { m_readTimeout = ms; }
    quint32 GetReadTimeout() const { return m_readTimeout; }
    void SetWriteTimeout(quint32 ms) { m_writeTimeout = ms; }
    quint32 GetWriteTimeout() const { return m_writeTimeout; }
    void SetConnectTimeout(quint32 ms) { m_connectTimeout = ms; }
    quint32 GetConnectTimeout() const { return m_connectTimeout; }

    // The local port recorded by the last successful Connect; 0 before.
    quint32 GetLocalPort() const { return m_localPort; }
    void ResetLocalPort() { m_resetMark = 1; }

    // Opens the socket of the given type (1 = stream, 2 = datagram) on the given local address
    // (empty = any) and a port the system chooses; the port argument is not used. Nonzero on
    // success, 0 on failure (no exception). An open socket is closed first.
    int Create(unsigned port = 0, int socketType = kStreamSocket, const QString &localAddress = {});
    // Connects to a host name or dotted address. Nonzero on success; failures raise RootException.
    int Connect(const QString &host, unsigned port);
    // Send blocks until all `len` bytes are handed to the system and returns `len`; Receive
    // returns what one receive brings, 0 once the peer has closed. Flags: MSG_OOB, MSG_PEEK.
    // Failures raise RootException.
    virtual int Send(const void *buf, int len, int flags = 0);
    virtual int Receive(void *buf, int len, int flags = 0);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The native descriptor, -1 when closed; for socket options the class does not offer.
    int GetSocketHandle() const { return m_fd; }

    // A question asked each time OnMessagePending runs (at least every 20 ms while a call waits):
    // when it answers true, the waiting call is cancelled and fails with 10004, as on a time-out.
    // Lets an owner abandon a connect, send or receive in progress. Empty: never asked.
    void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    // Called while a blocking call waits. Returns 0 when it cancelled the call (the guard expired
    // or the cancel check said so), otherwise 1. On the GUI thread it also processes pending Qt
    // events.
    virtual int OnMessagePending();

protected:
    // Starts the guard of one blocking call: below 5000 ms starts nothing and returns 1, otherwise
    // starts a deadline of that length and returns its identifier.
    int SetTimeout(quint32 ms);
    // Stops the guard whose identifier is stored; nonzero when one was running.
    int KillTimeout();
    // Cancels the blocking call in progress: it fails with 10004.
    void CancelBlockingCall();

private:
    enum class Wait { Read, Write };

    // Each returns 0 or the Windows Sockets number of the failure.
    int connectTo(const QString &host, unsigned port);
    int sendAll(const char *buf, int len, int flags, int *sent);
    int receiveSome(void *buf, int len, int flags, int *received);
    int waitReady(Wait direction);

    void beginGuardedCall(quint32 timeout);
    bool guardExpired() const;
    [[noreturn]] static void raise(vk::socket::SocketOperation operation, int errorCode);

    quint32 m_readTimeout = kDefaultTimeout;
    quint32 m_connectTimeout = kDefaultTimeout;
    quint32 m_writeTimeout = kDefaultTimeout;
    int m_timerId = 0;
    quint32 m_localPort = 0;
    qint32 m_resetMark = 0;

    int m_fd = -1;
    bool m_cancelled = false;
    std::function<bool()> m_cancelCheck;
    std::chrono::steady_clock::time_point m_deadline{};
    std::chrono::steady_clock::time_point m_lastPump{};
};
