// The skinned message boxes: geometry by text size, type and screen; captions by language; icons;
// end codes.
#include "FrameProbe.h"

#include "veneerkit/skin/MessageBox.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/StringTable.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vk;

namespace {

using Buttons = QList<QPair<int, QRect>>;

// The window is in screen coordinates, text and buttons are in those of the box. Buttons are
// compared in order, so the lists in the table must follow the order in the layout.
struct GeometryCase {
    const char *name;
    QSize extent;
    quint32 type;
    QRect window;
    QRect text;
    Buttons buttons;
};
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

class MessageBoxGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Worked through for WideTwoLineStop: the height is 34 + 70 = 104, halved to 52, giving 2 * 52 +
// 10 = 114. The top is 400 - 52 = 348, so the extra 10 are not part of the centring. The width 402
// is centred, 640 - 201 = 439, and the one button of 74 starts at 201 - 37 = 164.
TEST_P(MessageBoxGeometry, FollowsTextTypeAndScreen)
{
    const GeometryCase &c = GetParam();
    // The screen size is passed in, so the results do not depend on the display the tests run on.
    const MessageBoxLayout layout = MessageBoxLayout::Compute(c.extent, c.type, QSize(1280, 800));
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.text, c.text);
    Buttons buttons;
    for (const auto &button : layout.buttons)
        buttons.append({button.id, button.rect});
    EXPECT_EQ(buttons, c.buttons);
}

// A one-line text of 100 x 17 (line height 12 + 5): window height 87 -> 2 * 43 + 10 = 96,
// buttons at 17 + 15 = 32.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxGeometry,
    ::testing::Values(
        GeometryCase{"OkInformation", {100, 17}, 0x40, {515, 357, 250, 96}, {62, 15, 100, 17},
                     {{IDOK, {88, 32, 74, 25}}}},
        GeometryCase{"OkCancelPlain", {100, 17}, 0x01, {515, 357, 250, 96}, {10, 15, 100, 17},
                     {{IDOK, {45, 32, 75, 25}}, {IDCANCEL, {130, 32, 75, 25}}}},
        GeometryCase{"YesNoCancelNarrowest264", {100, 17}, 0x03, {508, 357, 264, 96}, {10, 15, 100, 17},
                     {{IDYES, {11, 32, 75, 25}}, {IDNO, {95, 32, 74, 25}}, {IDCANCEL, {177, 32, 75, 25}}}},
        GeometryCase{"YesNo", {100, 17}, 0x04, {515, 357, 250, 96}, {10, 15, 100, 17},
                     {{IDYES, {45, 32, 75, 25}}, {IDNO, {130, 32, 75, 25}}}},
        GeometryCase{"AbortRetryIgnoreNoButtons", {100, 17}, 0x02, {515, 357, 250, 96}, {10, 15, 100, 17}, {}},
        GeometryCase{"WideTwoLineStop", {300, 34}, 0x10, {439, 348, 402, 114}, {62, 15, 300, 34},
                     {{IDOK, {164, 49, 74, 25}}}},
        GeometryCase{"OddWidthHalvedDown", {197, 17}, 0x00, {512, 357, 256, 96}, {10, 15, 197, 17},
                     {{IDOK, {91, 32, 74, 25}}}},
        GeometryCase{"IconBitsWithoutKnownIconStillShift", {100, 17}, 0x50, {515, 357, 250, 96},
                     {62, 15, 100, 17}, {{IDOK, {88, 32, 74, 25}}}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A real box ----

const QString kCaption = QStringLiteral("Glimmerdrop");

// The controls carry their numeric ids as object names. findChild returns null for an absent one,
// so the controls must exist before the lookup.
QLabel *textOf(QWidget *box) { return box->findChild<QLabel *>(QStringLiteral("1000")); }
CNormButton *buttonOf(QWidget *box, int id) { return box->findChild<CNormButton *>(QString::number(id)); }

TEST(MessageBox, ShortInformationBoxIsLaidOutAndPainted)
{
    CGrayMessageBox box(QStringLiteral("已保存"), &kCaption, 0x40);
    // Lays out the box without a modal loop, so it can be examined while it is still hidden.
    box.InitDialog();
    const QSize extent = box.GetTextExtent(QStringLiteral("已保存"));
    EXPECT_EQ(box.width(), 250);
    EXPECT_EQ(box.height(), (extent.height() + 70) / 2 * 2 + 10);
    EXPECT_EQ(box.windowTitle(), kCaption);
    EXPECT_EQ(textOf(&box)->geometry(), QRect(QPoint(62, 15), extent));
    EXPECT_EQ(textOf(&box)->text(), QStringLiteral("已保存"));
    const QRect ok = buttonOf(&box, IDOK)->geometry();
    EXPECT_EQ(ok, QRect(125 - 37, extent.height() + 15, 74, 25));
    // isHidden() is used because the box was never shown: isVisible() would be false for all
    // children, wanted or not.
    EXPECT_FALSE(buttonOf(&box, IDOK)->isHidden());
    for (int hidden : {IDCANCEL, IDYES, IDNO})
        EXPECT_TRUE(buttonOf(&box, hidden)->isHidden()) << hidden;

    const QImage client = box.ClientArea()->grab().toImage();
    // Counts the pixels of the 32 x 32 square that differ from the background. More than 100 of
    // 1024 are asked for, which leaves room for transparent parts of the icon.
    int iconPixels = 0;
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x)
            iconPixels += rgbAt(client, x, y) != rgbOf(look::kGrayBackground);
    EXPECT_GT(iconPixels, 100) << "information icon at (10, 10)";
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(rgbAt(client, x, 20), rgbOf(look::kGrayBackground));
}

TEST(MessageBox, WithoutIconTextStartsAt10AndNothingIsPainted)
{
    CGrayMessageBox box(QStringLiteral("x"), &kCaption, 0x00);
    box.InitDialog();
    EXPECT_EQ(textOf(&box)->x(), 10);
    const QImage client = box.ClientArea()->grab().toImage();
    // This point lies inside the square from 10 to 41 that an icon would fill.
    EXPECT_EQ(rgbAt(client, 20, 20), rgbOf(look::kGrayBackground));
}

TEST(MessageBox, NullCaptionShowsTheApplicationName)
{
    // The name is shared by the whole process and restored at the end; EXPECT_EQ does not leave
    // the test on failure, so the restoring line is still reached.
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("gallery-name"));
    CGrayMessageBox box(QStringLiteral("x"), nullptr, 0x00);
    box.InitDialog();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("gallery-name"));
    QCoreApplication::setApplicationName(previous);
}

TEST(MessageBox, VariantsDifferInBackgroundAndBorder)
{
    CGrayMessageBox gray(QStringLiteral("x"), &kCaption, 0x00);
    CMessageBox colour(QStringLiteral("x"), &kCaption, 0x00);
    gray.InitDialog();
    colour.InitDialog();
    // The boxes are never shown, so activation is passed in by hand before the border colour of
    // the active state is read.
    gray.OnActivateApp(true);
    colour.OnActivateApp(true);
    const QImage grayShot = gray.grab().toImage(), colourShot = colour.grab().toImage();
    EXPECT_EQ(rgbAt(grayShot, 5, 40), rgbOf(look::kGrayBackground));
    EXPECT_EQ(rgbAt(colourShot, 5, 40), rgbOf(look::kBackground));
    EXPECT_EQ(rgbAt(grayShot, 1, 40), rgbOf(look::kGrayBorderActive));
    EXPECT_EQ(rgbAt(colourShot, 1, 40), rgbOf(look::kBorder));
}

struct LanguageCase {
    const char *name;
    int language;
    QStringList captions;   // OK, Cancel, Yes, No
};
void PrintTo(const LanguageCase &c, std::ostream *os) { *os << c.name; }

class MessageBoxLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(MessageBoxLanguage, SetsTheButtonCaptions)
{
    const LanguageCase &c = GetParam();
    // Type 0x03 lays out Yes, No and Cancel but no OK button, yet the caption of OK is tested as
    // well. The cast lets a number such as 9 through, which must act like the default.
    CGrayMessageBox box(QStringLiteral("x"), &kCaption, 0x03, nullptr, DLG_LANGUAGE(c.language));
    box.InitDialog();
    const int ids[4] = {IDOK, IDCANCEL, IDYES, IDNO};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttonOf(&box, ids[i])->text(), c.captions[i]) << ids[i];
}

const QStringList kTemplateCaptions = {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("是"),
                                       QStringLiteral("否")};
INSTANTIATE_TEST_SUITE_P(
    Languages, MessageBoxLanguage,
    ::testing::Values(LanguageCase{"English", 1, {"OK", "Cancel", "Yes", "NO"}},
                      LanguageCase{"Chinese", 2, kTemplateCaptions},
                      LanguageCase{"Default", 0, kTemplateCaptions},
                      LanguageCase{"UnknownActsAsDefault", 9, kTemplateCaptions}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Running a box ----

// Runs `run` while, once the box is up, `act` is done on it; returns what `run` returned and
// whether a box was seen at all.
int runWithBox(const std::function<int()> &run, const std::function<void(CColorDialogEx *)> &act,
               QString *title = nullptr)
{
    bool acted = false;
    // DoModal blocks until the box ends, and the timer fires inside its event loop, which is how
    // the test gets at the box while run() has not yet returned.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<CColorDialogEx *>(top);
            if (!acted && box && box->isVisible() && (qobject_cast<CGrayMessageBox *>(box) || qobject_cast<CMessageBox *>(box))) {
                // Set before act runs, so a timer tick during act cannot do the action twice. The
                // title is copied first because act may close the box.
                acted = true;
                if (title)
                    *title = box->windowTitle();
                act(box);
                return;
            }
        }
        // Ticks go on counting after act was done, so a box that act fails to close is ended here
        // too, with -99.
        if (++tries > 200)   // 2 s: give up rather than hang
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<CColorDialogEx *>(top); box && box->isVisible())
                    box->EndDialog(-99);
    });
    poll.start(10);
    const int result = run();
    // -100 means no box was ever seen, whatever run() returned; -99 means one was seen but had to
    // be closed by the timer.
    return acted ? result : -100;
}

struct EndCase {
    const char *name;
    quint32 type;
    int clicked;    // button id, or 0 for the frame's close button
    int expected;
};
void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class MessageBoxEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(MessageBoxEnd, ReturnsTheCodeOfWhatEndedIt)
{
    const EndCase &c = GetParam();
    const int result = runWithBox(
        [&] {
            CGrayMessageBox box(QStringLiteral("question"), &kCaption, c.type);
            return box.DoModal();
        },
        [&](CColorDialogEx *box) {
            // The close point is worked out from the width of the live box, as the width varies
            // with text and type.
            if (c.clicked)
                buttonOf(box, c.clicked)->click();
            else
                clickAt(box, closePoint(box->width()), closePoint(box->width()));
        });
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MessageBoxEnd,
    ::testing::Values(EndCase{"Ok", 0x40, IDOK, 1}, EndCase{"Cancel", 0x01, IDCANCEL, 2},
                      EndCase{"Yes", 0x03, IDYES, 6}, EndCase{"No", 0x04, IDNO, 7},
                      EndCase{"CloseButton", 0x03, 0, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MessageBoxRun, DialogOperationsRunTheirVariantWithCaptionByIdOrText)
{
    SetResourceString(4711, QStringLiteral("标题"));
    CGrayDialogEx gray(1u);
    CColorDialogEx colour(1u);
    QString title;
    QString kind;
    // Runs while the box is alive, so its class can still be told. runWithBox passes on only the
    // two box classes, so whatever is not gray is a CMessageBox. Both types used below have an OK
    // button to click.
    auto closeAndNote = [&](CColorDialogEx *box) {
        kind = qobject_cast<CGrayMessageBox *>(box) ? QStringLiteral("gray") : QStringLiteral("colour");
        buttonOf(box, IDOK)->click();
    };
    // 4711u selects the overload taking a caption id, a QString the one taking text; 1 is the code
    // of the OK click.
    EXPECT_EQ(runWithBox([&] { return gray.MessageBoxW(QStringLiteral("x"), 4711u, 0x40); }, closeAndNote, &title), 1);
    EXPECT_EQ(title, QStringLiteral("标题"));
    EXPECT_EQ(kind, QStringLiteral("gray"));
    EXPECT_EQ(runWithBox([&] { return colour.MessageBoxW(QStringLiteral("x"), kCaption, 0x10); }, closeAndNote, &title), 1);
    EXPECT_EQ(title, kCaption);
    EXPECT_EQ(kind, QStringLiteral("colour"));
    EXPECT_EQ(runWithBox([&] { return colour.MessageBoxW(QStringLiteral("x"), 4711u, 0x10); }, closeAndNote, &title), 1);
    EXPECT_EQ(title, QStringLiteral("标题"));
    EXPECT_EQ(kind, QStringLiteral("colour"));
}

} // namespace
