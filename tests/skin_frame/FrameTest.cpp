// The skinned dialog frame: caption, borders, caption buttons, hit testing, mouse handling, the
// caption cache and text measuring.
#include "FrameProbe.h"

#include "veneerkit/skin/ControlPaint.h"
#include "veneerkit/skin/TextExtent.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

// ---- Caption and border colours ----

struct FrameColourCase {
    const char *name;
    bool gray;
    bool active;
    QRgb caption;
    QRgb border;
};
// gtest finds this overload by the argument's type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FrameColourCase &c, std::ostream *os) { *os << c.name; }

class FrameColours : public ::testing::TestWithParam<FrameColourCase> {};

// Activation is switched after InitDialog and before the grab, so the image shows the state under
// test. The pixels are then read from the outside inwards: outline, border strips, corners and
// client.
TEST_P(FrameColours, CaptionAndBorderFollowVariantAndActivation)
{
    const FrameColourCase &c = GetParam();
    // One pointer type serves both variants, since the gray dialog is also a CColorDialogEx; the
    // shared checks below need nothing from the probe classes.
    std::unique_ptr<CColorDialogEx> dialog;
    if (c.gray)
        dialog = std::make_unique<GrayProbe>(kDialogStyle);
    else
        dialog = std::make_unique<ColorProbe>(kDialogStyle);
    dialog->InitDialog();
    dialog->OnActivateApp(c.active);
    const QImage shot = dialog->grab().toImage();
    const int w = shot.width(), h = shot.height();
    EXPECT_EQ(rgbAt(shot, w / 2, 3), rgbOf(c.caption));
    // Dialog frame: fx = fy = 3; the client covers from (3, 26) to (w - 4, h - 4).
    EXPECT_EQ(rgbAt(shot, 1, h / 2), rgbOf(c.border)) << "left strip";
    EXPECT_EQ(rgbAt(shot, w - 2, h / 2), rgbOf(c.border)) << "right strip";
    EXPECT_EQ(rgbAt(shot, w / 2, h - 2), rgbOf(c.border)) << "bottom strip";
    EXPECT_EQ(rgbAt(shot, 0, h / 2), rgbOf(look::kOutline)) << "outline";
    EXPECT_EQ(rgbAt(shot, w / 2, h - 1), rgbOf(look::kOutline)) << "outline";
    EXPECT_EQ(rgbAt(shot, 1, 1), rgbOf(look::kOutline)) << "left corner triangle";
    EXPECT_EQ(rgbAt(shot, w - 2, 1), rgbOf(look::kOutline)) << "right corner triangle";
    EXPECT_EQ(rgbAt(shot, w / 2, h / 2), rgbOf(c.gray ? look::kGrayBackground : look::kBackground)) << "client";
}

// Activation changes the caption in both variants, but the border only in the gray one; the
// coloured border stays the same.
INSTANTIATE_TEST_SUITE_P(
    Variants, FrameColours,
    ::testing::Values(FrameColourCase{"ColourActive", false, true, look::kCaptionActive, look::kBorder},
                      FrameColourCase{"ColourInactive", false, false, look::kCaptionInactive, look::kBorder},
                      FrameColourCase{"GrayActive", true, true, look::kCaptionActive, look::kGrayBorderActive},
                      FrameColourCase{"GrayInactive", true, false, look::kCaptionInactive, look::kGrayBorderInactive}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FrameColours, SettersShowAtTheNextPainting)
{
    ColorProbe dialog(kDialogStyle);
    dialog.InitDialog();
    EXPECT_EQ(dialog.ClientArea()->palette().color(QPalette::Base), QColor(look::kEditBackground)) << "default";
    // All six colours differ, so two arguments swapped on the way to the painting would show up in
    // the checks below. The last one reaches the client's palette rather than the frame.
    dialog.SetColors(qRgb(1, 2, 3), qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(100, 110, 120),
                     qRgb(130, 140, 150));
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(rgbAt(shot, 0, 100), rgbOf(qRgb(1, 2, 3)));
    EXPECT_EQ(rgbAt(shot, 1, 100), rgbOf(qRgb(10, 20, 30)));
    EXPECT_EQ(rgbAt(shot, 200, 150), rgbOf(qRgb(40, 50, 60)));
    EXPECT_EQ(rgbAt(shot, 200, 3), rgbOf(qRgb(70, 80, 90)));
    EXPECT_EQ(dialog.ClientArea()->palette().color(QPalette::Base), QColor(qRgb(130, 140, 150)));
}

// ---- Caption buttons ----

struct ButtonCase {
    const char *name;
    quint32 style;
    bool maximised;
    // Image expected at x = width - offset, or 0 for plain caption there.
    quint32 atClose, atMax, atMin;
};
void PrintTo(const ButtonCase &c, std::ostream *os) { *os << c.name; }

class CaptionButtons : public ::testing::TestWithParam<ButtonCase> {};

// Tells whether the skin image is drawn, pixel for pixel, with its top left corner at (x, 0). The
// image is first converted to the format of the shot, because QImage treats images of different
// formats as unequal. An image that cannot be loaded counts as not shown.
bool showsImage(const QImage &shot, quint32 imageId, int x)
{
    const QImage image = LoadSkinImage(imageId).toImage().convertToFormat(shot.format());
    return !image.isNull() && shot.copy(x, 0, image.width(), image.height()) == image;
}

TEST_P(CaptionButtons, DrawnAtTheirPlaces)
{
    const ButtonCase &c = GetParam();
    ColorProbe dialog(c.style);
    dialog.InitDialog();
    if (c.maximised) {
        dialog.showMaximized();
        dialog.resize(400, 300);   // the offscreen screen would make it huge
    }
    const QImage shot = dialog.grab().toImage();
    const int w = shot.width();
    const quint32 expected[3] = {c.atClose, c.atMax, c.atMin};
    // Left edges of the three button places, 26 pixels apart and counted from the right. In a 400
    // pixel wide window they are 349, 323 and 297.
    const int x[3] = {w - 51, w - 77, w - 103};
    // Pictures to rule out where no button is expected, with 0 filling the unused entries. The
    // middle place has two, because maximise turns into restore while the window is maximised.
    const quint32 anyOf[3][2] = {{1005u, 0}, {1004u, 1015u}, {1003u, 0}};
    for (int i = 0; i < 3; ++i) {
        if (expected[i]) {
            EXPECT_TRUE(showsImage(shot, expected[i], x[i])) << "button " << i;
        } else {
            for (quint32 id : anyOf[i])
                EXPECT_FALSE(id && showsImage(shot, id, x[i])) << "button " << i;
            // A pixel from inside the empty place must have the plain caption colour, so that some
            // other picture there would be noticed too.
            EXPECT_EQ(rgbAt(shot, x[i] + 12, 9), rgbOf(look::kCaptionActive)) << "button " << i;
        }
    }
}

// Without a maximise box the minimise button moves one place to the right: image 1003 is expected
// at w - 77, and w - 103 must be plain caption.
INSTANTIATE_TEST_SUITE_P(
    Styles, CaptionButtons,
    ::testing::Values(
        ButtonCase{"AllThree", kMainWindowStyle, false, 1005u, 1004u, 1003u},
        ButtonCase{"RestoreWhileMaximised", kMainWindowStyle, true, 1005u, 1015u,
                   1003u},
        ButtonCase{"CloseOnly", kDialogStyle, false, 1005u, 0, 0},
        ButtonCase{"MinimiseWithoutMaximise", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, false,
                   1005u, 1003u, 0},
        ButtonCase{"NoButtons", WS_POPUP | WS_CAPTION, false, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Walks one window through hover, press, leaving and release, so each step builds on the state the
// previous one left behind. The same picture ids must appear at the same places as in the table
// above, only in their lit or pressed form.
TEST(CaptionButtons, HoverAndPressPictures)
{
    ColorProbe dialog;
    dialog.move(100, 50);
    dialog.show();
    const int w = dialog.width();
    sendMouse(&dialog, QEvent::MouseMove, closePoint(w));
    EXPECT_EQ(dialog.CloseState(), 1);
    EXPECT_TRUE(showsImage(dialog.grab().toImage(), 1008u, w - 51));
    // Straight from close to maximise, without passing the gap between them.
    sendMouse(&dialog, QEvent::MouseMove, maxPoint(w));
    EXPECT_EQ(dialog.MaxState(), 1);
    EXPECT_EQ(dialog.CloseState(), 0) << "only the button under the mouse is lit";
    const QImage maxHover = dialog.grab().toImage();
    EXPECT_TRUE(showsImage(maxHover, 1007u, w - 77));
    EXPECT_TRUE(showsImage(maxHover, 1005u, w - 51));
    // The press comes without a preceding move onto the button, so the press alone has to bring up
    // the pressed picture. PressedButton() reports 1 for minimise and 0 for none.
    sendMouse(&dialog, QEvent::MouseButtonPress, minPoint(w));
    EXPECT_EQ(dialog.PressedButton(), 1);
    EXPECT_TRUE(showsImage(dialog.grab().toImage(), 1009u, w - 103));
    sendMouse(&dialog, QEvent::MouseMove, QPoint(w / 2, 22));   // the caption below the buttons
    EXPECT_EQ(dialog.MinState() + dialog.MaxState() + dialog.CloseState(), 0);
    // Releasing away from the button only clears the press; the window must not be minimised or
    // closed by it.
    sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(w / 2, 22));
    EXPECT_EQ(dialog.PressedButton(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// ---- HitTest ----

struct HitCase {
    const char *name;
    quint32 style;
    int fromRight;   // x = right - fromRight
    int down;        // y = top + down
    // The answer the system would give for the point, which HitTest keeps or corrects.
    int defaultHit;
    int expected;
};
void PrintTo(const HitCase &c, std::ostream *os) { *os << c.name; }

class HitTesting : public ::testing::TestWithParam<HitCase> {};

// HitTest takes screen coordinates, so the window's origin is added to the offsets. The value of
// right is one past the last column: for a window at x 100 and 400 wide it is 500, and fromRight
// 30 means x 470.
TEST_P(HitTesting, AnswersAroundTheButtons)
{
    const HitCase &c = GetParam();
    ColorProbe dialog(c.style);
    dialog.move(100, 50);
    dialog.InitDialog();
    const QPoint origin = dialog.mapToGlobal(QPoint(0, 0));
    const int right = origin.x() + dialog.width();
    EXPECT_EQ(dialog.HitTest(c.defaultHit, right - c.fromRight, origin.y() + c.down), c.expected);
}

constexpr quint32 kNoBoxes = WS_POPUP | WS_CAPTION;
// Counted from the right edge, close covers 8 to 49, maximise 51 to 75 and minimise 77 to 101,
// with one pixel gaps at 50 and 76. The cases sit on both sides of these limits. A button hit
// reported by the system away from the drawn buttons must become caption, while a resize hit such
// as HTTOP must survive.
INSTANTIATE_TEST_SUITE_P(
    Points, HitTesting,
    ::testing::Values(
        // Main window: thick frame, fy = 4; button row 0..18, caption band 0..25.
        HitCase{"CloseInside", kMainWindowStyle, 30, 5, HTCAPTION, HTCLOSE},
        HitCase{"CloseLeftEdge", kMainWindowStyle, 49, 0, HTCAPTION, HTCLOSE},
        HitCase{"CloseRightEdge", kMainWindowStyle, 8, 18, HTCAPTION, HTCLOSE},
        HitCase{"GapLeftOfClose", kMainWindowStyle, 50, 5, HTCAPTION, HTCAPTION},
        HitCase{"RightOfClose", kMainWindowStyle, 7, 5, HTCAPTION, HTCAPTION},
        HitCase{"MaxRightEdge", kMainWindowStyle, 51, 5, HTCAPTION, HTMAXBUTTON},
        HitCase{"MaxLeftEdge", kMainWindowStyle, 75, 5, HTCAPTION, HTMAXBUTTON},
        HitCase{"GapLeftOfMax", kMainWindowStyle, 76, 5, HTCAPTION, HTCAPTION},
        HitCase{"MinRightEdge", kMainWindowStyle, 77, 5, HTCAPTION, HTMINBUTTON},
        HitCase{"MinLeftEdge", kMainWindowStyle, 101, 5, HTCAPTION, HTMINBUTTON},
        HitCase{"LeftOfMin", kMainWindowStyle, 102, 5, HTCAPTION, HTCAPTION},
        HitCase{"BelowButtonRow", kMainWindowStyle, 30, 19, HTCAPTION, HTCAPTION},
        HitCase{"LastCaptionRow", kMainWindowStyle, 30, 25, HTCLIENT, HTCAPTION},
        HitCase{"BelowCaptionBand", kMainWindowStyle, 30, 26, HTCLIENT, HTCLIENT},
        HitCase{"AboveWindow", kMainWindowStyle, 30, -1, HTNOWHERE, HTNOWHERE},
        HitCase{"TopEdgeStaysResize", kMainWindowStyle, 200, 0, HTTOP, HTTOP},
        HitCase{"SystemButtonHitBecomesCaption", kMainWindowStyle, 200, 5, HTMAXBUTTON, HTCAPTION},
        // Dialog frame: fy = 3, close button only; band 0..24.
        HitCase{"DialogClose", kDialogStyle, 30, 5, HTCAPTION, HTCLOSE},
        HitCase{"DialogNoMax", kDialogStyle, 60, 5, HTCAPTION, HTCAPTION},
        HitCase{"DialogNoMin", kDialogStyle, 90, 5, HTCAPTION, HTCAPTION},
        HitCase{"DialogBandEnd", kDialogStyle, 30, 25, HTCLIENT, HTCLIENT},
        // Without system menu and boxes there is no close zone either.
        HitCase{"NoBoxesNoClose", kNoBoxes, 30, 5, HTCAPTION, HTCAPTION},
        HitCase{"NoBoxesSystemClose", kNoBoxes, 30, 5, HTCLOSE, HTCAPTION}),
    [](const auto &info) { return std::string(info.param.name); });

// Unlike HitTest, SystemHitTest takes points relative to the window. The edges of a thick frame
// answer with resize codes, and a corner wins over its two sides; a dialog frame answers HTBORDER,
// which offers no resizing.
TEST(HitTesting, SystemLayoutOfAThickFrame)
{
    ColorProbe dialog(kMainWindowStyle);
    dialog.InitDialog();
    const int w = dialog.width(), h = dialog.height();
    EXPECT_EQ(dialog.SystemHitTest(QPoint(1, h / 2)), HTLEFT);
    EXPECT_EQ(dialog.SystemHitTest(QPoint(w - 2, h / 2)), HTRIGHT);
    EXPECT_EQ(dialog.SystemHitTest(QPoint(w / 2, h - 1)), HTBOTTOM);
    EXPECT_EQ(dialog.SystemHitTest(QPoint(w - 1, h - 1)), HTBOTTOMRIGHT);
    EXPECT_EQ(dialog.SystemHitTest(QPoint(w / 2, 10)), HTCAPTION);
    EXPECT_EQ(dialog.SystemHitTest(QPoint(w / 2, h / 2)), HTCLIENT);
    ColorProbe fixed(kDialogStyle);
    fixed.InitDialog();
    EXPECT_EQ(fixed.SystemHitTest(QPoint(1, fixed.height() / 2)), HTBORDER);
}

// ---- Pressing and releasing the caption buttons ----

struct ClickCase {
    const char *name;
    // Functions instead of points, because the buttons are placed from the right edge and the
    // width is known only once the window exists.
    QPoint (*press)(int);
    QPoint (*release)(int);
    bool visibleAfter;
    bool maximisedAfter;
    bool minimisedAfter;
};
void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class CaptionClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(CaptionClicks, ActOnlyWhenReleasedOverThePressedButton)
{
    const ClickCase &c = GetParam();
    ColorProbe dialog;
    dialog.move(100, 50);
    dialog.show();
    // A value that no button produces, so an unchanged result proves that the dialog was not
    // ended. Only the close case may replace it, with IDCANCEL.
    dialog.setResult(-5);
    const int w = dialog.width();
    clickAt(&dialog, c.press(w), c.release(w));
    EXPECT_EQ(dialog.PressedButton(), 0);
    // A minimised window still counts as visible in Qt, so only closing makes this false.
    EXPECT_EQ(dialog.isVisible(), c.visibleAfter);
    EXPECT_EQ(dialog.isMaximized(), c.maximisedAfter);
    EXPECT_EQ(dialog.isMinimized(), c.minimisedAfter);
    EXPECT_EQ(dialog.result(), c.visibleAfter ? -5 : IDCANCEL);
}

// The first two cases press one button and release over another, and neither button may act. The
// second of them would close the window if the release alone decided.
INSTANTIATE_TEST_SUITE_P(
    Clicks, CaptionClicks,
    ::testing::Values(ClickCase{"CloseReleasedOverMaximise", closePoint, maxPoint, true, false, false},
                      ClickCase{"MinimiseReleasedOverClose", minPoint, closePoint, true, false, false},
                      ClickCase{"Close", closePoint, closePoint, false, false, false},
                      ClickCase{"Maximise", maxPoint, maxPoint, true, true, false},
                      ClickCase{"Minimise", minPoint, minPoint, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CaptionClicks, MaximiseTwiceRestores)
{
    ColorProbe dialog;
    dialog.show();
    clickAt(&dialog, maxPoint(dialog.width()), maxPoint(dialog.width()));
    ASSERT_TRUE(dialog.isMaximized());
    // The width is read again, because the maximised window has another width and its button has
    // moved with the right edge.
    clickAt(&dialog, maxPoint(dialog.width()), maxPoint(dialog.width()));
    EXPECT_FALSE(dialog.isMaximized());
}

TEST(CaptionClicks, DoubleClickOnCaptionMaximisesAndRestores)
{
    ColorProbe dialog;
    dialog.show();
    // This point lies left of the buttons and inside the caption band. It is measured from the top
    // left, so it is still on the caption after maximising.
    const QPoint caption(150, 12);
    sendMouse(&dialog, QEvent::MouseButtonDblClick, caption);
    EXPECT_TRUE(dialog.isMaximized());
    sendMouse(&dialog, QEvent::MouseButtonDblClick, caption);
    EXPECT_FALSE(dialog.isMaximized());

    ColorProbe fixed(kDialogStyle);   // no maximise box: the caption does nothing
    fixed.show();
    sendMouse(&fixed, QEvent::MouseButtonDblClick, caption);
    EXPECT_FALSE(fixed.isMaximized());
}

TEST(CaptionClicks, DraggingTheCaptionMovesTheWindow)
{
    ColorProbe dialog;
    dialog.move(100, 50);
    dialog.show();
    const QPoint start = dialog.pos();
    const QPoint grip(150, 12), gripGlobal = dialog.mapToGlobal(grip);
    sendMouse(&dialog, QEvent::MouseButtonPress, grip);
    for (int step = 1; step <= 4; ++step) {
        // Built by hand because sendMouse reports no held button during a move, and a drag needs
        // the left one. The local position stays at the grip, as it does when the window follows
        // the mouse.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip), QPointF(gripGlobal + QPoint(10 * step, 5 * step)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
    }
    sendMouse(&dialog, QEvent::MouseButtonRelease, grip);
    // Each step gives its distance from the start, not from the previous step. The window must end
    // at the last offset, 10 * 4 and 5 * 4, and not at the sum of the steps, which would be 100
    // and 50.
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 20));
}

// ---- Plain child pages ----

TEST(ChildPage, GetsNoFramePaintingAndIgnoresTheCaptionRow)
{
    QWidget host;
    host.resize(500, 400);
    // Declared after its host, so it is destroyed first and leaves the host's child list; the host
    // would otherwise delete an object on the stack.
    ColorProbe page(kChildPageStyle, &host);
    page.setGeometry(10, 10, 300, 200);
    host.show();
    EXPECT_FALSE(page.isWindow());
    EXPECT_EQ(page.GetClientRect(), page.rect());
    const QImage shot = page.Shot();
    EXPECT_EQ(rgbAt(shot, 0, 0), rgbOf(look::kBackground));
    EXPECT_EQ(rgbAt(shot, 299, 5), rgbOf(look::kBackground));
    // In a framed window 300 wide this point, (270, 9), is on the close button. A page has no
    // caption, so the click must neither hide it nor register a press.
    clickAt(&page, closePoint(300), closePoint(300));
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.PressedButton(), 0);
}

// ---- Client rectangle ----

TEST(ClientRect, LeavesRoomForCaptionMenuAndBorders)
{
    ColorProbe dialog(kDialogStyle);
    dialog.InitDialog();
    // The second point is the last pixel inside. In a 400 x 300 window with borders of 3, the
    // client ends at 400 - 3 - 1 = 396 and 300 - 3 - 1 = 296, and starts at 3 + 23 = 26 below the
    // caption.
    EXPECT_EQ(dialog.ClientArea()->geometry(), QRect(QPoint(3, 26), QPoint(396, 296)));
    ColorProbe main(kMainWindowStyle);
    main.GetMenu()->AppendPopup(QStringLiteral("文件"));
    main.InitDialog();
    EXPECT_EQ(main.ClientArea()->geometry(), QRect(QPoint(4, 4 + 23 + 20), QPoint(395, 295)));
    // The bar covers rows 27 to 46 and so ends right above the client, which starts at 47.
    EXPECT_EQ(main.MenuBarRect(), QRect(4, 27, 400 - 4 - 4, 20));
}

// ---- Frame metrics ----

TEST(FrameMetrics, FrameWidthAndHeightByStyle)
{
    // The cases also pin down the precedence: a sizing frame beats a dialog frame, which beats a
    // plain border. The style bit removes only the plain border. WS_CAPTION contains WS_DLGFRAME,
    // so the last case still gives 3.
    const struct {
        const char *name;
        quint32 style;
        int expected;
    } cases[] = {
        {"SizingFrame", kMainWindowStyle, 4},
        {"DialogFrame", kDialogStyle, 3},
        {"SizingWinsOverDialogFrame", WS_POPUP | WS_DLGFRAME | WS_THICKFRAME, 4},
        {"BorderOnly", WS_POPUP | WS_BORDER, 1},
        {"BorderWithStyleBitZero", WS_POPUP | WS_BORDER | kStyleBitZero, 0},
        {"StyleBitZeroIgnoredWithDialogFrame", WS_POPUP | WS_CAPTION | kStyleBitZero, 3},
    };
    for (const auto &c : cases) {
        ColorProbe dialog(c.style);
        dialog.InitDialog();
        EXPECT_EQ(dialog.FrameWidth(), c.expected) << c.name;
        EXPECT_EQ(dialog.FrameHeight(), c.expected) << c.name;
    }
}

// ---- Caption cache ----

TEST(CaptionCache, ReusedForTheSameTextRenewedOtherwise)
{
    ColorProbe dialog;
    dialog.SetWindowTextW(QStringLiteral("下载"));
    dialog.Shot();
    // A pixmap's cache key changes when its content is replaced or painted on, so equal keys mean
    // that the caption was not drawn again.
    const qint64 first = dialog.CaptionCache().cacheKey();
    // Without a pixmap, the equal keys expected below would prove nothing.
    ASSERT_FALSE(dialog.CaptionCache().isNull());
    dialog.SetWindowTextW(QStringLiteral("下载"));
    // The cache is examined only after a new painting, since that is when an outdated caption gets
    // replaced.
    dialog.grab();
    EXPECT_EQ(dialog.CaptionCache().cacheKey(), first) << "same text twice";
    dialog.SetWindowTextW(QStringLiteral("设置"));
    dialog.grab();
    const qint64 second = dialog.CaptionCache().cacheKey();
    EXPECT_NE(second, first) << "other text";
    dialog.OnActivateApp(false);
    dialog.grab();
    EXPECT_NE(dialog.CaptionCache().cacheKey(), second) << "activation changed";
    // The key is taken afresh, so the next comparison shows the effect of the resize alone.
    const qint64 third = dialog.CaptionCache().cacheKey();
    dialog.resize(500, 300);
    dialog.grab();
    EXPECT_NE(dialog.CaptionCache().cacheKey(), third) << "size changed";
}

TEST(CaptionCache, TextIsDrawnInTheWindowColour)
{
    ColorProbe dialog(kDialogStyle);
    // Full blocks fill their cells, so some pixels take the text colour undiluted; thin strokes
    // might leave only blended edge pixels.
    dialog.SetWindowTextW(QStringLiteral("████"));
    const QImage shot = dialog.Shot();
    // Full blocks from x = 1 + 8: some pixel of the caption row band there is white.
    bool white = false;
    for (int x = 9; x < 40; ++x)
        white = white || rgbAt(shot, x, 16) == rgbOf(look::kCaptionText);
    EXPECT_TRUE(white);
}

TEST(CaptionCache, TextSitsInsideTheCaptionBand)
{
    // Chinese captions have the tallest glyphs; none of them may be cut by the caption's bottom.
    for (const quint32 style : {kMainWindowStyle, kDialogStyle}) {
        GrayProbe dialog(style);
        dialog.SetWindowTextW(QStringLiteral("淘宝图片下载 Glyph"));
        const QImage shot = dialog.Shot();
        // The frame height plus 22 gives row 26 for the main window, whose frame is 4, and row 25
        // for the dialog, whose frame is 3.
        const int bottomRow = dialog.FrameHeight() + 22;   // the caption's last row
        int firstTextRow = -1, lastTextRow = -1;
        for (int y = 1; y <= bottomRow; ++y) {
            // The scan stops at x 249, well before the leftmost button place at 400 - 103 = 297,
            // so light pixels in the button pictures cannot be taken for text.
            for (int x = 9; x < 250; ++x) {
                // Only the exact text colour counts, so rows with nothing but blended glyph edges
                // are not seen as text.
                if (rgbAt(shot, x, y) == rgbOf(look::kCaptionText)) {
                    firstTextRow = firstTextRow < 0 ? y : firstTextRow;
                    lastTextRow = y;
                    break;
                }
            }
        }
        // Must be fatal: with no text found both rows stay -1, and the check of the last row would
        // pass.
        ASSERT_GE(firstTextRow, 0) << "caption text drawn";
        // At least two caption rows stay free below the text: its last row may be 24 at most in
        // the main window and 23 in the dialog.
        EXPECT_LT(lastTextRow, bottomRow - 1) << "style " << style;
        EXPECT_GT(firstTextRow, 2) << "style " << style;
    }
}

// ---- Text extents ----

struct ExtentCase {
    const char *name;
    const char16_t *text;
    QStringList lines;
};
void PrintTo(const ExtentCase &c, std::ostream *os) { *os << c.name; }

class TextExtent : public ::testing::TestWithParam<ExtentCase> {};

// The expected size is computed from the dialog's own font, so the test holds whatever font the
// machine supplies. The widest line gives the width.
TEST_P(TextExtent, MeasuresEachLineWithoutItsLineEnd)
{
    const ExtentCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(SplitMeasuredLines(text), c.lines);
    ColorProbe dialog;
    const QFontMetrics metrics(dialog.font());
    int width = 0;
    for (const QString &line : c.lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const int lineCount = int(c.lines.size());
    // Each line takes the font height plus 5. With a font height of 16, three lines make 63; an
    // empty text has no lines and measures 0 x 0.
    EXPECT_EQ(dialog.GetTextExtent(text), QSize(width, lineCount * (metrics.height() + 5)));
}

// A line end at the very end of the text adds no further line, but two in a row leave an empty
// line between them that counts towards the height.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextExtent,
    ::testing::Values(ExtentCase{"OneLine", u"下载完毕", {QStringLiteral("下载完毕")}},
                      ExtentCase{"TwoLinesEndingInCrLf", u"first line\r\nsecond, longer line\r\n",
                                 {QStringLiteral("first line"), QStringLiteral("second, longer line")}},
                      ExtentCase{"LastLineWithoutLineEnd", u"ab\r\ncdef", {QStringLiteral("ab"), QStringLiteral("cdef")}},
                      ExtentCase{"EmptyLineInBetween", u"ab\r\n\r\ncd",
                                 {QStringLiteral("ab"), QString(), QStringLiteral("cd")}},
                      ExtentCase{"Empty", u"", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
