#pragma once
// Making an item's album folder and fetching and writing its pictures, named by the settings.
#include "gleanshot/harvest/PictureEntry.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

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
    int statusCode = 0;  // of the last hop; 0 without an answer
    int socketError = 0; // the socket's error code when the fetch failed there; 0 otherwise
};
FetchedPicture fetchPicture(const QString &address);

// How one picture ended, for callers that keep account of a run.
struct PictureOutcome
{
    enum class Result { Saved, AlreadyThere, Failed };

    Result result = Result::Failed;
    QString address;
    qint32 kind = 0;
    QString filePath;    // the file written, or the one found already there; empty for none
    qint64 bytes = 0;    // bytes written (or found)
    int attempts = 0;    // fetches made; 0 when the file was already there
    int statusCode = 0;  // of the last fetch
    int socketError = 0; // of the last fetch
};

// Optional additions to the picture download. A default-made value changes nothing: every
// picture is fetched once and whatever came back is written.
struct PictureDownloadHooks
{
    // Asked, before the fetch, with every name the picture's file can get (its Content-Type is
    // not known yet); true for one of them leaves the picture alone, unfetched.
    std::function<bool(const QString &filePath)> finalFileExists;
    // Further fetches of a picture whose fetch timed out, was refused or reset, or was answered
    // 503 or 429. The n-th retry waits retryPause * 2^(n-1) first, in slices that end early once
    // `cancelled` answers true (no retry is made then).
    int retries = 0;
    std::chrono::milliseconds retryPause{500};
    std::function<bool()> cancelled;
    // false: a fetch without a 2xx answer writes no file (the picture counts as failed).
    bool writeFailedAnswers = true;
    // Told how each picture ended, on the downloading thread.
    std::function<void(const PictureOutcome &)> pictureDone;
};

// True for a fetch worth making again: timed out, refused, reset, or answered 503 or 429.
bool isRetryableFetch(const FetchedPicture &picture);
// True when the fetch got a 2xx answer.
bool isSuccessfulFetch(const FetchedPicture &picture);

// Writes a picture's bytes at path inside folder, making that one folder first when it is
// missing. The file appears only once it is complete; a picture that cannot be written is
// skipped silently (the answer is false then).
bool writePicture(const QString &folder, const QString &path, const QByteArray &body);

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
// The same with the hooks' additions (see PictureDownloadHooks).
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry,
                     const AppSettings &settings, const PictureDownloadHooks &hooks);
