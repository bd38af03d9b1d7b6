#pragma once

// CNormStatic: a static text (the main window's status line) framed by a white one-pixel line
// along its edges instead of the platform's border.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QLabel>
#include <QRgb>

class VENEERKIT_API CNormStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CNormStatic(QWidget *parent = nullptr);
    explicit CNormStatic(const QString &text, QWidget *parent = nullptr);
    ~CNormStatic() override;

    // A one-pixel frame of `colour` along the window's edges.
    void DrawBorder(QPainter &dc, QRgb colour);

protected:
    void paintEvent(QPaintEvent *event) override;
};
