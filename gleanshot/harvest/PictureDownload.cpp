/*
 * Fetches pictures over HTTP and stores them under names that can depend on the answer's content
 * type. The shorter downloadPicture overloads fill in settings and hooks and end in the longest
 * one, which looks for an existing file, otherwise fetches with retries, builds the name, writes
 * the file and reports the outcome. The final name is built after the fetch because the content
 * type arrives with the answer, so the check before the fetch has to try several candidate types.
 * Folder and write failures raise no error here; they show as false from writePicture and as a
 * Failed outcome.
 */
#include "gleanshot/harvest/PictureDownload.h"

#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "gleanshot/http/HttpClient.h"
#include "veneerkit/platform/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// Creates one level only, so the parent has to exist. The result of mkdir is dropped; a failure
// shows up later, when a file in the folder cannot be written.
void makeFolderIfMissing(const QString &folder)
{
    if (!directoryExists(folder))
        QDir().mkdir(folder);
}

// Socket error codes of a fetch worth repeating.
constexpr int kConnectionReset = 10054;
constexpr int kTimedOut = 10060;
constexpr int kRefused = 10061;

// The types that give an address without extension its one; the first (none) keeps it empty.
const char *const kCandidateTypes[] = {"", "image/jpeg", "image/png", "image/gif"};

// Leaves contentType unset, as it is not known before the fetch: existingFinalFile fills its own
// copy with each candidate, and downloadPicture sets the real value afterwards.
PictureNameInputs nameInputs(int pictureNumber, IDownloadContext &view, int fileListPosition,
                             QString albumName, QString kindName, const PictureEntry &entry)
{
    PictureNameInputs inputs;
    inputs.pictureNumber = pictureNumber;
    inputs.fileListPosition = fileListPosition;
    inputs.albumName = std::move(albumName);
    inputs.kindName = std::move(kindName);
    inputs.address = entry.address;
    inputs.shopHost = view.shopHost();
    inputs.totalAlbums = view.totalAlbums();
    inputs.selectedAlbums = view.selectedAlbums();
    return inputs;
}

// The file already there under one of the names the picture can get; empty for none.
QString existingFinalFile(const QString &albumFolder, PictureNameInputs inputs,
                          const AppSettings &settings, const PictureDownloadHooks &hooks)
{
    // Without this hook no existing file is looked for, and the picture is always fetched.
    if (!hooks.finalFileExists)
        return QString();
    // `inputs` is a by-value copy, so the candidate types tried here do not leak into the caller's
    // inputs. The first name found wins, in the order of the table.
    for (const char *type : kCandidateTypes) {
        inputs.contentType = QString::fromLatin1(type);
        const QString path = pictureFilePath(albumFolder, inputs, settings);
        if (!path.isEmpty() && hooks.finalFileExists(path))
            return path;
    }
    return QString();
}

// Waits `pause`, in slices, unless cancelled meanwhile; false when cancelled.
bool waitUnlessCancelled(std::chrono::milliseconds pause, const PictureDownloadHooks &hooks)
{
    constexpr std::chrono::milliseconds slice{10};
    // The last slice is shortened to fit: a pause of 25 ms sleeps 10, 10 and 5. A pause of zero
    // skips the loop, but cancel is still asked once below.
    for (auto waited = std::chrono::milliseconds(0); waited < pause; waited += slice) {
        if (hooks.cancelled && hooks.cancelled())
            return false;
        QThread::msleep(quint64(std::min(slice, pause - waited).count()));
    }
    return !(hooks.cancelled && hooks.cancelled());
}

// Makes at most retries + 1 fetches and returns the last answer, good or bad; `attempts` receives
// the number really made. A cancel during the pause keeps the answer already in hand.
FetchedPicture fetchWithRetries(const QString &address, const PictureDownloadHooks &hooks,
                                int &attempts)
{
    FetchedPicture picture = fetchPicture(address);
    attempts = 1;
    for (int retry = 0; retry < hooks.retries && isRetryableFetch(picture); ++retry) {
        // The pause doubles each time: with 500 ms the waits are 500, 1000 and 2000. The exponent
        // stops at 20 so that a large retry count cannot shift out of range.
        if (!waitUnlessCancelled(hooks.retryPause * (1LL << std::min(retry, 20)), hooks))
            break;
        picture = fetchPicture(address);
        ++attempts;
    }
    return picture;
}

} // namespace

// Each call uses a client of its own, so a retry starts with nothing left over from the fetch
// before. The values are listed in the field order of FetchedPicture and have to follow it if that
// changes.
FetchedPicture fetchPicture(const QString &address)
{
    HttpClient client;
    client.fetch(address, 0);
    return {client.getBody(), vk::platform::ansiToWide(client.getHeader("Content-Type")),
            client.answerTooLarge(), client.statusCode(), client.socketErrorCode()};
}

bool isRetryableFetch(const FetchedPicture &picture)
{
    switch (picture.socketError) {
    case kConnectionReset:
    case kTimedOut:
    case kRefused:
        return true;
    default:
        // The status counts only when the socket reported no error; any other socket error is
        // final, whatever the status.
        return picture.socketError == 0 && (picture.statusCode == 503 || picture.statusCode == 429);
    }
}

bool isSuccessfulFetch(const FetchedPicture &picture)
{
    return picture.socketError == 0 && picture.statusCode >= 200 && picture.statusCode < 300;
}

bool writePicture(const QString &folder, const QString &path, const QByteArray &body)
{
    makeFolderIfMissing(folder);
    // The empty-path test comes first, so a picture without a usable name never reaches the file
    // write.
    return !path.isEmpty() && replaceFileContents(path, body);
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
    // The path is returned even when the folder could not be made, so it does not prove that the
    // folder exists.
    return folder;
}

// Takes the settings from the process-wide store anew for each picture. A caller that wants the
// same naming through a whole item passes its own settings to one of the other overloads.
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry)
{
    downloadPicture(pictureNumber, view, fileListPosition, std::move(albumName),
                    std::move(kindName), std::move(entry), SettingsStore::instance().settings());
}

// Default hooks mean one fetch, no check for an existing file and no report.
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry,
                     const AppSettings &settings)
{
    downloadPicture(pictureNumber, view, fileListPosition, std::move(albumName),
                    std::move(kindName), std::move(entry), settings, PictureDownloadHooks());
}

// With pictureDone set, it is called exactly once on each path through here, including the early
// return for an oversized answer. The outcome starts as Failed and changes only when a file was
// found or a successful answer was written.
void downloadPicture(int pictureNumber, IDownloadContext &view, int fileListPosition,
                     QString albumName, QString kindName, PictureEntry entry,
                     const AppSettings &settings, const PictureDownloadHooks &hooks)
{
    PictureNameInputs inputs = nameInputs(pictureNumber, view, fileListPosition,
                                          std::move(albumName), std::move(kindName), entry);
    PictureOutcome outcome;
    outcome.address = entry.address;
    outcome.kind = entry.kind;

    outcome.filePath = existingFinalFile(entry.albumFolder, inputs, settings, hooks);
    if (!outcome.filePath.isEmpty()) {
        outcome.result = PictureOutcome::Result::AlreadyThere;
        // The size is read from disk because nothing was fetched; `attempts` stays 0 for the same
        // reason.
        outcome.bytes = QFileInfo(outcome.filePath).size();
    } else {
        const FetchedPicture picture = fetchWithRetries(entry.address, hooks, outcome.attempts);
        if (picture.tooLarge) { // past the body cap: nothing is written
            if (hooks.pictureDone)
                hooks.pictureDone(outcome);
            return;
        }
        outcome.statusCode = picture.statusCode;
        outcome.socketError = picture.socketError;
        // Replaces the candidate guesses with the server's own type, which has to be set before
        // the path is built.
        inputs.contentType = picture.contentType;
        const QString path = pictureFilePath(entry.albumFolder, inputs, settings);
        const bool success = isSuccessfulFetch(picture);
        // With writeFailedAnswers on, the body of a 404 answer is written too, yet the outcome
        // stays Failed with an empty filePath, because success is tested again below.
        const bool written = (success || hooks.writeFailedAnswers)
                             && writePicture(entry.albumFolder, path, picture.body);
        if (success && written) {
            outcome.result = PictureOutcome::Result::Saved;
            outcome.filePath = path;
            outcome.bytes = picture.body.size();
        }
    }
    if (hooks.pictureDone)
        hooks.pictureDone(outcome);
}
