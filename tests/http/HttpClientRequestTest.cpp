// What the client puts on the wire: the two request templates, host and path splitting, cookies.
#include "HttpTestSupport.h"

#include "veneerkit/platform/CodePage.h"

using httptest::expectedRequest;
using testing::StrictMock;

namespace {

// Fetches addresses through the client from a loopback server and compares the recorded raw bytes
// with expectedRequest, so a single differing byte in the request line, headers or cookie text
// fails a test. The last tests use addresses that never reach a listening server; there the return
// value, the body text and the receiver's call are checked instead.
class HttpClientRequestTest : public httptest::ServedTest
{
protected:
    QByteArray host() const { return server.host().toLatin1(); }
};

TEST_F(HttpClientRequestTest, WithoutCookiesSendsFirstTemplateByteForByte)
{
    server.setDefault(gstest::Answer::ok("x"));
    EXPECT_EQ(client.fetch(server.url("/shop/list.htm?page=2&s=a b"), 1), 1);
    EXPECT_EQ(onlyRequest(), expectedRequest("/shop/list.htm?page=2&s=a b", host()));
}

TEST_F(HttpClientRequestTest, WithCookiesSendsSecondTemplateWithEveryEntryAndItsSeparator)
{
    server.setDefault(gstest::Answer::ok("x"));
    client.addCookie("a=1; b=2");          // as the browser's cookie store gives it
    client.addCookie("c=3");
    client.addCookie("a=1; b=2");          // same bytes again: not added twice
    client.fetch(server.url("/p"), 1);
    // Each added text is followed by "; ", the last one too, so the header value ends in a
    // separator and a blank. The repeated text leaves no trace: "a=1; b=2" and "c=3" give "a=1;
    // b=2; c=3; ".
    EXPECT_EQ(onlyRequest(), expectedRequest("/p", host(), "a=1; b=2; c=3; "));
}

TEST_F(HttpClientRequestTest, ClearedCookiesGoBackToFirstTemplate)
{
    server.setDefault(gstest::Answer::ok("x"));
    client.addCookie("a=1");
    client.clearCookies();
    client.fetch(server.url("/p"), 1);
    EXPECT_EQ(onlyRequest(), expectedRequest("/p", host()));
}

TEST_F(HttpClientRequestTest, CookieTextIsSentInAnsiCodePage)
{
    server.setDefault(gstest::Answer::ok("x"));
    client.addCookie(QString::fromUtf8("nick=小明"));
    client.fetch(server.url("/p"), 1);
    // The expected bytes are spelled out rather than converted, so a wrong conversion cannot agree
    // with itself: two characters become four bytes.
    EXPECT_EQ(onlyRequest(), expectedRequest("/p", host(), "nick=\xd0\xa1\xc3\xf7; "));
}

TEST_F(HttpClientRequestTest, SplitsHostAndPathWithoutEscaping)
{
    struct Case {
        const char *name;
        QString address;
        QByteArray path;
        QString url;   // getUrl afterwards
    };
    const QString base = server.url("");
    const QString chinese = QString::fromUtf8("/搜索?q=裙子");
    const Case cases[] = {
        {"no path", base, "/", base},
        {"root", base + "/", "/", base + "/"},
        {"blanks around", "  " + base + "/a?b=1 \t", "/a?b=1", base + "/a?b=1"},
        {"query with slashes", base + "/a/b.htm?u=http://x/y", "/a/b.htm?u=http://x/y", base + "/a/b.htm?u=http://x/y"},
        {"wide characters", base + chinese, vk::platform::wideToAnsi(chinese), base + chinese},
        {"percent left alone", base + "/a%20b", "/a%20b", base + "/a%20b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server and its recording keeps growing, so each case counts from
        // here.
        const size_t before = server.requests().size();
        // A new client per case keeps the address and state of the previous case out of this one.
        HttpClient fresh;
        EXPECT_EQ(fresh.fetch(c.address, 1), 1);
        const auto requests = server.requests();
        // Must stop the test on failure: without a new request, back() would return an earlier
        // case's request, or be undefined on an empty list.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back(), expectedRequest(c.path, host()));
        EXPECT_EQ(fresh.getUrl(), c.url);
    }
}

TEST_F(HttpClientRequestTest, AddressWithoutHostFailsAtOnceAndStillTellsReceiver)
{
    const QString addresses[] = {"https://" + server.host() + "/x", "http:///x", "http://", "", "http:"};
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        HttpClient fresh;
        StrictMock<httptest::MockDocumentProcess> receiver;
        fresh.setDocumentProcess(&receiver);
        // Without Times this means exactly one call, and StrictMock fails on a call with any other
        // address. It is verified when the receiver goes out of scope at the end of each pass.
        EXPECT_CALL(receiver, processDocument(address));
        EXPECT_EQ(fresh.fetch(address, 0), 0);
        EXPECT_EQ(fresh.getBody(), "");
        EXPECT_EQ(fresh.getUrl(), address.trimmed());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientRequestTest, PortInAddressStaysPartOfHostAndConnectFails)
{
    server.setDefault(gstest::Answer::ok("x"));
    // A failed connect still returns 1, unlike the 0 for an address without a host; the failure
    // shows only in the body text.
    EXPECT_EQ(client.fetch("http://" + server.host() + ":80/p", 1), 1);
    EXPECT_TRUE(client.getBody().startsWith("ErrorCode:")) << client.getBody().toStdString();
    EXPECT_TRUE(client.getBody().contains("[Connect ")) << client.getBody().toStdString();
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientConnect, RefusedConnectionEndsUpAsTextInBody)
{
    QString deadHost;
    {
        // Destroying the server at the end of this scope leaves an address where nothing listens
        // on port 80, so the connect below is refused.
        gstest::LoopbackHttpServer gone;
        GS_SKIP_WITHOUT_SERVER(gone);
        deadHost = gone.host();
    }
    HttpClient client;
    StrictMock<httptest::MockDocumentProcess> receiver;
    client.setDocumentProcess(&receiver);
    EXPECT_CALL(receiver, processDocument("http://" + deadHost + "/x"));
    EXPECT_EQ(client.fetch("http://" + deadHost + "/x", 0), 1);
    EXPECT_EQ(client.getBody(), "ErrorCode:10061 [Connect OTHERS]");
    EXPECT_EQ(client.getHeader("Location"), "");
}

} // namespace
