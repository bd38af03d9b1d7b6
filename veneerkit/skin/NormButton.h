#pragma once

// CNormButton: the skinned push button. Painted by DrawItem with the gradient images 1014 (normal),
// 1012 (mouse over) and 1013 (pressed) inside an octagonal outline; grey without gradient while
// disabled. Use it as any QPushButton (text, clicked(), setEnabled, setDefault ...).
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QPushButton>

class VENEERKIT_API CNormButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CNormButton(QWidget *parent = nullptr);
    explicit CNormButton(const QString &text, QWidget *parent = nullptr);
    ~CNormButton() override;

    // Makes the button owner-drawn and starts following the mouse; the constructors call it.
    virtual void PreSubclassWindow();
    // Paints the whole button for one request (state bits vk::ODS_*).
    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);

    // Draws the library image stretched into the rectangle.
    void DrawBackImage(QPainter &dc, quint32 imageId, const QRect &rect);

    bool IsHovered() const { return m_hover; }
    // The state bits of the next painting, from the widget's state.
    quint32 CurrentItemState() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void trackMouse();
    void drawFace(QPainter &dc, quint32 state, QColor &outline, QColor &text);
    void drawFrame(QPainter &dc, const QColor &outline);
    void drawCaption(QPainter &dc, const QColor &text);

    bool m_hover = false;
    bool m_tracking = false;
};
