/*
 * Measures text as its widest line by the sum of the line heights, each with the extra added;
 * empty text gives 0 by 0.
 */
#include "veneerkit/skin/TextExtent.h"

#include <QFontMetrics>

QStringList SplitMeasuredLines(const QString &text)
{
    QStringList lines;
    QString rest = text;
    for (;;) {
        const qsizetype lineFeed = rest.indexOf(QLatin1Char('\n'));
        if (lineFeed <= 0)
            break;
        // Expects CR LF pairs: in "ab\r\ncd" the line feed is at 3, so left(2) keeps "ab" and
        // mid(4) leaves "cd".
        lines.append(rest.left(lineFeed - 1));
        rest = rest.mid(lineFeed + 1);
    }
    if (!rest.isEmpty())
        lines.append(rest);
    return lines;
}

QSize MeasureTextLines(const QFontMetrics &metrics, const QString &text, int extraPerLine)
{
    QSize size(0, 0);
    for (const QString &line : SplitMeasuredLines(text)) {
        size.setWidth(qMax(size.width(), metrics.horizontalAdvance(line)));
        size.setHeight(size.height() + metrics.height() + extraPerLine);
    }
    return size;
}
