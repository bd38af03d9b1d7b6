/*
 * Runs view updates as self-deleting pool tasks; both kinds share one base for the view pointer
 * and status record, and do nothing when the view is null.
 */
#include "gleanshot/tasks/PictureTasks.h"

#include "gleanshot/tasks/DefaultInfo.h"
#include "gleanshot/tasks/IAlbumView.h"

namespace {

// "正在加载图片" in code page 936.
const char kLoadingPicturesName[] = "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8\xCD\xBC\xC6\xAC";

} // namespace

PictureTask::PictureTask(IAlbumView *view) : RootMonitor(QByteArray()), m_view(view) {}

bool PictureTask::isAutoDelete()
{
    return true;
}

IInfo *PictureTask::describe()
{
    // The size minus one leaves out the terminating zero byte.
    return new DefaultInfo(QByteArray(kLoadingPicturesName, sizeof kLoadingPicturesName - 1), 0, 0,
                           false, 0, false);
}

IAlbumView *PictureTask::view() const { return m_view; }
void PictureTask::setView(IAlbumView *view) { m_view = view; }

void LoadImageTask::run()
{
    IAlbumView *target = view();
    if (!target)
        return;
    // The rows are requested first, because the tick and the thumbnail pass that follow work on
    // them.
    target->showPendingItems();
    target->enableButton(IAlbumView::kFetchItemsButton);
    target->enableButton(IAlbumView::kStartDownloadButton);
    target->tickCheckBox(IAlbumView::kSelectAllCheckBox);
    target->loadThumbnails();
}

void UpdateImageTask::run()
{
    if (IAlbumView *target = view())
        target->loadThumbnails();
}
