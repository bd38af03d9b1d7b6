#include "gleanshot/http/BodyDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace gleanshot::http {

namespace {

// 15 window bits (32 KiB) plus 32: recognise a gzip or a zlib header on its own.
constexpr int kWindowBitsAutoDetect = 15 + 32;
constexpr const char *kZlibVersionText = "1.2.8";

// Runs inflate over one input slice until the output buffer no longer comes back full.
// Returns the last result of inflate.
int inflateSlice(z_stream &stream, const char *slice, qsizetype length, QByteArray &output)
{
    std::array<Bytef, kInflateBlockSize> outBuffer;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(slice));
    stream.avail_in = uInt(length);
    int result = Z_OK;
    do {
        stream.next_out = outBuffer.data();
        stream.avail_out = uInt(outBuffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_NEED_DICT)
            result = Z_DATA_ERROR;
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            return result;
        const qsizetype produced = qsizetype(outBuffer.size()) - qsizetype(stream.avail_out);
        if (!appendWithinCap(output, QByteArrayView(outBuffer.data(), produced)))
            return Z_MEM_ERROR;
    } while (stream.avail_out == 0);
    return result;
}

// Decodes the whole input; the result as inflateBody gives it.
int inflateAll(z_stream &stream, const QByteArray &compressed, QByteArray &output)
{
    int result = Z_OK;
    for (qsizetype offset = 0; offset < compressed.size(); offset += kInflateBlockSize) {
        const qsizetype length = std::min<qsizetype>(kInflateBlockSize, compressed.size() - offset);
        result = inflateSlice(stream, compressed.constData() + offset, length, output);
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            return result;
        if (result == Z_STREAM_END)
            break;
    }
    return result == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

// The room a buffer of `size` bytes is given when `needed` no longer fits.
qsizetype grownCapacity(qsizetype size, qsizetype needed)
{
    constexpr qsizetype kMinimumStep = 64 * 1024;
    return std::min(kMaxBodyBytes, std::max(needed, size + std::max(kMinimumStep, size / 8)));
}

} // namespace

bool appendWithinCap(QByteArray &buffer, QByteArrayView bytes)
{
    const qsizetype needed = buffer.size() + bytes.size();
    if (bytes.size() > kMaxBodyBytes || needed > kMaxBodyBytes)
        return false;
    if (needed > buffer.capacity())
        buffer.reserve(grownCapacity(buffer.size(), needed));
    buffer.append(bytes);
    return true;
}

int inflateBody(const QByteArray &compressed, QByteArray &output)
{
    z_stream stream{};   // zlib's own allocator, no input yet
    const int initResult = inflateInit2_(&stream, kWindowBitsAutoDetect, kZlibVersionText, int(sizeof(z_stream)));
    if (initResult != Z_OK)
        return initResult;

    int result = Z_MEM_ERROR;
    try {
        result = inflateAll(stream, compressed, output);
    } catch (const std::bad_alloc &) {
        result = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    return result;
}

} // namespace gleanshot::http
