#pragma once
// The lines `gleanshot-cli list` prints for the items of a crawl.
#include "gleanshot/cli/CliOptions.h"
#include "gleanshot/harvest/ListingPages.h"

#include <QByteArray>
#include <QString>

namespace gleanshot::cli {

// The header line of a format (CSV only; empty for the others), with its line end.
QByteArray listHeader(ListFormat format);

// One item at its position: tab-separated text (tabs and line breaks in a field become blanks),
// a compact JSON object, or a CSV record (fields with commas, quotes or line breaks quoted,
// quotes doubled, CRLF line ends); each with its line end.
QByteArray listLine(ListFormat format, int position, const ListingItem &item);

} // namespace gleanshot::cli
