#include "veneerkit/socket/CTimeSocket.h"

// Placeholder bodies; the real transport follows.
CTimeSocket::CTimeSocket() = default;
CTimeSocket::~CTimeSocket() { Close(); }
int CTimeSocket::Create(unsigned, int, const QString &) { m_resetMark = 0; return 0; }
int CTimeSocket::Connect(const QString &, unsigned) { raise(Operation::Connect, 10057); }
int CTimeSocket::Send(const void *, int, int) { raise(Operation::Send, 10057); }
int CTimeSocket::Receive(void *, int, int) { raise(Operation::Receive, 10057); }
void CTimeSocket::Close() { m_fd = -1; }
int CTimeSocket::OnMessagePending() { return 1; }
int CTimeSocket::SetTimeout(quint32) { return 1; }
int CTimeSocket::KillTimeout() { return 0; }
void CTimeSocket::CancelBlockingCall() { m_cancelled = true; }
int CTimeSocket::waitReady(Wait) { return 0; }
bool CTimeSocket::guardExpired() const { return false; }
void CTimeSocket::raise(Operation, int errorCode) { throw RootException(errorCode, QString()); }
int CTimeSocket::connectTo(const QString &, unsigned) { return 0; }
