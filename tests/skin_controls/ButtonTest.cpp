/*
 * Checks a skinned push button by grabbing it as an image and comparing single pixels, and by
 * sending it mouse events. The look test runs one body over a table of states: the button is
 * shown, apply() puts it into the state, and face, outline and inner line are probed in the
 * grabbed image. Further tests cover the gradient, the darkness of the text, the start and end of
 * hovering, and the clicked signal. A tolerance of 0 marks pixels that must match exactly.
 */
#include "PixelTools.h"

#include "veneerkit/skin/NormButton.h"

#include <QEnterEvent>

using pixels::at;
using pixels::near;

namespace {

constexpr int kW = 80, kH = 26;

enum class Look { Normal, Hover, Pressed, Disabled };

struct ButtonCase {
    const char *name;
    Look look;
    QRgb face;      // at (10, 5), inside the gradient area
    QRgb outline;   // at (10, 1), on the top edge of the octagon
    // GoogleTest finds this friend by argument-dependent lookup and prints the name of the case in
    // its messages instead of raw bytes.
    friend void PrintTo(const ButtonCase &c, std::ostream *os) { *os << c.name; }
};

// Hovering is brought about by a hand-made enter event, so the test does not depend on where the
// real pointer is. The other states go through the button's own setters.
void apply(CNormButton &button, Look look)
{
    switch (look) {
    case Look::Normal: break;
    case Look::Hover: {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&button, &enter);
        break;
    }
    case Look::Pressed: button.setDown(true); break;
    case Look::Disabled: button.setEnabled(false); break;
    }
}

class ButtonLook : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonLook, FaceAndOutline)
{
    const ButtonCase &c = GetParam();
    CNormButton button;
    button.resize(kW, kH);
    button.show();
    apply(button, c.look);
    const QImage image = pixels::grabImage(button);
    EXPECT_TRUE(near(at(image, 10, 5), c.face)) << c.name;
    EXPECT_TRUE(near(at(image, 10, 1), c.outline, 0)) << c.name;
    EXPECT_TRUE(near(at(image, 10, 2), qRgb(250, 250, 250), 0)) << c.name << ": inner light line";
    EXPECT_TRUE(near(at(image, kW - 2, kH / 2), c.outline, 0)) << c.name << ": right edge";
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonLook,
    ::testing::Values(ButtonCase{"normal", Look::Normal, qRgb(232, 232, 232), qRgb(121, 121, 121)},
                      ButtonCase{"hover", Look::Hover, qRgb(224, 240, 248), qRgb(121, 121, 121)},
                      ButtonCase{"pressed", Look::Pressed, qRgb(192, 224, 240), qRgb(121, 121, 121)},
                      ButtonCase{"disabled", Look::Disabled, qRgb(221, 221, 221), qRgb(191, 191, 191)}),
    pixels::CaseName());

TEST(Button, GradientRunsDownTheFace)
{
    // The normal image darkens towards the bottom: 232 at the top, 208 in the last rows.
    CNormButton button;
    button.resize(kW, 25);   // face 21 rows, close to the image's 23
    button.show();
    const QImage image = pixels::grabImage(button);
    EXPECT_TRUE(near(at(image, 10, 6), qRgb(232, 232, 232)));
    // A tolerance of 4 leaves room for the scaling and still tells 216 apart from the 232 at the
    // top and the 208 of the last rows.
    EXPECT_TRUE(near(at(image, 10, 17), qRgb(216, 216, 216), 4));
    EXPECT_LT(qRed(at(image, 10, 21)), qRed(at(image, 10, 17))) << "last rows darkest";
    EXPECT_TRUE(near(at(image, 10, 22), qRgb(250, 250, 250), 0)) << "inner light line along the bottom";
}

TEST(Button, DisabledTextIsGreyNormalTextIsBlack)
{
    CNormButton normal(QStringLiteral("WWWW"));
    CNormButton disabled(QStringLiteral("WWWW"));
    for (CNormButton *button : {&normal, &disabled}) {
        button->resize(kW, kH);
        button->show();
    }
    disabled.setEnabled(false);
    // Stays 4 pixels inside each edge, because the disabled outline of 191 would by itself satisfy
    // the check for pixels below 215.
    const QRect textArea(4, 4, kW - 8, kH - 8);
    EXPECT_TRUE(pixels::hasDarkPixel(pixels::grabImage(normal), textArea, 80));
    const QImage grey = pixels::grabImage(disabled);
    EXPECT_FALSE(pixels::hasDarkPixel(grey, textArea, 150)) << "disabled text must not be dark";
    EXPECT_TRUE(pixels::hasDarkPixel(grey, textArea, 215)) << "disabled text must still show";
}

TEST(Button, LeaveEndsHover)
{
    CNormButton button;
    button.resize(kW, kH);
    button.show();
    apply(button, Look::Hover);
    // If hovering had never begun, the checks after the leave event would pass without proving
    // anything.
    ASSERT_TRUE(button.IsHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_TRUE(near(at(pixels::grabImage(button), 10, 5), qRgb(232, 232, 232)));
}

TEST(Button, MouseMoveStartsHover)
{
    CNormButton button;
    button.resize(kW, kH);
    button.show();
    // No enter event is sent here, so the move alone, with no mouse button held, has to start the
    // hovering.
    pixels::mouse(&button, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton);
    EXPECT_TRUE(button.IsHovered());
}

TEST(Button, StillClicksLikeAPushButton)
{
    CNormButton button(QStringLiteral("OK"));
    button.resize(kW, kH);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    pixels::click(&button, QPoint(40, 13));
    EXPECT_EQ(clicks, 1);
}

} // namespace
