#include "veneerkit/skin/HeaderCtrl.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kDividerGrab = 3;   // pixels either side of a divider that start a resize
}

CHeaderCtrl::CHeaderCtrl(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

CHeaderCtrl::~CHeaderCtrl() = default;

int CHeaderCtrl::InsertItem(int index, const vk::HDITEM &item)
{
    index = qBound(0, index, int(items.size()));
    items.insert(index, item);
    update();
    return index;
}

bool CHeaderCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= items.size())
        return false;
    items.remove(index);
    update();
    return true;
}

bool CHeaderCtrl::GetItem(int index, vk::HDITEM *item) const
{
    if (index < 0 || index >= items.size() || !item)
        return false;
    *item = items[index];
    return true;
}

bool CHeaderCtrl::SetItem(int index, const vk::HDITEM &item)
{
    if (index < 0 || index >= items.size())
        return false;
    items[index] = item;
    update();
    return true;
}

bool CHeaderCtrl::GetItemRect(int index, QRect *rect) const
{
    if (index < 0 || index >= items.size() || !rect)
        return false;
    int left = -scrollOffset;
    for (int i = 0; i < index; ++i)
        left += items[i].cxy;
    *rect = QRect(left, 0, items[index].cxy, height());
    return true;
}

int CHeaderCtrl::ItemsRight() const
{
    int right = -scrollOffset;
    for (const auto &item : items)
        right += item.cxy;
    return right;
}

int CHeaderCtrl::HitTest(const QPoint &point) const
{
    if (point.y() < 0 || point.y() >= height())
        return -1;
    int left = -scrollOffset;
    for (int i = 0; i < items.size(); ++i) {
        if (point.x() >= left && point.x() < left + items[i].cxy)
            return i;
        left += items[i].cxy;
    }
    return -1;
}

int CHeaderCtrl::dividerAt(const QPoint &point) const
{
    int right = -scrollOffset;
    for (int i = 0; i < items.size(); ++i) {
        right += items[i].cxy;
        if (qAbs(point.x() - right) <= kDividerGrab)
            return i;
    }
    return -1;
}

void CHeaderCtrl::SetScrollOffset(int offset)
{
    if (offset != scrollOffset) {
        scrollOffset = offset;
        update();
    }
}

QSize CHeaderCtrl::sizeHint() const
{
    return QSize(ItemsRight() + scrollOffset,
                 qMax(vk::controls::kHeaderDefaultHeight, fontMetrics().height() + 8));
}

void CHeaderCtrl::paintEvent(QPaintEvent *)
{
    QPainter dc(this);
    PaintItems(dc);
}

void CHeaderCtrl::PaintItems(QPainter &dc)
{
    dc.fillRect(rect(), palette().window());
    for (int i = 0; i < items.size(); ++i) {
        QRect itemRect;
        GetItemRect(i, &itemRect);
        if (itemRect.right() < 0 || itemRect.left() >= width())
            continue;
        if (items[i].fmt & vk::HDF_OWNERDRAW) {
            vk::DRAWITEMSTRUCT dis;
            dis.dc = &dc;
            dis.rcItem = itemRect;
            dis.itemID = i;
            dis.itemState = (i == pressedItem) ? vk::ODS_SELECTED : 0;
            dis.itemData = items[i].lParam;
            dc.save();
            DrawItem(dis);
            dc.restore();
        } else {
            PaintPlainItem(dc, i, itemRect);
        }
    }
}

void CHeaderCtrl::PaintPlainItem(QPainter &dc, int index, const QRect &rect)
{
    dc.save();
    dc.fillRect(rect, palette().button());
    dc.setPen(palette().mid().color());
    dc.drawLine(rect.topRight(), rect.bottomRight());
    dc.drawLine(rect.bottomLeft(), rect.bottomRight());
    dc.setPen(palette().buttonText().color());
    const int align = items[index].fmt & vk::HDF_JUSTIFYMASK;
    const Qt::Alignment horizontal = align == vk::HDF_RIGHT    ? Qt::AlignRight
                                     : align == vk::HDF_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    dc.drawText(rect.adjusted(6, 0, -6, 0), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                items[index].text);
    dc.restore();
}

void CHeaderCtrl::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    PaintPlainItem(*dis.dc, dis.itemID, dis.rcItem);
}

void CHeaderCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    resizingItem = dividerAt(at);
    if (resizingItem >= 0) {
        resizeGrabX = at.x();
        resizeStartWidth = items[resizingItem].cxy;
        return;
    }
    pressedItem = HitTest(at);
    update();
}

void CHeaderCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (resizingItem >= 0) {
        const int width = qMax(0, resizeStartWidth + at.x() - resizeGrabX);
        if (width != items[resizingItem].cxy) {
            items[resizingItem].cxy = width;
            update();
            emit itemWidthChanged(resizingItem, width);
        }
        return;
    }
    setCursor(dividerAt(at) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CHeaderCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (resizingItem >= 0) {
        resizingItem = -1;
        return;
    }
    const int released = HitTest(event->position().toPoint());
    const int pressed = pressedItem;
    pressedItem = -1;
    update();
    if (pressed >= 0 && pressed == released)
        emit itemClicked(pressed);
}
