#include "gleanshot/http/HttpClient.h"

#include "gleanshot/http/BodyDecoder.h"
#include "gleanshot/http/CharsetTransferUtil.h"
#include "gleanshot/http/ReceiveBuffer.h"
#include "veneerkit/platform/CodePage.h"
#include "veneerkit/socket/RootException.h"

#include <algorithm>

using vk::platform::ansiToWide;
using vk::platform::wideToAnsi;

namespace {

constexpr unsigned kHttpPort = 80;
constexpr int kReceiveBlockSize = 1024;
constexpr qsizetype kSchemeLength = 7;   // "http://", dropped without a test
// A "Content-Length" only sizes the body's first allocation (the answer still ends when the server
// closes); larger claims are not trusted with more than this.
constexpr qsizetype kMaxPreallocation = 64 * 1024 * 1024;
const QByteArray kHeaderBlockEnd = "\r\n\r\n";

constexpr const char *kAcceptLine =
    "Accept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, "
    "application/xaml+xml, */*\r\n";
constexpr const char *kUserAgentRest =
    "/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR 1.1.4322; .NET CLR 3.0.4506.2152; "
    ".NET CLR 3.5.30729; LEN2; .NET CLR 2.0.50727; .NET4.0C; .NET4.0E)\r\n";

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The decimal number at the start of `text` (no sign, no blanks); 0 when there is none.
int leadingNumber(const QByteArray &text)
{
    int value = 0;
    for (qsizetype i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

// ---- public operations --------------------------------------------------------------------------

int HttpClient::fetch(const QString &address, int noRedirect)
{
    const QString requested = address;   // the receiver may start a nested fetch on this client
    if (sendRequest(requested) == -1) {
        notifyReceiver(requested);
        return 0;
    }
    if (noRedirect == 0) {
        QByteArray next = getHeader("Location");
        for (int hops = 0; !next.isEmpty(); ++hops) {
            if (hops == kMaxRedirects)
                return 0;
            const QString target = resolveLocation(requested, ansiToWide(next).trimmed());
            if (sendRequest(target) == -1)
                return 0;
            next = getHeader("Location");
            collectSetCookies();
        }
    }
    notifyReceiver(requested);
    return 1;
}

QByteArray HttpClient::getBody() const
{
    return m_body;
}

QByteArray HttpClient::getHeader(const QByteArray &name) const
{
    for (const auto &header : m_headers) {
        if (equalsIgnoringAsciiCase(header.first, name))
            return header.second;
    }
    return {};
}

int HttpClient::getPageText(QString &text) const
{
    const QString charset = getContentCharset();
    text = charset.isEmpty() ? ansiToWide(m_body) : CharsetTransferUtil::toWide(m_body, charset);
    return 1;
}

QString HttpClient::getUrl() const
{
    return m_currentUrl;
}

void HttpClient::addCookie(const QString &text)
{
    const QByteArray bytes = wideToAnsi(text);
    if (!m_cookies.contains(bytes))
        m_cookies.append(bytes);
}

void HttpClient::clearCookies()
{
    m_cookies.clear();
}

void HttpClient::setDocumentProcess(IDocumentProcess *receiver)
{
    m_receiver = receiver;
}

void HttpClient::setCancelCheck(std::function<bool()> check)
{
    m_socket.SetCancelCheck(std::move(check));
}

// ---- one request --------------------------------------------------------------------------------

int HttpClient::sendRequest(const QString &address)
{
    m_currentUrl = address.trimmed();
    QString rest = m_currentUrl.mid(kSchemeLength);
    qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        rest += QLatin1Char('/');
        slash = rest.size() - 1;
    }
    m_body.clear();
    m_headers.clear();
    m_statusCode = 0;
    m_socketError = 0;
    m_headerBlockFound = false;
    m_searchedUpTo = 0;
    if (slash == 0)
        return -1;

    const QString host = rest.left(slash);
    exchange(host, buildRequest(rest.mid(slash), host));
    return decodeBody();
}

QByteArray HttpClient::buildRequest(const QString &path, const QString &host) const
{
    QByteArray cookieText;
    for (const QByteArray &cookie : m_cookies)
        cookieText += cookie + "; ";
    const bool withCookies = !cookieText.isEmpty();

    // Path and host are sent as the address holds them; nothing is escaped. Cookie entries are
    // byte strings already and go out unchanged.
    QByteArray request = wideToAnsi(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.0\r\n"));
    request += kAcceptLine;
    request += "Accept-Language: zh-cn\r\n";
    request += withCookies ? "User-Agent: Mozilla" : "User-Agent: Tarnwell";
    request += kUserAgentRest;
    request += "Accept-Encoding: gzip, deflate\r\n";
    request += "Host:" + wideToAnsi(host) + "\r\n";
    if (withCookies)
        request += "Cookie: " + cookieText + "\r\n";
    request += "\r\n";
    return request;
}

void HttpClient::exchange(const QString &host, const QByteArray &request)
{
    try {
        m_socket.Create();
        m_socket.Connect(host, kHttpPort);
        m_socket.Send(request.constData(), int(request.size()), 0);   // all bytes, or it raises
        receiveAnswer();
    } catch (const RootException &error) {
        m_socketError = error.GetErrorCode();
        m_body += wideToAnsi(error.what());
    }
    m_socket.Close();
}

void HttpClient::receiveAnswer()
{
    ReceiveBuffer incoming(m_socket);
    for (;;) {
        const QByteArrayView block = incoming.receive(kReceiveBlockSize);
        if (block.isEmpty())
            return;
        m_body.append(block);
        if (!m_headerBlockFound) {
            m_headerBlockFound = parseHeaders(std::max<qsizetype>(0, m_searchedUpTo - 3));
            if (m_headerBlockFound)
                preallocateBody();
        }
    }
}

void HttpClient::preallocateBody()
{
    bool valid = false;
    const qsizetype announced = getHeader("Content-Length").trimmed().toLongLong(&valid);
    if (valid && announced > m_body.size())
        m_body.reserve(std::min(announced, kMaxPreallocation));
}

// Looks for the empty line that ends the header block, from `searchFrom` on (the bytes before it
// have been searched already, so the whole answer is searched once). When found, the block is
// split off the body and parsed.
bool HttpClient::parseHeaders(qsizetype searchFrom)
{
    const qsizetype end = m_body.indexOf(kHeaderBlockEnd, searchFrom);
    if (end < 0) {
        m_searchedUpTo = m_body.size();
        return false;
    }
    const QByteArray block = m_body.left(end);
    m_body.remove(0, end + kHeaderBlockEnd.size());
    // The bytes now in the body lay behind the first match and have not been searched yet; they
    // are searched with the next block that arrives.
    m_searchedUpTo = 0;
    if (block.isEmpty())
        return false;
    parseHeaderLines(block);
    return true;
}

void HttpClient::parseHeaderLines(const QByteArray &block)
{
    const qsizetype statusEnd = block.indexOf("\r\n");
    const QByteArray statusLine = statusEnd < 0 ? block : block.left(statusEnd);
    m_statusCode = leadingNumber(statusLine.mid(9));
    if (statusEnd < 0)
        return;
    for (qsizetype start = statusEnd + 2; start <= block.size();) {
        qsizetype lineEnd = block.indexOf("\r\n", start);
        if (lineEnd < 0)
            lineEnd = block.size();
        const QByteArray line = block.mid(start, lineEnd - start);
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            m_headers.append({line.left(colon), line.mid(colon + 1)});
        start = lineEnd + 2;
    }
}

int HttpClient::decodeBody()
{
    const QString encoding = ansiToWide(getHeader("Content-Encoding")).trimmed();
    if (encoding != QLatin1String("gzip") && encoding != QLatin1String("deflate"))
        return 0;
    QByteArray decoded;
    if (decompressBody(m_body, decoded) != 0)
        return -1;
    m_body = decoded;
    return 0;
}

int HttpClient::decompressBody(const QByteArray &compressed, QByteArray &output)
{
    return gleanshot::http::inflateBody(compressed, output);
}

QString HttpClient::getContentCharset() const
{
    const QByteArray contentType = getHeader("Content-Type");
    const qsizetype at = contentType.indexOf("charset=");
    return at < 0 ? QString() : ansiToWide(contentType.mid(at + 8));
}

// ---- redirects and the receiver -----------------------------------------------------------------

// A Location beginning with "/" is joined to the host of the address given to fetch (not of the
// latest hop); any other value is taken as a complete address.
QString HttpClient::resolveLocation(const QString &fetchAddress, const QString &location) const
{
    if (!location.startsWith(QLatin1Char('/')))
        return location;
    const QString rest = fetchAddress.mid(kSchemeLength);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString host = slash > 0 ? rest.left(slash) : rest;
    return QStringLiteral("http://") + host + location;
}

void HttpClient::collectSetCookies()
{
    for (const auto &header : m_headers) {
        if (header.first == "Set-Cookie")
            m_cookies.append(header.second);
    }
}

void HttpClient::notifyReceiver(const QString &address)
{
    if (m_receiver)
        m_receiver->processDocument(address);
}
