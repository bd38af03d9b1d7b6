// Template 129 and its layout: every control under its id, the address-bar row of a 1000 x 700
// page, and the background painted only behind that row.
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"
#include "veneerkit/skin/EditEx.h"
#include "veneerkit/skin/NormButton.h"

#include <QImage>
#include <QLabel>

using gstest::Answer;

namespace {

using BrowserLayoutTest = gstest::BrowserTest;

struct ControlCase
{
    int id;
    const char *text;
    QRect rectangle;
};

TEST_F(BrowserLayoutTest, TheControlsOfA1000By700Page)
{
    CHtmlShowView view(nullptr, m_server.url("/"));
    view.resize(1000, 700);
    view.show();
    ASSERT_EQ(view.ClientArea()->size(), QSize(1000, 700));

    const ControlCase buttons[] = {
        {1002, "<-", QRect(1, 1, 24, 24)},
        {1003, "->", QRect(25, 1, 24, 24)},
        {1004, "->转到", QRect(778, 1, 70, 24)},
        {1005, "下载当前网页图片", QRect(849, 1, 150, 24)},
    };
    for (const ControlCase &c : buttons) {
        SCOPED_TRACE(c.id);
        auto *button = view.findChild<CNormButton *>(QString::number(c.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->geometry(), c.rectangle);
    }
    auto *edit = view.findChild<CEditEx *>(QStringLiteral("1001"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(50, 1, 728, 24));
    // The browser took the placeholder's place and fills (1, 26) to (999, 700).
    auto *browser = view.findChild<CHtmlCtrl *>(QStringLiteral("1000"));
    ASSERT_EQ(browser, &view.browser());
    EXPECT_EQ(browser->geometry(), QRect(QPoint(1, 26), QPoint(998, 699)));
    EXPECT_EQ(view.findChildren<QLabel *>(QStringLiteral("1000")).size(), 0);

    view.resize(640, 480);
    EXPECT_EQ(edit->geometry(), QRect(50, 1, 368, 24));
    EXPECT_EQ(browser->geometry(), QRect(1, 26, 638, 454));
}

TEST_F(BrowserLayoutTest, TheTemplateSizeBeforeTheFirstLayout)
{
    CHtmlShowView view(nullptr, m_server.url("/"));
    EXPECT_EQ(view.size(), view.MapDialogRect(QRect(0, 0, 575, 402)).size());
    // Until initialisation the browser is not in the page; the placeholder holds its place.
    EXPECT_NE(view.findChild<QLabel *>(QStringLiteral("1000")), nullptr);
    EXPECT_EQ(view.findChild<CHtmlCtrl *>(QStringLiteral("1000")), nullptr);
}

TEST_F(BrowserLayoutTest, OnlyTheAddressBarRowGetsTheBackground)
{
    CHtmlShowView view(nullptr, m_server.url("/"));
    view.resize(400, 300);
    view.show();
    view.browser().hide();   // so the area below the row shows what the page itself paints
    // The page's own painting over a marker colour: what it leaves alone keeps the marker.
    QImage image(view.ClientArea()->size(), QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    view.ClientArea()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb background = view.BackgroundColor();
    EXPECT_EQ(image.pixel(0, 0), background);
    EXPECT_EQ(image.pixel(399, 29), background);
    EXPECT_EQ(image.pixel(0, 30), qRgb(255, 0, 255));
    EXPECT_EQ(image.pixel(200, 200), qRgb(255, 0, 255));
}

} // namespace
