#include "gleanshot/harvest/PictureDownload.h"

#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "gleanshot/http/HttpClient.h"
#include "veneerkit/platform/CodePage.h"

#include <QDir>

namespace {

void makeFolderIfMissing(const QString &folder)
{
    if (!directoryExists(folder))
        QDir().mkdir(folder);
}

} // namespace

FetchedPicture fetchPicture(const QString &address)
{
    HttpClient client;
    client.fetch(address, 0);
    return {client.getBody(), vk::platform::ansiToWide(client.getHeader("Content-Type")),
            client.answerTooLarge()};
}

void writePicture(const QString &folder, const QString &path, const QByteArray &body)
{
    makeFolderIfMissing(folder);
    if (!path.isEmpty())
        replaceFileContents(path, body);
}

QString makeAlbumFolder(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums)
{
    return makeAlbumFolder(runDirectory, albumName, listPosition, totalAlbums, selectedAlbums,
                           SettingsStore::instance().settings());
}

QString makeAlbumFolder(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums, const AppSettings &settings)
{
    const QString folder = albumFolderPath(runDirectory, albumName, listPosition, totalAlbums,
                                           selectedAlbums, settings);
    makeFolderIfMissing(folder);
    return folder;
}

void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry)
{
    downloadPicture(pictureNumber, view, fileListPosition, std::move(albumName),
                    std::move(kindName), std::move(entry), SettingsStore::instance().settings());
}

void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry,
                     const AppSettings &settings)
{
    const FetchedPicture picture = fetchPicture(entry.address);
    if (picture.tooLarge)
        return;

    PictureNameInputs inputs;
    inputs.pictureNumber = pictureNumber;
    inputs.fileListPosition = fileListPosition;
    inputs.albumName = std::move(albumName);
    inputs.kindName = std::move(kindName);
    inputs.address = entry.address;
    inputs.contentType = picture.contentType;
    inputs.shopHost = view.shopHost();
    inputs.totalAlbums = view.totalAlbums();
    inputs.selectedAlbums = view.selectedAlbums();

    writePicture(entry.albumFolder, pictureFilePath(entry.albumFolder, inputs, settings),
                 picture.body);
}
