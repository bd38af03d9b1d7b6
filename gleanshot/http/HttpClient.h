#pragma once
// The program's own HTTP/1.0 client: one GET per address, sent from a fixed request template over a
// CTimeSocket to port 80, the answer read until the server closes, the header block split off, a
// gzip or deflate body inflated, "Location" answers followed on request.
//
// A fetch never throws: socket failures (RootException) are caught and their text is appended to
// the body. One client is used by one thread at a time.
#include "gleanshot/http/AnswerReader.h"
#include "gleanshot/http/IDocumentProcess.h"
#include "veneerkit/socket/CTimeSocket.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class HttpClient
{
public:
    // Followed "Location" hops per fetch; one more makes the fetch fail (0, receiver not told).
    static constexpr int kMaxRedirects = 20;

    HttpClient();
    virtual ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Fetches `address` ("http://host/path?query"); with noRedirect == 0 follows "Location" answers
    // and collects their "Set-Cookie" values. Tells the completion receiver at the end (not when a
    // followed hop fails). 1 = done, 0 = failed (no host, undecodable body, failed hop).
    int fetch(const QString &address, int noRedirect);

    // The body of the latest answer: header block removed, inflated if it was compressed; after a
    // socket failure with the failure text appended.
    QByteArray getBody() const;
    // The value of the first header whose name equals `name` ignoring ASCII case, everything after
    // the first ":" (leading blank kept); "" if none.
    QByteArray getHeader(const QByteArray &name) const;
    // The body as text, by the charset of "Content-Type" or else the ANSI code page. Always 1.
    int getPageText(QString &text) const;
    // The trimmed address of the latest request (after redirects: the last hop).
    QString getUrl() const;
    // Whether the latest answer's body, as received or as decoded, passed the body cap
    // (gleanshot::http::kMaxBodyBytes). Its fetch then failed and the body is empty.
    bool answerTooLarge() const { return m_answerTooLarge; }
    // The status code of the latest answer (after redirects: the last hop's); 0 without one.
    int statusCode() const { return m_statusCode; }
    // The socket error code (10060 timed out, 10061 refused, ...) that ended the latest request
    // early; 0 when the socket did not fail.
    int socketErrorCode() const { return m_socketError; }

    // Appends the text (in the ANSI code page) to the cookies sent, unless the same bytes are there
    // or it holds a control character (which could end the Cookie line).
    void addCookie(const QString &text);
    void clearCookies();
    // The receiver told at the end of every fetch; null for none. Not owned.
    void setDocumentProcess(IDocumentProcess *receiver);
    // Asked at least every 20 ms while the socket waits, on the fetching thread: when it answers
    // true the request in progress is abandoned like a time-out (the body ends with the socket's
    // 10004 text, the receiver is told as usual). Empty: never asked.
    void setCancelCheck(std::function<bool()> check);

private:
    using HeaderList = gleanshot::http::AnswerHeaders;

    int sendRequest(const QString &address);
    QByteArray buildRequest(const QString &path, const QString &host) const;
    void exchange(const QString &host, const QByteArray &request);
    void receiveAnswer(gleanshot::http::AnswerReader &answer);
    void takeAnswer(gleanshot::http::AnswerReader &answer);
    int decodeBody();
    QString getContentCharset() const;
    int decompressBody(const QByteArray &compressed, QByteArray &output);
    QString resolveLocation(const QString &fetchAddress, const QString &location) const;
    void collectSetCookies();
    void notifyReceiver(const QString &address);

    HeaderList m_headers;
    QList<QByteArray> m_cookies;
    CTimeSocket m_ownSocket;
    CTimeSocket &m_socket;   // m_ownSocket unless another was given
    QByteArray m_body;
    QString m_currentUrl;
    IDocumentProcess *m_receiver = nullptr;
    int m_statusCode = 0;
    bool m_answerTooLarge = false;
    int m_socketError = 0;

protected:
    // A client that talks through `socket` instead of its own (tests script answers this way, piece
    // by piece). The socket must outlive the client.
    explicit HttpClient(CTimeSocket &socket);
};
