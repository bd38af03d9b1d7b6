// Owner-drawn menus: item sizes, the drop-down skin (gutter, separators, highlight and its undoing),
// the system menu left alone, and the painted menu bar with its entries.
#include "FrameProbe.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/NormMenu.h"
#include "veneerkit/skin/SkinInit.h"

#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vk;

namespace {

const QRgb kGutter = qRgb(226, 238, 250);          // image 1037
const QRgb kHighlightEdge = qRgb(132, 172, 221);   // outer column of 1039 and 1040
const QRgb kLine = look::kMenuLine;            // separators and frames

// The using declaration makes the drawing method public, so the frame can be painted straight into
// an image without a dialog or a mouse event.
class MenuProbe : public CNormMenu
{
public:
    using CNormMenu::DrawSelectedItemBackground;
};

QFont menuFont()
{
    QFont font = CColorDialogEx::DialogFont();
    return font;
}

// A bar entry "文件(&F)" opening a drop-down of a command, a separator and a nested drop-down.
struct SampleMenu {
    CNormMenu menu;
    QMenu *file = nullptr;
    QAction *open = nullptr;
    QAction *save = nullptr;
    QAction *separator = nullptr;
    QAction *recent = nullptr;
    QAction *help = nullptr;

    SampleMenu()
    {
        file = menu.AppendPopup(QStringLiteral("文件(&F)"));
        open = menu.AppendMenu(101, QStringLiteral("打开(&O)..."), file);
        save = menu.AppendMenu(102, QStringLiteral("保存(&S)"), file);
        separator = menu.AppendSeparator(file);
        // This drop-down comes from Qt's own addMenu, not from AppendPopup, so the sample also
        // covers a submenu that CNormMenu did not create.
        recent = file->addMenu(QStringLiteral("最近的文件"))->menuAction();
        menu.AppendMenu(103, QStringLiteral("a.txt"), recent->menu());
        help = menu.AppendMenu(200, QStringLiteral("帮助"));
        menu.SetFont(menuFont());
        // Comes last, when the whole tree and the font are in place; the tests expect identifiers,
        // texts and the owner to be readable on nested items afterwards.
        menu.ChangeMenuItem(&menu);
    }
};

// ---- Item sizes ----

TEST(MenuItems, SizesOfBarEntriesDropDownItemsAndSeparators)
{
    SampleMenu sample;
    const QFontMetrics metrics(menuFont());
    const int h = metrics.height();
    // A bar entry is as wide as its text and 2 higher than the font, a drop-down item adds 40 and
    // 6, a separator is 40 x 6. With a font height of 16 the heights are 18, 22 and 6. The advance
    // is taken over the raw text, so the & and the mnemonic letter count too.
    struct Case {
        QAction *action;
        QSize expected;
    } cases[] = {
        {sample.file->menuAction(), {metrics.horizontalAdvance(QStringLiteral("文件(&F)")), h + 2}},
        {sample.help, {metrics.horizontalAdvance(QStringLiteral("帮助")), h + 2}},
        {sample.open, {metrics.horizontalAdvance(QStringLiteral("打开(&O)...")) + 40, h + 6}},
        {sample.separator, {40, 6}},
        {sample.recent, {metrics.horizontalAdvance(QStringLiteral("最近的文件")) + 40, h + 6}},
    };
    for (const Case &c : cases) {
        vk::menu::MEASUREITEMSTRUCT mis;
        mis.itemID = CNormMenu::ItemId(c.action);
        mis.itemData = CNormMenu::ItemData(c.action);
        sample.menu.MeasureItem(&mis, nullptr);
        EXPECT_EQ(QSize(mis.itemWidth, mis.itemHeight), c.expected) << c.action->text().toStdString();
    }
}

TEST(MenuItems, IdentifiersAndTextsKeptByConversion)
{
    SampleMenu sample;
    EXPECT_EQ(CNormMenu::ItemId(sample.open), 101u);
    EXPECT_EQ(CNormMenu::ItemId(sample.separator), 0u);
    // An entry that opens a drop-down has no command number; its identifier has all bits set,
    // while the separator reports 0.
    EXPECT_EQ(CNormMenu::ItemId(sample.file->menuAction()), 0xFFFFFFFFu);
    EXPECT_EQ(CNormMenu::OwnerOf(sample.recent->menu()->actions().at(0)), &sample.menu);
    // The item data is the address of a QString, hence the null check before it is read.
    const auto *text = reinterpret_cast<const QString *>(CNormMenu::ItemData(sample.open));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, QStringLiteral("打开(&O)..."));
    // Summing shows a lost or doubled signal: 101 + 103 gives 204, a second 101 would give 305.
    // Both commands arrive through the root menu, even the nested one.
    int ids = 0;
    QObject::connect(&sample.menu, &CNormMenu::commandTriggered, [&](quint32 id) { ids += int(id); });
    sample.open->trigger();
    sample.recent->menu()->actions().at(0)->trigger();
    EXPECT_EQ(ids, 101 + 103);
}

// ---- Drop-down painting ----

QImage showAndGrab(QMenu *menu)
{
    // An open menu is grabbed as it stands, so an active item set by the test survives. popup()
    // returns at once, unlike exec(), and the grab can follow directly.
    if (!menu->isVisible())
        menu->popup(QPoint(50, 50));
    return menu->grab().toImage();
}

int rowOf(const QRect &r) { return r.top() + r.height() / 2; }

// Whether black text shows somewhere inside the rectangle.
bool hasDarkText(const QImage &image, const QRect &r)
{
    // bottom() and right() of a QRect still lie inside it, so both loops include them. The limit
    // of 80 also accepts smoothed glyphs that are not fully black.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                return true;
    return false;
}

TEST(DropDown, SkinnedFrameGutterAndSeparatorLine)
{
    SampleMenu sample;
    const QImage shot = showAndGrab(sample.file);
    ASSERT_TRUE(CVeneerkitApp::IsSkinned(sample.file));
    const QRect openRect = sample.file->actionGeometry(sample.open);
    EXPECT_EQ(rgbAt(shot, 10, rowOf(openRect)), rgbOf(kGutter)) << "gutter";
    EXPECT_EQ(rgbAt(shot, 0, rowOf(openRect)), rgbOf(kLine)) << "left edge";
    EXPECT_EQ(rgbAt(shot, shot.width() - 1, rowOf(openRect)), rgbOf(kLine)) << "right edge";
    EXPECT_EQ(rgbAt(shot, shot.width() / 2, 0), rgbOf(kLine)) << "top edge";

    const QRect line = sample.file->actionGeometry(sample.separator);
    const int y = rowOf(line);
    EXPECT_EQ(line.height(), 6);
    EXPECT_EQ(rgbAt(shot, line.left() + 32, y), rgbOf(kLine)) << "separator starts at left + 32";
    EXPECT_EQ(rgbAt(shot, line.right(), y), rgbOf(kLine)) << "and runs to the right edge";
    // One column to the left is still free and so is the row above, which pins the start column
    // and shows that the line does not extend upwards.
    EXPECT_NE(rgbAt(shot, line.left() + 31, y), rgbOf(kLine));
    EXPECT_NE(rgbAt(shot, line.left() + 40, y - 1), rgbOf(kLine));
    sample.file->hide();
}

TEST(DropDown, HighlightShowsEndsAndMiddleAndMovingAwayRestores)
{
    SampleMenu sample;
    const QRect r = sample.file->actionGeometry(sample.open);
    const QImage before = showAndGrab(sample.file);
    // The first paint alone has stored the background of command 101, before anything is
    // highlighted.
    EXPECT_TRUE(sample.menu.HasCachedBackground(101));

    sample.file->setActiveAction(sample.open);
    const QImage lit = showAndGrab(sample.file);
    const int y = rowOf(r);
    EXPECT_EQ(rgbAt(lit, r.left(), y), rgbOf(kHighlightEdge)) << "left end 1039";
    EXPECT_EQ(rgbAt(lit, r.right(), y), rgbOf(kHighlightEdge)) << "right end 1040";
    const QRgb middle = lit.pixel(r.left() + 20, y);
    EXPECT_GT(qBlue(middle) - qRed(middle), 30) << "middle 1038 is light blue";
    EXPECT_NE(rgbAt(lit, r.left() + 20, y), rgbAt(before, r.left() + 20, y));
    // Leaving out the first 32 columns skips the gutter, so the dark pixels must come from the
    // item's text.
    EXPECT_TRUE(hasDarkText(lit, r.adjusted(32, 0, 0, 0))) << "highlighted text stays black";

    // Making another item active must undo the highlight. Both ends and a middle column are
    // compared with the shot taken before, so no background colour has to be known here.
    sample.file->setActiveAction(sample.save);
    const QImage after = showAndGrab(sample.file);
    for (int x : {r.left(), r.left() + 20, r.right()})
        EXPECT_EQ(rgbAt(after, x, y), rgbAt(before, x, y)) << "x " << x;
    sample.file->hide();
}

// A checked item shows the highlight without being the active one; the disabled and unchecked item
// in the same shot shows that the highlight is not drawn for every item.
TEST(DropDown, DisabledItemTextAndCheckedItemHighlight)
{
    SampleMenu sample;
    sample.save->setEnabled(false);
    sample.open->setCheckable(true);
    sample.open->setChecked(true);
    const QImage shot = showAndGrab(sample.file);
    const QRect checked = sample.file->actionGeometry(sample.open);
    EXPECT_EQ(rgbAt(shot, checked.left(), rowOf(checked)), rgbOf(kHighlightEdge)) << "checked item highlighted";
    const QRect disabled = sample.file->actionGeometry(sample.save);
    EXPECT_NE(rgbAt(shot, disabled.left(), rowOf(disabled)), rgbOf(kHighlightEdge));
    sample.file->hide();
}

// A menu stays unskinned in two ways: it is marked itself, or the global flag is set while it
// opens.
struct SystemMenuCase {
    const char *name;
    bool marked;
    int sysMenuFlag;
    bool skinned;
};
void PrintTo(const SystemMenuCase &c, std::ostream *os) { *os << c.name; }

class SystemMenu : public ::testing::TestWithParam<SystemMenuCase> {};

TEST_P(SystemMenu, IsLeftToTheSystem)
{
    const SystemMenuCase &c = GetParam();
    QMenu menu;
    menu.addAction(QStringLiteral("还原(&R)"));
    menu.addAction(QStringLiteral("关闭(&C)"));
    if (c.marked)
        CVeneerkitApp::MarkSystemMenu(&menu);
    // The flag applies to the whole process, so it is raised only around the show and cleared
    // before the checks. The second case still expects an unskinned menu after the reset, so the
    // decision has to be made while the menu opens and has to be kept.
    g_bSysMenu = c.sysMenuFlag;
    const QImage shot = showAndGrab(&menu);
    g_bSysMenu = 0;
    EXPECT_EQ(CVeneerkitApp::IsSkinned(&menu), c.skinned);
    const int y = rowOf(menu.actionGeometry(menu.actions().at(0)));
    EXPECT_EQ(rgbAt(shot, 10, y) == rgbOf(kGutter), c.skinned);
    menu.hide();
}

INSTANTIATE_TEST_SUITE_P(Menus, SystemMenu,
                         ::testing::Values(SystemMenuCase{"AnyDropDown", false, 0, true},
                                           SystemMenuCase{"WhileSystemMenuOpens", false, 1, false},
                                           SystemMenuCase{"MarkedSystemMenu", true, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Menu bar ----

TEST(MenuBar, SelectedEntryFrameIsOpenAtTheBottomOnlyForDropDowns)
{
    for (bool opensPopup : {true, false}) {
        MenuProbe menu;
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        const QRect r(5, 0, 40, 20);
        menu.DrawSelectedItemBackground(&dc, r, opensPopup);
        dc.end();
        EXPECT_EQ(rgbAt(image, 5, 10), rgbOf(kLine)) << "left";
        EXPECT_EQ(rgbAt(image, 25, 0), rgbOf(kLine)) << "top";
        EXPECT_EQ(rgbAt(image, 44, 10), rgbOf(kLine)) << "right";
        EXPECT_EQ(rgbAt(image, 25, 10), rgbOf(kGutter)) << "fill 1037";
        // The bottom row carries the line for a plain command only; for a drop-down it stays open
        // towards the popup below.
        EXPECT_EQ(rgbAt(image, 25, 19) == rgbOf(kLine), !opensPopup) << "bottom, opensPopup " << opensPopup;
    }
}

// Entry 0 opens a drop-down holding command 101, entry 1 is the plain command 200; the bar tests
// address both by these indexes.
class MenuDialog : public GrayProbe
{
public:
    MenuDialog() : GrayProbe(kMainWindowStyle)
    {
        QMenu *file = GetMenu()->AppendPopup(QStringLiteral("文件(&F)"));
        GetMenu()->AppendMenu(101, QStringLiteral("打开(&O)"), file);
        GetMenu()->AppendMenu(200, QStringLiteral("帮助(&H)"));
        move(100, 100);
    }
};

TEST(MenuBar, PaintedInTheFrameWithEntriesSideBySide)
{
    MenuDialog dialog;
    const QImage shot = dialog.Shot();
    const QRect bar = dialog.MenuBarRect();
    EXPECT_EQ(rgbAt(shot, bar.left() + 1, bar.top() + 1), rgbOf(look::kGrayBackground));
    EXPECT_EQ(rgbAt(shot, bar.left() + 1, bar.bottom()), rgbOf(look::kMenuBarBottomLine));
    const QList<QRect> entries = dialog.MenuBarEntryRects();
    ASSERT_EQ(entries.size(), 2);
    const QFontMetrics metrics(dialog.font());
    // Width is the advance of the raw text plus 12, so an advance of 60 gives an entry 72 wide;
    // the height is fixed at 20.
    EXPECT_EQ(entries[0], QRect(bar.left(), bar.top(), metrics.horizontalAdvance(QStringLiteral("文件(&F)")) + 12, 20));
    EXPECT_EQ(entries[1].left(), entries[0].left() + entries[0].width());
    bool text = false;
    for (int x = entries[0].left(); x < entries[0].right(); ++x)
        text = text || qGray(shot.pixel(x, bar.top() + 10)) < 100;
    EXPECT_TRUE(text) << "entry text drawn in black";
}

TEST(MenuBar, ClickOpensTheDropDownUnderTheSelectedEntry)
{
    MenuDialog dialog;
    dialog.show();
    const QRect entry = dialog.MenuBarEntryRects().at(0);
    sendMouse(&dialog, QEvent::MouseButtonPress, entry.center());
    sendMouse(&dialog, QEvent::MouseButtonRelease, entry.center());
    EXPECT_EQ(dialog.SelectedMenuEntry(), 0);
    QMenu *file = dialog.GetMenu()->actions().at(0)->menu();
    ASSERT_TRUE(file->isVisible());
    // bottom() is the entry's last row, so + 1 puts the popup directly below: an entry with top 30
    // ends at 49 and the popup starts at 50.
    EXPECT_EQ(file->pos(), dialog.mapToGlobal(QPoint(entry.left(), entry.bottom() + 1)));
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(rgbAt(shot, entry.left(), entry.top() + 5), rgbOf(kLine)) << "selected frame";
    EXPECT_NE(rgbAt(shot, entry.center().x() + 8, entry.bottom()), rgbOf(kLine)) << "open at the bottom";
    EXPECT_TRUE(hasDarkText(shot, entry.adjusted(1, 1, -1, -1))) << "selected entry text stays black";
    // Closing the drop-down must also clear the selection in the dialog, where -1 stands for no
    // entry.
    file->hide();
    EXPECT_EQ(dialog.SelectedMenuEntry(), -1);
}

TEST(MenuBar, HoverHighlightsAnEntryAndCommandsReachTheDialog)
{
    MenuDialog dialog;
    dialog.show();
    quint32 received = 0;
    QObject::connect(&dialog, &CColorDialogEx::menuCommand, [&](quint32 id) { received = id; });
    const QRect help = dialog.MenuBarEntryRects().at(1);
    sendMouse(&dialog, QEvent::MouseMove, help.center());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(rgbAt(shot, help.left(), help.center().y()), rgbOf(kHighlightEdge));
    // A plain command fires on the press; no release is sent.
    sendMouse(&dialog, QEvent::MouseButtonPress, help.center());
    EXPECT_EQ(received, 200u);
    dialog.GetMenu()->actions().at(0)->menu()->actions().at(0)->trigger();
    EXPECT_EQ(received, 101u);
}

} // namespace

namespace {

// The bar's cache is dropped by SetBackgroundColor but kept by SetColors (until the size changes).
TEST(MenuBarCache, RenewedByBackgroundColourKeptBySetColors)
{
    const QRgb fresh = qRgb(200, 100, 50);
    struct Case {
        const char *name;
        bool viaSetColors;
        QRgb expectedBar;
    } cases[] = {{"SetBackgroundColor", false, fresh}, {"SetColors", true, look::kGrayBackground}};
    for (const Case &c : cases) {
        MenuDialog dialog;
        // Paints once with the old colours to fill the bar's cache; without it there would be no
        // stale bar to observe.
        dialog.Shot();
        if (c.viaSetColors)
            dialog.SetColors(look::kOutline, look::kBorder, fresh, look::kCaptionActive, look::kCaptionInactive, look::kEditBackground);
        else
            dialog.SetBackgroundColor(fresh);
        const QRect bar = dialog.MenuBarRect();
        QImage shot = dialog.grab().toImage();
        EXPECT_EQ(rgbAt(shot, bar.left() + 1, bar.top() + 1), rgbOf(c.expectedBar)) << c.name;
        EXPECT_EQ(rgbAt(shot, 200, 150), rgbOf(fresh)) << c.name << ": client";
        // The new width renews the cache, so both cases end with the new colour. The old bar
        // rectangle can still be used because the probed pixel lies at its top left corner.
        dialog.resize(dialog.width() + 10, dialog.height());
        shot = dialog.grab().toImage();
        EXPECT_EQ(rgbAt(shot, bar.left() + 1, bar.top() + 1), rgbOf(fresh)) << c.name << ": after resizing";
    }
}

} // namespace

namespace {

TEST(MenuBar, AltWithTheMnemonicLetterOpensTheEntry)
{
    MenuDialog dialog;
    dialog.show();
    // Without Alt the letter must leave the bar alone. sendEvent delivers at once, so the
    // selection can be read on the next line.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &plain);
    EXPECT_EQ(dialog.SelectedMenuEntry(), -1);
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier);
    QApplication::sendEvent(&dialog, &alt);
    EXPECT_EQ(dialog.SelectedMenuEntry(), 0);
    QMenu *file = dialog.GetMenu()->actions().at(0)->menu();
    EXPECT_TRUE(file->isVisible());
    file->hide();
}

} // namespace
