// Following "Location" answers: how the next address is made, which cookies are collected, when a
// fetch fails, what the receiver hears, and a receiver that fetches again.
#include "HttpTestSupport.h"

using gstest::Answer;
using httptest::expectedRequest;
using testing::InSequence;
using testing::StrictMock;

namespace {

class HttpClientRedirectTest : public httptest::ServedTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the mock becomes the client's receiver for each test of
        // this class.
        ServedTest::SetUp();
        client.setDocumentProcess(&receiver);
    }

    QByteArray host() const { return server.host().toLatin1(); }

    // Being strict, the mock fails a test on a call that was not announced, so each test states
    // its expected calls before it fetches.
    StrictMock<httptest::MockDocumentProcess> receiver;
};

TEST_F(HttpClientRedirectTest, RelativeLocationIsJoinedToHostOfFetchedAddress)
{
    server.on("/start", Answer::redirect("/next?a=1"));
    server.on("/next?a=1", Answer::ok("arrived"));
    // The receiver is told the address first asked for, while getUrl afterwards gives the address
    // that was reached. It hears once for the whole fetch, not once per hop.
    EXPECT_CALL(receiver, processDocument(server.url("/start")));
    EXPECT_EQ(client.fetch(server.url("/start"), 0), 1);
    EXPECT_EQ(client.getBody(), "arrived");
    EXPECT_EQ(client.getUrl(), server.url("/next?a=1"));
    EXPECT_EQ(server.targets(), (std::vector<QByteArray>{"/start", "/next?a=1"}));
}

TEST_F(HttpClientRedirectTest, AddressWithoutPathGivesItsWholeRestAsHost)
{
    server.on("/", Answer::redirect("/home"));
    server.on("/home", Answer::ok("home"));
    EXPECT_CALL(receiver, processDocument(server.url("")));
    EXPECT_EQ(client.fetch(server.url(""), 0), 1);
    EXPECT_EQ(client.getUrl(), server.url("/home"));
}

TEST_F(HttpClientRedirectTest, AbsoluteLocationIsRequestedAsItIsAndRelativeOnesStayOnFirstHost)
{
    gstest::LoopbackHttpServer other;
    ASSERT_TRUE(other.isListening());
    server.on("/start", Answer::redirect(other.url("/there").toLatin1()));
    other.on("/there", Answer::redirect("/back"));   // relative: joined to the first host, not this one
    server.on("/back", Answer::ok("done"));
    EXPECT_CALL(receiver, processDocument(server.url("/start")));
    EXPECT_EQ(client.fetch(server.url("/start"), 0), 1);
    EXPECT_EQ(client.getBody(), "done");
    EXPECT_EQ(server.targets(), (std::vector<QByteArray>{"/start", "/back"}));
    // The second server sees one request, and its Host line names that server. The relative
    // "/back" it answers with went to the first server, as the targets above show.
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0], expectedRequest("/there", other.host().toLatin1()));
}

TEST_F(HttpClientRedirectTest, LocationWithoutSchemeLosesItsFirstSevenCharacters)
{
    // "xxxxxxx" stands where "http://" would be.
    server.on("/start", Answer::redirect("xxxxxxx" + host() + "/plain"));
    server.on("/plain", Answer::ok("plain"));
    EXPECT_CALL(receiver, processDocument(server.url("/start")));
    EXPECT_EQ(client.fetch(server.url("/start"), 0), 1);
    EXPECT_EQ(client.getBody(), "plain");
}

TEST_F(HttpClientRedirectTest, NoRedirectReturnsTheLocationAnswerItself)
{
    server.on("/start", Answer::redirect("/next", {{"Set-Cookie", "t=1"}}));
    EXPECT_CALL(receiver, processDocument(server.url("/start")));
    EXPECT_EQ(client.fetch(server.url("/start"), 1), 1);
    // The client stays on the answer with the Location: its headers can be read, and getUrl is
    // still the address asked for.
    EXPECT_EQ(client.getHeader("Location"), " /next");
    EXPECT_EQ(client.getUrl(), server.url("/start"));
    EXPECT_CALL(receiver, processDocument(server.url("/other")));
    client.fetch(server.url("/other"), 1);   // the Set-Cookie above was not collected
    EXPECT_EQ(server.requests().back(), expectedRequest("/other", host()));
}

TEST_F(HttpClientRedirectTest, CollectsExactSetCookieOfFollowedHopsOnly)
{
    server.on("/start", Answer::redirect("/h1", {{"Set-Cookie", "first=1"}}));
    server.on("/h1", Answer::redirect("/h2", {{"Set-Cookie", "t=1; path=/"}, {"set-cookie", "low=1"},
                                              {"SET-COOKIE", "up=1"}}));
    server.on("/h2", Answer::redirect("/h3", {{"Set-Cookie", "t=1; path=/"}}));
    server.on("/h3", Answer::ok("end"));
    client.addCookie("a=1");
    // Two calls are expected because this test fetches /start twice: once through the redirects
    // and once for the plain page at the end.
    EXPECT_CALL(receiver, processDocument(server.url("/start"))).Times(2);
    EXPECT_EQ(client.fetch(server.url("/start"), 0), 1);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The cookie set by /start is missing here: the answer to the address first asked for is not
    // collected from, just those of the hops behind it.
    EXPECT_EQ(requests[1], expectedRequest("/h1", host(), "a=1; "));
    // A collected value keeps the blank behind its colon and gets "; " appended, so "a=1; " and "
    // t=1; path=/; " meet with two blanks. Attributes such as path are sent along unparsed. The
    // two other spellings of the header name are ignored, since collecting goes by the exact
    // "Set-Cookie".
    EXPECT_EQ(requests[2], expectedRequest("/h2", host(), "a=1;  t=1; path=/; "));
    // The same cookie from a second hop is added again; the list does not remove duplicates.
    EXPECT_EQ(requests[3], expectedRequest("/h3", host(), "a=1;  t=1; path=/;  t=1; path=/; "));

    // The collected values stay for later fetches, until the list is cleared.
    server.on("/start", Answer::ok("again"));
    client.fetch(server.url("/start"), 0);
    EXPECT_EQ(server.requests().back(), expectedRequest("/start", host(), "a=1;  t=1; path=/;  t=1; path=/; "));
}

TEST_F(HttpClientRedirectTest, FailingHopFailsFetchWithoutTellingReceiver)
{
    struct Case {
        const char *name;
        QByteArray location;
    };
    const Case cases[] = {
        {"https address", "https://" + host() + "/secure"},
        {"no host", "http:///x"},
        {"undecodable body", "/broken"},
    };
    // Fetched directly, an undecodable body is still reported to the receiver. Here it comes on a
    // hop, where the fetch returns 0 without a call.
    server.on("/broken", Answer::compressed("x", "raw-deflate"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/start", Answer::redirect(c.location));
        EXPECT_CALL(receiver, processDocument(testing::_)).Times(0);
        EXPECT_EQ(client.fetch(server.url("/start"), 0), 0);
        // Checking and clearing in each round ties an unwanted call to the row that made it and
        // keeps expectations from piling up over the loop.
        testing::Mock::VerifyAndClearExpectations(&receiver);
    }
}

TEST_F(HttpClientRedirectTest, SocketFailureOnHopStillCountsAsDone)
{
    // The server lives just for the inner block. Once it is gone nothing listens on its port, so
    // connecting to the remembered host fails.
    QString deadHost;
    {
        gstest::LoopbackHttpServer gone;
        ASSERT_TRUE(gone.isListening());
        deadHost = gone.host();
    }
    server.on("/start", Answer::redirect(("http://" + deadHost + "/x").toLatin1()));
    EXPECT_CALL(receiver, processDocument(server.url("/start")));
    EXPECT_EQ(client.fetch(server.url("/start"), 0), 1);
    // A failed connection leaves its text as the body and the hop counts as answered, unlike the
    // failing hops of the test above: the result is 1 and the receiver is told.
    EXPECT_EQ(client.getBody(), "ErrorCode:10061 [Connect OTHERS]");
}

// The client follows at most this many "Location" hops in one fetch.
constexpr int kRedirectLimit = 20;

TEST_F(HttpClientRedirectTest, StopsAfterTwentyHops)
{
    // /r0 -> /r1 -> ... -> /r<length>, which answers with a page.
    for (int length : {kRedirectLimit, kRedirectLimit + 1}) {
        SCOPED_TRACE(length);
        // A new server for each length starts its request count at zero.
        gstest::LoopbackHttpServer chain;
        ASSERT_TRUE(chain.isListening());
        for (int i = 0; i < length; ++i)
            chain.on("/r" + QByteArray::number(i), Answer::redirect("/r" + QByteArray::number(i + 1)));
        chain.on("/r" + QByteArray::number(length), Answer::ok("end of chain"));
        const bool withinLimit = length <= kRedirectLimit;
        EXPECT_CALL(receiver, processDocument(chain.url("/r0"))).Times(withinLimit ? 1 : 0);
        EXPECT_EQ(client.fetch(chain.url("/r0"), 0), withinLimit ? 1 : 0);
        // Length 20 takes 21 requests, the first address plus 20 hops, and ends on the page. With
        // length 21 the request for /r20 brings one more Location, which is not followed, so there
        // are again 21 requests but the fetch returns 0.
        EXPECT_EQ(chain.requests().size(), size_t(std::min(length, kRedirectLimit) + 1));
        testing::Mock::VerifyAndClearExpectations(&receiver);
    }
}

TEST_F(HttpClientRedirectTest, EndlessRedirectLoopEnds)
{
    server.on("/loop", Answer::redirect("/loop"));
    EXPECT_CALL(receiver, processDocument(testing::_)).Times(0);
    EXPECT_EQ(client.fetch(server.url("/loop"), 0), 0);
    EXPECT_EQ(server.requests().size(), size_t(kRedirectLimit + 1));
}

// A receiver that walks a chain of pages by fetching the next one from inside the callback, as
// the shop crawl does.
class PageWalker : public IDocumentProcess
{
public:
    PageWalker(HttpClient &client, gstest::LoopbackHttpServer &server) : m_client(client), m_server(server) {}

    void processDocument(const QString &address) override
    {
        // The body has to be stored before the nested fetch, which replaces what the client holds.
        visited.push_back({address, m_client.getBody()});
        // The count of visits is also the number of the next page. Page 0 fetches page 1, whose
        // call fetches page 2; there next is 3 and the nesting ends. The results are pushed as the
        // calls return, so the one for page 2 comes first.
        const int next = int(visited.size());
        if (next < 3)
            nestedResults.push_back(m_client.fetch(m_server.url("/page" + QString::number(next)), 1));
    }

    std::vector<std::pair<QString, QByteArray>> visited;
    std::vector<int> nestedResults;

private:
    HttpClient &m_client;
    gstest::LoopbackHttpServer &m_server;
};

TEST_F(HttpClientRedirectTest, ReceiverMayFetchAgainFromInsideTheCall)
{
    for (int i = 0; i < 3; ++i)
        server.on("/page" + QByteArray::number(i), Answer::ok("body " + QByteArray::number(i)));
    PageWalker walker(client, server);
    // This replaces the strict mock set in SetUp, so the calls go to the walker alone.
    client.setDocumentProcess(&walker);
    EXPECT_EQ(client.fetch(server.url("/page0"), 1), 1);
    // An assertion that stops the test is needed here, because the loop below reads three entries
    // by index.
    ASSERT_EQ(walker.visited.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(walker.visited[i].first, server.url("/page" + QString::number(i)));
        EXPECT_EQ(walker.visited[i].second, "body " + QByteArray::number(i));
    }
    EXPECT_EQ(walker.nestedResults, (std::vector<int>{1, 1}));
    EXPECT_EQ(client.getUrl(), server.url("/page2"));   // the nested fetch's state remains
    EXPECT_EQ(client.getBody(), "body 2");
}

} // namespace
