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
    QString GetWindowText() const { return windowText; }
    // With the owner-draw style the painting goes through DrawItem.
    void SetOwnerDraw(bool on);
    bool IsOwnerDraw() const { return ownerDraw; }

    virtual void DrawItem(const vk::DRAWITEMSTRUCT &dis);

    bool LeftEdge() const { return left; }
    bool TopEdge() const { return top; }
    bool RightEdge() const { return right; }
    bool BottomEdge() const { return bottom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawEdge(QPainter &dc);
    void drawCaption(QPainter &dc);

    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool ownerDraw = false;
    QString windowText;
};
