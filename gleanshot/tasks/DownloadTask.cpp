#include "gleanshot/tasks/DownloadTask.h"

#include "gleanshot/tasks/DefaultInfo.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "veneerkit/platform/CodePage.h"

DownloadTask::DownloadTask() : RootMonitor(QByteArray()) {}

QString DownloadTask::itemNameFromFirstColumn(const QString &firstColumn)
{
    const qsizetype dot = firstColumn.indexOf(QLatin1Char('.'), 1);
    return dot < 0 ? firstColumn : firstColumn.mid(dot + 1);
}

void DownloadTask::run()
{
    if (viewValue)
        viewValue->processItem(itemIndexValue, itemAddressValue, itemNameValue, downloadDirValue);
}

bool DownloadTask::isAutoDelete()
{
    return true;
}

IInfo *DownloadTask::describe()
{
    return new DefaultInfo(vk::platform::wideToAnsi(itemNameValue), 0, 0, false, 0, false);
}

qint32 DownloadTask::itemIndex() const { return itemIndexValue; }
void DownloadTask::setItemIndex(qint32 index) { itemIndexValue = index; }
QString DownloadTask::itemAddress() const { return itemAddressValue; }
void DownloadTask::setItemAddress(const QString &address) { itemAddressValue = address; }
QString DownloadTask::itemName() const { return itemNameValue; }
void DownloadTask::setItemName(const QString &name) { itemNameValue = name; }
QString DownloadTask::downloadDir() const { return downloadDirValue; }
void DownloadTask::setDownloadDir(const QString &directory) { downloadDirValue = directory; }
IItemProcessing *DownloadTask::view() const { return viewValue; }
void DownloadTask::setView(IItemProcessing *view) { viewValue = view; }
