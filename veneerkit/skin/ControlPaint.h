#pragma once

// Shared pieces of the skinned controls' painting: the owner-draw record handed to a control's
// DrawItem, the state bits it carries, the library's bitmap resources and the two ways they are
// drawn (stretched, nine-slice).
#include "veneerkit/platform/VeneerkitExport.h"

#include <QPixmap>
#include <QRect>
#include <QtGlobal>

class QPainter;

namespace vk {

// Item state bits of an owner-draw request, with the platform's values.
constexpr quint32 ODS_SELECTED = 0x0001;
constexpr quint32 ODS_GRAYED = 0x0002;
constexpr quint32 ODS_DISABLED = 0x0004;
constexpr quint32 ODS_CHECKED = 0x0008;
constexpr quint32 ODS_FOCUS = 0x0010;
constexpr quint32 ODS_HOTLIGHT = 0x0040;

// One owner-draw request: where to draw, what, and in which state.
struct DRAWITEMSTRUCT {
    QPainter *dc = nullptr;
    QRect rcItem;
    int itemID = -1;
    quint32 itemState = 0;
    quintptr itemData = 0;
};

} // namespace vk

// A bitmap resource of the library by id; a null pixmap when there is none.
VENEERKIT_API QPixmap LoadSkinImage(quint32 imageId);

// Draws the whole image stretched (smoothly, the halftone of the platform) into the rectangle.
VENEERKIT_API void DrawStretched(QPainter &dc, const QPixmap &image, const QRect &target);

// Nine-slice: unscaled 3 x 3 corners, edge strips stretched along their length, the inner part
// stretched into the inside; a target of width 5 or less gets the whole image stretched.
VENEERKIT_API void DrawNineSlice(QPainter &dc, const QPixmap &image, const QRect &target);
