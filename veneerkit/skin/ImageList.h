#pragma once

// CImageList: a row of equally sized images used by the list controls (normal, small and state
// images), in the shape of the platform's image list. Images added with a mask colour show that
// colour transparent.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QPixmap>
#include <QRgb>
#include <QVector>

class QPainter;

namespace vk {
constexpr quint32 ILC_MASK = 0x0001;
constexpr quint32 ILC_COLOR24 = 0x0018;
constexpr quint32 ILC_COLORDDB = 0x00FE;
} // namespace vk

class VENEERKIT_API CImageList
{
public:
    CImageList();
    ~CImageList();

    // Sets the image size and forgets every image; initial and grow are capacity hints.
    bool Create(int cx, int cy, quint32 flags, int initial, int grow);
    bool IsCreated() const { return m_imageSize.isValid(); }

    // Appends the top-left image-sized part of the bitmap; returns its index or -1.
    int Add(const QPixmap &bitmap);
    int Add(const QPixmap &bitmap, QRgb maskColour);
    bool Replace(int index, const QPixmap &bitmap);
    bool Remove(int index);
    int GetImageCount() const { return int(m_images.size()); }
    QSize GetImageSize() const { return m_imageSize; }
    QPixmap GetImage(int index) const;
    // Draws image `index` with its top-left corner at `at`; nothing for an index out of range.
    void Draw(QPainter &dc, int index, const QPoint &at) const;

private:
    QPixmap fit(const QPixmap &bitmap) const;

    QSize m_imageSize;
    quint32 m_flags = 0;
    QVector<QPixmap> m_images;
};
