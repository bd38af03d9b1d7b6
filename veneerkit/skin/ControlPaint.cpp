/*
 * Loads the library's bitmaps through the global pixmap cache and draws them either stretched
 * whole or cut into nine pieces. Null images and empty targets draw nothing, so callers can pass a
 * failed load straight on.
 */
#include "veneerkit/skin/ControlPaint.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QPainter>
#include <QPixmapCache>

QPixmap LoadSkinImage(quint32 imageId)
{
    const QString key = QStringLiteral(":/veneerkit/%1.png").arg(imageId);
    QPixmap image;
    if (!QPixmapCache::find(key, &image)) {
        image.load(key);
        // A failed load is not cached, so a missing id is looked up again on each call.
        if (!image.isNull())
            QPixmapCache::insert(key, image);
    }
    return image;
}

void DrawStretched(QPainter &dc, const QPixmap &image, const QRect &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawPixmap(target, image);
    dc.restore();
}

void DrawNineSlice(QPainter &dc, const QPixmap &image, const QRect &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    if (target.width() <= vk::controls::kNineSliceMinWidth) {
        DrawStretched(dc, image, target);
        return;
    }
    const int c = vk::controls::kNineSliceCorner;
    const int bw = image.width(), bh = image.height();
    const int x = target.x(), y = target.y(), w = target.width(), h = target.height();
    // With corners of 3, a 10 x 10 image and a 20 x 12 target, the 4 x 4 source centre is
    // stretched to 14 x 6, and the right-hand pieces start at x + 17.
    const int innerSrcW = bw - 2 * c, innerSrcH = bh - 2 * c;
    const int innerW = w - 2 * c, innerH = h - 2 * c;

    // Each piece is cut out before it is stretched, so smoothing never blends in its neighbours.
    auto piece = [&](const QRect &to, const QRect &from) {
        // The source check matters because copying an empty rectangle from a pixmap yields the
        // whole image.
        if (!to.isEmpty() && !from.isEmpty())
            dc.drawPixmap(to, image.copy(from));
    };
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    piece(QRect(x, y, c, c), QRect(0, 0, c, c));
    piece(QRect(x + w - c, y, c, c), QRect(bw - c, 0, c, c));
    piece(QRect(x, y + h - c, c, c), QRect(0, bh - c, c, c));
    piece(QRect(x + w - c, y + h - c, c, c), QRect(bw - c, bh - c, c, c));
    piece(QRect(x + c, y, innerW, c), QRect(c, 0, innerSrcW, c));
    piece(QRect(x + c, y + h - c, innerW, c), QRect(c, bh - c, innerSrcW, c));
    piece(QRect(x, y + c, c, innerH), QRect(0, c, c, innerSrcH));
    piece(QRect(x + w - c, y + c, c, innerH), QRect(bw - c, c, c, innerSrcH));
    piece(QRect(x + c, y + c, innerW, innerH), QRect(c, c, innerSrcW, innerSrcH));
    dc.restore();
}
