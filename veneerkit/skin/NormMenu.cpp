/*
 * Builds menus, prepares their actions for custom drawing, and measures and paints the items.
 * ChangeMenuItem walks a menu and its submenus, and convertAction attaches to each action its
 * owner and the address of a stored copy of its text. That address is the item data which
 * MeasureItem and DrawItem cast back to a string, so an action has to be converted before it can
 * be drawn with its text. For drop-down items, DrawItem also keeps a background pixmap per
 * identifier and uses it to wipe out a highlight.
 */
#include "veneerkit/skin/NormMenu.h"

#include "veneerkit/skin/DropDownPaint.h"
#include "veneerkit/skin/SkinTheme.h"
#include "veneerkit/skin/TextExtent.h"

#include <QPainter>

namespace {
// Keys of dynamic properties set on the actions themselves, so the data lives exactly as long as
// its action.
const char *const kIdProperty = "vkMenuId";
const char *const kOwnerProperty = "vkNormMenu";
const char *const kTextProperty = "vkItemText";
} // namespace

CNormMenu::CNormMenu(QWidget *parent) : QMenu(parent), m_nextAutoId(vk::theme::kFirstAutoMenuId) {}

CNormMenu::~CNormMenu() = default;

// A null target means this menu. The identifier is stored at once, which keeps convertAction from
// assigning an automatic one.
QAction *CNormMenu::AppendMenu(quint32 id, const QString &text, QMenu *into)
{
    QAction *action = (into ? into : this)->addAction(text);
    action->setProperty(kIdProperty, id);
    return action;
}

QAction *CNormMenu::AppendSeparator(QMenu *into)
{
    return (into ? into : this)->addSeparator();
}

QMenu *CNormMenu::AppendPopup(const QString &text, QMenu *into)
{
    return (into ? into : this)->addMenu(text);
}

void CNormMenu::SetFont(const QFont &itemFont)
{
    m_font = itemFont;
}

QFont CNormMenu::GetFont() const
{
    return m_font.value_or(QMenu::font());
}

void CNormMenu::SetColor(QRgb bar, QRgb highlight)
{
    m_barColor = bar;
    m_highlightColor = highlight;
}

// Separators and popup entries share one identifier per kind, so it does not tell them apart. A
// plain action that has none yet gives 0.
quint32 CNormMenu::ItemId(const QAction *action)
{
    if (action->isSeparator())
        return vk::theme::kMenuIdSeparator;
    if (action->menu())
        return vk::theme::kMenuIdPopup;
    return action->property(kIdProperty).toUInt();
}

// Gives null for an action that no CNormMenu has converted.
CNormMenu *CNormMenu::OwnerOf(const QAction *action)
{
    return qobject_cast<CNormMenu *>(action->property(kOwnerProperty).value<QObject *>());
}

quintptr CNormMenu::ItemData(const QAction *action)
{
    return action->property(kTextProperty).value<quintptr>();
}

bool CNormMenu::IsBarEntry(quintptr itemData) const
{
    // Bar entries are told by their item, not their identifier: every entry that opens a drop-down
    // has the identifier all ones, in the bar and inside drop-downs alike.
    for (QAction *entry : actions()) {
        if (ItemData(entry) == itemData)
            return true;
    }
    return false;
}

// May be called again after items were added: converted actions are skipped, but their submenus
// are still walked, so new entries deeper down are found.
void CNormMenu::ChangeMenuItem(QMenu *target)
{
    for (QAction *action : target->actions()) {
        convertAction(action);
        if (QMenu *submenu = action->menu())
            ChangeMenuItem(submenu);
    }
}

void CNormMenu::convertAction(QAction *action)
{
    // Converting twice would connect the action twice, and one click would then emit
    // commandTriggered two times. It also means that the text is copied only once, at the first
    // conversion.
    if (OwnerOf(action) == this)
        return;
    if (!action->isSeparator() && !action->menu() && !action->property(kIdProperty).isValid())
        action->setProperty(kIdProperty, m_nextAutoId++);
    m_itemTexts.push_back(action->text().left(vk::theme::kMaxMenuText));
    // The address is held as a plain number, so m_itemTexts must not move its elements when it
    // grows. A std::deque or std::list keeps them in place on push_back; a std::vector would leave
    // the earlier addresses dangling.
    action->setProperty(kTextProperty, QVariant::fromValue(quintptr(&m_itemTexts.back())));
    action->setProperty(kOwnerProperty, QVariant::fromValue<QObject *>(this));
    if (!action->isSeparator() && !action->menu()) {
        // The identifier is looked up when the action fires, not when it is connected, so a later
        // change of the property takes effect.
        connect(action, &QAction::triggered, this, [this, action] { emit commandTriggered(ItemId(action)); });
    }
}

QSize CNormMenu::GetTextExtent(const QString &text, QPainter *dc) const
{
    // The menu's own font comes first, then that of the painter, and the QMenu font only when
    // there is neither. drawItemText likewise leaves the painter's font alone when no own font is
    // set, so size and drawing agree for the same painter.
    const QFont measureFont = m_font ? *m_font : (dc ? dc->font() : QMenu::font());
    return MeasureTextLines(QFontMetrics(measureFont), text, 0);
}

void CNormMenu::MeasureItem(vk::menu::MEASUREITEMSTRUCT *mis, QPainter *dc)
{
    const auto *text = reinterpret_cast<const QString *>(mis->itemData);
    // Item data of 0 is measured as an empty text, so the entry still gets the extra width and
    // height.
    const QSize size = GetTextExtent(text ? *text : QString(), dc);
    if (IsBarEntry(mis->itemData)) {
        mis->itemWidth = size.width();
        mis->itemHeight = size.height() + vk::theme::kMenuBarEntryExtraHeight;
    } else {
        mis->itemWidth = size.width() + vk::theme::kDropDownExtraWidth;
        mis->itemHeight = size.height() + vk::theme::kDropDownExtraHeight;
    }
}

void CNormMenu::DrawItem(const vk::DRAWITEMSTRUCT *dis, QPainter *dc)
{
    using namespace vk;
    QPainter *itemDc = dis->dc;
    // An item counts as a bar entry only when the caller passes a painter and the item is drawn
    // with that same one; a null dc means a drop-down.
    const bool inBar = dc != nullptr && itemDc == dc;
    const quint32 id = quint32(dis->itemID);
    const QRect &r = dis->rcItem;
    itemDc->save();

    if (!inBar && id == vk::theme::kMenuIdSeparator) {
        // A separator at top 50 with height 8 gets its line at y = 54. It returns before
        // RefreshMap, so no background is stored for it.
        const int y = r.top() + r.height() / 2;
        itemDc->setPen(QColor(vk::theme::kMenuLineColor));
        itemDc->drawLine(r.left() + vk::theme::kDropDownTextLeft, y, r.right(), y);
        itemDc->restore();
        return;
    }
    // The text colour is the one the painter came with unless the state below sets one.
    QColor textColor = itemDc->pen().color();
    const quint32 state = dis->itemState;
    // Selection wins over the other states. An item that is grayed or disabled but not selected
    // gets no background here, only its text.
    if (state & ODS_SELECTED) {
        if (inBar)
            DrawSelectedItemBackground(itemDc, r, id == vk::theme::kMenuIdPopup);
        else
            DrawHighlightItemBackground(itemDc, r);
    } else if (!(state & ODS_GRAYED)) {
        if (state & ODS_DISABLED) {
            textColor = QColor(vk::theme::kMenuDisabledText);
        } else {
            if (state & (ODS_CHECKED | ODS_FOCUS | ODS_HOTLIGHT))
                DrawHighlightItemBackground(itemDc, r);
            else if (inBar)
                itemDc->fillRect(r, QColor(m_barColor));
            else
                restoreBackground(itemDc, id, r);
            textColor = QColor(vk::theme::kMenuText);
        }
    }
    // Has to come after the background was restored or painted, but paints nothing on the item
    // itself. At the first plain drawing the cache is still empty and the surface stays as it is;
    // from the next one on, restoreBackground finds the pixmap.
    if (!inBar)
        RefreshMap(itemDc, id, r);
    itemDc->setPen(textColor);
    drawItemText(itemDc, dis, inBar);
    itemDc->restore();
}

void CNormMenu::drawItemText(QPainter *dc, const vk::DRAWITEMSTRUCT *dis, bool inBar) const
{
    const auto *text = reinterpret_cast<const QString *>(dis->itemData);
    if (!text)
        return;
    // Not undone here; the save and restore around the call in DrawItem bring the old font back.
    if (m_font)
        dc->setFont(*m_font);
    const QRect &r = dis->rcItem;
    if (inBar) {
        dc->drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, *text);
    } else {
        const QRect textRect = r.adjusted(vk::theme::kDropDownTextLeft, 0, 0, 0);
        dc->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, *text);
    }
}

void CNormMenu::restoreBackground(QPainter *dc, quint32 itemId, const QRect &r) const
{
    const auto cached = m_itemBackgrounds.find(itemId);
    if (cached != m_itemBackgrounds.end())
        dc->drawPixmap(r.topLeft(), cached->second);
}

void CNormMenu::RefreshMap(QPainter *dc, quint32 itemId, const QRect &r)
{
    // An empty rectangle would give a null pixmap, which cannot be painted on. Once stored, the
    // pixmap of an identifier is kept.
    if (m_itemBackgrounds.count(itemId) || r.isEmpty())
        return;
    // What lies under a drop-down item is the drop-down's own skinned background; it is rendered
    // again for the item's rectangle rather than read back from the screen, so an item that is
    // first drawn highlighted does not keep its highlight as its background.
    const auto *menuWidget = dynamic_cast<QWidget *>(dc->device());
    // When the painter is not on a widget, the menu is taken to end at the item's corner: an item
    // at (0, 40) of 120 by 22 gives 120 by 62.
    const QSize menuSize = menuWidget ? menuWidget->size() : QSize(r.right() + 1, r.bottom() + 1);
    QPixmap background(r.size());
    QPainter capture(&background);
    // Moves the item's top left corner to the pixmap's origin; the whole background is then
    // painted, and the pixmap keeps just the item's part.
    capture.translate(-r.topLeft());
    vk::dropdown::PaintBackground(capture, menuSize);
    // Painting ends before the pixmap is copied into the map, so no painter is active on it by
    // then.
    capture.end();
    m_itemBackgrounds.emplace(itemId, background);
}

void CNormMenu::DrawSelectedItemBackground(QPainter *dc, const QRect &r, bool opensPopup)
{
    dc->save();
    // The image leaves one column free on each side for the lines: at left 10 and width 60 it
    // fills 11 to 68, the lines stand at 10 and 69.
    DrawStretched(*dc, LoadSkinImage(vk::theme::kImageGutter), QRect(r.left() + 1, r.top(), r.width() - 2, r.height()));
    dc->setPen(QColor(vk::theme::kMenuLineColor));
    const int left = r.left(), top = r.top(), right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
    dc->drawLine(left, bottom, left, top);
    dc->drawLine(left, top, right, top);
    dc->drawLine(right, top, right, bottom);
    // An entry that opens a drop-down keeps its lower edge open, so no line separates it from what
    // appears below.
    if (!opensPopup)
        dc->drawLine(right, bottom, left, bottom);
    dc->restore();
}

void CNormMenu::DrawHighlightItemBackground(QPainter *dc, const QRect &r)
{
    const QPixmap left = LoadSkinImage(vk::theme::kImageHighlightLeft);
    const QPixmap right = LoadSkinImage(vk::theme::kImageHighlightRight);
    // The middle covers the whole item and has to be drawn first, as the two ends go over it. They
    // keep their own width and are stretched in height only; with a right end 4 wide, an item from
    // 0 to 99 gets it at 96.
    DrawStretched(*dc, LoadSkinImage(vk::theme::kImageHighlightMiddle), r);
    DrawStretched(*dc, left, QRect(r.left(), r.top(), left.width(), r.height()));
    DrawStretched(*dc, right, QRect(r.left() + r.width() - right.width(), r.top(), right.width(), r.height()));
}
