#pragma once

// CMfcFrame: a separator or group frame. The first set edge flag picks one line (left, top,
// right or bottom, 7 pixels down where it runs across the caption); with none set it draws a
// rounded frame. The window text sits at (10, 0) on the button face, interrupting the line.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QWidget>

class VENEERKIT_API CMfcFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CMfcFrame(QWidget *parent = nullptr);
    CMfcFrame(bool left, bool top, bool right, bool bottom, QWidget *parent = nullptr);
    ~CMfcFrame() override;

    void SetWindowText(const QString &text);
    QString GetWindowText() const { return m_windowText; }
    // With the owner-draw style the painting goes through DrawItem.
    void SetOwnerDraw(bool on);
    bool IsOwnerDraw() const { return m_ownerDraw; }

    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);

    bool LeftEdge() const { return m_left; }
    bool TopEdge() const { return m_top; }
    bool RightEdge() const { return m_right; }
    bool BottomEdge() const { return m_bottom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawEdge(QPainter &dc);
    void drawCaption(QPainter &dc);

    bool m_left = false;
    bool m_top = false;
    bool m_right = false;
    bool m_bottom = false;
    bool m_ownerDraw = false;
    QString m_windowText;
};
