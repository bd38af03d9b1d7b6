/*
 * Exercises the list controls through their Win32-like calls, through events sent to the viewport
 * and through the pixels they paint. For the virtual list, RecordingListData supplies the cells
 * and records the rows and masks asked for, so one grab both paints the list and shows what the
 * painting requested. The colour list stores its rows itself and hands out their colours in
 * OnNMCustomdraw while it paints. The last test sets colours inside that very callback and counts
 * paint events to see that painting comes to rest.
 */
#include "ListTestSupport.h"
#include "PixelTools.h"

#include "veneerkit/skin/ColorListCtrl.h"
#include "veneerkit/skin/ImageList.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

using pixels::at;
using pixels::near;
using ::testing::_;

namespace {

// ---- cutting long cell texts ----

struct FitCase {
    const char *name;
    int slack;        // cell width minus the text's width
    // Decides the margin that must stay free: 5 pixels in the first column, 10 in the others.
    bool firstColumn;
    bool cut;
    friend void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }
};

class CellTextFit : public ::testing::TestWithParam<FitCase> {};

// The cell width is derived from the measured text, so the cases hold for whatever font is in use.
// With a slack of 5 the first column has exactly the text's width left after its margin and
// nothing is cut; with 4 it is one pixel short.
TEST_P(CellTextFit, CutsWithDotsOnlyWhenTooWide)
{
    const FitCase &c = GetParam();
    const QFontMetrics metrics(QApplication::font());
    const QString text = QStringLiteral("http://item.example/picture-name.jpg");
    const int cellWidth = metrics.horizontalAdvance(text) + c.slack;
    const CListCtrlEx::CellText shown = CListCtrlEx::FitCellText(metrics, text, cellWidth, c.firstColumn);
    EXPECT_EQ(shown.cut, c.cut);
    if (c.cut) {
        EXPECT_TRUE(shown.text.endsWith(QStringLiteral("...")));
        // Without the three dots, what is left must be an unchanged beginning of the text.
        EXPECT_TRUE(text.startsWith(shown.text.chopped(3)));
        EXPECT_LE(metrics.horizontalAdvance(shown.text), cellWidth - (c.firstColumn ? 5 : 10));
        // as long as possible: one more character would not fit
        const QString longer = text.left(shown.text.size() - 3 + 1) + QStringLiteral("...");
        EXPECT_GT(metrics.horizontalAdvance(longer), cellWidth - (c.firstColumn ? 5 : 10));
    } else {
        EXPECT_EQ(shown.text, text);
    }
}

// Each margin is tested on both sides, 5 and 4 for the first column, 10 and 9 for the others. A
// slack of 7 would do in the first column but not elsewhere, so that case catches a mix-up of the
// two margins.
INSTANTIATE_TEST_SUITE_P(Widths, CellTextFit,
                         ::testing::Values(FitCase{"first_fits", 5, true, false},
                                           FitCase{"first_too_wide", 4, true, true},
                                           FitCase{"other_fits", 10, false, false},
                                           FitCase{"other_too_wide_by_one", 9, false, true},
                                           FitCase{"other_with_first_slack", 7, false, true},
                                           FitCase{"far_too_narrow", -150, false, true}),
                         pixels::CaseName());

// A cell of 6 pixels less the margin of 10 leaves -4, so even the dots do not fit. They are shown
// nevertheless, and the text counts as cut.
TEST(CellTextFitNarrow, NothingLeftButDots)
{
    const QFontMetrics metrics(QApplication::font());
    const CListCtrlEx::CellText shown = CListCtrlEx::FitCellText(metrics, QStringLiteral("abc"), 6, false);
    EXPECT_EQ(shown.text, QStringLiteral("..."));
    EXPECT_TRUE(shown.cut);
}

// ---- virtual rows ----

class VirtualList : public ::testing::Test
{
protected:
    // 500 rows are far more than a list 200 pixels high can show, which gives the tests rows
    // outside the view.
    void SetUp() override
    {
        list.resize(300, 200);
        list.InsertColumn(0, QStringLiteral("序号"), vk::LVCFMT_LEFT, 70);
        list.InsertColumn(1, QStringLiteral("名称"), vk::LVCFMT_LEFT, 200);
        list.SetData(&data);
        list.SetItemCountEx(500, vk::LVSICF_NOINVALIDATEALL);
        list.show();
    }

    RecordingListData data;
    CListCtrlEx list;
};

TEST_F(VirtualList, AsksOnlyForVisibleRows)
{
    ASSERT_GT(list.GetCountPerPage(), 2);
    // Showing the list may already have asked for rows; after clearing, the record holds what this
    // grab requested.
    data.requestedRows.clear();
    list.grab();
    ASSERT_FALSE(data.requestedRows.isEmpty());
    const auto [low, high] = std::minmax_element(data.requestedRows.begin(), data.requestedRows.end());
    EXPECT_EQ(*low, 0);
    // The bound is the page count itself, not one less, to allow a partly visible row at the
    // bottom: with 8 full rows, indices 0 to 8 may be asked for.
    EXPECT_LE(*high, list.GetCountPerPage());

    // The scroll bar counts in pixels, so row 200 reaches the top at 200 times the row height.
    list.verticalScrollBar()->setValue(200 * list.RowHeight());
    // Cleared after scrolling, so that requests made for the old position do not lower the
    // minimum.
    data.requestedRows.clear();
    list.grab();
    ASSERT_FALSE(data.requestedRows.isEmpty());
    const auto [low2, high2] = std::minmax_element(data.requestedRows.begin(), data.requestedRows.end());
    EXPECT_EQ(*low2, 200);
    EXPECT_LE(*high2, 200 + list.GetCountPerPage());
    EXPECT_EQ(list.GetTopIndex(), 200);
}

TEST_F(VirtualList, CellsComeFromTheDataSource)
{
    EXPECT_EQ(list.GetItemText(3, 1), QStringLiteral("r3c1"));
    EXPECT_EQ(list.GetItemText(499, 0), QStringLiteral("r499c0"));
    // Emptied because the two calls above did ask the source. Row 500 is one past the last index,
    // 499, and must give an empty text with no request recorded.
    data.requestedRows.clear();
    EXPECT_EQ(list.GetItemText(500, 0), QString()) << "beyond the row count nothing is asked";
    EXPECT_TRUE(data.requestedRows.isEmpty());
    EXPECT_EQ(list.GetItemCount(), 500);
}

TEST_F(VirtualList, PaintingAsksForTextImageAndStateOfTheFirstColumn)
{
    data.masks.clear();
    list.grab();
    ASSERT_FALSE(data.masks.isEmpty());
    // The text bit has to be in each recorded mask, while the state bit is demanded of at least
    // one.
    EXPECT_TRUE(std::all_of(data.masks.begin(), data.masks.end(), [](quint32 m) { return m & vk::LVIF_TEXT; }));
    EXPECT_TRUE(std::any_of(data.masks.begin(), data.masks.end(), [](quint32 m) { return m & vk::LVIF_STATE; }));
}

TEST_F(VirtualList, ClickGoesToTheDataSourceWithTheRow)
{
    // -2 is neither a row nor the usual -1 for none, so a callback that did not run cannot be
    // mistaken for a result.
    int clickedRow = -2;
    EXPECT_CALL(data, onClick(&list, _)).WillOnce([&](CListCtrlEx *, vk::NMITEMACTIVATE *click) {
        clickedRow = click->iItem;
    });
    // The middle of the third row, in viewport coordinates, which do not include the header. With
    // rows 20 pixels high, y is 2 * 20 + 10 = 50, inside row 2.
    const int y = 2 * list.RowHeight() + list.RowHeight() / 2;
    pixels::click(list.viewport(), QPoint(40, y));
    EXPECT_EQ(clickedRow, 2);
    // Starting from -1 makes the search begin at row 0.
    EXPECT_EQ(list.GetNextItem(-1, vk::LVNI_SELECTED), 2);
}

TEST_F(VirtualList, ShrinkingTheCountDropsSelectionBeyondIt)
{
    // Row 10 is valid among 500 rows but not among the 5 that remain, so its selection has to go,
    // and the next painting may ask only for rows 0 to 4.
    list.SetItemState(10, vk::LVIS_SELECTED, vk::LVIS_SELECTED);
    list.SetItemCountEx(5);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    data.requestedRows.clear();
    list.grab();
    for (int row : data.requestedRows)
        EXPECT_LT(row, 5);
}

TEST(ListCtrlEx, ExtendedStyleIsSetExactlyAndDrivesTheHeaderBox)
{
    CListCtrlEx list;
    const quint32 start = list.GetExtendedStyle();
    // The return value is the style before the call, which lets a caller restore it later.
    EXPECT_EQ(list.SetExtendedStyle(start | 0x10021), start);
    EXPECT_EQ(list.GetExtendedStyle(), start | 0x10021);
    EXPECT_FALSE(list.Header().GetCheckBoxMode());
    // The style is replaced, not combined with the old one: the bits set above are gone
    // afterwards, and only the check box bit is left.
    list.SetExtendedStyle(vk::LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.GetExtendedStyle(), vk::LVS_EX_CHECKBOXES);
    EXPECT_TRUE(list.Header().GetCheckBoxMode());
}

TEST(ListCtrlEx, ColumnsGetOwnerDrawnHeaderItems)
{
    CListCtrlEx list;
    // One column comes from separate arguments, the next from an LVCOLUMN. Either way the header
    // item must end up marked as owner-drawn, since that is checked for both below.
    list.InsertColumn(0, QStringLiteral("序号"), 2048, 70);
    vk::LVCOLUMN column;
    // Names the two fields filled in below, text and width.
    column.mask = vk::LVCF_TEXT | vk::LVCF_WIDTH;
    column.pszText = QStringLiteral("描述");
    column.cx = 500;
    list.InsertColumn(1, column);
    ASSERT_EQ(list.GetHeaderCtrl(), &list.Header());
    ASSERT_EQ(list.Header().GetItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        vk::HDITEM item;
        ASSERT_TRUE(list.Header().GetItem(i, &item));
        EXPECT_TRUE(item.fmt & vk::HDF_OWNERDRAW) << i;
    }
    EXPECT_EQ(list.GetColumnWidth(1), 500);
}

// ---- owner-drawn rows ----

TEST(ListCtrlExOwnerDraw, LongTextEndsInDotsAndColumnColoursApply)
{
    RecordingListData data;
    // Sixty wide letters cannot fit into 120 pixels, so the text is certain to be cut.
    data.fixedText = QString(60, QLatin1Char('W'));
    CListCtrlEx list(nullptr, vk::LVS_REPORT | vk::LVS_OWNERDATA | vk::LVS_OWNERDRAWFIXED);
    list.resize(400, 120);
    list.InsertColumn(0, QStringLiteral("A"), vk::LVCFMT_LEFT, 120);
    list.InsertColumn(1, QStringLiteral("B"), vk::LVCFMT_LEFT, 120);
    // One colour for each column, by index: black for column 0, red for column 1.
    static const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    list.SetColumnTextColors(colours, 2);
    list.SetData(&data);
    list.SetItemCountEx(1);
    list.show();
    const QImage image = pixels::grabImage(*list.viewport());
    const int y0 = 0, h = list.RowHeight();
    // the text of column 0 stops at least 5 pixels before its edge, then "..." (dark pixels)
    EXPECT_TRUE(pixels::hasDarkPixel(image, QRect(100, y0, 15, h), 100));
    // Column 0 covers x 0 to 119. The dots are looked for in x 100 to 114, and the last four
    // pixels, 116 to 119, must stay clear.
    EXPECT_FALSE(pixels::hasDarkPixel(image, QRect(116, y0, 4, h), 200)) << "text runs into the cell margin";
    // column 1 is painted in its colour: red pixels, no dark ones
    bool red = false;
    // Column 1 covers x 120 to 239; the search stays 5 pixels inside it on either side.
    for (int x = 125; x < 235; ++x)
        for (int y = 0; y < h; ++y) {
            const QRgb c = image.pixel(x, y);
            // Smooth text edges blend with the background, so one clearly red pixel is enough.
            red |= qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    EXPECT_TRUE(red);
    EXPECT_FALSE(pixels::hasDarkPixel(image, QRect(125, y0, 110, h), 60));
}

TEST(ListCtrlExOwnerDraw, CutFirstColumnTextShowsItsDots)
{
    // a first-column cell whose cut text reaches into the last 5 pixels of the cell
    RecordingListData data;
    data.fixedText = QString(60, QLatin1Char('W'));
    CListCtrlEx list(nullptr, vk::LVS_REPORT | vk::LVS_OWNERDATA | vk::LVS_OWNERDRAWFIXED);
    const QFontMetrics metrics(list.font());
    int width = 100, shownWidth = 0;
    // Which width brings the cut text close to the edge depends on the font, so widths from 100 to
    // 159 are tried. At 120, for example, a text 114 wide qualifies (114 > 112); drawn from x 5,
    // it ends 1 pixel before the edge, inside the margin of 5.
    for (; width < 160; ++width) {
        shownWidth = metrics.horizontalAdvance(CListCtrlEx::FitCellText(metrics, data.fixedText, width, true).text);
        if (shownWidth > width - 8)
            break;
    }
    ASSERT_LT(width, 160) << "no width found whose cut text comes near the cell's edge";
    list.resize(width + 100, 80);
    list.InsertColumn(0, QStringLiteral("A"), vk::LVCFMT_LEFT, width);
    list.SetData(&data);
    list.SetItemCountEx(1);
    list.show();
    const QImage image = pixels::grabImage(*list.viewport());
    const int dotsEnd = 5 + shownWidth;   // the text starts 5 pixels into the cell
    // Looks at the three pixel columns before the end of the text, where the last dot lies.
    // Clipping at the margin would leave them empty.
    EXPECT_TRUE(pixels::hasDarkPixel(image, QRect(dotsEnd - 3, 0, 3, list.RowHeight()), 160))
        << "the last dot is clipped away";
    EXPECT_FALSE(pixels::hasDarkPixel(image, QRect(width, 0, 30, list.RowHeight()), 160)) << "text beyond the cell";
}

struct HighlightCase {
    const char *name;
    quint32 state;         // LVIS_SELECTED and/or LVIS_DROPHILITED
    // Adds LVS_SHOWSELALWAYS to the list's style.
    bool showSelAlways;
    bool highlighted;
    friend void PrintTo(const HighlightCase &c, std::ostream *os) { *os << c.name; }
};

class RowHighlight : public ::testing::TestWithParam<HighlightCase> {};

// Without the focus a selected row shows only with LVS_SHOWSELALWAYS; a drop target always shows.
TEST_P(RowHighlight, SelectionShowsWithFocusOrAlwaysAndForTheDropTarget)
{
    const HighlightCase &c = GetParam();
    RecordingListData data;
    CListCtrlEx list(nullptr, vk::LVS_REPORT | vk::LVS_OWNERDATA | vk::LVS_OWNERDRAWFIXED |
                                  (c.showSelAlways ? vk::LVS_SHOWSELALWAYS : 0));
    list.resize(300, 100);
    list.InsertColumn(0, QStringLiteral("A"), vk::LVCFMT_LEFT, 200);
    list.SetData(&data);
    list.SetItemCountEx(3);
    // The mask names both bits, so the call also clears the one that c.state does not contain.
    list.SetItemState(1, c.state, vk::LVIS_SELECTED | vk::LVIS_DROPHILITED);
    list.show();
    // The cases describe a list without the focus; with it, the selected row would be expected to
    // look different.
    ASSERT_FALSE(list.hasFocus());
    EXPECT_EQ(list.GetItemState(1, vk::LVIS_SELECTED | vk::LVIS_DROPHILITED), c.state);
    const QImage image = pixels::grabImage(*list.viewport());
    // Read from the active colour group although the list has no focus.
    const QRgb highlight = list.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const int y = list.RowHeight() + list.RowHeight() / 2;
    // x 250 lies to the right of the only column, which ends at 199, so the probe is clear of text
    // and shows that the highlight reaches across the whole row.
    EXPECT_TRUE(near(at(image, 250, y), c.highlighted ? highlight : qRgb(255, 255, 255), 0));
    EXPECT_TRUE(near(at(image, 250, y - list.RowHeight()), qRgb(255, 255, 255), 0)) << "row 0 untouched";
}

// The plain case has the style set but no state, which shows that the style alone highlights
// nothing.
INSTANTIATE_TEST_SUITE_P(
    States, RowHighlight,
    ::testing::Values(HighlightCase{"selected_without_focus", vk::LVIS_SELECTED, false, false},
                      HighlightCase{"selected_shown_always", vk::LVIS_SELECTED, true, true},
                      HighlightCase{"drop_target", vk::LVIS_DROPHILITED, false, true},
                      HighlightCase{"plain", 0, true, false}),
    pixels::CaseName());

// The mark is followed step by step: set on row 2, moved to 3 by an insertion at 0, back to 2 when
// row 1 above it is deleted. Deleting row 2 itself removes the mark, and the row that takes its
// place must not inherit it.
TEST(ListDropTarget, FollowsItsRowWhenRowsComeAndGo)
{
    CListCtrl list;
    list.InsertColumn(0, QStringLiteral("A"), vk::LVCFMT_LEFT, 100);
    for (int row = 0; row < 4; ++row)
        list.InsertItem(row, QString::number(row));
    list.SetItemState(2, vk::LVIS_DROPHILITED, vk::LVIS_DROPHILITED);
    list.InsertItem(0, QStringLiteral("new"));
    EXPECT_TRUE(list.GetItemState(3, vk::LVIS_DROPHILITED));
    EXPECT_FALSE(list.GetItemState(2, vk::LVIS_DROPHILITED));
    list.DeleteItem(1);
    EXPECT_TRUE(list.GetItemState(2, vk::LVIS_DROPHILITED));
    list.DeleteItem(2);
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_FALSE(list.GetItemState(row, vk::LVIS_DROPHILITED)) << row;
}

// ---- colour list: rows, views ----

class ExposedColorList : public CColorListCtrl
{
public:
    using CColorListCtrl::CColorListCtrl;
    using CColorListCtrl::OnNMCustomdraw;
};

// Holds six stored rows with images. The three columns end at x 299 in a list 420 pixels wide,
// which leaves plain row background to probe on the right.
class ColorList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(420, 300);
        list.SetExtendedStyle(0x10004);
        list.InsertColumn(0, QStringLiteral("名称"), vk::LVCFMT_LEFT, 100);
        list.InsertColumn(1, QStringLiteral("主图地址"), vk::LVCFMT_LEFT, 100);
        list.InsertColumn(2, QStringLiteral("宝贝详细信息地址"), vk::LVCFMT_LEFT, 100);
        images.Create(100, 100, vk::ILC_COLORDDB | vk::ILC_MASK, 20, 10);
        QPixmap placeholder(101, 100);
        placeholder.fill(QColor(30, 90, 160));
        for (int row = 0; row < 6; ++row) {
            images.Add(placeholder, qRgb(0, 128, 128));
            // The third argument is the image index; the matching image is added just before, so
            // row and image numbers stay equal.
            list.InsertItem(row, QStringLiteral("%1.item").arg(row + 1), row);
            list.SetItemText(row, 1, QStringLiteral("http://pic/%1").arg(row));
        }
        list.SetImageList(&images, vk::LVSIL_NORMAL);
        list.show();
    }
    QImage rows() { return pixels::grabImage(*list.viewport()); }

    // The list is given this object's address, so it stands before the list and is destroyed after
    // it.
    CImageList images;
    ExposedColorList list;
};

TEST_F(ColorList, ModifyStyleSwitchesBetweenIconAndReportView)
{
    ASSERT_TRUE(list.IsReportView());
    EXPECT_TRUE(list.Header().isVisibleTo(&list));
    QRect row;
    list.GetItemRect(0, &row);
    EXPECT_EQ(row.height(), list.RowHeight());

    // The first argument names the style bits to clear, the second those to set. The result is
    // true because the view really changes.
    EXPECT_TRUE(list.ModifyStyle(vk::LVS_TYPEMASK, vk::LVS_ICON));
    EXPECT_FALSE(list.IsReportView());
    EXPECT_FALSE(list.Header().isVisibleTo(&list));
    list.GetItemRect(0, &row);
    EXPECT_GT(row.height(), 100) << "icon cells hold the 100 x 100 image";
    QRect second;
    list.GetItemRect(1, &second);
    EXPECT_EQ(second.top(), row.top()) << "icons run along a line";
    const QImage icons = rows();
    // 50 pixels below the top and in the middle of the cell lies well inside the 100 x 100 image.
    EXPECT_TRUE(near(at(icons, row.center().x(), row.top() + 50), qRgb(30, 90, 160), 0)) << "the image shows";

    EXPECT_TRUE(list.ModifyStyle(vk::LVS_TYPEMASK, vk::LVS_REPORT));
    EXPECT_TRUE(list.Header().isVisibleTo(&list));
    // The change of view must not cost the header its own drawing: the items have to be still
    // marked, and the pixel check after the loop confirms the skin.
    for (int c = 0; c < list.Header().GetItemCount(); ++c) {
        vk::HDITEM item;
        list.Header().GetItem(c, &item);
        EXPECT_TRUE(item.fmt & vk::HDF_OWNERDRAW) << c;
    }
    EXPECT_TRUE(near(at(pixels::grabImage(list.Header()), 50, 4), qRgb(240, 240, 240), 1));
    EXPECT_FALSE(list.ModifyStyle(0, 0)) << "no change, no effect";
}

struct ColourCase {
    const char *name;
    quint32 view;
    friend void PrintTo(const ColourCase &c, std::ostream *os) { *os << c.name; }
};

// Runs the same body on the filled list once in report view and once in icon view.
class ColorListRows : public ColorList, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColorListRows, EachRowHasItsOwnBackground)
{
    list.ModifyStyle(vk::LVS_TYPEMASK, GetParam().view);
    // Row 0 is given no colour and must stay white beside the coloured rows.
    list.SetItemColor(1, qRgb(0, 0, 0), qRgb(231, 231, 231));
    list.SetItemColor(2, qRgb(0, 0, 0), qRgb(200, 230, 200));
    QRect r0, r1, r2;
    list.GetItemRect(0, &r0);
    list.GetItemRect(1, &r1);
    list.GetItemRect(2, &r2);
    // a point in each row away from text, image and check box
    auto probe = [&](const QRect &r) {
        // In report view x 380 is beyond the last column, which ends at 299. In icon view there is
        // no such strip, so the probe sits 5 pixels inside the lower right corner of the cell.
        return list.IsReportView() ? QPoint(380, r.center().y()) : QPoint(r.right() - 5, r.bottom() - 5);
    };
    list.clearFocus();
    QImage image = rows();
    EXPECT_TRUE(near(at(image, probe(r0).x(), probe(r0).y()), qRgb(255, 255, 255), 0));
    EXPECT_TRUE(near(at(image, probe(r1).x(), probe(r1).y()), qRgb(231, 231, 231), 0));
    EXPECT_TRUE(near(at(image, probe(r2).x(), probe(r2).y()), qRgb(200, 230, 200), 0));

    list.ClearColor();
    // The earlier image is a copy of the old painting, so a new grab is needed to see the colours
    // gone.
    image = rows();
    EXPECT_TRUE(near(at(image, probe(r1).x(), probe(r1).y()), qRgb(255, 255, 255), 0));
}

INSTANTIATE_TEST_SUITE_P(Views, ColorListRows,
                         ::testing::Values(ColourCase{"report", vk::LVS_REPORT}, ColourCase{"icons", vk::LVS_ICON}),
                         pixels::CaseName());

// The first argument is a number of rows, not an index: 3 covers rows 0 to 2, and GetItemColor
// returns false for row 3, which has no colour of its own.
TEST_F(ColorList, SetAllItemColorCoversTheFirstRowsOnly)
{
    list.SetAllItemColor(3, qRgb(0, 0, 0), qRgb(231, 231, 231));
    QRgb text = 0, back = 0;
    EXPECT_TRUE(list.GetItemColor(2, &text, &back));
    EXPECT_EQ(back, qRgb(231, 231, 231));
    EXPECT_FALSE(list.GetItemColor(3, &text, &back));
}

// Calls the callback by hand, stage by stage, without painting. The prepaint stage must ask to be
// told about each row; a row out of view is then skipped, and a visible one gets its colours and
// the default drawing.
TEST_F(ColorList, CustomDrawSkipsRowsOutOfView)
{
    vk::NMLVCUSTOMDRAW draw;
    qintptr result = -1;
    draw.nmcd.dwDrawStage = vk::CDDS_PREPAINT;
    list.OnNMCustomdraw(&draw, &result);
    EXPECT_EQ(result, vk::CDRF_NOTIFYITEMDRAW);

    // Leaves room for the header, three rows and 4 spare pixels, so row 5 lies below the view.
    list.resize(420, 3 * list.RowHeight() + list.Header().height() + 4);
    ASSERT_FALSE(list.IsItemVisible(5));
    list.SetItemColor(5, qRgb(0, 0, 0), qRgb(1, 2, 3));
    draw.nmcd.dwDrawStage = vk::CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = 5;
    list.OnNMCustomdraw(&draw, &result);
    EXPECT_EQ(result, vk::CDRF_SKIPDEFAULT);

    list.SetItemColor(0, qRgb(10, 20, 30), qRgb(40, 50, 60));
    draw.nmcd.dwItemSpec = 0;
    // Emptied so that the colours read afterwards must come from this call.
    draw.clrText = draw.clrTextBk = 0;
    list.OnNMCustomdraw(&draw, &result);
    EXPECT_EQ(result, vk::CDRF_DODEFAULT);
    EXPECT_EQ(draw.clrText, qRgb(10, 20, 30));
    EXPECT_EQ(draw.clrTextBk, qRgb(40, 50, 60));
}

TEST_F(ColorList, CheckBoxesToggleByClickAndReport)
{
    list.SetCheck(0, true);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));
    QRect r1;
    list.GetItemRect(1, &r1);
    // 9 pixels into the row lies on its check box, at the left end of the first column.
    pixels::click(list.viewport(), QPoint(r1.left() + 9, r1.center().y()));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("http://pic/1"));
}

TEST_F(ColorList, DeletingRowsKeepsTheRest)
{
    // The value set on row 3 must turn up in row 2 once row 0 is deleted, which shows that item
    // data moves along with its row.
    list.SetItemData(3, 1);
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("2.item"));
    EXPECT_EQ(list.GetItemData(2), 1u);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

// A list that colours each row while it is painted, after its check box, the way the item list
// of the download view does.
class TickColouredList : public CColorListCtrl
{
public:
    using CColorListCtrl::CColorListCtrl;

protected:
    // The colour is set before the base class is called, so that call can already use it for the
    // row being painted. The row number is used only in the item stage and below the row count.
    void OnNMCustomdraw(vk::NMLVCUSTOMDRAW *draw, qintptr *result) override
    {
        const int row = int(draw->nmcd.dwItemSpec);
        if (draw->nmcd.dwDrawStage == vk::CDDS_ITEMPREPAINT && row < GetItemCount())
            SetItemColor(quint32(row), qRgb(0, 0, 0), GetCheck(row) ? qRgb(231, 231, 231) : qRgb(255, 255, 255));
        CColorListCtrl::OnNMCustomdraw(draw, result);
    }
};

class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Returning false lets the event go on to the viewport, which paints as usual while being
    // counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Global because a Qt message handler is a plain function with no object to keep a count in; the
// test sets it back to 0 first.
int recursivePaintWarnings = 0;

// While installed it takes the place of the previous handler, so messages are counted or dropped,
// not printed.
void countRecursivePaints(QtMsgType, const QMessageLogContext &, const QString &message)
{
    recursivePaintWarnings += message.contains(QStringLiteral("Recursive repaint"));
}

TEST(ColorListPainting, ColouringRowsWhilePaintingDoesNotRepaintAgain)
{
    recursivePaintWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countRecursivePaints);
    TickColouredList list;
    list.resize(300, 200);
    list.SetExtendedStyle(vk::LVS_EX_CHECKBOXES);
    list.InsertColumn(0, QStringLiteral("名称"), vk::LVCFMT_LEFT, 200);
    for (int row = 0; row < 4; ++row)
        list.InsertItem(row, QStringLiteral("%1.a").arg(row + 1));
    list.SetCheck(1, true);
    PaintCounter counter;
    list.viewport()->installEventFilter(&counter);
    list.show();
    // Several rounds let the showing and the first painting finish, including events that are
    // queued only while others are handled.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    ASSERT_GE(counter.paints, 1) << "the list was painted";
    // The first paints are expected, so counting starts again. Nothing changes the list from here
    // on, and ten more rounds must bring no paint event.
    counter.paints = 0;
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "painting asked for more painting";
    // The old handler is put back before the last grab, so later messages are reported as usual
    // again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(recursivePaintWarnings, 0) << "a row colour set while painting repainted from inside the painting";

    QRect r1, r0;
    list.GetItemRect(1, &r1);
    list.GetItemRect(0, &r0);
    const QImage image = pixels::grabImage(*list.viewport());
    // x 250 is to the right of the 200-pixel column, away from the check box and the text.
    EXPECT_TRUE(near(at(image, 250, r1.center().y()), qRgb(231, 231, 231), 0)) << "ticked row on grey";
    EXPECT_TRUE(near(at(image, 250, r0.center().y()), qRgb(255, 255, 255), 0)) << "unticked row on white";
}

} // namespace
