/*
 * Builds the progress line from a ProgressState, using the rate and duration formatters for its
 * last two parts. Nothing is stored between calls.
 */
#include "gleanshot/cli/ProgressLine.h"

#include <QStringList>

namespace gleanshot::cli {

QString formatRate(double bytesPerSecond)
{
    if (bytesPerSecond < 0)
        return QStringLiteral("-- B/s");
    // The fraction is dropped below 1024, so 1023.9 shows as 1023 B/s.
    if (bytesPerSecond < 1024)
        return QStringLiteral("%1 B/s").arg(qint64(bytesPerSecond));
    if (bytesPerSecond < 1024.0 * 1024.0)
        return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB/s").arg(bytesPerSecond / (1024.0 * 1024.0), 0, 'f', 1);
}

QString formatDuration(qint64 ms)
{
    // Rounds to the nearest second: 59500 ms becomes 60 s and shows as 1:00.
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 hours = seconds / 3600;
    // Minutes are padded only after an hour: 3723 s gives 1 hour, 62 % 60 = 2 minutes and 3
    // seconds, so 1:02:03, while 190 s gives 3:10.
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                      : QString::number(seconds / 60))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

QString formatProgressLine(const ProgressState &state, int width)
{
    QString pictures = QStringLiteral("%1 pictures").arg(state.picturesSaved);
    if (state.picturesSkipped > 0)
        pictures += QStringLiteral(", %1 skipped").arg(state.picturesSkipped);
    if (state.picturesFailed > 0)
        pictures += QStringLiteral(", %1 failed").arg(state.picturesFailed);
    const QString left = state.msLeft < 0 ? QStringLiteral("--:-- left")
                                          : formatDuration(state.msLeft) + QStringLiteral(" left");
    const QString line = QStringList{QStringLiteral("%1/%2 items").arg(state.itemsDone).arg(state.itemsTotal),
                                     pictures, formatRate(state.bytesPerSecond), left}
                             .join(QStringLiteral("  "));
    // Cuts from the right, so a narrow terminal loses the time left first and keeps the item count
    // longest.
    return width > 0 ? line.left(width) : line;
}

} // namespace gleanshot::cli
