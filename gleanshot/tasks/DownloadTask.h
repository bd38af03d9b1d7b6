#pragma once
// The unit of work of the download pool: downloads the pictures of one item by calling back into
// the view's item processing on the worker's thread.
#include "gleanshot/tasks/RootMonitor.h"

#include <QString>

class IItemProcessing;

class DownloadTask : public RootMonitor
{
public:
    DownloadTask();

    // The item's name from the first column of its row ("3.连衣裙" gives "连衣裙"): everything up to
    // and including the first "." after the first character removed; the whole text when there
    // is no such dot.
    static QString itemNameFromFirstColumn(const QString &firstColumn);

    void run() override;
    bool isAutoDelete() override;
    // Named after the item, in the ANSI code page; every other value 0 or false.
    IInfo *describe() override;

    qint32 itemIndex() const;
    void setItemIndex(qint32 index);
    QString itemAddress() const;
    void setItemAddress(const QString &address);
    QString itemName() const;
    void setItemName(const QString &name);
    QString downloadDir() const;
    void setDownloadDir(const QString &directory);
    IItemProcessing *view() const;
    void setView(IItemProcessing *view);

private:
    qint32 m_itemIndex = 0;
    QString m_itemAddress;
    QString m_itemName;
    QString m_downloadDir;
    IItemProcessing *m_view = nullptr;
};
