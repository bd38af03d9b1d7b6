#pragma once
// Dialog units: the layout unit of dialog templates. A horizontal unit is a quarter of the dialog
// font's average character width, a vertical unit an eighth of its height. The average width is
// taken as the platform does, from the 52 Latin letters (not from the font's own average, which
// for a CJK font is the width of a Chinese glyph and would stretch every dialog sideways).
#include "veneerkit/platform/VeneerkitExport.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vk {

// (average character width, character height) of `font`, in pixels.
VENEERKIT_API QSize baseUnits(const QFont &font);
VENEERKIT_API QPoint mapDialogPoint(const QFont &font, const QPoint &dialogUnits);
// Both corners are mapped, so adjacent rectangles stay adjacent in pixels.
VENEERKIT_API QRect mapDialogRect(const QFont &font, const QRect &dialogUnits);

} // namespace vk
