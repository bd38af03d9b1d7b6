#pragma once
// Inflates a gzip or zlib-wrapped deflate answer body with zlib; which wrapping the data carries is
// recognised from the data itself.
#include <QByteArray>
#include <QByteArrayView>

namespace gleanshot::http {

// The least spare room the output is given before each call of inflate.
inline constexpr int kInflateBlockSize = 16384;

// The most bytes one answer's body may hold, as received and as decoded; an answer past it fails.
inline constexpr qsizetype kMaxBodyBytes = qsizetype(256) * 1024 * 1024;

// Gives the buffer room for at least `capacity` bytes in all (never less than it has); large
// buffers are asked to be backed by huge pages.
void reserveBody(QByteArray &buffer, qsizetype capacity);

// Appends `bytes` to `buffer` unless the result would hold more than kMaxBodyBytes (then false,
// buffer unchanged). The buffer grows in steps of an eighth of its size, not by doubling, so its
// spare room, and the peak while it moves, stay small next to the bytes it holds.
bool appendWithinCap(QByteArray &buffer, QByteArrayView bytes);

// Appends the decoded bytes of `compressed` to `output`. Returns 0 when the compressed stream ended
// inside the input (bytes behind its end, such as a second gzip member, are ignored); -3 for damaged,
// truncated, empty or unrecognised data (a bare deflate stream included); -4 when zlib runs out of
// memory or the decoded bytes would pass kMaxBodyBytes; or the error of the initialisation. On failure `output` may hold part of the data.
int inflateBody(const QByteArray &compressed, QByteArray &output);

} // namespace gleanshot::http
