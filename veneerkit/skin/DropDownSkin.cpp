/*
 * Routes the painting and measuring of a QMenu to the drop-down painter and to the CNormMenu that
 * owns each action. Panel and frame requests paint the whole widget's background or border. Item
 * requests are first traced back to a QAction, since the style option carries none, and its owner
 * then receives a Windows-style draw or measure record. Whatever has no owner falls through to the
 * proxied style.
 */
#include "veneerkit/skin/DropDownSkin.h"

#include "veneerkit/skin/DropDownPaint.h"
#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/NormMenu.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>


namespace {

vk::DRAWITEMSTRUCT drawRequest(QPainter *dc, const QAction *action, const QStyleOptionMenuItem &item)
{
    vk::DRAWITEMSTRUCT dis;
    dis.dc = dc;
    dis.rcItem = item.rect;
    dis.itemID = int(CNormMenu::ItemId(action));
    dis.itemData = CNormMenu::ItemData(action);
    if (item.state & QStyle::State_Selected)
        dis.itemState |= vk::ODS_SELECTED;
    // A disabled item carries both bits, so an owner testing either one sees it as disabled.
    if (!(item.state & QStyle::State_Enabled))
        dis.itemState |= vk::ODS_GRAYED | vk::ODS_DISABLED;
    if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked)
        dis.itemState |= vk::ODS_CHECKED;
    return dis;
}

} // namespace

DropDownSkinStyle::DropDownSkinStyle() : QProxyStyle() {}

QAction *DropDownSkinStyle::ActionAt(const QWidget *widget, const QRect &itemRect)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (!menu)
        return nullptr;
    // While painting, the item's rectangle identifies its action, so the match must be exact. A
    // widget that is not a QMenu, or a rectangle no action occupies, gives nullptr.
    for (QAction *action : menu->actions()) {
        if (menu->actionGeometry(action) == itemRect)
            return action;
    }
    return nullptr;
}

void DropDownSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // The widget is required because its size, not the option's rectangle, sets the area painted.
    if (widget && element == PE_PanelMenu) {
        vk::dropdown::PaintFrame(*painter, widget->size());
        return;
    }
    if (widget && element == PE_FrameMenu) {
        vk::dropdown::PaintBorderStrips(*painter, widget->size());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DropDownSkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (widget && element == CE_MenuEmptyArea) {
        vk::dropdown::PaintBackground(*painter, widget->size());
        return;
    }
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        QAction *action = item ? ActionAt(widget, item->rect) : nullptr;
        // Both lookups may fail: without an action or an owner, the item is left to the base style
        // at the end.
        if (CNormMenu *owner = action ? CNormMenu::OwnerOf(action) : nullptr) {
            // Whatever pen, font or clipping the owner sets is undone afterwards, so it cannot
            // leak into the next item.
            painter->save();
            // The text colour the item starts with: grey for disabled items, black otherwise.
            const bool enabled = item->state & State_Enabled;
            painter->setPen(enabled ? QColor(vk::theme::kMenuText) : item->palette.color(QPalette::Disabled, QPalette::Text));
            const vk::DRAWITEMSTRUCT dis = drawRequest(painter, action, *item);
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
            // Separators match only separators; other items match by label. The option's text may
            // carry the shortcut after a tab, so "Open\tCtrl+O" is compared as "Open". The first
            // owned action that fits supplies the size.
            if (!owner || !item || action->isSeparator() != (item->menuItemType == QStyleOptionMenuItem::Separator)
                || (!action->isSeparator() && action->text() != item->text.section(QLatin1Char('\t'), 0, 0)))
                continue;
            vk::menu::MEASUREITEMSTRUCT mis;
            mis.itemID = CNormMenu::ItemId(action);
            mis.itemData = CNormMenu::ItemData(action);
            owner->MeasureItem(&mis, nullptr);
            // The owner's measurements are returned unchanged; the size proposed by the caller is
            // ignored for owned items.
            return QSize(mis.itemWidth, mis.itemHeight);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int DropDownSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        // Equals the width of the side strips in PaintBorderStrips, so change the two together or
        // the strips will overlap the items or leave a gap.
        return vk::SM_CXBORDER + 2;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // With no extra margins, the items begin directly inside the panel border.
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
