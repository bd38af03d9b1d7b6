#pragma once
// The machine-readable report of a download run (--report FILE.json).
#include "gleanshot/cli/CliStatusMonitor.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace gleanshot::cli {

struct RunFacts
{
    QString address;
    QString runFolder;
    int totalAlbums = 0;
    double seconds = 0;
    bool interrupted = false;
    int exitCode = 0;
};

// {"address", "runFolder", "totalAlbums", "seconds", "interrupted", "exitCode", "summary": {...},
//  "items": [{"position", "name", "itemAddress", "pictureAddress", "state", "pageStatus",
//  "pictures": [{"address", "kind", "result", "file", "bytes", "attempts", "status",
//  "failure"}]}]}, indented.
QByteArray runReportJson(const RunFacts &facts, const RunTotals &totals, const QList<ItemRecord> &items);

} // namespace gleanshot::cli
