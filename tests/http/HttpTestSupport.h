#pragma once
// Pieces shared by the HTTP client tests: a fixture with a loopback server and a mock receiver.
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/http/IDocumentProcess.h"
#include "support/LoopbackHttpServer.h"
#include "veneerkit/socket/RootException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace httptest {

// A socket that answers Receive from a script of pieces, one piece (cut to the length asked for)
// per call, then closes or fails; so the reader sees exactly the splits a test chooses.
class ScriptedSocket : public CTimeSocket
{
public:
    std::deque<QByteArray> pieces;
    bool failAtEnd = false;
    std::vector<int> requestedLengths;

    int Receive(void *buffer, int length, int) override
    {
        requestedLengths.push_back(length);
        if (pieces.empty()) {
            if (failAtEnd)
                throw RootException(10054, "Receive WSAECONNRESET");
            return 0;
        }
        QByteArray piece = pieces.front();
        pieces.pop_front();
        if (piece.size() > length) {
            pieces.push_front(piece.mid(length));
            piece.truncate(length);
        }
        std::memcpy(buffer, piece.constData(), size_t(piece.size()));
        return int(piece.size());
    }
};

// A client that reads its answers from a scripted socket. Create, Connect and Send are the real
// ones, so the request still goes to a listening loopback server, whose own answer is not read.
class ScriptedClient : public HttpClient
{
public:
    explicit ScriptedClient(ScriptedSocket &socket) : HttpClient(socket) {}
};

// `bytes` cut into pieces of `size` bytes (the last one shorter).
inline std::deque<QByteArray> piecesOf(const QByteArray &bytes, qsizetype size)
{
    std::deque<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces.push_back(bytes.mid(at, size));
    return pieces;
}

class MockDocumentProcess : public IDocumentProcess
{
public:
    MOCK_METHOD(void, processDocument, (const QString &address), (override));
};

// A test with one running loopback server; skipped when port 80 cannot be bound.
class ServedTest : public testing::Test
{
protected:
    void SetUp() override { GS_SKIP_WITHOUT_SERVER(server); }

    // The raw bytes of the only request so far (a marker text when there were more or none).
    QByteArray onlyRequest() const
    {
        const auto requests = server.requests();
        return requests.size() == 1 ? requests.front() : QByteArray("<" + QByteArray::number(qsizetype(requests.size())) + " requests>");
    }

    gstest::LoopbackHttpServer server;
    HttpClient client;
};

// The request the client sends for `path` and `host` without and with a cookie text.
inline QByteArray expectedRequest(const QByteArray &path, const QByteArray &host, const QByteArray &cookieText = {})
{
    const QByteArray product = cookieText.isEmpty() ? "Tarnwell" : "Mozilla";
    QByteArray request =
        "GET " + path + " HTTP/1.0\r\n"
        "Accept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, application/xaml+xml, */*\r\n"
        "Accept-Language: zh-cn\r\n"
        "User-Agent: " + product + "/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR 1.1.4322; "
        ".NET CLR 3.0.4506.2152; .NET CLR 3.5.30729; LEN2; .NET CLR 2.0.50727; .NET4.0C; .NET4.0E)\r\n"
        "Accept-Encoding: gzip, deflate\r\n"
        "Host:" + host + "\r\n";
    if (!cookieText.isEmpty())
        request += "Cookie: " + cookieText + "\r\n";
    return request + "\r\n";
}

} // namespace httptest
