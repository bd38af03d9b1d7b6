#pragma once

// CHeaderCtrl: the column header of a report list, in the shape of the platform's header control:
// items with text, width and format, an owner-draw format bit that hands an item's painting to
// DrawItem, pressed and clicked items, and dividers that the mouse drags to resize an item.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QString>
#include <QVector>
#include <QWidget>

namespace vk {

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_OWNERDRAW = 0x8000;

// One header item.
struct HDITEM {
    QString text;
    int cxy = 0;        // width in pixels
    int fmt = HDF_LEFT;
    quintptr lParam = 0;
};

} // namespace vk

class VENEERKIT_API CHeaderCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CHeaderCtrl(QWidget *parent = nullptr);
    ~CHeaderCtrl() override;

    int GetItemCount() const { return int(m_items.size()); }
    int InsertItem(int index, const vk::HDITEM &item);
    bool DeleteItem(int index);
    bool GetItem(int index, vk::HDITEM *item) const;
    bool SetItem(int index, const vk::HDITEM &item);
    // Item rectangle in client coordinates (the horizontal scroll offset taken into account).
    bool GetItemRect(int index, QRect *rect) const;
    // Index of the item under a client point, or -1.
    int HitTest(const QPoint &point) const;
    // Right end of the last item in client coordinates.
    int ItemsRight() const;

    // The list's horizontal scroll position; items move left by this much.
    void SetScrollOffset(int offset);
    int ScrollOffset() const { return m_scrollOffset; }
    // Item currently held down with the left button, or -1.
    int PressedItem() const { return m_pressedItem; }

    QSize sizeHint() const override;

    // Paints one owner-drawn item.
    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);

signals:
    void itemClicked(int index);
    void itemWidthChanged(int index, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The header's own painting of all items (owner-drawn ones through DrawItem).
    void PaintItems(QPainter &dc);
    // The default look of an item that is not owner-drawn.
    void PaintPlainItem(QPainter &dc, int index, const QRect &rect);

private:
    int dividerAt(const QPoint &point) const;

    QVector<vk::HDITEM> m_items;
    int m_scrollOffset = 0;
    int m_pressedItem = -1;
    int m_resizingItem = -1;
    int m_resizeGrabX = 0;
    int m_resizeStartWidth = 0;
};
