#pragma once
// Processing of one item of a download run: fetch its page, find the main, detail and description
// pictures, and save them into the item's album folder, reporting each step to the status monitor.
#include "gleanshot/harvest/Marketplace.h"
#include "gleanshot/harvest/PictureEntry.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class IDownloadContext;
class IStatusMonitor;
struct PictureDownloadHooks;

// "主图", "细节描述图" or "详细描述图"; empty for an unknown kind.
QString pictureKindName(qint32 kind);

// Does all the work for one item: listPosition is the item's row in the item list counted from 1,
// runDirectory the folder of the download run. The context supplies the shop host and the album
// counts of the run; the monitor receives every report and is asked for cancel at fixed points.
// descriptionHost names the server of the description script inside the item page. The naming
// settings are a copy of the process-wide store's record, taken when the item starts.
// `pictureHooks` (optional, not owned) are handed to every picture's download; `pageFetched`
// (optional) is told the status code and socket error code of the item page's fetch.
void processItem(qint32 listPosition, QString itemAddress, QString itemName, QString runDirectory,
                 IDownloadContext &context, IStatusMonitor &monitor,
                 QString descriptionHost = QString::fromLatin1(gleanshot::marketplace::kDescriptionHost),
                 const PictureDownloadHooks *pictureHooks = nullptr,
                 const std::function<void(int statusCode, int socketError)> &pageFetched = {});
