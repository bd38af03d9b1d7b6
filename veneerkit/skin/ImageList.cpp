/*
 * Stores equally sized pixmaps and draws them by index. Create fixes the size and must succeed
 * before Add takes anything; both Add overloads and Replace pass their bitmap through fit, so
 * stored images share that size. Indexes are positions in m_images, and one out of range gives a
 * null pixmap, false or no drawing.
 */
#include "veneerkit/skin/ImageList.h"

#include <QBitmap>
#include <QPainter>

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

bool CImageList::Create(int cx, int cy, quint32 createFlags, int initial, int)
{
    if (cx <= 0 || cy <= 0)
        return false;
    m_imageSize = QSize(cx, cy);
    m_flags = createFlags;
    m_images.clear();
    m_images.reserve(qMax(0, initial));
    return true;
}

QPixmap CImageList::fit(const QPixmap &bitmap) const
{
    if (bitmap.size() == m_imageSize)
        return bitmap;
    // A larger bitmap is cropped to its top-left part; a smaller one leaves transparent pixels at
    // the right and bottom.
    QPixmap image(m_imageSize);
    image.fill(Qt::transparent);
    QPainter dc(&image);
    dc.drawPixmap(0, 0, bitmap, 0, 0, m_imageSize.width(), m_imageSize.height());
    return image;
}

int CImageList::Add(const QPixmap &bitmap)
{
    if (!IsCreated() || bitmap.isNull())
        return -1;
    m_images.append(fit(bitmap));
    return int(m_images.size()) - 1;
}

int CImageList::Add(const QPixmap &bitmap, QRgb maskColour)
{
    if (!IsCreated() || bitmap.isNull())
        return -1;
    QPixmap image = fit(bitmap);
    if (m_flags & vk::ILC_MASK)
        image.setMask(image.createMaskFromColor(QColor(maskColour), Qt::MaskInColor));
    m_images.append(image);
    return int(m_images.size()) - 1;
}

bool CImageList::Replace(int index, const QPixmap &bitmap)
{
    if (index < 0 || index >= m_images.size() || bitmap.isNull())
        return false;
    m_images[index] = fit(bitmap);
    return true;
}

bool CImageList::Remove(int index)
{
    if (index == -1) {
        m_images.clear();
        return true;
    }
    if (index < 0 || index >= m_images.size())
        return false;
    // Images after this one move down by one index, so indexes kept elsewhere, such as a row's
    // iImage, must be adjusted.
    m_images.remove(index);
    return true;
}

QPixmap CImageList::GetImage(int index) const
{
    return (index >= 0 && index < m_images.size()) ? m_images[index] : QPixmap();
}

void CImageList::Draw(QPainter &dc, int index, const QPoint &at) const
{
    if (index >= 0 && index < m_images.size())
        dc.drawPixmap(at, m_images[index]);
}
