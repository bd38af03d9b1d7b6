/*
 * Keeps the tabs in a list with one selected index and paints the whole control from them. The
 * InsertItem overloads end in insertTab, which places the tab and corrects the selection. Hit
 * testing, painting and the page's top edge take their geometry from GetItemRect. paintEvent works
 * in layers, background, page frame, then tabs from left to right; the order matters because the
 * selected tab overlaps its left neighbour and breaks open the page's top line.
 */
#include "veneerkit/skin/NormTabCtrl.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QMouseEvent>
#include <QPainter>

using namespace vk::controls;

namespace {

// Fill with the platform's rectangle convention: right and bottom are outside.
void fillEdges(QPainter &dc, int left, int top, int right, int bottom, QRgb colour)
{
    // An empty or inverted span draws nothing, as when the last tab already reaches past the
    // control's right edge.
    if (right > left && bottom > top)
        dc.fillRect(QRect(left, top, right - left, bottom - top), QColor(colour));
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// A pen path as the platform draws it: every point but the very last one is painted.
void polyline(QPainter &dc, std::initializer_list<QPoint> points)
{
    const QVector<QPoint> path(points);
    for (int i = 1; i < path.size(); ++i) {
        QPoint end = path[i];
        if (i == path.size() - 1) {
            const QPoint delta = path[i] - path[i - 1];
            // QPainter includes a line's end point, so the last segment is pulled back one pixel
            // along its direction: (2, 0) to (52, 0) paints x 2 to 51.
            end -= QPoint(sign(delta.x()), sign(delta.y()));
        }
        dc.drawLine(path[i - 1], end);
    }
}

} // namespace

CNormTabCtrl::CNormTabCtrl(QWidget *parent) : QWidget(parent), m_backgroundColor(kTabDefaultBackground)
{
    // A virtual call made during construction stays in this class, so a subclass's override does
    // not run here.
    PreSubclassWindow();
}

CNormTabCtrl::~CNormTabCtrl() = default;

void CNormTabCtrl::PreSubclassWindow()
{
    // owner-draw fixed tabs: all painting is done in paintEvent
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CNormTabCtrl::Tab CNormTabCtrl::tabFrom(quint32 mask, const QString &text, int image, quintptr lParam)
{
    Tab tab;
    tab.text = (mask & vk::TCIF_TEXT) ? text : QString();
    tab.image = (mask & vk::TCIF_IMAGE) ? image : -1;
    tab.lParam = (mask & vk::TCIF_PARAM) ? lParam : 0;
    return tab;
}

int CNormTabCtrl::insertTab(int index, const Tab &tab)
{
    index = qBound(0, index, int(m_tabs.size()));
    m_tabs.insert(index, tab);
    // The first tab inserted becomes the selection. A later one placed at or before the selection
    // shifts the index, so the same tab stays selected: with current 1, inserting at 0 gives 2.
    if (m_current < 0)
        m_current = 0;
    else if (index <= m_current && m_tabs.size() > 1)
        ++m_current;
    update();
    return index;
}

int CNormTabCtrl::InsertItem(int index, const QString &text)
{
    return InsertItem(vk::TCIF_TEXT, index, text, -1, 0);
}

int CNormTabCtrl::InsertItem(int index, const QString &text, int image)
{
    return InsertItem(vk::TCIF_TEXT | vk::TCIF_IMAGE, index, text, image, 0);
}

int CNormTabCtrl::InsertItem(quint32 mask, int index, const QString &text, int image, quintptr lParam)
{
    return InsertItem(mask, index, text, image, lParam, 0, 0);
}

int CNormTabCtrl::InsertItem(quint32 mask, int index, const QString &text, int image, quintptr lParam, quint32,
                             quint32)
{
    m_itemTexts.append(text);
    return insertTab(index, tabFrom(mask, text, image, lParam));
}

int CNormTabCtrl::InsertItem(int index, const vk::TCITEM *item)
{
    if (!item)
        return -1;
    if (item->mask & vk::TCIF_TEXT)
        m_itemTexts.append(item->pszText);
    return insertTab(index, tabFrom(item->mask, item->pszText, item->iImage, item->lParam));
}

QString CNormTabCtrl::GetItemText(int index) const
{
    return m_itemTexts.value(index);
}

void CNormTabCtrl::SetBackgroundColor(QRgb colour)
{
    m_backgroundColor = colour;
    update();
}

void CNormTabCtrl::MoveWindow(const QRect *rect, bool repaint)
{
    if (!rect)
        return;
    setGeometry(*rect);
    if (repaint)
        update();
}

int CNormTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return -1;
    // The previous index is never -1 here, because insertTab selects a tab as soon as one exists;
    // a result of -1 therefore means that the index was refused.
    const int previous = m_current;
    m_current = index;
    update();
    return previous;
}

bool CNormTabCtrl::GetItemRect(int index, QRect *rect) const
{
    if (index < 0 || index >= m_tabs.size() || !rect)
        return false;
    // A tab starts where the widths before it end. With labels 30 and 40 pixels wide, tab 0 is 50
    // wide from x 2 and tab 1 is 60 wide from x 52.
    int left = kTabFirstLeft;
    for (int i = 0; i < index; ++i)
        left += fontMetrics().horizontalAdvance(m_tabs[i].text) + kTabPadding;
    *rect = QRect(left, kTabTop, fontMetrics().horizontalAdvance(m_tabs[index].text) + kTabPadding, kTabHeight);
    return true;
}

quint32 CNormTabCtrl::GetItemState(int index, quint32 mask) const
{
    if (index < 0 || index >= m_tabs.size())
        return 0;
    return (index == m_current ? vk::TCIS_BUTTONPRESSED : 0) & mask;
}

int CNormTabCtrl::HitTest(const QPoint &point) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        QRect rect;
        GetItemRect(i, &rect);
        if (rect.contains(point))
            return i;
    }
    return -1;
}

void CNormTabCtrl::mousePressEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0 && hit != m_current) {
        // The selection changes before the signal, so a slot that asks GetCurSel gets the new tab;
        // SetCurSel itself emits nothing.
        SetCurSel(hit);
        emit selectionChanged(hit);
    }
    QWidget::mousePressEvent(event);
}

void CNormTabCtrl::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    dis.dc->drawRect(dis.rcItem);
}

void CNormTabCtrl::EraseBackground(QPainter &dc)
{
    QRect last;
    if (!GetItemRect(int(m_tabs.size()) - 1, &last))
        return;
    // Fills only the strip right of the last tab, down to y 23 where the page begins; the tabs
    // clear their own background.
    fillEdges(dc, last.left() + last.width(), 0, width(), last.top() + last.height(), m_backgroundColor);
}

void CNormTabCtrl::PaintPage(QPainter &dc)
{
    QRect first;
    const int tabHeight = GetItemRect(0, &first) ? first.height() : 0;
    // With tabs the page starts at 21 + 2 = 23, the row just below them; without tabs it starts at
    // 2.
    const QRect page(0, tabHeight + 2, width(), height() - tabHeight - 2);
    dc.setPen(QColor(kTabFrame));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(page.adjusted(0, 0, -1, -1));
    const QRect inside = page.adjusted(1, 1, -1, -1);
    const int band = kTabPageBand;
    // The bands line the inside of the frame and leave the middle alone. The + 1 terms turn
    // QRect's inclusive right and bottom into the exclusive edges that fillEdges takes.
    fillEdges(dc, inside.left(), inside.top(), inside.left() + inside.width(), inside.top() + band, kTabPage);
    fillEdges(dc, inside.left(), inside.bottom() + 1 - band, inside.left() + inside.width(), inside.bottom() + 1, kTabPage);
    fillEdges(dc, inside.left(), inside.top(), inside.left() + band, inside.bottom() + 1, kTabPage);
    fillEdges(dc, inside.right() + 1 - band, inside.top(), inside.right() + 1, inside.bottom() + 1, kTabPage);
}

void CNormTabCtrl::PaintSelectedTab(QPainter &dc, int index, const QRect &item)
{
    const int l = item.left(), t = item.top(), r = item.left() + item.width(), b = item.top() + item.height();
    fillEdges(dc, l - 2, t - 2, r + 2, b + 1, m_backgroundColor);
    // Reaches one row below the tab, over the page's top line at b, so that tab and page join. The
    // two extra pixels on each side overlap the neighbours.
    fillEdges(dc, l - 2, t, r + 2, b + 1, kTabPage);
    dc.setPen(QColor(kTabFrame));
    polyline(dc, {QPoint(l - 2, b), QPoint(l - 2, t), QPoint(l, t - 1), QPoint(r - 1, t - 1), QPoint(r + 1, t),
                  QPoint(r + 1, b)});
    dc.setPen(QColor(kTabAccent));
    // Each accent line is one pixel longer at both ends than the one above it: a tab with l = 2
    // and r = 52 gets x 2 to 51, 1 to 52 and 0 to 53.
    polyline(dc, {QPoint(l, t - 2), QPoint(r, t - 2)});
    polyline(dc, {QPoint(l - 1, t - 1), QPoint(r + 1, t - 1)});
    polyline(dc, {QPoint(l - 2, t), QPoint(r + 2, t)});
    dc.setPen(palette().color(QPalette::WindowText));
    dc.drawText(QRect(l, t + 1, r - l, b - t - 1), Qt::AlignCenter | Qt::TextSingleLine, GetItemText(index));
}

void CNormTabCtrl::PaintTab(QPainter &dc, int index, const QRect &item, bool afterSelected)
{
    const int l = item.left(), t = item.top(), r = item.left() + item.width(), b = item.top() + item.height();
    dc.setPen(QColor(kTabFrame));
    // The cases differ in where the fill starts: the first tab also clears the two pixels before
    // it, while the tab after the selected one starts two pixels in to spare the selected tab's
    // overhang.
    if (index == 0) {
        fillEdges(dc, l - 2, t - 2, r + 2, b, m_backgroundColor);
        fillEdges(dc, l + 2, t + 1, r, b, kTabPage);
        polyline(dc, {QPoint(l - 2, b), QPoint(r, b)});
    } else if (afterSelected) {
        fillEdges(dc, l + 2, t - 2, r + 2, b, m_backgroundColor);
        fillEdges(dc, l + 2, t + 1, r, b, kTabPage);
        polyline(dc, {QPoint(l + 1, b), QPoint(r, b)});
    } else {
        fillEdges(dc, l + 1, t - 2, r + 2, b, m_backgroundColor);
        fillEdges(dc, l + 1, t + 1, r, b, kTabPage);
        polyline(dc, {QPoint(l, b), QPoint(r, b)});
    }
    polyline(dc, {QPoint(l + 1, b), QPoint(l + 1, t + 2), QPoint(l + 3, t), QPoint(r - 3, t), QPoint(r - 1, t + 2),
                  QPoint(r - 1, b)});
    dc.setPen(palette().color(QPalette::WindowText));
    // The text box starts two pixels lower than in PaintSelectedTab, which centres the label about
    // one pixel lower.
    dc.drawText(QRect(l, t + 3, r - l, b - t - 3), Qt::AlignCenter | Qt::TextSingleLine, GetItemText(index));
}

void CNormTabCtrl::paintEvent(QPaintEvent *)
{
    QPainter dc(this);
    dc.setFont(font());
    EraseBackground(dc);
    PaintPage(dc);
    int selected = -1;
    for (int i = 0; i < m_tabs.size(); ++i) {
        QRect item;
        GetItemRect(i, &item);
        if (GetItemState(i, vk::TCIS_BUTTONPRESSED)) {
            PaintSelectedTab(dc, i, item);
            selected = i;
        } else {
            PaintTab(dc, i, item, selected >= 0 && i == selected + 1);
        }
    }
}
