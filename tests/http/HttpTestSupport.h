#pragma once
// Pieces shared by the HTTP client tests: a fixture with a loopback server and a mock receiver.
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/http/IDocumentProcess.h"
#include "support/LoopbackHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace httptest {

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
