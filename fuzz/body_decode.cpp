// Inflating answer bodies: the fuzzed bytes as a gzip or zlib-wrapped body as they come, and the
// fuzzed bytes wrapped by zlib itself (gzip and zlib forms), which must decode to themselves, cut
// short, which must fail, and followed by trailing bytes, which are ignored.
#include "gleanshot/http/BodyDecoder.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

#include <zlib.h>

namespace {

constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibWindowBits = 15;

QByteArray compressed(const QByteArray &plain, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

void checkRoundTrip(const QByteArray &plain, int windowBits)
{
    const QByteArray wrapped = compressed(plain, windowBits);
    QByteArray decoded;
    FUZZ_CHECK(gleanshot::http::inflateBody(wrapped, decoded) == 0);
    FUZZ_CHECK(decoded == plain);

    QByteArray behind;
    FUZZ_CHECK(gleanshot::http::inflateBody(wrapped + plain, behind) == 0);
    FUZZ_CHECK(behind == plain);

    QByteArray cut;
    FUZZ_CHECK(gleanshot::http::inflateBody(wrapped.left(wrapped.size() - 1), cut) == Z_DATA_ERROR);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = gsfuzz::inputBytes(data, size);
    QByteArray output;
    const int result = gleanshot::http::inflateBody(input, output);
    FUZZ_CHECK(result == Z_OK || result == Z_DATA_ERROR || result == Z_MEM_ERROR);
    FUZZ_CHECK(output.size() <= gleanshot::http::kMaxBodyBytes);

    checkRoundTrip(input, kGzipWindowBits);
    checkRoundTrip(input, kZlibWindowBits);
    return 0;
}
