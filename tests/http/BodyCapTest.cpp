// Bodies past 256 MiB, as received or as decoded: the fetch fails cleanly with nothing kept, and
// buffers grow without holding much more room than bytes.
#include "HttpTestSupport.h"

#include "gleanshot/http/BodyDecoder.h"

using gstest::Answer;

namespace {

constexpr qsizetype kCap = qsizetype(256) * 1024 * 1024;
constexpr qsizetype kSpareRoom = 64 * 1024;

// A body is held in a buffer whose spare room is at most an eighth of its bytes (or 64 KiB).
void expectTightBuffer(const QByteArray &buffer)
{
    EXPECT_LE(buffer.capacity(), buffer.size() + std::max(kSpareRoom, buffer.size() / 8));
}

class BodyCapTest : public httptest::ServedTest
{
};

} // namespace

TEST(BodyCap, DecodingStopsAtTheCapAndAStreamOfExactlyTheCapDecodesWhole)
{
    const QByteArray atCap = gstest::gzipBytes(QByteArray(kCap, 'a'));
    QByteArray decoded;
    ASSERT_EQ(gleanshot::http::inflateBody(atCap, decoded), 0);
    EXPECT_EQ(decoded.size(), kCap);
    expectTightBuffer(decoded);
    decoded = QByteArray();

    // 4 GiB of zeros would come out of this; decoding gives up one block past the cap.
    const QByteArray bomb = gstest::gzipBytes(QByteArray(kCap + 1, '\0'));
    QByteArray partial;
    EXPECT_EQ(gleanshot::http::inflateBody(bomb, partial), -4);
    EXPECT_LE(partial.size(), kCap);
}

TEST(BodyCap, AppendingPastTheCapIsRefusedAndLeavesTheBuffer)
{
    QByteArray buffer;
    const QByteArray mebibyte(1024 * 1024, 'x');
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(gleanshot::http::appendWithinCap(buffer, mebibyte));
    EXPECT_EQ(buffer.size(), kCap);
    expectTightBuffer(buffer);
    EXPECT_FALSE(gleanshot::http::appendWithinCap(buffer, "y"));
    EXPECT_EQ(buffer.size(), kCap);
}

TEST_F(BodyCapTest, CompressedBodyDecodingPastTheCapFailsTheFetchWithAnEmptyBody)
{
    server.on("/bomb", Answer::compressed(QByteArray(kCap + 4096, '\0'), "gzip"));
    EXPECT_EQ(client.fetch(server.url("/bomb"), 1), 0);
    EXPECT_TRUE(client.answerTooLarge());
    EXPECT_TRUE(client.getBody().isEmpty());

    server.on("/small", Answer::compressed("fine", "gzip"));
    EXPECT_EQ(client.fetch(server.url("/small"), 1), 1);
    EXPECT_FALSE(client.answerTooLarge());
    EXPECT_EQ(client.getBody(), "fine");
}

TEST_F(BodyCapTest, PlainBodyPastTheCapFailsTheFetchAndAtTheCapIsKept)
{
    server.on("/huge", Answer::ok(QByteArray(kCap + 1, 'p'), "image/jpeg"));
    EXPECT_EQ(client.fetch(server.url("/huge"), 1), 0);
    EXPECT_TRUE(client.answerTooLarge());
    EXPECT_TRUE(client.getBody().isEmpty());
    EXPECT_EQ(client.getHeader("Content-Type"), "");

    server.on("/huge", Answer::ok(QByteArray(kCap, 'p'), "image/jpeg"));
    EXPECT_EQ(client.fetch(server.url("/huge"), 1), 1);
    EXPECT_FALSE(client.answerTooLarge());
    EXPECT_EQ(client.getBody().size(), kCap);
    expectTightBuffer(client.getBody());
}
