#pragma once
// What the naming and download of pictures read from the download view: the shop's host text and
// the two album counts of the current run. The download view implements it; tests use a plain one.
#include <QString>

class IDownloadContext
{
public:
    virtual ~IDownloadContext() = default;

    // The part of the shop address after "http://" up to the first "/".
    virtual QString shopHost() const = 0;
    // Rows in the item list when the run started, ticked or not.
    virtual int totalAlbums() const = 0;
    // Ticked rows when the run started.
    virtual int selectedAlbums() const = 0;
};
