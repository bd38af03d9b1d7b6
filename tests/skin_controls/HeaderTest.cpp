/*
 * Checks how the skinned list header is drawn and how it answers the mouse. The first tests load
 * the skin images by themselves and probe exact pixels, which are the colours the later tests look
 * for in a grabbed header. HeaderFixture then shows a two-column list fed by RecordingListData,
 * and its tests send moves, presses and clicks to the header before grabbing it again. The check
 * box in the header is switched on by the list's extended style, and its toggles reach the data
 * source through onHeaderCheck.
 */
#include "ListTestSupport.h"
#include "PixelTools.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/HeaderCtrlEx.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <QPainter>
#include <QSignalSpy>

using pixels::at;
using pixels::near;
using ::testing::_;

namespace {

// Columns 36 and 37 of image 1043 hold the divider, a dark and a white line. It stops short of the
// edges: column 36 is 210 at row 3 but plain 240 at row 2, and column 37 is 255 at row 27 but 240
// at row 28.
TEST(HeaderImages, PixelsAsDrawn)
{
    struct Probe {
        quint32 id;
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {
        {1043, 10, 10, qRgb(240, 240, 240)}, {1043, 10, 29, qRgb(224, 224, 224)},
        {1043, 10, 30, qRgb(210, 210, 210)}, {1043, 10, 31, qRgb(190, 190, 190)},
        {1043, 36, 3, qRgb(210, 210, 210)},  {1043, 37, 27, qRgb(255, 255, 255)},
        {1043, 36, 2, qRgb(240, 240, 240)},  {1043, 37, 28, qRgb(240, 240, 240)},
        {1042, 10, 10, qRgb(250, 248, 243)}, {1042, 10, 30, qRgb(248, 169, 0)},
        {1041, 10, 10, qRgb(222, 223, 216)}, {1041, 0, 10, qRgb(165, 165, 151)},
        {1041, 37, 10, qRgb(165, 165, 151)}, {1041, 10, 31, qRgb(165, 165, 151)},
        {1041, 10, 0, qRgb(193, 194, 184)},  {1041, 1, 10, qRgb(193, 194, 184)},
        {1041, 10, 1, qRgb(208, 209, 201)},  {1041, 2, 10, qRgb(208, 209, 201)},
    };
    for (const Probe &p : probes) {
        const QImage image = LoadSkinImage(p.id).toImage();
        // The size is settled first so that the probes stay inside the image, whose last pixel is
        // (37, 31).
        ASSERT_EQ(image.size(), QSize(38, 32)) << p.id;
        EXPECT_TRUE(near(at(image, p.x, p.y), p.colour, 0)) << p.id << " at " << p.x << "," << p.y;
    }
}

// The images are one pixel wide, so only the row matters. Neighbouring probes pin the row where a
// shade changes: 1014 is still 232 at row 10 and already 224 at row 11.
TEST(ButtonImages, RowsAsDrawn)
{
    struct Probe {
        quint32 id;
        int rows;
        int y;
        QRgb colour;
    };
    const Probe probes[] = {
        {1014, 23, 0, qRgb(232, 232, 232)},  {1014, 23, 10, qRgb(232, 232, 232)}, {1014, 23, 11, qRgb(224, 224, 224)},
        {1014, 23, 13, qRgb(216, 216, 216)}, {1014, 23, 22, qRgb(208, 208, 208)}, {1012, 22, 0, qRgb(240, 248, 248)},
        {1012, 22, 1, qRgb(224, 240, 248)},  {1012, 22, 11, qRgb(200, 232, 248)}, {1012, 22, 21, qRgb(176, 224, 248)},
        {1013, 23, 0, qRgb(192, 224, 240)},  {1013, 23, 15, qRgb(160, 216, 240)}, {1013, 23, 16, qRgb(160, 208, 240)},
        {1013, 23, 22, qRgb(152, 208, 232)},
    };
    for (const Probe &p : probes) {
        const QImage image = LoadSkinImage(p.id).toImage();
        ASSERT_EQ(image.size(), QSize(1, p.rows)) << p.id;
        EXPECT_TRUE(near(at(image, 0, p.y), p.colour, 0)) << p.id << " row " << p.y;
    }
}

TEST(NineSlice, CornersStayEdgesStretch)
{
    QImage target(120, 24, QImage::Format_RGB32);
    // Black occurs in none of the expected colours, so a pixel that was not painted fails its
    // check.
    target.fill(Qt::black);
    {
        // The painter has its own block so that it has finished with the image before pixels are
        // read.
        QPainter dc(&target);
        DrawNineSlice(dc, LoadSkinImage(1041), QRect(0, 0, 120, 24));
    }
    EXPECT_TRUE(near(at(target, 0, 0), qRgb(165, 165, 151), 0));
    EXPECT_TRUE(near(at(target, 1, 1), qRgb(193, 194, 184), 0)) << "corner copied unscaled";
    // The 38 x 32 image becomes wider and lower at once. Pixel (60, 0) still shows source row 0,
    // (60, 23) the last source row, 31, and (119, 12) the last source column, 37.
    EXPECT_TRUE(near(at(target, 60, 0), qRgb(193, 194, 184), 0)) << "top edge stretched along";
    EXPECT_TRUE(near(at(target, 60, 23), qRgb(165, 165, 151), 0)) << "bottom row stays at the bottom";
    EXPECT_TRUE(near(at(target, 119, 12), qRgb(165, 165, 151), 0)) << "right column stays at the right";
    // The middle is scaled in both directions, hence the tolerance of 1.
    EXPECT_TRUE(near(at(target, 60, 12), qRgb(222, 223, 216), 1));
}

// A virtual list with two 100-pixel columns in a header about 300 pixels wide.
class HeaderFixture : public ::testing::Test
{
protected:
    // The columns cover x 0 to 99 and 100 to 199, so the tests use x 50 for the first item, 150
    // for the second and 250 for the empty part behind them.
    void SetUp() override
    {
        list.resize(320, 160);
        list.InsertColumn(0, QStringLiteral("名称"), vk::LVCFMT_LEFT, 100);
        list.InsertColumn(1, QStringLiteral("B"), vk::LVCFMT_LEFT, 100);
        list.SetData(&data);
        list.SetItemCountEx(3);
        list.show();
    }
    // Grabs anew at each call; after an event the header has to be fetched again to see its
    // effect.
    QImage header() { return pixels::grabImage(list.Header()); }
    // Counting from the last row lets the bottom lines be probed whatever height the header takes.
    int bottom() { return list.Header().height() - 1; }

    // The list is given this object's address, so it stands before the list and is destroyed after
    // it.
    RecordingListData data;
    CListCtrlEx list;
};

TEST_F(HeaderFixture, ItemsUseTheNormalImageWithDivider)
{
    const QImage image = header();
    EXPECT_TRUE(near(at(image, 50, 5), qRgb(240, 240, 240), 1));
    // These three rows repeat rows 31, 30 and 29 of image 1043: the bottom lines keep their own
    // height although the header need not be 32 pixels high.
    EXPECT_TRUE(near(at(image, 50, bottom()), qRgb(190, 190, 190), 0));
    EXPECT_TRUE(near(at(image, 50, bottom() - 1), qRgb(210, 210, 210), 0));
    EXPECT_TRUE(near(at(image, 50, bottom() - 2), qRgb(224, 224, 224), 0));
    // The item ends at x 99, so its last two columns, 98 and 99, show image columns 36 and 37.
    EXPECT_TRUE(near(at(image, 98, 10), qRgb(210, 210, 210), 2)) << "divider, dark column";
    EXPECT_TRUE(near(at(image, 99, 10), qRgb(255, 255, 255), 2)) << "divider, white column";
}

TEST_F(HeaderFixture, EmptyPartHasTheNormalImageWithoutDivider)
{
    const QImage image = header();
    const int w = image.width();
    // Makes sure that x 250 and the last two columns all lie behind the second column, which ends
    // at x 199.
    ASSERT_GT(w, 260);
    EXPECT_TRUE(near(at(image, 250, 10), qRgb(240, 240, 240), 1));
    EXPECT_TRUE(near(at(image, 250, bottom()), qRgb(190, 190, 190), 0));
    // A divider would sit in the last two columns if the image were drawn here as it is for an
    // item.
    EXPECT_TRUE(near(at(image, w - 2, 10), qRgb(240, 240, 240), 1)) << "no divider at the far right";
    EXPECT_TRUE(near(at(image, w - 1, 10), qRgb(240, 240, 240), 1)) << "no divider at the far right";
}

TEST_F(HeaderFixture, HotItemUsesTheHoverImageUntilTheMouseLeaves)
{
    pixels::mouse(&list.Header(), QEvent::MouseMove, QPoint(150, 10), Qt::NoButton);
    EXPECT_EQ(list.Header().HotItem(), 1);
    EXPECT_TRUE(near(at(header(), 150, 5), qRgb(250, 248, 243), 1));
    EXPECT_TRUE(near(at(header(), 50, 5), qRgb(240, 240, 240), 1)) << "other items stay normal";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list.Header(), &leave);
    // -1 stands for no hot item; the index of the second item must not remain after the mouse has
    // left.
    EXPECT_EQ(list.Header().HotItem(), -1);
    EXPECT_TRUE(near(at(header(), 150, 5), qRgb(240, 240, 240), 1));
}

TEST_F(HeaderFixture, PressedItemUsesThePressedImage)
{
    // The press has no release, so the header is grabbed while the button is still down.
    pixels::mouse(&list.Header(), QEvent::MouseButtonPress, QPoint(150, 10));
    const QImage image = header();
    EXPECT_TRUE(near(at(image, 150, 8), qRgb(222, 223, 216), 1));
    EXPECT_TRUE(near(at(image, 100, 10), qRgb(165, 165, 151), 1)) << "left column of the pressed item";
    EXPECT_TRUE(near(at(image, 150, bottom()), qRgb(165, 165, 151), 0));
}

struct HeaderPress {
    const char *name;
    bool checkBoxes;
    // A narrow first column brings its right divider close to the check box.
    int firstWidth;
    int x;
    bool toggles;
    int clicks;   // ordinary header clicks the press makes
    friend void PrintTo(const HeaderPress &c, std::ostream *os) { *os << c.name; }
};

class HeaderCheckPress : public HeaderFixture, public ::testing::WithParamInterface<HeaderPress> {};

TEST_P(HeaderCheckPress, TogglesOnlyInCheckBoxMode)
{
    const HeaderPress &c = GetParam();
    list.SetColumnWidth(0, c.firstWidth);
    list.SetExtendedStyle(c.checkBoxes ? vk::LVS_EX_CHECKBOXES : 0);
    ASSERT_EQ(list.Header().GetCheckBoxMode(), c.checkBoxes);
    QSignalSpy clicked(&list.Header(), &CHeaderCtrl::itemClicked);
    // Set before the click, as the mock needs it. The second argument is the new state, and where
    // nothing toggles Times(0) turns such a call into a failure.
    EXPECT_CALL(data, onHeaderCheck(&list, 1)).Times(c.toggles ? 1 : 0);

    pixels::click(&list.Header(), QPoint(c.x, 8));

    // The box starts clear, so after a single click the state is true exactly when that click
    // toggled it.
    EXPECT_EQ(list.Header().GetCheckState(), c.toggles);
    EXPECT_EQ(clicked.count(), c.clicks) << "a press that does not toggle gets the ordinary handling";
}

// The box answers from x 6 to x 18, both included; 5 and 19 just miss it and count as ordinary
// clicks. In the column 18 pixels wide, x 17 lies in that range too, but it is the column's last
// pixel, and the divider wins.
INSTANTIATE_TEST_SUITE_P(Presses, HeaderCheckPress,
                         ::testing::Values(HeaderPress{"box_on_x10", true, 100, 10, true, 0},
                                           HeaderPress{"box_on_x6", true, 100, 6, true, 0},
                                           HeaderPress{"box_on_x18", true, 100, 18, true, 0},
                                           HeaderPress{"box_on_x19", true, 100, 19, false, 1},
                                           HeaderPress{"box_on_x5", true, 100, 5, false, 1},
                                           // near the divider of a narrow first column: a resize
                                           HeaderPress{"box_near_narrow_edge", true, 18, 17, false, 0},
                                           HeaderPress{"box_off_x10", false, 100, 10, false, 1}),
                         pixels::CaseName());

TEST_F(HeaderFixture, CheckBoxDrawsFrameAndTickAndReportsBothStates)
{
    list.SetExtendedStyle(vk::LVS_EX_CHECKBOXES);
    QImage image = header();
    // The box runs from (6, 2) to (18, 14), 13 pixels each way, and its frame is probed at two
    // opposite corners.
    EXPECT_TRUE(near(at(image, 6, 2), qRgb(51, 102, 153), 0)) << "box frame";
    EXPECT_TRUE(near(at(image, 18, 14), qRgb(51, 102, 153), 0)) << "box frame";
    EXPECT_TRUE(near(at(image, 15, 6), qRgb(255, 255, 255), 0)) << "clear box is white inside";

    ::testing::InSequence order;
    // Inside the sequence the first click has to report 1 and the second 0; the reverse order
    // fails.
    EXPECT_CALL(data, onHeaderCheck(&list, 1));
    EXPECT_CALL(data, onHeaderCheck(&list, 0));
    pixels::click(&list.Header(), QPoint(10, 8));
    image = header();
    // the tick: strokes at x 9..3 of the box, tops 3,4,5,6,5,4,3, three pixels long
    EXPECT_TRUE(near(at(image, 6 + 9, 2 + 3), qRgb(51, 153, 51), 0));
    // The tick is given relative to the box at (6, 2). The stroke at box x 6 has its top at 6 and
    // covers rows 6 to 8, so row 8 is its last green pixel and row 5 is still white.
    EXPECT_TRUE(near(at(image, 6 + 6, 2 + 8), qRgb(51, 153, 51), 0));
    EXPECT_TRUE(near(at(image, 6 + 3, 2 + 5), qRgb(51, 153, 51), 0));
    EXPECT_TRUE(near(at(image, 6 + 6, 2 + 5), qRgb(255, 255, 255), 0)) << "above the lowest stroke";
    pixels::click(&list.Header(), QPoint(10, 8));
    EXPECT_FALSE(list.Header().GetCheckState());
}

TEST(HeaderWithoutSource, ToggleWithoutDataSourceCallsNothing)
{
    CListCtrlEx list;
    list.resize(200, 100);
    list.InsertColumn(0, QStringLiteral("A"), vk::LVCFMT_LEFT, 100);
    list.SetExtendedStyle(vk::LVS_EX_CHECKBOXES);
    list.show();
    // Without a data source the signal and the state are what remains to show the toggle, so both
    // must change although there is nobody to call.
    QSignalSpy toggled(&list.Header(), &CHeaderCtrlEx::checkBoxToggled);
    pixels::click(&list.Header(), QPoint(10, 8));
    EXPECT_TRUE(list.Header().GetCheckState());
    EXPECT_EQ(toggled.count(), 1);
}

} // namespace
