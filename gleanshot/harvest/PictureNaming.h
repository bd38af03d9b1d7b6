#pragma once
// How album folders and picture files are named: the text helpers and the two path builders that
// apply the naming settings. Nothing here touches the file system.
#include <QString>

struct AppSettings;

// Every "/" and "\" becomes "-", then every ":", "*", "?", '"', "<", ">" and "|". Nothing else
// changes.
QString sanitizeName(QString text);

// Replaces, one code after the other, every ?1 (album name), ?2 (picture number), ?3 (list
// position), ?6 (selected albums), ?7 (all albums) and ?9 (list position, four digits). Any other
// "?" stays.
QString expandEscapes(QString textTemplate, int pictureNumber, const QString &albumName,
                      int totalAlbums, int selectedAlbums, int listPosition);

struct PictureFileName
{
    QString stem;
    QString extension;
};

// The file part of an address is the text after its last "/" (the whole address when that "/" is
// its first character or missing); its stem ends before its last "." (unless that "." is the
// first character). A query stays in the extension.
PictureFileName splitPictureFileName(const QString &address);

// "jpg", "png" or "gif" for the picture types the marketplace serves; empty otherwise. The value
// is compared exactly (case matters) after trimming surrounding blanks.
QString extensionForContentType(const QString &headerValue);

// The stem and extension of a fetched picture: split from its address, and when the address has
// no extension, the one its Content-Type value names.
PictureFileName pictureFileName(const QString &address, const QString &contentType);

// A path below a folder, made safe: every "/"-separated component that is "." or ".." has its
// dots turned into "-", so the path cannot climb out of the folder.
QString withoutDotComponents(QString relativePath);

// The album folder of an item: the run folder, "/", then albumNamePrefix, the album name (only
// when albumNameBase is 0) and albumNameSuffix, with the escapes expanded (picture number 0).
QString albumFolderPath(const QString &runDirectory, const QString &albumName, int listPosition,
                        int totalAlbums, int selectedAlbums, const AppSettings &settings);

// What a picture's file name is made of, besides the naming settings.
struct PictureNameInputs
{
    int pictureNumber = 0;
    int fileListPosition = 0;
    QString albumName;
    QString kindName;    // "主图", "细节描述图" or "详细描述图"
    QString address;     // the picture's address
    QString contentType; // the answer's Content-Type, used when the address has no extension
    QString shopHost;
    int totalAlbums = 0;
    int selectedAlbums = 0;
};

// The picture's file: the album folder, "/", fileNamePrefix, the body chosen by fileNameBase,
// fileNameSuffix, "." and the extension, with the escapes expanded. Empty for an unknown
// fileNameBase (no file is to be written then).
QString pictureFilePath(const QString &albumFolder, const PictureNameInputs &inputs,
                        const AppSettings &settings);
