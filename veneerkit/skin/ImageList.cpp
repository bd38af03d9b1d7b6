#include "veneerkit/skin/ImageList.h"

#include <QBitmap>
#include <QPainter>

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

bool CImageList::Create(int cx, int cy, quint32 createFlags, int initial, int)
{
    if (cx <= 0 || cy <= 0)
        return false;
    imageSize = QSize(cx, cy);
    flags = createFlags;
    images.clear();
    images.reserve(qMax(0, initial));
    return true;
}

QPixmap CImageList::fit(const QPixmap &bitmap) const
{
    if (bitmap.size() == imageSize)
        return bitmap;
    QPixmap image(imageSize);
    image.fill(Qt::transparent);
    QPainter dc(&image);
    dc.drawPixmap(0, 0, bitmap, 0, 0, imageSize.width(), imageSize.height());
    return image;
}

int CImageList::Add(const QPixmap &bitmap)
{
    if (!IsCreated() || bitmap.isNull())
        return -1;
    images.append(fit(bitmap));
    return int(images.size()) - 1;
}

int CImageList::Add(const QPixmap &bitmap, QRgb maskColour)
{
    if (!IsCreated() || bitmap.isNull())
        return -1;
    QPixmap image = fit(bitmap);
    if (flags & vk::ILC_MASK)
        image.setMask(image.createMaskFromColor(QColor(maskColour), Qt::MaskInColor));
    images.append(image);
    return int(images.size()) - 1;
}

bool CImageList::Replace(int index, const QPixmap &bitmap)
{
    if (index < 0 || index >= images.size() || bitmap.isNull())
        return false;
    images[index] = fit(bitmap);
    return true;
}

bool CImageList::Remove(int index)
{
    if (index == -1) {
        images.clear();
        return true;
    }
    if (index < 0 || index >= images.size())
        return false;
    images.remove(index);
    return true;
}

QPixmap CImageList::GetImage(int index) const
{
    return (index >= 0 && index < images.size()) ? images[index] : QPixmap();
}

void CImageList::Draw(QPainter &dc, int index, const QPoint &at) const
{
    if (index >= 0 && index < images.size())
        dc.drawPixmap(at, images[index]);
}
