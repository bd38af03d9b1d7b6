// A server that keeps sending a byte now and then never lets a receive time out, so such a fetch
// lasts as long as the server likes; the client's cancel check (asked while the window is open)
// must still end it as soon as the window closes, however fast or slow the bytes come.
#include "HttpTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using gstest::Answer;
using httptest::MockDocumentProcess;
using httptest::ServedTest;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const QByteArray kCancelledReceive = "ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]";

// The window whose closing the cancel check reports; another thread closes it after a while, as
// the interface thread would.
class ClosingWindow
{
public:
    ~ClosingWindow()
    {
        if (m_closer.joinable())
            m_closer.join();
    }
    void closeAfter(milliseconds delay)
    {
        m_closer = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            m_closedAt = Clock::now();
            m_closed = true;
        });
    }
    bool isClosed() const { return m_closed; }
    Clock::time_point closedAt() const { return m_closedAt; }

private:
    std::thread m_closer;
    std::atomic<bool> m_closed{false};
    Clock::time_point m_closedAt{};   // written before m_closed is set, read after it is seen
};

struct TrickleCase {
    const char *name;
    int bytesPerPiece;
    int pauseMs;   // between pieces: whole answer lasts far longer than the test waits
};

class HttpClientTrickleTest : public ServedTest, public testing::WithParamInterface<TrickleCase>
{
};

// One byte every few seconds (each receive gets its byte long before its own 5 s guard), and
// single bytes faster than the client's 20 ms waiting slices; either way the fetch ends within a
// few slices of the window closing, with what came so far and the cancelled receive's text.
TEST_P(HttpClientTrickleTest, FetchEndsWhenTheWindowCloses)
{
    const TrickleCase trickle = GetParam();
    const QByteArray page(5000, 'x');
    server.on("/trickle.htm", Answer::ok(page).inChunks(trickle.bytesPerPiece, trickle.pauseMs));
    ClosingWindow window;
    client.setCancelCheck([&window] { return window.isClosed(); });
    MockDocumentProcess receiver;
    client.setDocumentProcess(&receiver);
    EXPECT_CALL(receiver, processDocument(server.url("/trickle.htm"))).Times(1);

    const Clock::time_point start = Clock::now();
    window.closeAfter(milliseconds(700));
    EXPECT_EQ(client.fetch(server.url("/trickle.htm"), 1), 1);
    const Clock::time_point end = Clock::now();

    ASSERT_TRUE(window.isClosed()) << "the fetch ended on its own before the window closed";
    const auto afterClose = std::chrono::duration_cast<milliseconds>(end - window.closedAt());
    EXPECT_LT(afterClose.count(), 300) << "fetch went on after the window closed";
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(end - start).count(), 700);
    const QByteArray body = client.getBody();
    EXPECT_TRUE(body.endsWith(kCancelledReceive)) << body.right(80).toStdString();
    EXPECT_LT(body.size() - kCancelledReceive.size(), page.size());
}

INSTANTIATE_TEST_SUITE_P(Trickles, HttpClientTrickleTest,
                         testing::Values(TrickleCase{"OneByteEveryThreeSeconds", 1, 3000},
                                         TrickleCase{"OneByteEveryTwoMilliseconds", 1, 2},
                                         TrickleCase{"TenBytesEveryFiveMilliseconds", 10, 5}),
                         [](const testing::TestParamInfo<TrickleCase> &info) { return info.param.name; });

using HttpClientClosedWindowTest = ServedTest;

// A window already closed when the fetch starts: the first wait of the fetch ends it.
TEST_F(HttpClientClosedWindowTest, TrickleFetchStartedAfterTheWindowClosedEndsAtOnce)
{
    server.on("/trickle.htm", Answer::ok(QByteArray(5000, 'x')).inChunks(1, 2));
    client.setCancelCheck([] { return true; });

    const Clock::time_point start = Clock::now();
    client.fetch(server.url("/trickle.htm"), 1);
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);

    EXPECT_LT(elapsed.count(), 300);
    // The connect or the first receive, whichever waits first, is the call abandoned.
    EXPECT_THAT(client.getBody().toStdString(),
                testing::AllOf(testing::HasSubstr("ErrorCode:10004 ["),
                               testing::EndsWith(" WSAEINTR WSACancelBlockingCall]")));
}

} // namespace
