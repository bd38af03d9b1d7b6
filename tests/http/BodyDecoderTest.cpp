// Inflating answer bodies: which inputs decode, and to what.
#include "gleanshot/http/BodyDecoder.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <random>

using gleanshot::http::inflateBody;
using gleanshot::http::kInflateBlockSize;

namespace {

// Bytes that do not compress, so their compressed form spans several input slices.
QByteArray noise(qsizetype size)
{
    // The fixed seed makes two calls with the same size return the same bytes. The table below
    // relies on this where it calls noise once for the input and once more for the expected
    // output.
    std::mt19937 generator(42);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator());
    return bytes;
}

QByteArray text(qsizetype size)
{
    // The repeated line is 65 bytes long, so size / 64 + 1 copies are never too short: for 50000
    // that is 782 copies or 50830 bytes, which truncate cuts back to 50000.
    QByteArray bytes = QByteArray("<li class=\"item\"><a href=\"http://x/item.htm?id=1\">dress</a></li>\n").repeated(size / 64 + 1);
    bytes.truncate(size);
    return bytes;
}

struct DecodeCase {
    const char *name;
    QByteArray input;
    int result;
    QByteArray output;   // checked only on success
};

TEST(BodyDecoder, DecodesOrRefusesEachKindOfInput)
{
    const QByteArray page = text(50000);
    const QByteArray picture = noise(70000);
    const QByteArray gzipPage = gstest::gzipBytes(page);
    const QByteArray gzipPicture = gstest::gzipBytes(picture);
    const QByteArray second = gstest::gzipBytes("second member");

    // Compressed noise of 70000 bytes stays larger than four blocks of 16384, so it needs several
    // input slices. Outputs of exactly one or four blocks cover a stream that ends just as an
    // output block is full. Cutting the last 8 bytes takes away the gzip trailer: the compressed
    // data is complete, yet the body is refused with -3.
    const DecodeCase cases[] = {
        {"gzip", gzipPage, 0, page},
        {"zlib-wrapped deflate", gstest::zlibDeflateBytes(page), 0, page},
        {"incompressible gzip over several slices", gzipPicture, 0, picture},
        {"empty body", "", -3, {}},
        {"tiny gzip", gstest::gzipBytes("a"), 0, "a"},
        {"bytes behind the end are ignored", gzipPage + "trailing garbage", 0, page},
        {"only the first of two gzip members", gstest::gzipBytes("first ") + second, 0, "first "},
        {"decoded size 4 x 16384", gstest::gzipBytes(text(4 * kInflateBlockSize)), 0, text(4 * kInflateBlockSize)},
        {"decoded size 16384", gstest::zlibDeflateBytes(noise(kInflateBlockSize)), 0, noise(kInflateBlockSize)},
        {"bare deflate stream", gstest::rawDeflateBytes(page), -3, {}},
        {"plain text", "<html>not compressed</html>", -3, {}},
        {"cut in the middle", gzipPicture.left(gzipPicture.size() / 2), -3, {}},
        {"cut at a slice boundary", gzipPicture.left(2 * kInflateBlockSize), -3, {}},
        {"cut before the trailer", gzipPage.left(gzipPage.size() - 8), -3, {}},
        {"gzip header only", gzipPage.left(10), -3, {}},
        {"damaged data", gzipPage.left(20) + QByteArray(200, '\xff') + gzipPage.mid(220), -3, {}},
        {"zero bytes", QByteArray(100, '\0'), -3, {}},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray output;
        const int result = inflateBody(c.input, output);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            // Comparing inside EXPECT_TRUE makes a failure print the two sizes instead of tens of
            // thousands of bytes.
            EXPECT_TRUE(output == c.output) << "decoded " << output.size() << " of " << c.output.size() << " bytes";
        }
    }
}

TEST(BodyDecoder, AppendsToWhatTheOutputHeld)
{
    QByteArray output = "kept:";
    EXPECT_EQ(inflateBody(gstest::gzipBytes("new"), output), 0);
    EXPECT_EQ(output, "kept:new");
}

} // namespace
