#pragma once

// The look of every drop-down menu the library's application shows (except the system menu): a
// gutter of bitmap 1037 along the left, bitmap 1036 stretched over the rest, grey lines along the
// four edges (painted by vk::dropdown, DropDownPaint.h). DropDownSkinStyle paints it for the menus
// it is set on, and hands owner-drawn items to their CNormMenu.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QProxyStyle>
#include <QSize>

class QMenu;

class VENEERKIT_API DropDownSkinStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DropDownSkinStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // The action of a menu whose item occupies the option's rectangle, or nullptr.
    static QAction *ActionAt(const QWidget *menu, const QRect &itemRect);
};
