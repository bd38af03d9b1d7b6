#pragma once
// What the picture tasks need of the download view: its item list and a few of its controls.
// Implementations carry the calls over to the user-interface thread where they touch widgets.

class IAlbumView
{
public:
    // The controls the picture tasks switch on.
    static constexpr int kFetchItemsButton = 1010;   // "获取宝贝"
    static constexpr int kStartDownloadButton = 1005; // "开始下载"
    static constexpr int kSelectAllCheckBox = 1016;  // "全选"

    virtual ~IAlbumView() = default;

    // Moves the items found by the crawl into rows of the item list.
    virtual void showPendingItems() = 0;
    virtual void enableButton(int controlId) = 0;
    virtual void tickCheckBox(int controlId) = 0;
    // Fetches the thumbnails that are still missing.
    virtual void loadThumbnails() = 0;
};
