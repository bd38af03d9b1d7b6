/*
 * Carries one item's position, address, name and target folder to a pool worker, where run passes
 * them to the view. The fields have no lock, so they are filled in before the task is queued. The
 * task deletes nothing itself; it tells its holder to do so.
 */
#include "gleanshot/tasks/DownloadTask.h"

#include "gleanshot/tasks/DefaultInfo.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "veneerkit/platform/CodePage.h"

DownloadTask::DownloadTask() : RootMonitor(QByteArray()) {}

QString DownloadTask::itemNameFromFirstColumn(const QString &firstColumn)
{
    // The search starts at index 1, so a leading dot does not count: "12.5.x" gives "5.x" and
    // ".a.b" gives "b".
    const qsizetype dot = firstColumn.indexOf(QLatin1Char('.'), 1);
    return dot < 0 ? firstColumn : firstColumn.mid(dot + 1);
}

void DownloadTask::run()
{
    if (m_view)
        m_view->processItem(m_itemIndex, m_itemAddress, m_itemName, m_downloadDir);
}

bool DownloadTask::isAutoDelete()
{
    // Such a task must live on the heap, and its creator must not touch it once the pool has it.
    return true;
}

IInfo *DownloadTask::describe()
{
    return new DefaultInfo(vk::platform::wideToAnsi(m_itemName), 0, 0, false, 0, false);
}

qint32 DownloadTask::itemIndex() const { return m_itemIndex; }
void DownloadTask::setItemIndex(qint32 index) { m_itemIndex = index; }
QString DownloadTask::itemAddress() const { return m_itemAddress; }
void DownloadTask::setItemAddress(const QString &address) { m_itemAddress = address; }
QString DownloadTask::itemName() const { return m_itemName; }
void DownloadTask::setItemName(const QString &name) { m_itemName = name; }
QString DownloadTask::downloadDir() const { return m_downloadDir; }
void DownloadTask::setDownloadDir(const QString &directory) { m_downloadDir = directory; }
IItemProcessing *DownloadTask::view() const { return m_view; }
void DownloadTask::setView(IItemProcessing *view) { m_view = view; }
