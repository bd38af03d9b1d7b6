#pragma once

// Measuring multi-line texts the way the skinned dialogs and menus do: the text is cut at each line
// feed, the character before the line feed (the carriage return) is dropped, and a line feed at the
// very start of what is left ends the cutting. Width is the widest line; height adds, per line, the
// font height and a fixed extra.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QFontMetrics;

// The lines as measured: each line without its line end; a trailing empty rest is not a line.
VENEERKIT_API QStringList SplitMeasuredLines(const QString &text);

VENEERKIT_API QSize MeasureTextLines(const QFontMetrics &metrics, const QString &text, int extraPerLine);
