#pragma once
// Saving every picture of the page the browser shows into one folder named after its address.
// UI-free: the browser view reads the address and the page source on its own thread and runs
// grabCurrentPage on a thread of its own.
#include <QString>
#include <QStringList>

class IFolderOpener;
class IStatusMonitor;

// The folder name of a page: the address without "http://", made safe for a file name, one
// trailing "-" dropped.
QString grabFolderName(const QString &pageAddress);

// What relative picture addresses are put behind: the address up to its last "/", plus "/".
QString grabBaseAddress(const QString &pageAddress);

// The picture addresses of every "<img " tag of the source, in page order (tags matched in any
// case, addresses kept in their own), each relative one behind baseAddress.
QStringList findPagePictures(const QString &pageSource, const QString &baseAddress);

// Fetches one picture and writes it into folder under its own file name; a picture that cannot
// be written is skipped.
void savePagePicture(QString address, QString folder);

// The whole grab: saves every picture of pageSource into downloadDirectory/<folder name>,
// reporting each address, opens that folder through the opener and reports "下载完毕".
// Returns the grab folder.
QString grabCurrentPage(QString addressText, QString pageSource, QString downloadDirectory,
                        IStatusMonitor &monitor, IFolderOpener &opener);
