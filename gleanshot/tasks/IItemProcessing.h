#pragma once
// What a DownloadTask needs of the download view: the processing of one item of a run.
#include <QString>
#include <QtGlobal>

class IItemProcessing
{
public:
    virtual ~IItemProcessing() = default;

    // Fetches the item page and saves the item's pictures into its album folder; listPosition is
    // the item's row in the item list counted from 1, runDirectory the folder of the run.
    virtual void processItem(qint32 listPosition, QString itemAddress, QString itemName,
                             QString runDirectory) = 0;
};
