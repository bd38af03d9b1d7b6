#pragma once
// Where the shop crawl puts the items it finds: the item list, which keeps them as pending items
// until the crawl has ended and its loader turns them into rows.
#include <QString>

class IPendingItemSink
{
public:
    virtual ~IPendingItemSink() = default;

    // One item found, in the order of the pages. Called on the crawling thread.
    virtual void addPendingItem(QString pictureAddress, QString itemAddress, QString name) = 0;
    // Forgets the rows, pending items and thumbnails of the earlier crawl; called when a crawl
    // starts.
    virtual void clearItems() = 0;
};
