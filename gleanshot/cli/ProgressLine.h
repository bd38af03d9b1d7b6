#pragma once
// The live progress line of a download run on a terminal: what it shows and how it is laid out.
#include <QString>
#include <QtGlobal>

namespace gleanshot::cli {

struct ProgressState
{
    int itemsDone = 0;
    int itemsTotal = 0;
    int picturesSaved = 0;
    int picturesSkipped = 0;
    int picturesFailed = 0;
    double bytesPerSecond = -1; // the current rate; negative: not known yet
    qint64 msLeft = -1;         // negative: not known yet
};

// "12/200 items  340 pictures, 3 skipped, 1 failed  1.2 MB/s  3:10 left": the skipped and
// failed parts only when not 0, an unknown rate "-- B/s", an unknown time "--:-- left", an hour
// or more "h:mm:ss left". Cut to `width` characters when width > 0.
QString formatProgressLine(const ProgressState &state, int width = 0);

// "512 B/s", "3.4 KB/s", "1.2 MB/s" (units of 1024).
QString formatRate(double bytesPerSecond);
// "0:07", "3:10", "1:02:03".
QString formatDuration(qint64 ms);

} // namespace gleanshot::cli
