#include "gleanshot/http/HttpClient.h"

#include "gleanshot/http/AnswerReader.h"
#include "gleanshot/http/BodyDecoder.h"
#include "gleanshot/http/CharsetTransferUtil.h"
#include "gleanshot/http/ReceiveBuffer.h"
#include "veneerkit/platform/CodePage.h"
#include "veneerkit/socket/RootException.h"

#include <zlib.h>

#include <algorithm>

using vk::platform::ansiToWide;
using vk::platform::wideToAnsi;

namespace {

constexpr unsigned kHttpPort = 80;
constexpr int kReceiveBlockSize = 1024;
constexpr qsizetype kSchemeLength = 7;   // "http://", dropped without a test

constexpr const char *kAcceptLine =
    "Accept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, "
    "application/xaml+xml, */*\r\n";
constexpr const char *kUserAgentRest =
    "/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR 1.1.4322; .NET CLR 3.0.4506.2152; "
    ".NET CLR 3.5.30729; LEN2; .NET CLR 2.0.50727; .NET4.0C; .NET4.0E)\r\n";

// CR, LF and the other control bytes, which outside text must never bring into a request line
// or header.
bool isControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool holdsControlByte(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), isControlByte);
}

// The bytes with every control byte written as %XX, as browsers send such addresses.
QByteArray percentEncodeControls(const QByteArray &bytes)
{
    if (!holdsControlByte(bytes))
        return bytes;
    QByteArray encoded;
    for (const char c : bytes) {
        if (isControlByte(c))
            encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        else
            encoded += c;
    }
    return encoded;
}

} // namespace

HttpClient::HttpClient() : m_socket(m_ownSocket) {}
HttpClient::HttpClient(CTimeSocket &socket) : m_socket(socket) {}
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
    return gleanshot::http::findHeader(m_headers, name);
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
    if (!holdsControlByte(bytes) && !m_cookies.contains(bytes))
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
    m_answerTooLarge = false;
    m_socketError = 0;
    if (slash == 0)
        return -1;

    const QString host = rest.left(slash);
    exchange(host, buildRequest(rest.mid(slash), host));
    if (m_answerTooLarge)
        return -1;
    return decodeBody();
}

QByteArray HttpClient::buildRequest(const QString &path, const QString &host) const
{
    QByteArray cookieText;
    for (const QByteArray &cookie : m_cookies)
        cookieText += cookie + "; ";
    const bool withCookies = !cookieText.isEmpty();

    // Path and host are sent as the address holds them, but for control bytes, which are
    // percent-encoded so that no outside text can end a line. Cookie entries are byte strings
    // already (without control bytes) and go out unchanged.
    QByteArray request = "GET " + percentEncodeControls(wideToAnsi(path)) + " HTTP/1.0\r\n";
    request += kAcceptLine;
    request += "Accept-Language: zh-cn\r\n";
    request += withCookies ? "User-Agent: Mozilla" : "User-Agent: Tarnwell";
    request += kUserAgentRest;
    request += "Accept-Encoding: gzip, deflate\r\n";
    request += "Host:" + percentEncodeControls(wideToAnsi(host)) + "\r\n";
    if (withCookies)
        request += "Cookie: " + cookieText + "\r\n";
    request += "\r\n";
    return request;
}

void HttpClient::exchange(const QString &host, const QByteArray &request)
{
    gleanshot::http::AnswerReader answer;
    try {
        m_socket.Create();
        m_socket.Connect(host, kHttpPort);
        m_socket.Send(request.constData(), int(request.size()), 0);   // all bytes, or it raises
        receiveAnswer(answer);
    } catch (const RootException &error) {
        takeAnswer(answer);
        m_socketError = error.GetErrorCode();
        m_body += wideToAnsi(error.what());
    }
    m_socket.Close();
}

// Reads until the server closes, or until the answer has grown past the body cap (the fetch then
// fails with nothing kept).
void HttpClient::receiveAnswer(gleanshot::http::AnswerReader &answer)
{
    ReceiveBuffer incoming(m_socket);
    for (;;) {
        const QByteArrayView block = incoming.receive(kReceiveBlockSize);
        if (block.isEmpty() || !answer.append(block))
            break;
    }
    takeAnswer(answer);
}

void HttpClient::takeAnswer(gleanshot::http::AnswerReader &answer)
{
    m_answerTooLarge = answer.tooLarge();
    m_statusCode = answer.statusCode();
    m_headers = answer.takeHeaders();
    m_body = answer.takeBody();
}

int HttpClient::decodeBody()
{
    const QString encoding = ansiToWide(getHeader("Content-Encoding")).trimmed();
    if (encoding != QLatin1String("gzip") && encoding != QLatin1String("deflate"))
        return 0;
    QByteArray decoded;
    const int result = decompressBody(m_body, decoded);
    if (result == Z_MEM_ERROR) {   // past the body cap, or out of memory: nothing is kept
        m_body = QByteArray();
        m_answerTooLarge = true;
    }
    if (result != 0)
        return -1;
    m_body = std::move(decoded);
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
        if (header.first == "Set-Cookie" && !holdsControlByte(header.second))
            m_cookies.append(header.second);
    }
}

void HttpClient::notifyReceiver(const QString &address)
{
    if (m_receiver)
        m_receiver->processDocument(address);
}
