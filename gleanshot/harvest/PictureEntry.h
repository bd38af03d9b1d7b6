#pragma once
// One picture found on an item page, and the three kinds of picture.
#include <QString>
#include <QtGlobal>

// One picture found on an item page.
struct PictureEntry
{
    QString address;     // the address as it will be fetched
    QString albumName;   // the item's name after sanitizeName
    QString albumFolder; // full path of the item's album folder
    qint32 kind = 0;     // 0 main picture, 1 detail picture, 2 description picture
};

enum PictureKind : qint32 {
    kMainPicture = 0,
    kDetailPicture = 1,
    kDescriptionPicture = 2,
};

