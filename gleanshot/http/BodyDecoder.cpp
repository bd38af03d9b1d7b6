#include "gleanshot/http/BodyDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace gleanshot::http {

namespace {

// 15 window bits (32 KiB) plus 32: recognise a gzip or a zlib header on its own.
constexpr int kWindowBitsAutoDetect = 15 + 32;
constexpr const char *kZlibVersionText = "1.2.8";

// Large bodies are asked to be backed by huge pages where the system offers them on request:
// a fresh 32 MiB buffer then costs 16 page faults instead of 8192.
void adviseHugePages(QByteArray &buffer)
{
    constexpr quintptr kHugePage = 2 * 1024 * 1024;
    if (buffer.capacity() < qsizetype(2 * kHugePage))
        return;
    const auto begin = reinterpret_cast<quintptr>(buffer.data());
    const quintptr first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr last = (begin + quintptr(buffer.capacity())) & ~(kHugePage - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);   // a hint only
}

// The room a buffer of `size` bytes is given when `needed` no longer fits.
qsizetype grownCapacity(qsizetype size, qsizetype needed)
{
    constexpr qsizetype kMinimumStep = 64 * 1024;
    return std::min(kMaxBodyBytes, std::max(needed, size + std::max(kMinimumStep, size / 8)));
}

// A gzip member ends with the size of its decoded bytes (modulo 2^32); used only to size the
// output's first allocation, and not trusted with more than a zlib stream could need at first.
qsizetype announcedGzipSize(const QByteArray &compressed)
{
    constexpr qsizetype kMaxPreallocation = 64 * 1024 * 1024;
    if (compressed.size() < 18 || uchar(compressed[0]) != 0x1f || uchar(compressed[1]) != 0x8b)
        return 0;
    const auto *end = reinterpret_cast<const uchar *>(compressed.constData() + compressed.size());
    const quint32 size = quint32(end[-4]) | quint32(end[-3]) << 8 | quint32(end[-2]) << 16 | quint32(end[-1]) << 24;
    return std::min<qsizetype>(size, kMaxPreallocation);
}

// Decodes the whole input straight into the output's spare room, which grows as the buffers of
// appendWithinCap do but may reach one byte past the cap, so that passing it is seen; the result
// as inflateBody gives it.
int inflateAll(z_stream &stream, const QByteArray &compressed, QByteArray &output)
{
    constexpr qsizetype kRoomLimit = kMaxBodyBytes + 1;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    // One more than the announced size, so that the end of the stream is met with room to spare.
    if (const qsizetype announced = announcedGzipSize(compressed); announced > 0)
        reserveBody(output, std::min(kRoomLimit, output.size() + announced + 1));
    for (;;) {
        const qsizetype size = output.size();
        if (output.capacity() - size < kInflateBlockSize)
            reserveBody(output, std::min(kRoomLimit, std::max(size + kInflateBlockSize, grownCapacity(size, size + kInflateBlockSize))));
        const qsizetype room = std::min(output.capacity(), kRoomLimit) - size;
        output.resize(size + room);   // new bytes uninitialised, written by inflate
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + size);
        stream.avail_out = uInt(room);
        int result = inflate(&stream, Z_NO_FLUSH);
        output.resize(size + room - qsizetype(stream.avail_out));
        if (result == Z_NEED_DICT)
            result = Z_DATA_ERROR;
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            return result;
        if (output.size() > kMaxBodyBytes) {
            output.resize(kMaxBodyBytes);
            return Z_MEM_ERROR;
        }
        if (result == Z_STREAM_END)
            return Z_OK;
        if (stream.avail_out != 0)   // all input taken, and the stream has not ended
            return Z_DATA_ERROR;
    }
}

} // namespace

void reserveBody(QByteArray &buffer, qsizetype capacity)
{
    if (capacity <= buffer.capacity())
        return;
    buffer.reserve(capacity);
    adviseHugePages(buffer);
}

bool appendWithinCap(QByteArray &buffer, QByteArrayView bytes)
{
    const qsizetype needed = buffer.size() + bytes.size();
    if (bytes.size() > kMaxBodyBytes || needed > kMaxBodyBytes)
        return false;
    if (needed > buffer.capacity())
        reserveBody(buffer, grownCapacity(buffer.size(), needed));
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
