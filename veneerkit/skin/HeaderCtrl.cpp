/*
 * Implements a column header as a plain widget over a list of items whose positions are never
 * stored. Each rectangle, hit test and divider is found by summing the widths from the left,
 * starting at minus the scroll offset. Painting sends owner-drawn items through the virtual
 * DrawItem and the others to the plain painter. A left press starts either a resize or a click,
 * and the release finishes whichever was begun.
 */
#include "veneerkit/skin/HeaderCtrl.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kDividerGrab = 3;   // pixels either side of a divider that start a resize
}

CHeaderCtrl::CHeaderCtrl(QWidget *parent) : QWidget(parent)
{
    // Needed so that moves arrive with no button down; the resize cursor over dividers depends on
    // them.
    setMouseTracking(true);
}

CHeaderCtrl::~CHeaderCtrl() = default;

int CHeaderCtrl::InsertItem(int index, const vk::HDITEM &item)
{
    // Out-of-range positions are clamped: a negative index inserts at the front, one past the end
    // appends. Callers should use the returned index.
    index = qBound(0, index, int(m_items.size()));
    m_items.insert(index, item);
    update();
    return index;
}

bool CHeaderCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_items.remove(index);
    update();
    return true;
}

bool CHeaderCtrl::GetItem(int index, vk::HDITEM *item) const
{
    if (index < 0 || index >= m_items.size() || !item)
        return false;
    *item = m_items[index];
    return true;
}

bool CHeaderCtrl::SetItem(int index, const vk::HDITEM &item)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_items[index] = item;
    update();
    return true;
}

bool CHeaderCtrl::GetItemRect(int index, QRect *rect) const
{
    if (index < 0 || index >= m_items.size() || !rect)
        return false;
    int left = -m_scrollOffset;
    for (int i = 0; i < index; ++i)
        left += m_items[i].cxy;
    *rect = QRect(left, 0, m_items[index].cxy, height());
    return true;
}

int CHeaderCtrl::ItemsRight() const
{
    // In widget coordinates, so the result shrinks as the header scrolls; with no items it is
    // minus the offset.
    int right = -m_scrollOffset;
    for (const auto &item : m_items)
        right += item.cxy;
    return right;
}

int CHeaderCtrl::HitTest(const QPoint &point) const
{
    if (point.y() < 0 || point.y() >= height())
        return -1;
    int left = -m_scrollOffset;
    for (int i = 0; i < m_items.size(); ++i) {
        // The left edge is inclusive and the right one exclusive, so neighbours never both match
        // and a zero-width item is never hit.
        if (point.x() >= left && point.x() < left + m_items[i].cxy)
            return i;
        left += m_items[i].cxy;
    }
    return -1;
}

int CHeaderCtrl::dividerAt(const QPoint &point) const
{
    // With widths 100 and 50 and an offset of 20, the dividers lie at 80 and 130: x = 82 returns
    // 0, x = 105 returns -1. Where two grab zones overlap, the leftmost divider wins.
    int right = -m_scrollOffset;
    for (int i = 0; i < m_items.size(); ++i) {
        right += m_items[i].cxy;
        if (qAbs(point.x() - right) <= kDividerGrab)
            return i;
    }
    return -1;
}

void CHeaderCtrl::SetScrollOffset(int offset)
{
    if (offset != m_scrollOffset) {
        m_scrollOffset = offset;
        update();
    }
}

QSize CHeaderCtrl::sizeHint() const
{
    // Adding the offset back cancels the one inside ItemsRight, so the hint is the full width of
    // the columns wherever the header is scrolled.
    return QSize(ItemsRight() + m_scrollOffset,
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
    for (int i = 0; i < m_items.size(); ++i) {
        QRect itemRect;
        GetItemRect(i, &itemRect);
        // Items wholly outside the widget are skipped, so DrawItem is not called for them.
        if (itemRect.right() < 0 || itemRect.left() >= width())
            continue;
        if (m_items[i].fmt & vk::HDF_OWNERDRAW) {
            vk::DRAWITEMSTRUCT dis;
            dis.dc = &dc;
            dis.rcItem = itemRect;
            dis.itemID = i;
            dis.itemState = (i == m_pressedItem) ? vk::ODS_SELECTED : 0;
            dis.itemData = m_items[i].lParam;
            // Protects the shared painter from state changes made by an overriding DrawItem.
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
    const int align = m_items[index].fmt & vk::HDF_JUSTIFYMASK;
    const Qt::Alignment horizontal = align == vk::HDF_RIGHT    ? Qt::AlignRight
                                     : align == vk::HDF_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    dc.drawText(rect.adjusted(6, 0, -6, 0), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                m_items[index].text);
    dc.restore();
}

void CHeaderCtrl::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    // The default look for owner-drawn items is the plain one, until a derived header overrides
    // this.
    PaintPlainItem(*dis.dc, dis.itemID, dis.rcItem);
}

void CHeaderCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Dividers are tested before items, so a press within the grab zone resizes and never counts
    // as a click.
    m_resizingItem = dividerAt(at);
    if (m_resizingItem >= 0) {
        m_resizeGrabX = at.x();
        m_resizeStartWidth = m_items[m_resizingItem].cxy;
        return;
    }
    m_pressedItem = HitTest(at);
    update();
}

void CHeaderCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_resizingItem >= 0) {
        // Measured from the width and position at the press, so rounding or clamping does not
        // build up. Grabbed at x = 200 with width 100, a move to 170 gives 70, and a move to 80 is
        // clamped from -20 to 0.
        const int width = qMax(0, m_resizeStartWidth + at.x() - m_resizeGrabX);
        if (width != m_items[m_resizingItem].cxy) {
            m_items[m_resizingItem].cxy = width;
            update();
            emit itemWidthChanged(m_resizingItem, width);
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
    // Ending a resize returns before the click test, so dragging a divider emits no itemClicked.
    if (m_resizingItem >= 0) {
        m_resizingItem = -1;
        return;
    }
    const int released = HitTest(event->position().toPoint());
    const int pressed = m_pressedItem;
    // Cleared before the signal goes out, so a slot that repaints or changes the header no longer
    // finds a pressed item.
    m_pressedItem = -1;
    update();
    // A click needs press and release on the same item. The first test is needed because two
    // misses would both be -1 and compare equal.
    if (pressed >= 0 && pressed == released)
        emit itemClicked(pressed);
}
