// The error numbers, their messages and the exception that carries them.
#include "veneerkit/socket/RootException.h"
#include "veneerkit/socket/SocketError.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

using vk::socket::SocketOperation;
using vk::socket::socketErrorMessage;

namespace {

struct MessageCase {
    int error;
    const char *text;
};

// The numbers that have a text of their own. Both message tests depend on this list: one walks
// through it, the other picks numbers that are absent from it.
const MessageCase kListedErrors[] = {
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

struct OperationCase {
    SocketOperation operation;
    const char *word;
};

const OperationCase kOperations[] = {
    {SocketOperation::Connect, "Connect"},
    {SocketOperation::Receive, "Receive"},
    {SocketOperation::Send, "Send"},
};

} // namespace

TEST(SocketErrorMessage, EveryListedNumberHasItsTextAfterTheOperationWord)
{
    // A set drops repeats, so two operations or two rows sharing one text would bring the final
    // size below 45.
    QSet<QString> produced;
    for (const OperationCase &op : kOperations) {
        for (const MessageCase &row : kListedErrors) {
            // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which
            // number failed.
            SCOPED_TRACE(row.error);
            const QString message = socketErrorMessage(op.operation, row.error);
            EXPECT_EQ(message, QString::fromLatin1(op.word) + ' ' + QString::fromLatin1(row.text));
            produced.insert(message);
        }
        // 10061 has no row in the table and therefore stands for the fall-back text, once per
        // operation.
        const QString other = socketErrorMessage(op.operation, 10061);
        EXPECT_EQ(other, QString::fromLatin1(op.word) + " OTHERS");
        produced.insert(other);
    }
    // Three operations times fourteen listed rows plus "OTHERS": 45 different texts.
    EXPECT_EQ(produced.size(), 45);
}

TEST(SocketErrorMessage, NumbersOutsideTheListTakeTheLastRow)
{
    // 10003 and 10005 enclose the first listed number and 10094 follows the last one, so a lookup
    // by range or nearest value would fail here. Zero, a negative number and the largest 32-bit
    // int cover the extremes.
    for (int error : {0, -1, 10003, 10005, 10013, 10061, 10094, 11001, 2147483647}) {
        SCOPED_TRACE(error);
        EXPECT_EQ(socketErrorMessage(SocketOperation::Receive, error), "Receive OTHERS");
    }
}

TEST(SocketErrorMapping, PosixErrnoBecomesTheWindowsSocketsNumber)
{
    // Two errno values may share one result: EPIPE and ESHUTDOWN both give 10058. EAGAIN and
    // EWOULDBLOCK are the same number on Linux, which a list of pairs allows where a switch would
    // not compile.
    const struct {
        int errnoValue;
        int winsock;
    } cases[] = {
        {EINTR, 10004},        {EINVAL, 10022},       {EAGAIN, 10035},     {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},  {ENOTSOCK, 10038},     {EMSGSIZE, 10040},   {EOPNOTSUPP, 10045},
        {ENETDOWN, 10050},     {ENETUNREACH, 10051},  {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {ENOTCONN, 10057},     {EPIPE, 10058},        {ESHUTDOWN, 10058},  {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {EISCONN, 10056},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(vk::socket::winsockErrorFromErrno(c.errnoValue), c.winsock);
    }
    // Without a counterpart the number stays as it is, well away from every listed one.
    EXPECT_EQ(vk::socket::winsockErrorFromErrno(ENOMEM), ENOMEM);
}

TEST(SocketErrorMapping, ResolverFailuresAreHostNotFoundOrTryAgain)
{
    // A name that does not exist and a permanent resolver failure are not told apart; only the
    // temporary failure has its own number.
    EXPECT_EQ(vk::socket::winsockErrorFromResolver(EAI_NONAME), 11001);
    EXPECT_EQ(vk::socket::winsockErrorFromResolver(EAI_FAIL), 11001);
    EXPECT_EQ(vk::socket::winsockErrorFromResolver(EAI_AGAIN), 11002);
}

TEST(RootExceptionText, WhatFillsCodeAndMessageIntoTheFormat)
{
    const RootException timeout(10004, "Receive WSAEINTR WSACancelBlockingCall");
    EXPECT_EQ(timeout.what(), "ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]");
    EXPECT_EQ(timeout.GetErrorCode(), 10004);
    EXPECT_EQ(timeout.GetMessageW(), "Receive WSAEINTR WSACancelBlockingCall");

    // The minus sign must survive the formatting, and so must characters outside Latin-1, which is
    // why the text is built with fromUtf8().
    const RootException negative(-7, QString::fromUtf8("连接 OTHERS"));
    EXPECT_EQ(negative.what(), QString::fromUtf8("ErrorCode:-7 [连接 OTHERS]"));
    // A message that itself holds "%1" is taken as text, not as a place holder.
    EXPECT_EQ(RootException(1, "a %1 b").what(), "ErrorCode:1 [a %1 b]");
}

TEST(RootExceptionText, CopiesAndAssignmentsCarryBothFields)
{
    const RootException original(10061, "Connect OTHERS");
    RootException copy(original);
    EXPECT_EQ(copy.GetErrorCode(), 10061);
    EXPECT_EQ(copy.GetMessageW(), "Connect OTHERS");

    // Starts with values that differ from the original in both fields, so the expected text can
    // only come from the assignment.
    RootException assigned(0, "");
    assigned = original;
    EXPECT_EQ(assigned.what(), "ErrorCode:10061 [Connect OTHERS]");
}
