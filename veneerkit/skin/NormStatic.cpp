/*
 * Lets QLabel paint the text first, then draws the frame over the outermost pixels, which the
 * one-pixel contents margin keeps free of text.
 */
#include "veneerkit/skin/NormStatic.h"

#include "veneerkit/skin/SkinThemeControls.h"

#include <QPainter>

CNormStatic::CNormStatic(QWidget *parent) : QLabel(parent)
{
    setContentsMargins(1, 1, 1, 1);
}

CNormStatic::CNormStatic(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setContentsMargins(1, 1, 1, 1);
}

CNormStatic::~CNormStatic() = default;

void CNormStatic::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter dc(this);
    DrawBorder(dc, vk::controls::kStaticBorder);
}

void CNormStatic::DrawBorder(QPainter &dc, QRgb colour)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QColor(colour));
    dc.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, so a label 100 wide
    // passes 99 to keep its right edge visible.
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
    dc.restore();
}
