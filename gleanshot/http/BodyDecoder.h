#pragma once
// Inflates a gzip or zlib-wrapped deflate answer body with zlib; which wrapping the data carries is
// recognised from the data itself.
#include <QByteArray>

namespace gleanshot::http {

// Block size of the input slices and of the output buffer.
inline constexpr int kInflateBlockSize = 16384;

// Appends the decoded bytes of `compressed` to `output`. Returns 0 when the compressed stream ended
// inside the input (bytes behind its end, such as a second gzip member, are ignored); -3 for damaged,
// truncated, empty or unrecognised data (a bare deflate stream included); -4 when zlib runs out of
// memory; or the error of the initialisation. On failure `output` may hold part of the data.
int inflateBody(const QByteArray &compressed, QByteArray &output);

} // namespace gleanshot::http
