/*
 * Converts dialog units to pixels by scaling with the font's base units, using integer division.
 */
#include "veneerkit/skin/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace vk {

QSize baseUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves the width per letter pair, rounding up: 338 pixels give 338 / 26 = 13, then 14 / 2 =
    // 7.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QPoint mapDialogPoint(const QFont &font, const QPoint &dialogUnits)
{
    const QSize base = baseUnits(font);
    return QPoint(dialogUnits.x() * base.width() / 4, dialogUnits.y() * base.height() / 8);
}

QRect mapDialogRect(const QFont &font, const QRect &dialogUnits)
{
    const QPoint topLeft = mapDialogPoint(font, dialogUnits.topLeft());
    // Built from x + width because QRect::bottomRight() lies one pixel short.
    const QPoint bottomRight = mapDialogPoint(
        font, QPoint(dialogUnits.x() + dialogUnits.width(), dialogUnits.y() + dialogUnits.height()));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

} // namespace vk
