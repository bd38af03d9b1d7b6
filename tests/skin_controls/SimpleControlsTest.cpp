/*
 * Checks an edit field by sending it keys, and a static text and a group frame by reading single
 * pixels of their painted image. The painting tests put the control on a parent of a known colour,
 * so that a pixel the control leaves alone can be told from one it draws. Colours are compared
 * with tolerance 0 except on the rounded line.
 */
#include "PixelTools.h"

#include "veneerkit/skin/EditEx.h"
#include "veneerkit/skin/MfcFrame.h"
#include "veneerkit/skin/NormStatic.h"

using pixels::at;
using pixels::near;

namespace {

TEST(EditEx, CtrlASelectsEverythingPlainATypes)
{
    CEditEx edit;
    edit.setText(QStringLiteral("http://shop.example/"));
    edit.show();
    // The cursor starts in the middle of the text, so the selection has to cover what lies on both
    // sides of it.
    edit.setCursorPosition(4);
    pixels::key(&edit, Qt::Key_A, Qt::ControlModifier, QString());
    EXPECT_EQ(edit.selectedText(), QStringLiteral("http://shop.example/"));
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());

    pixels::key(&edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QStringLiteral("a")) << "the selection is replaced by the letter";
    // Nothing is selected any more, so this letter is added behind the first instead of replacing
    // it.
    pixels::key(&edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QStringLiteral("aa"));
    EXPECT_TRUE(edit.selectedText().isEmpty());
}

TEST(NormStatic, WhiteOnePixelFrame)
{
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("background: rgb(240, 240, 240)"));
    CNormStatic status(QStringLiteral("信息读取完毕"), &parent);
    status.setGeometry(0, 0, 200, 22);
    parent.resize(200, 22);
    parent.show();
    const QImage image = pixels::grabImage(status);
    // The four corners and the middle of each side: in a 200 x 22 control the last column is 199
    // and the last row 21.
    for (QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 21), QPoint(199, 21), QPoint(100, 0), QPoint(100, 21),
                     QPoint(0, 11), QPoint(199, 11)})
        EXPECT_TRUE(near(at(image, p.x(), p.y()), qRgb(255, 255, 255), 0)) << p.x() << "," << p.y();
    EXPECT_TRUE(near(at(image, 198, 11), qRgb(240, 240, 240), 0)) << "inside the frame";
}

// The frame painted over a white parent of its own size.
QImage grabOnWhite(CMfcFrame &frame, QSize size)
{
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("background: rgb(255, 255, 255)"));
    frame.setParent(&parent);
    frame.setGeometry(QRect(QPoint(0, 0), size));
    parent.resize(size);
    parent.show();
    const QImage image = pixels::grabImage(frame);
    // The frame belongs to the caller. Without this detachment the local parent would delete it as
    // its child on return.
    frame.setParent(nullptr);
    return image;
}

struct FrameCase {
    const char *name;
    bool left, top, right, bottom;
    QPoint line;     // a pixel on the line
    QPoint clear;    // a pixel that the line leaves alone
    friend void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }
};

// Each case sets one or two edge flags and names one pixel that must be drawn and one that must
// stay white.
class FrameEdge : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameEdge, FirstSetFlagPicksTheLine)
{
    const FrameCase &c = GetParam();
    CMfcFrame frame(c.left, c.top, c.right, c.bottom);
    const QImage image = grabOnWhite(frame, QSize(120, 40));
    EXPECT_TRUE(near(at(image, c.line.x(), c.line.y()), qRgb(180, 180, 180), 0));
    EXPECT_TRUE(near(at(image, c.clear.x(), c.clear.y()), qRgb(255, 255, 255), 0));
}

// At 120 x 40 the right line is column 119 and the bottom line row 39, but the top line runs at
// row 7. The last case sets two flags and expects the bottom row to stay white.
INSTANTIATE_TEST_SUITE_P(
    Edges, FrameEdge,
    ::testing::Values(FrameCase{"top", false, true, false, false, QPoint(60, 7), QPoint(0, 20)},
                      FrameCase{"left", true, false, false, false, QPoint(0, 20), QPoint(60, 7)},
                      FrameCase{"right", false, false, true, false, QPoint(119, 20), QPoint(60, 7)},
                      FrameCase{"bottom", false, false, false, true, QPoint(60, 39), QPoint(60, 7)},
                      FrameCase{"top_wins_over_bottom", false, true, false, true, QPoint(60, 7), QPoint(60, 39)}),
    pixels::CaseName());

TEST(MfcFrame, CaptionInterruptsTheLineOnButtonFace)
{
    CMfcFrame frame(false, true, false, false);
    frame.SetWindowText(QStringLiteral("WWWW"));
    const QImage image = grabOnWhite(frame, QSize(200, 30));
    EXPECT_TRUE(near(at(image, 5, 7), qRgb(180, 180, 180), 0)) << "line left of the caption";
    EXPECT_TRUE(near(at(image, 10, 0), qRgb(240, 240, 240), 0)) << "caption background";
    EXPECT_TRUE(near(at(image, 190, 7), qRgb(180, 180, 180), 0)) << "line right of the caption";
    EXPECT_TRUE(pixels::hasDarkPixel(image, QRect(10, 0, 40, 16), 90)) << "caption text";
}

TEST(MfcFrame, NoFlagDrawsARoundedFrame)
{
    CMfcFrame frame;
    const QImage image = grabOnWhite(frame, QSize(120, 60));
    // The tolerance of 12 accepts 179 to 203 in each channel, while the band around the line must
    // match exactly.
    EXPECT_TRUE(near(at(image, 60, 9), qRgb(191, 191, 191), 12)) << "top of the rounded line";
    for (QPoint band : {QPoint(60, 7), QPoint(60, 8), QPoint(0, 30), QPoint(1, 30), QPoint(119, 30), QPoint(60, 59)})
        EXPECT_TRUE(near(at(image, band.x(), band.y()), qRgb(240, 240, 240), 0))
            << "button-face band at " << band.x() << "," << band.y();
    EXPECT_TRUE(near(at(image, 60, 3), qRgb(255, 255, 255), 0)) << "nothing above y 7";
    EXPECT_TRUE(near(at(image, 60, 30), qRgb(255, 255, 255), 0)) << "the inside is not filled";
}

} // namespace
