#pragma once
// Windows Sockets error numbers, their mapping from POSIX errno, and the fixed messages that
// CTimeSocket raises with them.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QString>

namespace vk::socket {

enum class SocketOperation { Connect, Send, Receive };

// The Windows Sockets numbers this library reports.
inline constexpr int kWsaEintr = 10004;
inline constexpr int kWsaEfault = 10014;
inline constexpr int kWsaEinval = 10022;
inline constexpr int kWsaEwouldblock = 10035;
inline constexpr int kWsaEinprogress = 10036;
inline constexpr int kWsaEnotsock = 10038;
inline constexpr int kWsaEconnrefused = 10061;
inline constexpr int kWsaHostNotFound = 11001;
inline constexpr int kWsaTryAgain = 11002;

// The Windows Sockets number of a POSIX errno value. A value without a Windows Sockets
// counterpart is passed on unchanged (it is far below 10000, so it never meets a listed number).
VENEERKIT_API int winsockErrorFromErrno(int errnoValue);

// The Windows Sockets number of a getaddrinfo failure: 11002 for a temporary failure, otherwise
// 11001 (the host is not known).
VENEERKIT_API int winsockErrorFromResolver(int gaiError);

// "<operation> <text>", e.g. "Receive WSAEINTR WSACancelBlockingCall"; numbers without a text of
// their own give "<operation> OTHERS".
VENEERKIT_API QString socketErrorMessage(SocketOperation operation, int winsockError);

} // namespace vk::socket
