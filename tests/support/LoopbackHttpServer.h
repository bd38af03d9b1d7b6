#pragma once
// An in-process HTTP server for tests, on port 80 of a loopback address of its own.
//
// The client under test always connects to port 80, so every server object binds port 80 on a
// 127.a.b.c address derived from the process id and a counter (never 127.0.0.1); several servers
// and several test processes (ctest -j) can run side by side. The server runs on its own thread,
// answers every connection with a scripted raw answer and records the raw bytes of each request.
//
// Typical use:
//
//     gstest::LoopbackHttpServer server;
//     GS_SKIP_WITHOUT_SERVER(server);                       // port 80 not bindable: GTEST_SKIP
//     server.on("/page.htm?x=1", gstest::Answer::ok("<html>...</html>", "text/html; charset=gbk"));
//     server.on("/pic.jpg", gstest::Answer::ok(jpegBytes, "image/jpeg"));
//     server.setDefault(gstest::Answer::status(404, {}, "missing"));
//     HttpClient client;
//     client.fetch(server.url("/page.htm?x=1"), 1);
//     EXPECT_EQ(server.requests().size(), 1u);
//
// Answers are plain values: build one with the helpers below or from exact raw bytes, then tune how
// it is sent (delay, chunks, cut, never close) by setting its fields.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace gstest {

// Header lines of an answer, in order; each is written as name ": " value unless the answer is
// built from raw bytes. Any spelling of a name is kept, e.g. {"set-cookie", "a=1"}.
using HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

// Compressed forms of a body, made with zlib at its default level.
QByteArray gzipBytes(const QByteArray &plain);       // gzip wrapper (RFC 1952)
QByteArray zlibDeflateBytes(const QByteArray &plain); // zlib wrapper (RFC 1950)
QByteArray rawDeflateBytes(const QByteArray &plain);  // bare deflate stream (RFC 1951)

// One scripted answer: the bytes sent back and how they are sent.
struct Answer {
    QByteArray bytes;                  // sent exactly as they are (status line, headers, body)
    int delayMs = 0;                   // wait this long after the request before the first byte
    int chunkSize = 0;                 // > 0: send in pieces of this many bytes ...
    int chunkDelayMs = 0;              // ... with this pause between pieces
    qsizetype cutAfter = -1;           // >= 0: send only this many bytes, then close
    bool neverClose = false;           // after sending, keep the connection open until the server dies

    // Exact raw bytes.
    static Answer raw(const QByteArray &bytes);
    // "HTTP/1.0 <code> <reason>\r\n", the header lines, an empty line, the body. No header is added
    // on its own (no Content-Length, no Content-Type) unless given.
    static Answer status(int code, const HeaderList &headers, const QByteArray &body);
    // 200 with a Content-Type (left out when empty).
    static Answer ok(const QByteArray &body, const QByteArray &contentType = "text/html");
    // 200 whose body is compressed and labelled: encoding "gzip" gives a gzip body, "deflate" a
    // zlib-wrapped one, "raw-deflate" a bare deflate stream sent with the label "deflate".
    static Answer compressed(const QByteArray &plain, const QByteArray &encoding,
                             const HeaderList &extraHeaders = {});
    // A redirect (302 unless told) to `location`, written unchanged, plus further headers, e.g.
    // {"Set-Cookie", "t=1; path=/"}.
    static Answer redirect(const QByteArray &location, const HeaderList &extraHeaders = {},
                           int code = 302);

    // Shorthands that change the way of sending and return the answer, for one-line scripts.
    Answer &&delayed(int ms) &&;
    Answer &&inChunks(int size, int pauseMs) &&;
    Answer &&cutAt(qsizetype byteCount) &&;
    Answer &&keptOpen() &&;
};

class LoopbackHttpServer {
public:
    // Binds port 80 on a fresh 127.a.b.c address and starts serving. Check `isListening()`.
    LoopbackHttpServer();
    // Stops serving: open connections (also never-closing ones) are closed, the thread joined.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // False when port 80 could not be bound (not root, no loopback range); `failureReason()` says why.
    bool isListening() const;
    QString failureReason() const;

    // "127.a.b.c", and "http://127.a.b.c" + path (path should begin with "/").
    QString host() const;
    QString url(const QString &path = QStringLiteral("/")) const;

    // The answer for requests whose target (path and query, as written in the request line) is
    // exactly `target`. Replaces an earlier answer for the same target. Safe while serving.
    void on(const QByteArray &target, const Answer &answer);
    // The answer for every other request (at first: 404 with the body "not found").
    void setDefault(const Answer &answer);

    // The raw bytes of every request received so far (up to and including the empty line that
    // ends its header block, or whatever arrived before the client went quiet), in arrival order.
    std::vector<QByteArray> requests() const;
    // The target of every request so far ("/a?b=1"), in arrival order.
    std::vector<QByteArray> targets() const;
    // Number of connections accepted so far.
    int connectionCount() const;
    // Waits (bounded) until `count` requests have been recorded; returns whether they were.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace gstest

// Skips the current test, with the reason, when the server could not bind its port.
#define GS_SKIP_WITHOUT_SERVER(server)                                                          \
    do {                                                                                        \
        if (!(server).isListening())                                                            \
            GTEST_SKIP() << "loopback port 80 not available: "                                  \
                         << (server).failureReason().toStdString();                              \
    } while (0)
