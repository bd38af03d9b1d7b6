/*
 * Paints a drop-down's background, edge lines and border band from two bitmaps, all in coordinates
 * starting at the window's top left corner. The full frame is background then edges; the strips
 * repaint just the outer band and then the edges again.
 */
#include "veneerkit/skin/DropDownPaint.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QPainter>

namespace vk::dropdown {

namespace {

void fillWithRow(QPainter &dc, const QPixmap &image, int row, const QRect &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    // Cuts out a single pixel row first, so the target gets that row's colours repeated from top
    // to bottom.
    DrawStretched(dc, image.copy(0, row, image.width(), 1), target);
}

} // namespace

void PaintBackground(QPainter &dc, const QSize &size)
{
    const int w = size.width(), h = size.height(), gutter = vk::theme::kDropDownGutterWidth;
    DrawStretched(dc, LoadSkinImage(vk::theme::kImageGutter), QRect(0, 0, gutter, h));
    DrawStretched(dc, LoadSkinImage(vk::theme::kImageDropDownBack), QRect(gutter, 0, w - gutter, h));
}

void PaintEdges(QPainter &dc, const QSize &size)
{
    dc.save();
    dc.setPen(QColor(vk::theme::kMenuLineColor));
    dc.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the given size, hence the - 1 to stay inside.
    dc.drawRect(0, 0, size.width() - 1, size.height() - 1);
    dc.restore();
}

void PaintFrame(QPainter &dc, const QSize &size)
{
    PaintBackground(dc, size);
    PaintEdges(dc, size);
}

void PaintBorderStrips(QPainter &dc, const QSize &size)
{
    const int w = size.width(), h = size.height(), gutter = vk::theme::kDropDownGutterWidth;
    const int bx = vk::SM_CXBORDER + 2, by = vk::SM_CYBORDER + 2;
    const QPixmap gutterImage = LoadSkinImage(vk::theme::kImageGutter);
    const QPixmap back = LoadSkinImage(vk::theme::kImageDropDownBack);
    DrawStretched(dc, gutterImage, QRect(0, 0, bx, h));
    DrawStretched(dc, gutterImage, QRect(0, 0, gutter, by));
    DrawStretched(dc, gutterImage, QRect(0, h - by, gutter, by));
    DrawStretched(dc, back, QRect(w - bx, 0, bx, h));
    fillWithRow(dc, back, 0, QRect(gutter, 0, w - gutter, by));
    fillWithRow(dc, back, back.height() - 1, QRect(gutter, h - by, w - gutter, by));
    // The edges come last because the strips above cover the same outermost pixels.
    PaintEdges(dc, size);
}

} // namespace vk::dropdown
