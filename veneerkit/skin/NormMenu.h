#pragma once

// CNormMenu: a dialog's menu with owner-drawn items. Its own actions are the entries of the menu
// bar that the dialog frame paints; their submenus are the drop-downs. ChangeMenuItem turns every
// item owner-drawn (the text is kept in the menu), MeasureItem sizes them and DrawItem paints them
// with the library's menu bitmaps; the drop-down frames themselves are painted by the skin that the
// library installs for every drop-down menu (DropDownSkin.h), both with the painting of DropDownPaint.h.
#include "veneerkit/platform/VeneerkitExport.h"
#include "veneerkit/skin/ControlPaint.h"

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QRgb>

#include <list>
#include <map>
#include <optional>

namespace vk::menu {

// One measuring request: the item and the size the menu answers.
struct MEASUREITEMSTRUCT {
    quint32 itemID = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    quintptr itemData = 0;   // the item's text (const QString *), as ChangeMenuItem stored it
};

} // namespace vk::menu

class VENEERKIT_API CNormMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CNormMenu(QWidget *parent = nullptr);
    ~CNormMenu() override;

    // Building the menu: a command with its identifier, a separator, a drop-down.
    QAction *AppendMenu(quint32 id, const QString &text, QMenu *into = nullptr);
    QAction *AppendSeparator(QMenu *into = nullptr);
    QMenu *AppendPopup(const QString &text, QMenu *into = nullptr);

    void SetFont(const QFont &itemFont);
    QFont GetFont() const;
    void SetColor(QRgb bar, QRgb highlight);
    QRgb BarColor() const { return m_barColor; }
    QRgb HighlightColor() const { return m_highlightColor; }

    // Makes every item of the menu (and of its submenus) owner-drawn by this menu.
    void ChangeMenuItem(QMenu *target);
    void MeasureItem(vk::menu::MEASUREITEMSTRUCT *mis, QPainter *dc);
    // dc is the dialog's own painter: an item drawn on it (dis.dc == dc) is a menu-bar entry, any
    // other is a drop-down item.
    void DrawItem(const vk::DRAWITEMSTRUCT *dis, QPainter *dc);
    QSize GetTextExtent(const QString &text, QPainter *dc) const;

    // The identifier of an item: 0 for separators, all ones for entries that open a drop-down.
    static quint32 ItemId(const QAction *action);
    // The menu that owner-draws this action, or nullptr.
    static CNormMenu *OwnerOf(const QAction *action);
    static quintptr ItemData(const QAction *action);
    // Whether the item with this owner-draw data is one of the menu's own (menu-bar) entries.
    bool IsBarEntry(quintptr itemData) const;
    bool HasCachedBackground(quint32 id) const { return m_itemBackgrounds.count(id) != 0; }

signals:
    // A converted command item was chosen.
    void commandTriggered(quint32 id);

protected:
    void DrawSelectedItemBackground(QPainter *dc, const QRect &r, bool opensPopup);
    void DrawHighlightItemBackground(QPainter *dc, const QRect &r);
    void RefreshMap(QPainter *dc, quint32 itemId, const QRect &r);

private:
    void convertAction(QAction *action);
    void restoreBackground(QPainter *dc, quint32 itemId, const QRect &r) const;
    void drawItemText(QPainter *dc, const vk::DRAWITEMSTRUCT *dis, bool inBar) const;

    std::optional<QFont> m_font;
    std::list<QString> m_itemTexts;
    std::map<quint32, QPixmap> m_itemBackgrounds;
    QRgb m_barColor = 0;
    QRgb m_highlightColor = 0;
    quint32 m_nextAutoId;
};
