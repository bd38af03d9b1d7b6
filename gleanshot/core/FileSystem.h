#pragma once
// Folder and file helpers shared by the settings store and the picture download. Paths use "/";
// makeDirectoryTree also accepts "\" and doubled separators. A path holding a zero character
// names nothing: no folder exists there and nothing is created or written.
#include <QByteArray>
#include <QString>

// Creates a folder and any missing parents; true when the folder exists afterwards. Every "\"
// becomes "/", then every "//" becomes "/" (one left-to-right pass). An empty path is true.
bool makeDirectoryTree(const QString &path);

// True if the path names an existing folder.
bool directoryExists(const QString &path);

// Replaces the file at path with bytes, or leaves it as it was: the bytes go to a temporary file
// in the same folder, which is renamed over the target only once it is complete. With
// syncToDisk the temporary file is flushed to the disk before the rename. False on any failure;
// no temporary file is left behind.
bool replaceFileContents(const QString &path, const QByteArray &bytes, bool syncToDisk = false);
