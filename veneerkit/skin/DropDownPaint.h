#pragma once

// Painting of a drop-down menu's frame: a gutter of bitmap 1037 along the left, bitmap 1036
// stretched over the rest, grey lines along the four edges. Used by the drop-down skin for the
// menu windows and by CNormMenu for the backgrounds it keeps under its items.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QSize>

class QPainter;

namespace vk::dropdown {

// Gutter and background of a drop-down of the given size (window coordinates).
VENEERKIT_API void PaintBackground(QPainter &dc, const QSize &size);
// The four 1-pixel edge lines.
VENEERKIT_API void PaintEdges(QPainter &dc, const QSize &size);
// Background then edges: what erasing the drop-down shows.
VENEERKIT_API void PaintFrame(QPainter &dc, const QSize &size);
// The border band around the items (SM_CXBORDER + 2 wide), then the edges: drawn after printing.
VENEERKIT_API void PaintBorderStrips(QPainter &dc, const QSize &size);

} // namespace vk::dropdown
