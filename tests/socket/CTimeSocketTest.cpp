// CTimeSocket against plain loopback peers: the main paths, the three time-outs, errors raised as
// RootException (thrown inside veneerkit, caught here by reference) and the pump while waiting.
#include "LoopbackPeer.h"

#include "veneerkit/socket/CTimeSocket.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace sockettest;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Holds copies of what the tests compare, because the exception object is gone once the handler is
// left. `after` is the time from the start of the call until the exception was caught.
struct Raised {
    int code;
    QString message;
    QString what;
    milliseconds after;
};

// Runs one call that must fail and returns what it raised, or nothing when it did not raise.
template <typename Call>
std::optional<Raised> raisedBy(Call call)
{
    // A steady clock, so that a change of the system time during a wait of several seconds cannot
    // falsify `after`.
    const auto start = steady_clock::now();
    try {
        call();
    } catch (RootException &error) {
        // Only RootException is turned into a value. An exception of another type passes through
        // and fails the test by itself.
        return Raised{error.GetErrorCode(), error.GetMessageW(), error.what(),
                      std::chrono::duration_cast<milliseconds>(steady_clock::now() - start)};
    }
    return std::nullopt;
}

// A connected pair: `socket` is the CTimeSocket, `peer` the accepted end.
struct ConnectedPair {
    // The order of the members sets the order of destruction: first the accepted end, then the
    // socket, the listener last.
    LoopbackListener listener;
    CTimeSocket socket;
    ScopedFd peer;

    // Connect can finish before acceptOne is called, because the kernel completes the handshake
    // for a listening socket and queues the connection; one thread is therefore enough. The checks
    // are EXPECTs since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    ConnectedPair()
    {
        EXPECT_NE(socket.Create(), 0);
        EXPECT_NE(socket.Connect("127.0.0.1", listener.port()), 0);
        peer = listener.acceptOne(2000);
        EXPECT_TRUE(peer.valid());
    }
};

// A peer thread that sends `reply` after `delay` and then keeps the connection open until the
// test ends.
class DelayedReply
{
public:
    // The thread starts at once and works on its own copies of the arguments. The descriptor
    // itself is not duplicated, so the owner of `peerFd` must outlive this object. Declaring the
    // reply after the pair ensures that, as locals are destroyed in reverse order.
    DelayedReply(int peerFd, QByteArray reply, milliseconds delay)
        : m_thread([=] {
              std::this_thread::sleep_for(delay);
              sendAll(peerFd, reply);
          })
    {
    }
    // Waits until the reply has been sent. Destroying a thread that was not joined would end the
    // whole program.
    ~DelayedReply() { m_thread.join(); }

private:
    std::thread m_thread;
};

// Exposes the guard operations to the tests and counts the pump calls.
class ProbedSocket : public CTimeSocket
{
public:
    using CTimeSocket::KillTimeout;
    using CTimeSocket::SetTimeout;

    // Counts the call and then hands it to the base, so the real pumping still takes place and the
    // Qt events run.
    int OnMessagePending() override
    {
        ++pumpCalls;
        return CTimeSocket::OnMessagePending();
    }

    int pumpCalls = 0;
};

// The floor lies 100 ms below the default time-out of 5000 ms, and the ceiling leaves four seconds
// for a slow machine.
constexpr milliseconds kGuardFloor{4900};
constexpr milliseconds kGuardCeiling{9000};

// `raised` must be the time-out of `operation` ("Connect", "Send", "Receive"), after about 5 s.
void expectGuardExpired(const std::optional<Raised> &raised, const char *operation)
{
    // An ASSERT in a helper leaves only the helper. A test that goes on to read `raised` itself
    // must therefore assert it first, as the Receive test does.
    ASSERT_TRUE(raised) << operation << " did not raise";
    EXPECT_EQ(raised->code, 10004);
    EXPECT_EQ(raised->message, QString::fromLatin1(operation) + " WSAEINTR WSACancelBlockingCall");
    EXPECT_GE(raised->after, kGuardFloor);
    EXPECT_LT(raised->after, kGuardCeiling);
}

} // namespace

TEST(CTimeSocketSetup, StartsWithFiveSecondTimeoutsAndStoresAnyValue)
{
    CTimeSocket socket;
    EXPECT_EQ(socket.GetReadTimeout(), 5000u);
    EXPECT_EQ(socket.GetWriteTimeout(), 5000u);
    EXPECT_EQ(socket.GetConnectTimeout(), 5000u);
    EXPECT_EQ(socket.GetLocalPort(), 0u);

    // The three values differ in each round, so a setter that wrote to another one's field would
    // show. For UINT_MAX the additions wrap around to 0 and 1, which is well defined for unsigned
    // numbers. Values below 5000 are stored unchanged; the limit applies only when a guard is
    // started.
    for (quint32 value : {0u, 4999u, 5000u, UINT_MAX}) {
        socket.SetReadTimeout(value);
        socket.SetWriteTimeout(value + 1);
        socket.SetConnectTimeout(value + 2);
        EXPECT_EQ(socket.GetReadTimeout(), value);
        EXPECT_EQ(socket.GetWriteTimeout(), value + 1);
        EXPECT_EQ(socket.GetConnectTimeout(), value + 2);
    }
}

TEST(CTimeSocketSetup, GuardStartsAtFiveThousandMillisecondsNotBelow)
{
    ProbedSocket socket;
    // A result of 1 means that no guard was started, which is the case for 0 and up to 4999. Real
    // identifiers are above 1, so the two cannot be confused.
    EXPECT_EQ(socket.SetTimeout(0), 1);
    EXPECT_EQ(socket.SetTimeout(4999), 1);
    EXPECT_EQ(socket.KillTimeout(), 0) << "nothing was started, nothing to stop";

    const int first = socket.SetTimeout(5000);
    EXPECT_GT(first, 1);
    // Stopping a running guard gives a nonzero result and forgets it, so the second call finds
    // nothing to stop and returns 0.
    EXPECT_NE(socket.KillTimeout(), 0);
    EXPECT_EQ(socket.KillTimeout(), 0);
    EXPECT_NE(socket.SetTimeout(60000), first) << "every guard has an identifier of its own";
    // Ends the 60 second guard before the socket goes away.
    socket.KillTimeout();
}

TEST(CTimeSocketSetup, CreateRefusesUnknownTypesAndAddresses)
{
    CTimeSocket socket;
    // Types 1 and 2 are accepted further down, 3 is not. A refusal is reported by the return value
    // 0 rather than by an exception, and it leaves the socket closed.
    EXPECT_EQ(socket.Create(0, 3), 0);
    EXPECT_EQ(socket.Create(0, 1, "not-an-address"), 0);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_NE(socket.Create(0, 1, "127.0.0.1"), 0);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_NE(socket.Create(0, 2), 0);
}

TEST(CTimeSocketTransfer, LocalPortIsZeroUntilConnectedThenThePortTheSystemChose)
{
    LoopbackListener listener;
    CTimeSocket socket;
    ASSERT_NE(socket.Create(), 0);
    // Creating the socket is not enough for a port; GetLocalPort reports one only after a
    // successful Connect.
    EXPECT_EQ(socket.GetLocalPort(), 0u);
    ASSERT_NE(socket.Connect("127.0.0.1", listener.port()), 0);
    const ScopedFd peer = listener.acceptOne(2000);
    ASSERT_TRUE(peer.valid());
    EXPECT_NE(socket.GetLocalPort(), 0u);
    // The peer's view of the connection is the independent check of the number.
    EXPECT_EQ(socket.GetLocalPort(), peerPort(peer.get()));
}

TEST(CTimeSocketTransfer, ConnectsByHostNameAndFromTheGivenLocalAddress)
{
    LoopbackListener listener;
    CTimeSocket socket;
    ASSERT_NE(socket.Create(0, 1, "127.0.0.2"), 0);
    ASSERT_NE(socket.Connect("localhost", listener.port()), 0);
    const ScopedFd peer = listener.acceptOne(2000);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(peerAddress(peer.get()), "127.0.0.2");
}

TEST(CTimeSocketTransfer, SendsAllBytesAndReceivesUntilThePeerCloses)
{
    ConnectedPair pair;
    const QByteArray request(300000, 'r'); // larger than one send of the kernel buffers
    // The reader needs a thread of its own: Send returns only when all 300000 bytes are handed
    // over, and with nobody reading, the buffers would fill and the call would run into its
    // time-out.
    std::thread reader([&] {
        const QByteArray got = receiveBytes(pair.peer.get(), request.size(), 3000);
        EXPECT_EQ(got, request);
        sendAll(pair.peer.get(), "HTTP/1.0 200 OK\r\n\r\nbody");
        // Closing the peer is what lets the receive loop below end with 0. The main thread leaves
        // `pair.peer` alone until the join.
        pair.peer.reset();
    });
    EXPECT_EQ(pair.socket.Send(request.constData(), int(request.size())), int(request.size()));

    QByteArray answer;
    // Much smaller than the answer, so the 23 bytes take at least four calls (7 + 7 + 7 + 2) and
    // must be joined in order.
    char buffer[7];
    int n = 0;
    // `n` keeps the result of the last call, which must be the 0 of a closed peer. The limit of
    // 100 calls stops a socket that never reports the end.
    for (int calls = 0; calls < 100 && (n = pair.socket.Receive(buffer, sizeof buffer)) > 0; ++calls)
        answer.append(buffer, n);
    reader.join();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\n\r\nbody");
    EXPECT_EQ(pair.socket.Receive(buffer, sizeof buffer), 0) << "a closed peer stays no failure";
}

TEST(CTimeSocketTransfer, PeekLeavesTheBytesForTheNextReceive)
{
    ConnectedPair pair;
    ASSERT_TRUE(sendAll(pair.peer.get(), "abc"));
    char buffer[3];
    // The flag peeks without consuming, so the next call must return the same three bytes.
    ASSERT_EQ(pair.socket.Receive(buffer, 3, MSG_PEEK), 3);
    ASSERT_EQ(pair.socket.Receive(buffer, 3), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "abc");
}

TEST(CTimeSocketErrors, ConnectionRefusedRaisesItsOwnNumberWithTheOthersText)
{
    CTimeSocket socket;
    ASSERT_NE(socket.Create(), 0);
    const auto raised = raisedBy([&] { socket.Connect("127.0.0.1", unusedLoopbackPort()); });
    ASSERT_TRUE(raised);
    // The number tells the failures apart. The text gives only the operation and OTHERS, the same
    // as for an unresolved name further down, so a caller that needs the reason must look at the
    // code.
    EXPECT_EQ(raised->code, 10061);
    EXPECT_EQ(raised->message, "Connect OTHERS");
    EXPECT_EQ(raised->what, "ErrorCode:10061 [Connect OTHERS]");
    EXPECT_EQ(socket.GetLocalPort(), 0u);
}

// Names the resolver refuses by their form (an empty label, a label over 63 characters), so the
// lookup fails without asking any name server.
TEST(CTimeSocketErrors, ConnectToANameThatDoesNotResolveRaisesHostNotFound)
{
    for (const QString &host : {QStringLiteral("no-such-host..invalid"),
                                QString(64, QLatin1Char('x')) + QStringLiteral(".invalid")}) {
        SCOPED_TRACE(host.toStdString());
        // Each name gets a fresh socket, so the first failure cannot influence the second.
        CTimeSocket socket;
        ASSERT_NE(socket.Create(), 0);
        const auto raised = raisedBy([&] { socket.Connect(host, 80); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->code, 11001);
        EXPECT_EQ(raised->message, "Connect OTHERS");
        EXPECT_EQ(raised->what, "ErrorCode:11001 [Connect OTHERS]");
        EXPECT_EQ(socket.GetLocalPort(), 0u);
    }
}

TEST(CTimeSocketErrors, BadBufferArgumentsRaiseFaultWithoutTouchingTheSocket)
{
    ConnectedPair pair;
    char buffer[4] = {};
    // Each row is one bad call, either a negative length or a null buffer with a nonzero length.
    // All four give 10014, and the message differs only by the operation.
    const struct {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { pair.socket.Send(buffer, -1); }, "Send OTHERS"},
        {[&] { pair.socket.Send(nullptr, 4); }, "Send OTHERS"},
        {[&] { pair.socket.Receive(buffer, -1); }, "Receive OTHERS"},
        {[&] { pair.socket.Receive(nullptr, 4); }, "Receive OTHERS"},
    };
    for (const auto &c : cases) {
        const auto raised = raisedBy(c.call);
        ASSERT_TRUE(raised) << c.message;
        EXPECT_EQ(raised->code, 10014);
        EXPECT_EQ(raised->message, c.message);
    }
    // The connection is still usable.
    ASSERT_TRUE(sendAll(pair.peer.get(), "ok"));
    // The bytes sent after the four failures arrive complete, which shows that the bad calls
    // neither closed the connection nor consumed anything.
    EXPECT_EQ(pair.socket.Receive(buffer, 2), 2);
    EXPECT_EQ(QByteArray(buffer, 2), "ok");
}

TEST(CTimeSocketErrors, CallsOnASocketNeverCreatedRaiseNotASocket)
{
    CTimeSocket socket;
    char buffer[4] = {};
    // The arguments are valid here, a numeric address and a real buffer of the right length, so
    // the missing Create is the only reason to fail.
    const struct {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { socket.Connect("127.0.0.1", 80); }, "Connect WSAENOTSOCK"},
        {[&] { socket.Send(buffer, 4); }, "Send WSAENOTSOCK"},
        {[&] { socket.Receive(buffer, 4); }, "Receive WSAENOTSOCK"},
    };
    for (const auto &c : cases) {
        const auto raised = raisedBy(c.call);
        ASSERT_TRUE(raised) << c.message;
        EXPECT_EQ(raised->code, 10038);
        EXPECT_EQ(raised->message, c.message);
    }
}

TEST(CTimeSocketErrors, SendToAPeerThatResetRaisesResetOrShutdown)
{
    ConnectedPair pair;
    // Lingering switched on with a time of zero makes the close below reset the connection instead
    // of ending it in the normal way.
    const linger abort{1, 0};
    setsockopt(pair.peer.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    pair.peer.reset();

    std::optional<Raised> raised;
    const char chunk[512] = {};
    // The first sends may still succeed, since the kernel takes the bytes before the reset has
    // been noticed. The loop tries up to 50 times and stops at the first exception.
    for (int attempt = 0; attempt < 50 && !raised; ++attempt)
        raised = raisedBy([&] { pair.socket.Send(chunk, sizeof chunk); });
    ASSERT_TRUE(raised);
    // Which of the two errors comes depends on how the socket learns of the reset, so both are
    // accepted, but the text must belong to the number that was raised.
    EXPECT_TRUE(raised->code == 10054 || raised->code == 10058) << raised->code;
    EXPECT_EQ(raised->message, raised->code == 10054 ? "Send WSAECONNRESET" : "Send WSAESHUTDOWN");
}

TEST(CTimeSocketTimeouts, UnansweredConnectEndsAfterFiveSeconds)
{
    LoopbackListener listener("127.0.0.1", 0);
    // These connections occupy the accept queue, so a further connect gets no answer. They must
    // stay open until Connect has returned; letting go of them earlier could make room.
    const std::vector<ScopedFd> queued = listener.fillAcceptQueue();
    CTimeSocket socket;
    ASSERT_NE(socket.Create(), 0);
    const auto raised = raisedBy([&] { socket.Connect("127.0.0.1", listener.port()); });
    expectGuardExpired(raised, "Connect");
    EXPECT_EQ(socket.GetLocalPort(), 0u);
}

TEST(CTimeSocketTimeouts, SilentPeerEndsReceiveAfterFiveSeconds)
{
    ConnectedPair pair;
    char buffer[16];
    const auto raised = raisedBy([&] { pair.socket.Receive(buffer, sizeof buffer); });
    // Needed besides the check in expectGuardExpired, because `raised` is read again below it.
    ASSERT_TRUE(raised);
    expectGuardExpired(raised, "Receive");
    EXPECT_EQ(raised->what, "ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]");
}

TEST(CTimeSocketTimeouts, PeerThatNeverReadsEndsSendAfterFiveSeconds)
{
    ConnectedPair pair;
    const std::vector<char> flood(64 << 20, 'x'); // far more than both kernel buffers hold
    // The kernel buffers take some of the bytes before Send gets stuck. The time-out is still
    // raised as an exception, and no partial count is returned.
    const auto raised = raisedBy([&] { pair.socket.Send(flood.data(), int(flood.size())); });
    expectGuardExpired(raised, "Send");
}

TEST(CTimeSocketTimeouts, SteadilyDrainedSendStillEndsAtItsGuard)
{
    ConnectedPair pair;
    // A small send buffer makes the socket writable again every few milliseconds while the
    // reader drains it, so the call keeps making progress yet lasts far longer than its guard.
    const int sendBuffer = 64 << 10;
    ASSERT_EQ(setsockopt(pair.socket.GetSocketHandle(), SOL_SOCKET, SO_SNDBUF, &sendBuffer,
                         sizeof sendBuffer), 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char chunk[8 << 10];
        // One round reads at most 8 KiB and sleeps at least 1 ms, so the 64 MiB need at least 8192
        // rounds, over eight seconds and well past the 5 second guard. MSG_DONTWAIT keeps the
        // thread from blocking in recv, so it notices `stop` soon.
        for (int round = 0; round < 20000 && !stop; ++round) { // at most about 20 s
            ::recv(pair.peer.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            std::this_thread::sleep_for(milliseconds(1));
        }
    });
    const std::vector<char> flood(64 << 20, 'x');
    const auto raised = raisedBy([&] { pair.socket.Send(flood.data(), int(flood.size())); });
    // The reader is stopped and joined before the ASSERT, which returns from the test on failure:
    // destroying a thread that is still joinable would end the program.
    stop = true;
    reader.join();
    ASSERT_TRUE(raised) << "the whole flood went through";
    expectGuardExpired(raised, "Send");
}

// Each call is bounded by its own time-out: the call under test gets 6000 ms, the other two 5000
// and 9000 ms, so a call that took another's time-out ends a second early or three seconds late.
struct OwnTimeoutCase {
    // Serves three purposes: it selects the call to make, begins the expected message and names
    // the test.
    const char *operation;
    quint32 connectTimeout;
    quint32 writeTimeout;
    quint32 readTimeout;
};

void PrintTo(const OwnTimeoutCase &c, std::ostream *out)
{
    *out << c.operation;
}

class CTimeSocketOwnTimeout : public testing::TestWithParam<OwnTimeoutCase> {};

TEST_P(CTimeSocketOwnTimeout, EachCallEndsAtItsOwnTimeout)
{
    const OwnTimeoutCase &c = GetParam();
    const QString operation = QString::fromLatin1(c.operation);
    auto configured = [&](CTimeSocket &socket) {
        socket.SetConnectTimeout(c.connectTimeout);
        socket.SetWriteTimeout(c.writeTimeout);
        socket.SetReadTimeout(c.readTimeout);
    };
    std::optional<Raised> raised;
    if (operation == "Connect") {
        // A ConnectedPair is of no use for this case, since its constructor has already connected.
        // The listener with a filled queue leaves Connect waiting instead.
        LoopbackListener listener("127.0.0.1", 0);
        const std::vector<ScopedFd> queued = listener.fillAcceptQueue();
        CTimeSocket socket;
        configured(socket);
        ASSERT_NE(socket.Create(), 0);
        raised = raisedBy([&] { socket.Connect("127.0.0.1", listener.port()); });
    } else {
        ConnectedPair pair;
        // Set after the pair has connected, so only the call under test runs with these values.
        configured(pair.socket);
        if (operation == "Send") {
            const std::vector<char> flood(64 << 20, 'x'); // the peer never reads
            raised = raisedBy([&] { pair.socket.Send(flood.data(), int(flood.size())); });
        } else {
            char buffer[16]; // the peer never sends
            raised = raisedBy([&] { pair.socket.Receive(buffer, sizeof buffer); });
        }
    }
    ASSERT_TRUE(raised) << c.operation << " did not raise";
    EXPECT_EQ(raised->code, 10004);
    EXPECT_EQ(raised->message, operation + " WSAEINTR WSACancelBlockingCall");
    // The limits separate the three values: a call using 5000 ms would end before 5900, and one
    // using 9000 ms not before 9000.
    EXPECT_GE(raised->after, milliseconds(5900));
    EXPECT_LT(raised->after, milliseconds(9000));
}

// The numbers are the connect, write and read time-outs in this order, with 6000 in the column of
// the call under test.
INSTANTIATE_TEST_SUITE_P(Calls, CTimeSocketOwnTimeout,
                         testing::Values(OwnTimeoutCase{"Connect", 6000, 9000, 5000},
                                         OwnTimeoutCase{"Send", 9000, 6000, 5000},
                                         OwnTimeoutCase{"Receive", 5000, 9000, 6000}),
                         [](const testing::TestParamInfo<OwnTimeoutCase> &info) {
                             return std::string(info.param.operation);
                         });

TEST(CTimeSocketTimeouts, BelowFiveThousandMillisecondsACallWaitsWithoutLimit)
{
    ConnectedPair pair;
    // One below the limit, so no guard is started. The reply comes after 6 seconds, so the default
    // of 5000 ms, or a value rounded up to it, would end the call before it arrives.
    pair.socket.SetReadTimeout(4999);
    DelayedReply reply(pair.peer.get(), "late", milliseconds(6000));
    char buffer[8];
    // An exception would skip the assignment, and the -1 then fails the ASSERT before `n` is used
    // as a length.
    int n = -1;
    EXPECT_NO_THROW(n = pair.socket.Receive(buffer, sizeof buffer));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(QByteArray(buffer, n), "late");
}

TEST(CTimeSocketTimeouts, EachReceiveGetsAFreshGuard)
{
    ConnectedPair pair;
    pair.socket.SetReadTimeout(5000);
    char buffer[8];
    // Each round waits three seconds, below the guard, but both together take six. A guard left
    // over from the first round would expire during the second.
    for (int round = 0; round < 2; ++round) {
        DelayedReply reply(pair.peer.get(), "part", milliseconds(3000));
        EXPECT_EQ(pair.socket.Receive(buffer, sizeof buffer), 4) << "round " << round;
    }
}

TEST(CTimeSocketTimeouts, GuardWorksOnAThreadWithoutEventLoop)
{
    ConnectedPair pair;
    std::optional<Raised> raised;
    std::thread worker([&] {
        char buffer[16];
        raised = raisedBy([&] { pair.socket.Receive(buffer, sizeof buffer); });
    });
    // Only after the join may `raised` be read here, as the worker writes it. The worker is a
    // plain thread that runs no Qt event loop, so the guard cannot depend on one that the caller
    // provides.
    worker.join();
    expectGuardExpired(raised, "Receive");
}

TEST(CTimeSocketPump, QtEventsRunOnTheGuiThreadWhileReceiveWaits)
{
    // The pump runs Qt events, which needs an application object. It must exist before the test
    // starts.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    LoopbackListener listener;
    ProbedSocket socket;
    ASSERT_NE(socket.Create(), 0);
    ASSERT_NE(socket.Connect("127.0.0.1", listener.port()), 0);
    const ScopedFd peer = listener.acceptOne(2000);
    ASSERT_TRUE(peer.valid());

    int timerShots = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++timerShots; });
    // About ten shots fit into the second until the reply comes, and three are asked for. Nothing
    // else runs the event loop between here and the check, so they can come only from the pump
    // inside Receive.
    timer.start(100);
    DelayedReply reply(peer.get(), "done", milliseconds(1000));

    char buffer[8];
    // A timer of the thread other than the guard must not cancel the call.
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer), 4);
    timer.stop();
    EXPECT_GE(timerShots, 3) << "the timer fires while the call waits";
    // One second of waiting with a call at least every 20 ms; generous for a loaded machine.
    EXPECT_GE(socket.pumpCalls, 10);
}
