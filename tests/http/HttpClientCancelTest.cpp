// The client's cancel check: a fetch waiting on a slow or silent server is abandoned as soon as
// the check answers true, like a time-out, and the receiver is still told.
#include "HttpTestSupport.h"

#include <atomic>
#include <chrono>

using gstest::Answer;
using httptest::MockDocumentProcess;
using httptest::ServedTest;
using testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

class HttpClientCancelTest : public ServedTest
{
protected:
    // A check that starts answering true `afterMs` after the fetch began; counts its calls.
    void cancelAfter(int afterMs)
    {
        const Clock::time_point from = Clock::now();
        client.setCancelCheck([this, from, afterMs] {
            ++m_checks;
            return Clock::now() - from >= std::chrono::milliseconds(afterMs);
        });
    }

    std::atomic<int> m_checks{0};
};

TEST_F(HttpClientCancelTest, SilentServerIsAbandonedSoonAfterTheCheckSaysSo)
{
    server.on("/slow.htm", Answer::ok("late page").keptOpen().delayed(30000));
    MockDocumentProcess receiver;
    client.setDocumentProcess(&receiver);
    EXPECT_CALL(receiver, processDocument(server.url("/slow.htm"))).Times(1);
    cancelAfter(150);

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(client.fetch(server.url("/slow.htm"), 1), 1);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    EXPECT_GE(elapsed.count(), 150);
    EXPECT_LT(elapsed.count(), 1000); // far below the 5000 ms receive time-out
    EXPECT_EQ(client.getBody(), QByteArray("ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]"));
    EXPECT_GT(m_checks.load(), 1); // asked repeatedly while the receive waited
}

TEST_F(HttpClientCancelTest, TricklingAnswerIsCutWhereTheCheckStopsIt)
{
    // 200 pieces of 10 bytes, 20 ms apart: four seconds if nothing stops it.
    server.on("/trickle.htm", Answer::ok(QByteArray(2000, 'x')).inChunks(10, 20));
    cancelAfter(200);

    const Clock::time_point start = Clock::now();
    client.fetch(server.url("/trickle.htm"), 1);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    EXPECT_LT(elapsed.count(), 1000);
    EXPECT_THAT(client.getBody().toStdString(), HasSubstr("x"));
    EXPECT_THAT(client.getBody().toStdString(),
                testing::EndsWith("ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]"));
}

TEST_F(HttpClientCancelTest, CheckThatNeverFiresLeavesTheAnswerWhole)
{
    server.on("/page.htm", Answer::ok("whole page").delayed(100));
    cancelAfter(60 * 60 * 1000);

    EXPECT_EQ(client.fetch(server.url("/page.htm"), 1), 1);
    EXPECT_EQ(client.getBody(), QByteArray("whole page"));
}

} // namespace
