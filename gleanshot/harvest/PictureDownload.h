#pragma once
// Making an item's album folder and fetching and writing its pictures, named by the settings.
#include "gleanshot/harvest/PictureEntry.h"

#include <QByteArray>
#include <QString>

struct AppSettings;
class IDownloadContext;

// A picture as the server answered: the body, whatever the outcome of the fetch (redirects
// followed), and the Content-Type value converted from the ANSI code page. An answer past the
// client's body cap comes back empty and marked, and is not to be written at all.
struct FetchedPicture
{
    QByteArray body;
    QString contentType;
    bool tooLarge = false;
};
FetchedPicture fetchPicture(const QString &address);

// Writes a picture's bytes at path inside folder, making that one folder first when it is
// missing. The file appears only once it is complete; a picture that cannot be written is
// skipped silently.
void writePicture(const QString &folder, const QString &path, const QByteArray &body);

// The album folder of an item inside the run folder (see albumFolderPath), created when missing
// (the run folder itself is not created here). A folder that cannot be made is not reported: the
// item's pictures are then skipped. Reads the naming settings of the process-wide store.
QString makeAlbumFolder(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums);
QString makeAlbumFolder(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums, const AppSettings &settings);

// Fetches the entry's address (redirects followed) and writes whatever body came back into the
// entry's album folder, under the name the settings give (see pictureFilePath). The file appears
// only once it is complete; a picture that cannot be written is skipped silently. Reads the
// shop host and the album counts from the view, the naming settings from the process-wide store.
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry);
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry,
                     const AppSettings &settings);
