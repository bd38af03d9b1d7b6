/*
 * Paints a single line or a rounded frame, with a caption that interrupts it. paintEvent goes
 * either to DrawItem, when owner drawing is on, or to drawEdge and then drawCaption. In both cases
 * the caption comes last, because its background has to cover a line that is already there. The
 * setters store their value and request a repaint, while the edge flags are fixed at construction.
 */
#include "veneerkit/skin/MfcFrame.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QPainter>
#include <QPainterPath>

using namespace vk::controls;

CMfcFrame::CMfcFrame(QWidget *parent) : QWidget(parent) {}

CMfcFrame::CMfcFrame(bool leftEdge, bool topEdge, bool rightEdge, bool bottomEdge, QWidget *parent)
    : QWidget(parent), m_left(leftEdge), m_top(topEdge), m_right(rightEdge), m_bottom(bottomEdge)
{
}

CMfcFrame::~CMfcFrame() = default;

void CMfcFrame::SetWindowText(const QString &text)
{
    m_windowText = text;
    update();
}

void CMfcFrame::SetOwnerDraw(bool on)
{
    m_ownerDraw = on;
    update();
}

void CMfcFrame::paintEvent(QPaintEvent *)
{
    if (!isVisible())
        return;
    QPainter dc(this);
    dc.setFont(font());
    if (m_ownerDraw) {
        vk::DRAWITEMSTRUCT dis;
        dis.dc = &dc;
        dis.rcItem = rect();
        DrawItem(dis);
        return;
    }
    drawEdge(dc);
    drawCaption(dc);
}

void CMfcFrame::drawEdge(QPainter &dc)
{
    const int w = width(), h = height();
    dc.setPen(QColor(kSystemInactiveBorder));
    if (m_left) {
        dc.drawLine(0, kFrameLineY, 0, h - 1);
    } else if (m_top) {
        dc.drawLine(0, kFrameLineY, w - 1, kFrameLineY);
    } else if (m_right) {
        dc.drawLine(w - 1, kFrameLineY, w - 1, h - 1);
    } else if (m_bottom) {
        dc.drawLine(0, h - 1, w - 1, h - 1);
    } else {
        // a band of button face along the edges (the inside is left alone), the rounded line in it
        const QRect frame(0, kFrameLineY, w, h - kFrameLineY);
        // A painter path fills by the odd-even rule unless told otherwise, so the second, inner
        // rectangle becomes a hole and only the band is filled.
        QPainterPath band;
        band.addRect(frame);
        band.addRect(frame.adjusted(kFrameBand, kFrameBand, -kFrameBand, -kFrameBand));
        dc.fillPath(band, QColor(kSystemButtonFace));
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing, true);
        dc.setPen(QColor(kFrameRoundLine));
        dc.setBrush(Qt::NoBrush);
        // The extra half pixel puts the line on pixel centres; with antialiasing, a line on whole
        // coordinates would blur over two pixels.
        dc.drawRoundedRect(QRectF(frame).adjusted(kFrameBand + 0.5, kFrameBand + 0.5, -kFrameBand - 0.5,
                                                  -kFrameBand - 0.5),
                           kFrameRadius, kFrameRadius);
        dc.restore();
    }
}

void CMfcFrame::drawCaption(QPainter &dc)
{
    // Without this, an empty text could still have a height and nothing to show for it.
    if (m_windowText.isEmpty())
        return;
    const QSize size = dc.fontMetrics().size(Qt::TextSingleLine, m_windowText);
    const QRect caption(kFrameTextX, 0, size.width(), size.height());
    // The fill makes the gap in the line: a text 40 by 15 pixels covers x 10 to 49 and y 0 to 14,
    // across the line at 7.
    dc.fillRect(caption, QColor(kSystemButtonFace));
    dc.setPen(palette().color(QPalette::WindowText));
    dc.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_windowText);
}

void CMfcFrame::DrawItem(const vk::DRAWITEMSTRUCT &dis)
{
    QPainter &dc = *dis.dc;
    const QRect &area = dis.rcItem;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, true);
    dc.setPen(QColor(kFrameRoundLine));
    dc.setBrush(Qt::NoBrush);
    // An area 100 wide gives a line from 0.5 to 99.5, which keeps its whole width inside the area.
    dc.drawRoundedRect(QRectF(area.left() + 0.5, area.top() + kFrameOwnerDrawTop + 0.5, area.width() - 1,
                              area.height() - kFrameOwnerDrawTop - 1),
                       kFrameRadius, kFrameRadius);
    dc.restore();
    // The frame follows the given rectangle, but the caption stays at its fixed place in the
    // painter's coordinates.
    drawCaption(dc);
}
