#include "veneerkit/skin/DropDownSkin.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/NormMenu.h"
#include "veneerkit/skin/SkinTheme.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace DropDownSkin {

namespace {

void fillWithRow(QPainter &dc, const QPixmap &image, int row, const QRect &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    DrawStretched(dc, image.copy(0, row, image.width(), 1), target);
}

} // namespace

void PaintBackground(QPainter &dc, const QSize &size)
{
    const int w = size.width(), h = size.height(), gutter = SkinTheme::kDropDownGutterWidth;
    DrawStretched(dc, LoadSkinImage(SkinTheme::kImageGutter), QRect(0, 0, gutter, h));
    DrawStretched(dc, LoadSkinImage(SkinTheme::kImageDropDownBack), QRect(gutter, 0, w - gutter, h));
}

void PaintEdges(QPainter &dc, const QSize &size)
{
    dc.save();
    dc.setPen(QColor(SkinTheme::kMenuLineColor));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(0, 0, size.width() - 1, size.height() - 1);
    dc.restore();
}

void PaintFrame(QPainter &dc, const QSize &size)
{
    PaintBackground(dc, size);
    PaintEdges(dc, size);
}

void PaintBorderStrips(QPainter &dc, const QSize &size)
{
    const int w = size.width(), h = size.height(), gutter = SkinTheme::kDropDownGutterWidth;
    const int bx = SkinTheme::SM_CXBORDER + 2, by = SkinTheme::SM_CYBORDER + 2;
    const QPixmap gutterImage = LoadSkinImage(SkinTheme::kImageGutter);
    const QPixmap back = LoadSkinImage(SkinTheme::kImageDropDownBack);
    DrawStretched(dc, gutterImage, QRect(0, 0, bx, h));
    DrawStretched(dc, gutterImage, QRect(0, 0, gutter, by));
    DrawStretched(dc, gutterImage, QRect(0, h - by, gutter, by));
    DrawStretched(dc, back, QRect(w - bx, 0, bx, h));
    fillWithRow(dc, back, 0, QRect(gutter, 0, w - gutter, by));
    fillWithRow(dc, back, back.height() - 1, QRect(gutter, h - by, w - gutter, by));
    PaintEdges(dc, size);
}

} // namespace DropDownSkin

namespace {

vkdraw::DRAWITEMSTRUCT drawRequest(QPainter *dc, const QAction *action, const QStyleOptionMenuItem &item)
{
    vkdraw::DRAWITEMSTRUCT dis;
    dis.dc = dc;
    dis.rcItem = item.rect;
    dis.itemID = int(CNormMenu::ItemId(action));
    dis.itemData = CNormMenu::ItemData(action);
    if (item.state & QStyle::State_Selected)
        dis.itemState |= vkdraw::ODS_SELECTED;
    if (!(item.state & QStyle::State_Enabled))
        dis.itemState |= vkdraw::ODS_GRAYED | vkdraw::ODS_DISABLED;
    if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked)
        dis.itemState |= vkdraw::ODS_CHECKED;
    return dis;
}

} // namespace

DropDownSkinStyle::DropDownSkinStyle() : QProxyStyle() {}

QAction *DropDownSkinStyle::ActionAt(const QWidget *widget, const QRect &itemRect)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (menu->actionGeometry(action) == itemRect)
            return action;
    }
    return nullptr;
}

void DropDownSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (widget && element == PE_PanelMenu) {
        DropDownSkin::PaintFrame(*painter, widget->size());
        return;
    }
    if (widget && element == PE_FrameMenu) {
        DropDownSkin::PaintBorderStrips(*painter, widget->size());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DropDownSkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (widget && element == CE_MenuEmptyArea) {
        DropDownSkin::PaintBackground(*painter, widget->size());
        return;
    }
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        QAction *action = item ? ActionAt(widget, item->rect) : nullptr;
        if (CNormMenu *owner = action ? CNormMenu::OwnerOf(action) : nullptr) {
            painter->save();
            // The text colour the item starts with: grey for disabled items, black otherwise.
            const bool enabled = item->state & State_Enabled;
            painter->setPen(enabled ? QColor(SkinTheme::kMenuText) : item->palette.color(QPalette::Disabled, QPalette::Text));
            const vkdraw::DRAWITEMSTRUCT dis = drawRequest(painter, action, *item);
            owner->DrawItem(&dis, nullptr);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize DropDownSkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                          const QWidget *widget) const
{
    if (type == CT_MenuItem && widget) {
        const auto *menu = qobject_cast<const QMenu *>(widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The item's rectangle is not known yet while measuring: find the action by its text.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            CNormMenu *owner = CNormMenu::OwnerOf(action);
            if (!owner || !item || action->isSeparator() != (item->menuItemType == QStyleOptionMenuItem::Separator)
                || (!action->isSeparator() && action->text() != item->text.section(QLatin1Char('\t'), 0, 0)))
                continue;
            vkmenu::MEASUREITEMSTRUCT mis;
            mis.itemID = CNormMenu::ItemId(action);
            mis.itemData = CNormMenu::ItemData(action);
            owner->MeasureItem(&mis, nullptr);
            return QSize(mis.itemWidth, mis.itemHeight);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int DropDownSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return SkinTheme::SM_CXBORDER + 2;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
