/*
 * Turns POSIX errno values and resolver results into Windows Sockets numbers, and those numbers
 * into short message texts. A failed call passes through in two steps: its error is first mapped
 * to a number, which then selects the text placed after the operation's word. Both lookups scan
 * constant tables and have a fallback, so an unlisted value still gives a result.
 */
#include "veneerkit/socket/SocketError.h"

#include <cerrno>
#include <netdb.h>

namespace vk::socket {
namespace {

struct ErrnoMapping {
    int errnoValue;
    int winsockError;
};

// EPIPE and ESHUTDOWN share 10058, so the mapping cannot be reversed.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},       {EMFILE, 10024},
    {EAGAIN, 10035},       {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045}, {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},      {EISCONN, 10056},
    {ENOTCONN, 10057},     {EPIPE, 10058},        {ESHUTDOWN, 10058},
    {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

struct MessageRow {
    int winsockError;
    const char *text;
};

// Fewer numbers have a text than the errno table can yield: ECONNREFUSED becomes 10061, has no row
// here, and on connect reads "Connect OTHERS".
constexpr MessageRow kMessageRows[] = {
    {10004, "WSAEINTR WSACancelBlockingCall"},
    {10022, "WSAEINVAL"},
    {10035, "WSAEWOULDBLOCK"},
    {10036, "WSAEINPROGRESS"},
    {10038, "WSAENOTSOCK"},
    {10040, "WSAEMSGSIZE"},
    {10045, "WSAEOPNOTSUPP"},
    {10050, "WSAENETDOWN"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10057, "WSAENOTCONN"},
    {10058, "WSAESHUTDOWN"},
    {10060, "WSAETIMEDOUT"},
    {10093, "WSANOTINITIALISED"},
};

constexpr const char *kOtherErrorsText = "OTHERS";

const char *operationWord(SocketOperation operation)
{
    switch (operation) {
    case SocketOperation::Connect:
        return "Connect";
    case SocketOperation::Send:
        return "Send";
    case SocketOperation::Receive:
        return "Receive";
    }
    // Reached only by a value outside the three enumerators; the message then starts with the
    // space.
    return "";
}

const char *errorText(int winsockError)
{
    for (const MessageRow &row : kMessageRows) {
        if (row.winsockError == winsockError)
            return row.text;
    }
    return kOtherErrorsText;
}

} // namespace

int winsockErrorFromErrno(int errnoValue)
{
    for (const ErrnoMapping &mapping : kErrnoMappings) {
        if (mapping.errnoValue == errnoValue)
            return mapping.winsockError;
    }
    return errnoValue;
}

int winsockErrorFromResolver(int gaiError)
{
    // A result of 0 also gives 11001, which covers a lookup that succeeds but returns no address.
    return gaiError == EAI_AGAIN ? kWsaTryAgain : kWsaHostNotFound;
}

QString socketErrorMessage(SocketOperation operation, int winsockError)
{
    return QString::fromLatin1(operationWord(operation)) + QLatin1Char(' ')
           + QString::fromLatin1(errorText(winsockError));
}

} // namespace vk::socket
