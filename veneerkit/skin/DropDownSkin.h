#pragma once

// The look of every drop-down menu the library's application shows (except the system menu): a
// gutter of bitmap 1037 along the left, bitmap 1036 stretched over the rest, grey lines along the
// four edges. DropDownSkinStyle paints it for the menus it is set on, and hands owner-drawn items
// to their CNormMenu.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QProxyStyle>
#include <QSize>

class QMenu;

namespace DropDownSkin {

// Gutter and background of a drop-down of the given size (window coordinates).
VENEERKIT_API void PaintBackground(QPainter &dc, const QSize &size);
// The four 1-pixel edge lines.
VENEERKIT_API void PaintEdges(QPainter &dc, const QSize &size);
// Background then edges: what erasing the drop-down shows.
VENEERKIT_API void PaintFrame(QPainter &dc, const QSize &size);
// The border band around the items (SM_CXBORDER + 2 wide), then the edges: drawn after printing.
VENEERKIT_API void PaintBorderStrips(QPainter &dc, const QSize &size);

} // namespace DropDownSkin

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
