// Reading answers: header parsing, content decoding, page text, socket failures, bad input.
#include "HttpTestSupport.h"

#include "veneerkit/platform/CodePage.h"

#include <QDir>

#include <chrono>
#include <thread>

using gstest::Answer;
using testing::StrictMock;

namespace {

template <size_t N>
QByteArray withZeros(const char (&literal)[N])
{
    // N counts the literal's closing zero, so N - 1 is its real length. Passing the length keeps
    // zeros inside the literal, where a QByteArray made from the pointer alone would end at the
    // first one.
    return QByteArray(literal, N - 1);
}

class HttpClientAnswerTest : public httptest::ServedTest
{
protected:
    // Serves `answer` for /a and fetches it without following redirects.
    int fetchServed(const Answer &answer)
    {
        server.on("/a", answer);
        return client.fetch(server.url("/a"), 1);
    }
};

// ---- header block -------------------------------------------------------------------------------

TEST_F(HttpClientAnswerTest, ParsesHeaderLinesAndKeepsValuesUntrimmed)
{
    ASSERT_EQ(fetchServed(Answer::raw("HTTP/1.0 200 OK\r\n"
                                      "content-type: text/html\r\n"
                                      "X-Plain:no blank\r\n"
                                      "no colon on this line\r\n"
                                      "X-Twice: first\r\n"
                                      "x-twice: second\r\n"
                                      "X-Url: http://h/p?a=b:c \r\n"
                                      "Last: line\r\n\r\n"
                                      "body\r\n\r\nmore")), 1);
    // The value is everything behind the first colon, so the blank after it stays, and X-Url keeps
    // its later colons and its trailing blank. Of two lines with the same name the first one
    // answers, whatever the case of the name asked for. "Last" has no line end of its own, because
    // its CR LF is already the start of the empty line.
    EXPECT_EQ(client.getHeader("Content-Type"), " text/html");
    EXPECT_EQ(client.getHeader("X-Plain"), "no blank");
    EXPECT_EQ(client.getHeader("X-TWICE"), " first");
    EXPECT_EQ(client.getHeader("X-Url"), " http://h/p?a=b:c ");
    EXPECT_EQ(client.getHeader("Last"), " line");
    // A line without a colon gives no header, and it does not stop the lines behind it from being
    // read.
    EXPECT_EQ(client.getHeader("no colon on this line"), "");
    EXPECT_EQ(client.getHeader("Missing"), "");
    EXPECT_EQ(client.getBody(), "body\r\n\r\nmore");
}

TEST_F(HttpClientAnswerTest, StatusOfErrorAnswersChangesNothing)
{
    // A 404 still counts as a finished fetch: the result is 1, and body and headers are read as
    // for a 200.
    EXPECT_EQ(fetchServed(Answer::status(404, {{"Content-Type", "text/plain"}}, "gone")), 1);
    EXPECT_EQ(client.getBody(), "gone");
    EXPECT_EQ(client.getHeader("Content-Type"), " text/plain");
}

TEST_F(HttpClientAnswerTest, HeaderNamesMatchIgnoringAsciiCaseOnly)
{
    fetchServed(Answer::raw("HTTP/1.0 200 OK\r\nX-\xc9t\xc9: latin\r\n\r\n"));
    // The X is found as x, while the two bytes 0xC9 have to match exactly.
    EXPECT_EQ(client.getHeader("x-\xc9t\xc9"), " latin");
    EXPECT_EQ(client.getHeader("x-\xe9t\xe9"), "");   // bytes above 127 are not case-folded
}

TEST_F(HttpClientAnswerTest, AnswerWithoutEmptyLineKeepsEveryByteAsBody)
{
    // A single CR LF stands before the markup, so no header block ends here. The Content-Type line
    // stays part of the body and is not found as a header.
    const QByteArray raw = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n<html>";
    EXPECT_EQ(fetchServed(Answer::raw(raw)), 1);
    EXPECT_EQ(client.getBody(), raw);
    EXPECT_EQ(client.getHeader("Content-Type"), "");
}

TEST_F(HttpClientAnswerTest, StatusLineAloneGivesNoHeaders)
{
    // The status line holds a colon on purpose: it must be skipped and not parsed as a header
    // named "HTTP/1.0 200 OK".
    EXPECT_EQ(fetchServed(Answer::raw("HTTP/1.0 200 OK: fine\r\n\r\nbody")), 1);
    EXPECT_EQ(client.getHeader("HTTP/1.0 200 OK"), "");
    EXPECT_EQ(client.getBody(), "body");
}

// The answers below arrive through a scripted socket, so every piece is one receive block exactly.
TEST_F(HttpClientAnswerTest, EmptyLineSplitAcrossReceiveBlocksIsFound)
{
    // The header block is padded so that its empty line straddles the 1024-byte receive blocks at
    // each possible place.
    for (int split = 0; split <= 4; ++split) {
        SCOPED_TRACE(split);
        // The text before the padding is 24 bytes long, so the p's bring head to exactly 1024 -
        // split bytes. With split 0 the empty line lies wholly in the second block, with 4 wholly
        // in the first, and with 1 to 3 that many of its bytes end the first block.
        QByteArray head = "HTTP/1.0 200 OK\r\nX-Pad: ";
        head += QByteArray(1024 - split - head.size(), 'p');
        const QByteArray raw = head + "\r\n\r\nbody after";
        ASSERT_EQ(raw.indexOf("\r\n\r\n"), 1024 - split);
        httptest::ScriptedSocket socket;
        socket.pieces = httptest::piecesOf(raw, 1024);
        httptest::ScriptedClient fresh(socket);
        EXPECT_EQ(fresh.fetch(server.url("/split"), 1), 1);
        EXPECT_EQ(fresh.getBody(), "body after");
        EXPECT_EQ(fresh.getHeader("X-Pad").size(), 1024 - split - 23);   // the blank and the p's
    }
}

// An empty header block is dropped, and the search for the empty line starts again only when the
// next block has arrived: bytes that came in the same block as the empty block are not searched.
TEST_F(HttpClientAnswerTest, EmptyHeaderBlockIsDroppedAndSearchStartsAgainWithNextBlock)
{
    const QByteArray raw = "\r\n\r\nHTTP/1.0 200 OK\r\nA: 1\r\n\r\nxy";
    // With 4-byte pieces the leading empty line fills the first block exactly. With 1024 all 31
    // bytes arrive at once, and the real header block has to be found among bytes that are already
    // there. Both rows expect the same header and body.
    const struct {
        const char *name;
        qsizetype pieceSize;
        QByteArray header;
        QByteArray body;
    } cases[] = {
        // However the answer is split, the leading empty lines are dropped the same way.
        {"4-byte blocks", 4, " 1", "xy"},
        {"one block", 1024, " 1", "xy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        httptest::ScriptedSocket socket;
        socket.pieces = httptest::piecesOf(raw, c.pieceSize);
        httptest::ScriptedClient fresh(socket);
        EXPECT_EQ(fresh.fetch(server.url("/a"), 1), 1);
        EXPECT_EQ(fresh.getHeader("A"), c.header);
        EXPECT_EQ(fresh.getBody(), c.body);
    }
}

// ---- content encoding ---------------------------------------------------------------------------

struct EncodingCase {
    const char *name;
    QByteArray encodingHeader;   // the raw text after "Content-Encoding:"
    QByteArray body;
    int fetchResult;
    // False covers two outcomes, told apart by fetchResult: 1 when the label asks for no decoding,
    // 0 when decoding was tried and failed.
    bool decoded;                // otherwise the body stays as sent
};

TEST_F(HttpClientAnswerTest, DecodesGzipAndDeflateBodiesByTheirExactLabel)
{
    const QByteArray page = QByteArray("<div class=\"item\">dress</div>").repeated(3000);
    const QByteArray gzip = gstest::gzipBytes(page);
    // The label counts after its surrounding blanks are removed and then has to be exactly "gzip"
    // or "deflate". Either label accepts either wrapper, as the deflate label on gzip data shows.
    // Bare deflate has no wrapper and is refused, and an empty body with a gzip label fails too,
    // since it holds no stream.
    const EncodingCase cases[] = {
        {"gzip", " gzip", gzip, 1, true},
        {"gzip between blanks", "   gzip \t", gzip, 1, true},
        {"deflate with zlib wrapper", " deflate", gstest::zlibDeflateBytes(page), 1, true},
        {"deflate label on gzip data", " deflate", gzip, 1, true},
        {"upper case is not decoded", " GZIP", gzip, 1, false},
        {"other coding is not decoded", " br", gzip, 1, false},
        {"two codings are not decoded", " gzip, identity", gzip, 1, false},
        {"bare deflate fails", " deflate", gstest::rawDeflateBytes(page), 0, false},
        {"cut gzip fails", " gzip", gzip.left(gzip.size() / 2), 0, false},
        {"gzip label on plain text fails", " gzip", page, 0, false},
        {"gzip label on empty body fails", " gzip", "", 0, false},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient fresh;
        // The answer is put together by hand so that the blanks and odd bytes of the label reach
        // the client just as the table gives them.
        server.on("/enc", Answer::raw("HTTP/1.0 200 OK\r\nContent-Encoding:" + c.encodingHeader + "\r\n\r\n" + c.body));
        EXPECT_EQ(fresh.fetch(server.url("/enc"), 1), c.fetchResult);
        EXPECT_TRUE(fresh.getBody() == (c.decoded ? page : c.body)) << fresh.getBody().size() << " bytes";
    }
}

TEST_F(HttpClientAnswerTest, UndecodableBodyStillTellsReceiver)
{
    StrictMock<httptest::MockDocumentProcess> receiver;
    client.setDocumentProcess(&receiver);
    server.on("/a", Answer::compressed("x", "raw-deflate"));
    // The fetch returns 0, yet the receiver hears of the address once. This holds for a body that
    // fails on the address first asked for; on a redirect hop the receiver is not told.
    EXPECT_CALL(receiver, processDocument(server.url("/a")));
    EXPECT_EQ(client.fetch(server.url("/a"), 0), 0);
}

// ---- page text ----------------------------------------------------------------------------------

TEST_F(HttpClientAnswerTest, PageTextFollowsCharsetOfContentType)
{
    const QString chinese = QString::fromUtf8("连衣裙 128元");
    // These bytes serve both as text labelled gbk and as text without a label, so the rows hold
    // only where the ANSI code page encodes these characters as GBK does.
    const QByteArray gbk = vk::platform::wideToAnsi(chinese);
    struct Case {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // Each body is encoded so that the wrong choice shows. The row with "Charset" carries GBK
    // bytes, so obeying its utf-8 would garble the text. The row ending in "; x=1" carries UTF-8,
    // because "gbk; x=1" as a whole is no known charset name.
    const Case cases[] = {
        {"gbk", "text/html; charset=gbk", gbk, chinese},
        {"utf-8", "text/html; charset=utf-8", chinese.toUtf8(), chinese},
        {"no charset: ANSI code page", "text/html", gbk, chinese},
        {"no content type: ANSI code page", "", gbk, chinese},
        {"upper-case key is not seen", "text/html; Charset=utf-8", gbk, chinese},
        {"rest of value taken as name: unknown names read as utf-8", "text/html; charset=gbk; x=1", chinese.toUtf8(), chinese},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient fresh;
        server.on("/page", Answer::ok(c.body, c.contentType));
        fresh.fetch(server.url("/page"), 1);
        QString text;
        EXPECT_EQ(fresh.getPageText(text), 1);
        EXPECT_EQ(text, c.text);
    }
}

// ---- socket failures ----------------------------------------------------------------------------

TEST_F(HttpClientAnswerTest, ServerThatNeverClosesEndsWithReceiveTimeOutTextInBody)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetchServed(Answer::raw("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody").keptOpen()), 1);
    // The client reads until the connection closes, so a server that keeps it open costs one full
    // receive time-out of 5000 ms. The lower bound below leaves 500 ms of tolerance. The fetch
    // still returns 1, with the failure text appended to the body that had arrived.
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(client.getBody(), "bodyErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]");
    EXPECT_GE(waited, std::chrono::milliseconds(4500));   // Content-Length did not end the answer
}

TEST_F(HttpClientAnswerTest, TimeOutBehindGzipBodyDecidesByWhetherTheStreamEnded)
{
    const QByteArray timeOut = "ErrorCode:10004 [Receive WSAEINTR WSACancelBlockingCall]";
    const Answer whole = Answer::compressed("picture", "gzip");
    // The 4 bytes of the empty line belong to the header, so this is the offset of the first body
    // byte.
    const qsizetype headerSize = whole.bytes.indexOf("\r\n\r\n") + 4;

    // A complete stream decodes; the appended text lies behind its end and is dropped.
    server.on("/whole", Answer(whole).keptOpen());
    EXPECT_EQ(client.fetch(server.url("/whole"), 1), 1);
    EXPECT_EQ(client.getBody(), "picture");

    // A stream cut short fails to decode: the fetch fails and the body stays as received.
    server.on("/cut", Answer(whole).cutAt(whole.bytes.size() - 6).keptOpen());
    // The gzip trailer is 8 bytes long, so cutting 6 leaves the compressed data whole but just 2
    // bytes of the checksum. The bytes that follow in the body are the start of the time-out text,
    // which cannot complete the trailer.
    EXPECT_EQ(client.fetch(server.url("/cut"), 1), 0);
    EXPECT_EQ(client.getBody(), whole.bytes.mid(headerSize, whole.bytes.size() - 6 - headerSize) + timeOut);
}

TEST_F(HttpClientAnswerTest, BodyCutShortKeepsWhatArrived)
{
    // The cut at 49 leaves 49 - 45 = 4 body bytes. The server closes the connection here, which is
    // the normal end of an answer, so no failure text is added and the result is 1.
    EXPECT_EQ(fetchServed(Answer::ok("0123456789", "text/plain").cutAt(49)), 1);   // 45 header bytes
    EXPECT_EQ(client.getBody(), "0123");
}

// ---- bad input ----------------------------------------------------------------------------------

TEST_F(HttpClientAnswerTest, SurvivesWhateverServerSends)
{
    struct Case {
        const char *name;
        Answer answer;
        QByteArray body;
    };
    const QByteArray zeros(3000, '\0');
    // Each row has to end with result 1, even an answer of no bytes at all. The run of lone CR and
    // LF bytes never contains CR LF CR LF, so it is kept as body. "HTTP" as a short status line is
    // still skipped as the first line, and the empty line behind it is found.
    const Case cases[] = {
        {"nothing at all", Answer::raw(""), ""},
        {"zero bytes only", Answer::raw(zeros), zeros},
        {"zero bytes in headers and body",
         Answer::raw(withZeros("HTTP/1.0 200 OK\r\nA:\0b\r\n\0:\0\r\n\r\n\0x")), withZeros("\0x")},
        {"lone carriage returns and line feeds", Answer::raw("\r\r\n\n\r\n\r\r\n"), "\r\r\n\n\r\n\r\r\n"},
        {"status line shorter than ten characters", Answer::raw("HTTP\r\nA: 1\r\n\r\nz"), "z"},
        {"bogus encoding", Answer::raw("HTTP/1.0 200 OK\r\nContent-Encoding: \xff\xfe\r\n\r\nraw"), "raw"},
        {"one byte at a time", Answer::raw("HTTP/1.0 200 OK\r\nA: 1\r\n\r\nslow").inChunks(1, 5), "slow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient fresh;
        server.on("/bad", c.answer);
        EXPECT_EQ(fresh.fetch(server.url("/bad"), 0), 1);
        EXPECT_TRUE(fresh.getBody() == c.body) << fresh.getBody().toStdString();
    }
}

TEST_F(HttpClientAnswerTest, HugeHeaderBlockIsReadOnceAndParsed)
{
    // 100 MB of header lines, most of them without a colon, then the empty line.
    const QByteArray line = QByteArray(98, 'h') + "\r\n";
    // The two named headers stand at either end of the block, so finding both shows that parsing
    // went through all of it. At 1024 bytes per receive this is nearly 100,000 blocks; searching
    // from the start again after each one would take time that grows with the square of the size.
    const QByteArray raw = "HTTP/1.0 200 OK\r\nX-First: 1\r\n" + line.repeated(1000 * 1000) + "X-Last: 2\r\n\r\nend";
    EXPECT_EQ(fetchServed(Answer::raw(raw)), 1);
    EXPECT_EQ(client.getHeader("X-First"), " 1");
    EXPECT_EQ(client.getHeader("X-Last"), " 2");
    EXPECT_EQ(client.getBody(), "end");
}

TEST_F(HttpClientAnswerTest, HugeAnswerWithoutEmptyLineIsKeptWhole)
{
    // Each CR LF is followed by an X, so no empty line ever forms. The answer is 17 + 6 *
    // 16,000,000 = 96,000,017 bytes long, which stays below the 256 MiB body cap.
    const QByteArray raw = "HTTP/1.0 200 OK\r\n" + QByteArray("X: y\r\n").repeated(16 * 1000 * 1000);
    EXPECT_EQ(fetchServed(Answer::raw(raw)), 1);
    EXPECT_EQ(client.getBody().size(), raw.size());
    EXPECT_EQ(client.getHeader("X"), "");
}

// ---- resources ----------------------------------------------------------------------------------

int openFileDescriptors()
{
    // Links to sockets in this directory lead to no real file, and QDir lists such entries only
    // with the System flag. The descriptor opened for the listing itself may be counted too, but
    // equally in both counts, so it cancels out.
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

TEST_F(HttpClientAnswerTest, ManyFetchesLeaveNoFileDescriptorOpen)
{
    server.setDefault(Answer::ok("small page"));
    // Counted once the server is listening, so its own socket is part of the baseline. One
    // descriptor leaked per fetch would raise the later count by 4000.
    const int before = openFileDescriptors();
    int done = 0;
    for (int i = 0; i < 2000; ++i) {
        HttpClient fresh;
        done += fresh.fetch(server.url("/p"), 0);
        done += client.fetch(server.url("/q"), 1);   // and one long-lived client
    }
    EXPECT_EQ(done, 4000);
    EXPECT_EQ(client.getBody(), "small page");
    // The server closes its side of each connection on its own threads; give it a bounded moment.
    int after = openFileDescriptors();
    // The wait ends as soon as the count is back to the baseline, and after 100 * 50 ms = 5
    // seconds at the latest.
    for (int wait = 0; wait < 100 && after > before; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        after = openFileDescriptors();
    }
    EXPECT_EQ(after, before);
}

} // namespace
