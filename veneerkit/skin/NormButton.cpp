/*
 * Paints a push button from its widget state and follows the mouse over it. paintEvent packs the
 * painter, the rectangle and the state bits into one request for DrawItem, which draws face, frame
 * and caption in that order. The face has to come first, as it also chooses the colours the other
 * two use. Hovering is not part of CurrentItemState: the mouse events keep it in m_hover, which
 * drawFace reads directly.
 */
#include "veneerkit/skin/NormButton.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPolygon>

using namespace vk::controls;

CNormButton::CNormButton(QWidget *parent) : QPushButton(parent)
{
    // During construction the virtual call reaches this class's version, not an override in a
    // derived class.
    PreSubclassWindow();
}

CNormButton::CNormButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    PreSubclassWindow();
}

CNormButton::~CNormButton() = default;

void CNormButton::PreSubclassWindow()
{
    // Tracking delivers mouse moves while no mouse button is held, which mouseMoveEvent needs to
    // notice hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

// The bits add up, so a pressed button with focus gives ODS_SELECTED | ODS_FOCUS. ODS_GRAYED and
// ODS_HOTLIGHT are not set here; drawFace sees them only when DrawItem is called with them.
quint32 CNormButton::CurrentItemState() const
{
    quint32 state = 0;
    if (isDown())
        state |= vk::ODS_SELECTED;
    if (!isEnabled())
        state |= vk::ODS_DISABLED;
    if (hasFocus())
        state |= vk::ODS_FOCUS;
    if (isChecked())
        state |= vk::ODS_CHECKED;
    return state;
}

void CNormButton::paintEvent(QPaintEvent *)
{
    QPainter dc(this);
    vk::DRAWITEMSTRUCT dis;
    dis.dc = &dc;
    dis.rcItem = rect();
    dis.itemState = CurrentItemState();
    DrawItem(dis);
}

void CNormButton::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    QPainter &dc = *dis.dc;
    QColor outline, text;
    drawFace(dc, dis.itemState, outline, text);
    drawFrame(dc, outline);
    drawCaption(dc, text);
}

// The order of the tests is the priority: disabled, pressed, grayed, hovered, normal. Both colours
// are set on every path, so the caller can pass them uninitialised.
void CNormButton::drawFace(QPainter &dc, quint32 state, QColor &outline, QColor &text)
{
    const int w = width(), h = height();
    text = QColor(kButtonText);
    if (state & vk::ODS_DISABLED) {
        text = outline = QColor(kButtonDisabledText);
        dc.fillRect(QRect(3, 3, w - 6, h - 6), QColor(kButtonDisabledFill));
        return;
    }
    outline = QColor(kButtonOutline);
    // On a button 75 wide the face covers columns 3 to 71, leaving 2 and 72 to the light line and
    // 1 and 73 to the outline.
    const QRect face(3, 2, w - 6, h - 4);
    if (state & vk::ODS_SELECTED) {
        DrawBackImage(dc, kImageButtonPressed, face);
    } else if (state & vk::ODS_GRAYED) {
        outline = QColor(kButtonGrayedOutline);
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing, true);
        dc.setPen(outline);
        dc.setBrush(QColor(kButtonGrayedFill));
        dc.drawRoundedRect(QRectF(3.5, 3.5, w - 8, h - 8), kButtonGrayedRadius, kButtonGrayedRadius);
        dc.restore();
    } else if (m_hover || (state & vk::ODS_HOTLIGHT)) {
        DrawBackImage(dc, kImageButtonHover, face);
    } else {
        DrawBackImage(dc, kImageButtonNormal, face);
    }
}

void CNormButton::drawFrame(QPainter &dc, const QColor &outline)
{
    const int w = width(), h = height();
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(outline, 0));
    // The first point is repeated at the end because drawPolyline does not close the shape. Each
    // corner is cut by two pixels.
    const QPolygon octagon({QPoint(3, 1), QPoint(w - 4, 1), QPoint(w - 2, 3), QPoint(w - 2, h - 4),
                            QPoint(w - 4, h - 2), QPoint(3, h - 2), QPoint(1, h - 4), QPoint(1, 3),
                            QPoint(3, 1)});
    dc.drawPolyline(octagon);
    dc.setPen(QPen(QColor(kButtonInnerLight), 0));
    // The light line runs one pixel inside the outline and is drawn over the rim of the face.
    const QPolygon light({QPoint(2, h - 5), QPoint(2, 4), QPoint(4, 2), QPoint(w - 5, 2), QPoint(w - 3, 4),
                          QPoint(w - 3, h - 5), QPoint(w - 5, h - 3), QPoint(4, h - 3), QPoint(2, h - 5)});
    dc.drawPolyline(light);
    dc.restore();
}

void CNormButton::drawCaption(QPainter &dc, const QColor &text)
{
    const int w = width(), h = height();
    dc.save();
    dc.setFont(font());
    dc.setPen(text);
    const int textHeight = dc.fontMetrics().height();
    QRect area(1, 1, w - 2, h - 2);
    // Centres the line by moving the top only: with h = 23 and a text height of 15, (21 - 15) / 2
    // = 3 moves it from 1 to 4.
    area.setTop(area.top() + (h - 2 - textHeight) / 2);
    dc.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, this->text());
    dc.restore();
}

void CNormButton::DrawBackImage(QPainter &dc, quint32 imageId, const QRect &rect)
{
    DrawStretched(dc, LoadSkinImage(imageId), rect);
}

void CNormButton::trackMouse()
{
    m_tracking = true;
    // Only the change to hovering asks for a repaint; further moves inside the button cost none.
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CNormButton::enterEvent(QEnterEvent *event)
{
    trackMouse();
    QPushButton::enterEvent(event);
}

void CNormButton::mouseMoveEvent(QMouseEvent *event)
{
    trackMouse();
    QPushButton::mouseMoveEvent(event);
}

void CNormButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    m_tracking = false;
    update();
    QPushButton::leaveEvent(event);
}
