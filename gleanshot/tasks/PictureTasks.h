#pragma once
// The tasks of the picture pool: filling the item list after a crawl (LoadImageTask) and fetching
// the thumbnails still missing (UpdateImageTask). Both touch the view from a pool worker.
#include "gleanshot/tasks/RootMonitor.h"

class IAlbumView;

// What the two picture tasks share: the view and their status record.
class PictureTask : public RootMonitor
{
public:
    explicit PictureTask(IAlbumView *view = nullptr);

    bool isAutoDelete() override;
    // Named "正在加载图片" (code page 936) whatever the task is doing; every other value 0 or false.
    IInfo *describe() override;

    IAlbumView *view() const;
    void setView(IAlbumView *view);

private:
    IAlbumView *m_view;
};

class LoadImageTask : public PictureTask
{
public:
    using PictureTask::PictureTask;

    // Shows the pending items, enables "获取宝贝" and "开始下载", ticks "全选", then loads the
    // thumbnails.
    void run() override;
};

class UpdateImageTask : public PictureTask
{
public:
    using PictureTask::PictureTask;

    void run() override;
};
