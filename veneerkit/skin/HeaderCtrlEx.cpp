/*
 * Draws a column header from skin images, with hover tracking and an optional check box in the
 * first item. paintEvent lets the base class's PaintItems go through the items, which calls
 * DrawItem for the owner-drawn ones. The mouse handlers keep m_hotItem and m_checked current and
 * request a repaint; DrawItem and drawCheckBox only read them. Mouse events go on to the base
 * class, except a press that hits the check box.
 */
#include "veneerkit/skin/HeaderCtrlEx.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace vk::controls;

CHeaderCtrlEx::CHeaderCtrlEx(QWidget *parent) : CHeaderCtrl(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and the hot item would
    // not follow the mouse.
    setMouseTracking(true);
}

CHeaderCtrlEx::~CHeaderCtrlEx() = default;

void CHeaderCtrlEx::SetCheckBoxMode(bool on)
{
    m_checkBoxMode = on;
    update();
}

void CHeaderCtrlEx::SetCheckState(bool on)
{
    // No signal is sent from here: checkBoxToggled is left to a press by the user, so a listener
    // can set the state without calling itself again.
    m_checked = on;
    update();
}

void CHeaderCtrlEx::paintEvent(QPaintEvent *)
{
    // The items are painted off-screen first and copied over in one go, then the empty part
    // right of the last item gets the normal image, reaching 3 pixels past the right edge so that
    // no divider shows there.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        QPainter offscreen(&buffer);
        offscreen.setFont(font());
        PaintItems(offscreen);
    }
    QPainter dc(this);
    dc.drawPixmap(0, 0, buffer);
    const int itemsEnd = ItemsRight();
    if (itemsEnd < width()) {
        // With a width of 200 and items ending at 150, the strip is 53 wide and ends at 203.
        const QRect rest(itemsEnd, 0, width() + kHeaderFillBeyondRight - itemsEnd, height());
        DrawNineSlice(dc, LoadSkinImage(kImageHeaderNormal), rest);
    }
}

void CHeaderCtrlEx::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    QPainter &dc = *dis.dc;
    const QRect &item = dis.rcItem;
    const bool pressed = dis.itemState & vk::ODS_SELECTED;
    quint32 image = kImageHeaderNormal;
    // Pressed wins over greyed and greyed over hot, so a greyed item does not light up under the
    // mouse.
    if (pressed)
        image = kImageHeaderPressed;
    else if (dis.itemState & vk::ODS_GRAYED)
        image = kImageHeaderNormal;
    else if (dis.itemID == m_hotItem)
        image = kImageHeaderHot;
    DrawNineSlice(dc, LoadSkinImage(image), item);

    int textLeft = kHeaderTextMargin;
    if (m_checkBoxMode && dis.itemID == 0) {
        drawCheckBox(dc, item);
        textLeft = kHeaderTextMarginWithCheck;
    }
    vk::HDITEM info;
    GetItem(dis.itemID, &info);
    dc.setFont(font());
    dc.setPen(QColor(kHeaderText));
    const int textHeight = dc.fontMetrics().height();
    QRect textRect(item.left() + textLeft, item.top() + (item.height() - textHeight) / 2 - 1,
                   item.width() - textLeft, textHeight);
    if (pressed)
        textRect.translate(1, 1);
    dc.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, info.text);
}

void CHeaderCtrlEx::drawCheckBox(QPainter &dc, const QRect &item) const
{
    const QRect box(item.left() + kHeaderCheckLeft, item.top() + kHeaderCheckTop,
                    kHeaderCheckRight - kHeaderCheckLeft, kHeaderCheckBottom - kHeaderCheckTop);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(box, QColor(kHeaderCheckFill));
    dc.setPen(QColor(kHeaderCheckFrame));
    dc.drawRect(box.adjusted(0, 0, -1, -1));
    if (m_checked) {
        // seven vertical strokes of 3 pixels: four going left and down from (9, 3) of the box,
        // then three going on to the left and up
        int x = box.left() + kHeaderTickX, y = box.top() + kHeaderTickY;
        for (int stroke = 0; stroke < 7; ++stroke) {
            dc.fillRect(QRect(x, y, 1, kHeaderTickStroke), QColor(kHeaderCheckTick));
            --x;
            y += stroke < 3 ? 1 : -1;
        }
    }
    dc.restore();
}

bool CHeaderCtrlEx::hitsCheckBox(const QPoint &point) const
{
    QRect first;
    if (!m_checkBoxMode || !GetItemRect(0, &first))
        return false;
    // Only x is tested, relative to the scrolled item, so the box can be hit over the full header
    // height.
    const int x = point.x() - first.left();
    if (x < kHeaderCheckHitLeft || x > kHeaderCheckHitRight)
        return false;
    // right() + 1 is the divider's position; presses close to it are left to the base class for
    // resizing.
    return qAbs(point.x() - (first.right() + 1)) > kHeaderCheckEdgeGuard;
}

void CHeaderCtrlEx::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hitsCheckBox(event->position().toPoint())) {
        // The state is flipped before the signal, so a listener that calls GetCheckState gets the
        // new value.
        m_checked = !m_checked;
        update();
        emit checkBoxToggled(m_checked);
        return;
    }
    CHeaderCtrl::mousePressEvent(event);
}

void CHeaderCtrlEx::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (!m_tracking || hit != m_hotItem) {
        m_tracking = true;
        m_hotItem = hit;
        update();
    }
    CHeaderCtrl::mouseMoveEvent(event);
}

void CHeaderCtrlEx::enterEvent(QEnterEvent *event)
{
    if (!m_tracking) {
        m_tracking = true;
        m_hotItem = HitTest(event->position().toPoint());
        update();
    }
    CHeaderCtrl::enterEvent(event);
}

void CHeaderCtrlEx::leaveEvent(QEvent *event)
{
    m_tracking = false;
    m_hotItem = -1;
    update();
    CHeaderCtrl::leaveEvent(event);
}
