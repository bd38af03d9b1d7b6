/*
 * Checks the tab control's painting pixel by pixel, and its selection and text storage through its
 * calls. The painting tests share a fixture with three tabs on a 600 x 200 control; they select a
 * tab, grab the control once and then measure from the rectangle the control reports for a tab.
 * Expected positions are therefore relative to the tabs, whose widths may vary, while the page
 * frame is checked at fixed pixels.
 */
#include "PixelTools.h"

#include "veneerkit/skin/NormTabCtrl.h"

#include <QSignalSpy>

using pixels::at;
using pixels::near;

namespace {

constexpr QRgb kFrame = qRgb(128, 155, 183);
constexpr QRgb kPage = qRgb(251, 251, 251);
constexpr QRgb kAccent = qRgb(255, 202, 104);
constexpr QRgb kBackground = qRgb(240, 240, 240);

class Tabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tabs.InsertItem(0, QStringLiteral("淘宝网(有时需要登录)"), 0);
        tabs.InsertItem(1, QStringLiteral("查看下载相册"), 0);
        tabs.InsertItem(2, QStringLiteral("下载队列"), 0);
        // This differs from the control's default background, so the background checks also prove
        // that the setter takes effect.
        tabs.SetBackgroundColor(kBackground);
        const QRect place(0, 0, 600, 200);
        tabs.MoveWindow(&place, true);
        tabs.show();
    }
    // A failed lookup is reported without ending the test, since gtest's fatal ASSERT macros
    // cannot be used in a function that returns a value.
    QRect item(int i)
    {
        QRect r;
        EXPECT_TRUE(tabs.GetItemRect(i, &r));
        return r;
    }

    CNormTabCtrl tabs;
};

TEST_F(Tabs, SelectedTabHasAccentLinesAndOpensIntoThePage)
{
    tabs.SetCurSel(1);
    const QImage image = pixels::grabImage(tabs);
    const QRect r = item(1);
    // Here right and b lie one past the last column and row, unlike QRect::right() and bottom().
    // With left 10 and width 50, right is 60 and the last column is 59.
    const int l = r.left(), t = r.top(), right = r.left() + r.width(), b = r.top() + r.height();
    // three accent lines: (l, t-2)-(r, t-2), (l-1, t-1)-(r+1, t-1), (l-2, t)-(r+2, t)
    EXPECT_TRUE(near(at(image, l, t - 2), kAccent, 0));
    EXPECT_TRUE(near(at(image, right - 1, t - 2), kAccent, 0));
    EXPECT_TRUE(near(at(image, l - 1, t - 1), kAccent, 0));
    EXPECT_TRUE(near(at(image, right, t - 1), kAccent, 0));
    EXPECT_TRUE(near(at(image, l - 2, t), kAccent, 0));
    EXPECT_TRUE(near(at(image, right + 1, t), kAccent, 0));
    // frame on the sides, page colour inside down to and including the page frame's row
    EXPECT_TRUE(near(at(image, l - 2, t + 8), kFrame, 0));
    EXPECT_TRUE(near(at(image, right + 1, t + 8), kFrame, 0));
    EXPECT_TRUE(near(at(image, l + 2, b - 1), kPage, 0));
    EXPECT_TRUE(near(at(image, l + 2, b), kPage, 0)) << "no frame line under the selected tab";
    // The topmost accent line starts only at l, so two pixels further left the background still
    // shows and the corner looks stepped.
    EXPECT_TRUE(near(at(image, l - 2, t - 2), kBackground, 0));
}

TEST_F(Tabs, PageFrameAndBandAndBackgroundRightOfTheTabs)
{
    const QImage image = pixels::grabImage(tabs);
    // This is the row just below a tab whose rectangle starts at row 2, with rows 0 and 1 left for
    // the accent lines.
    const int pageTop = item(0).height() + 2;
    EXPECT_TRUE(near(at(image, 300, 199), kFrame, 0)) << "page frame, bottom";
    EXPECT_TRUE(near(at(image, 0, 100), kFrame, 0)) << "page frame, left";
    EXPECT_TRUE(near(at(image, 599, 100), kFrame, 0)) << "page frame, right";
    EXPECT_TRUE(near(at(image, item(2).right() + 40, pageTop), kFrame, 0)) << "page frame, top";
    for (int inset : {1, 5})
        EXPECT_TRUE(near(at(image, inset, 100), kPage, 0)) << "band pixel " << inset;
    EXPECT_TRUE(near(at(image, 300, 198), kPage, 0));
    EXPECT_TRUE(near(at(image, item(2).right() + 40, 5), kBackground, 0)) << "erased right of the last tab";
}

struct FaceCase {
    const char *name;
    int selected;
    int tab;
    QRgb atLeftPlusOne;   // pixel (l + 1, t + 1): the face starts there only on ordinary tabs
    friend void PrintTo(const FaceCase &c, std::ostream *os) { *os << c.name; }
};

// WithParamInterface adds only GetParam(); the Test base comes from Tabs, so it is not inherited
// twice.
class TabFace : public Tabs, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(TabFace, TabAfterTheSelectedOneStartsOnePixelFurtherRight)
{
    const FaceCase &c = GetParam();
    tabs.SetCurSel(c.selected);
    const QImage image = pixels::grabImage(tabs);
    const QRect r = item(c.tab);
    EXPECT_TRUE(near(at(image, r.left() + 1, r.top() + 1), c.atLeftPlusOne, 0));
    EXPECT_TRUE(near(at(image, r.left() + 3, r.top() + 8), kPage, 0)) << "face";
    EXPECT_TRUE(near(at(image, r.left() + 1, r.top() + 8), kFrame, 0)) << "left outline";
    EXPECT_TRUE(near(at(image, r.left() + 5, r.top()), kFrame, 0)) << "top outline";
    EXPECT_TRUE(near(at(image, r.left() + 5, r.top() + r.height()), kFrame, 0)) << "bottom line";
}

// With tab 0 selected, the probed pixel of tab 1 is still outline, while on tab 2 it is already
// face. An unselected first tab shows the background there.
INSTANTIATE_TEST_SUITE_P(Places, TabFace,
                         ::testing::Values(FaceCase{"after_selected_0", 0, 1, kFrame},
                                           FaceCase{"ordinary_after_0", 0, 2, kPage},
                                           FaceCase{"first_unselected", 1, 0, kBackground},
                                           FaceCase{"after_selected_1", 1, 2, kFrame}),
                         pixels::CaseName());

TEST_F(Tabs, ClickingATabSelectsItAndTellsTheOwner)
{
    QSignalSpy changed(&tabs, &CNormTabCtrl::selectionChanged);
    pixels::click(&tabs, item(2).center());
    EXPECT_EQ(tabs.GetCurSel(), 2);
    // A fatal check, because the next line reads the first recorded signal and there would be none
    // to read.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(tabs.GetItemState(2, vk::TCIS_BUTTONPRESSED));
    EXPECT_FALSE(tabs.GetItemState(0, vk::TCIS_BUTTONPRESSED));
    pixels::click(&tabs, item(2).center());
    EXPECT_EQ(changed.count(), 1) << "the selected tab again changes nothing";
}

TEST(TabTexts, TextsFollowInsertionOrder)
{
    CNormTabCtrl tabs;
    tabs.InsertItem(0, QStringLiteral("first"));
    // Inserted at position 0 again, yet text index 0 must still give the earlier string.
    tabs.InsertItem(0, QStringLiteral("second"));
    vk::TCITEM record;
    record.mask = vk::TCIF_TEXT;
    record.pszText = QStringLiteral("third");
    tabs.InsertItem(2, &record);
    // The mask names only the image, but the text passed along is expected to be stored all the
    // same.
    tabs.InsertItem(vk::TCIF_IMAGE, 3, QStringLiteral("fourth"), 0, 0);
    EXPECT_EQ(tabs.GetItemCount(), 4);
    EXPECT_EQ(tabs.GetItemText(0), QStringLiteral("first")) << "by insertion, not by position";
    EXPECT_EQ(tabs.GetItemText(1), QStringLiteral("second"));
    EXPECT_EQ(tabs.GetItemText(2), QStringLiteral("third"));
    EXPECT_EQ(tabs.GetItemText(3), QStringLiteral("fourth"));
    // One past the last tab gives an empty string.
    EXPECT_EQ(tabs.GetItemText(4), QString());
    EXPECT_EQ(tabs.GetBackgroundColor(), qRgb(222, 243, 254)) << "default background";
}

} // namespace
