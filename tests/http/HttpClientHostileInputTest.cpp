// Outside text that could reach the request's lines: control characters in a Location value are
// percent-encoded in the next request line, and a cookie that holds one is never sent.
#include "HttpTestSupport.h"

using gstest::Answer;

namespace {

class HttpClientHostileInputTest : public httptest::ServedTest
{
protected:
    // The raw request whose target is `target`; empty when there is none.
    QByteArray requestFor(const QByteArray &target) const
    {
        for (const QByteArray &request : server.requests())
            if (request.startsWith("GET " + target + " HTTP/1.0\r\n"))
                return request;
        return {};
    }

    // True when some request has a line, between its CR LF, that holds a control byte.
    bool anyRequestLineHoldsAControlByte() const
    {
        for (QByteArray request : server.requests()) {
            request.replace("\r\n", "");
            for (const char c : request)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    return true;
        }
        return false;
    }
};

} // namespace

TEST_F(HttpClientHostileInputTest, ControlCharactersOfALocationArePercentEncodedInTheRequestLine)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"/b\nX-Injected:1", "/b%0AX-Injected:1"},
        {"/b\rX-Injected:1", "/b%0DX-Injected:1"},
        {"/c?q=\t\x01\x1f\x7f", "/c?q=%09%01%1F%7F"},
    };
    for (const auto &[location, target] : cases) {
        SCOPED_TRACE(location.toStdString());
        server.on("/a", Answer::redirect(location));
        server.on(target, Answer::ok("landed"));
        ASSERT_EQ(client.fetch(server.url("/a"), 0), 1);
        EXPECT_EQ(client.getBody(), "landed");
        EXPECT_FALSE(requestFor(target).isEmpty());
    }
    EXPECT_FALSE(anyRequestLineHoldsAControlByte());
    for (const QByteArray &request : server.requests())
        EXPECT_FALSE(request.contains("\r\nX-Injected")) << request.toStdString();
}

TEST_F(HttpClientHostileInputTest, SetCookieHoldingAControlCharacterIsDropped)
{
    server.on("/a", Answer::redirect("/b"));
    server.on("/b", Answer::redirect("/c", {{"Set-Cookie", "t=1\nX-Injected: 1"},
                                            {"Set-Cookie", "v=3\x01"},
                                            {"Set-Cookie", "u=2"}}));
    server.on("/c", Answer::ok("end"));
    ASSERT_EQ(client.fetch(server.url("/a"), 0), 1);
    ASSERT_EQ(client.getBody(), "end");
    const QByteArray last = requestFor("/c");
    EXPECT_EQ(last, httptest::expectedRequest("/c", server.host().toLatin1(), " u=2; "));
    EXPECT_FALSE(anyRequestLineHoldsAControlByte());
}

TEST_F(HttpClientHostileInputTest, BrowserCookieHoldingAControlCharacterIsNotAdded)
{
    client.addCookie(QStringLiteral("a=1\r\nX-Injected: 1"));
    client.addCookie(QStringLiteral("b=2\x7f"));
    server.on("/p", Answer::ok("page"));
    ASSERT_EQ(client.fetch(server.url("/p"), 1), 1);
    EXPECT_EQ(onlyRequest(), httptest::expectedRequest("/p", server.host().toLatin1()));

    client.addCookie(QStringLiteral("c=3; d=4"));
    ASSERT_EQ(client.fetch(server.url("/p"), 1), 1);
    EXPECT_EQ(requestFor("/p"), httptest::expectedRequest("/p", server.host().toLatin1()));
    EXPECT_EQ(server.requests().back(), httptest::expectedRequest("/p", server.host().toLatin1(), "c=3; d=4; "));
}

// An answer that starts with an empty line: the empty line is passed over and the header block
// behind it is read, however the bytes arrive.
TEST_F(HttpClientHostileInputTest, AnswerStartingWithAnEmptyLineReadsTheSameForEverySplit)
{
    const QByteArray answer = "\r\n\r\nHTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody";
    for (const int chunk : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(chunk);
        server.on("/e", chunk == 0 ? Answer::raw(answer) : Answer::raw(answer).inChunks(chunk, 2));
        ASSERT_EQ(client.fetch(server.url("/e"), 1), 1);
        EXPECT_EQ(client.getHeader("Content-Type"), " text/plain");
        EXPECT_EQ(client.getBody(), "body");
    }
}
