// The page as the user sees it: a marketplace-shaped loopback page drawn in the browser area
// below the address bar. With GS_SCREENSHOT_DIR set, the picture is also saved there as
// browser-page.png (how the documentation's screenshot is made).
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"

#include <QImage>
#include <QPixmap>

using gstest::Answer;
using gstest::waitUntil;

namespace {

using BrowserRenderingTest = gstest::BrowserTest;

const QByteArray kMarketPage = R"(<html><head><meta charset="utf-8"><title>小店</title><style>
body { margin: 0; font-family: "Noto Sans CJK SC", sans-serif; background: #f5f5f5; }
#top { background: #ff5000; color: white; height: 64px; font-size: 26px; line-height: 64px; padding-left: 24px; }
#search { margin: 14px 24px; } #search input { width: 420px; height: 30px; border: 2px solid #ff5000; }
#search button { height: 34px; background: #ff5000; color: white; border: 0; width: 90px; }
.items { display: flex; flex-wrap: wrap; margin: 0 16px; }
.item { width: 200px; margin: 8px; background: white; padding: 8px; font-size: 14px; }
.item .pic { height: 150px; background: linear-gradient(135deg, #ffd0b0, #ff8040); }
.price { color: #ff5000; font-weight: bold; font-size: 18px; }
</style></head><body>
<div id="top">小店 · 宝贝分类</div>
<div id="search"><input value="连衣裙"><button>搜本店</button></div>
<div class="items">
<div class="item"><div class="pic"></div><p>1.夏季连衣裙 碎花</p><p class="price">¥ 128.00</p></div>
<div class="item"><div class="pic"></div><p>2.雪纺衬衫 长袖</p><p class="price">¥ 89.00</p></div>
<div class="item"><div class="pic"></div><p>3.高腰半身裙</p><p class="price">¥ 69.00</p></div>
<div class="item"><div class="pic"></div><p>4.针织开衫 薄款</p><p class="price">¥ 99.00</p></div>
</div></body></html>)";

TEST_F(BrowserRenderingTest, TheShownPageIsDrawnBelowTheAddressBar)
{
    m_server.on("/shop/index.htm", Answer::ok(kMarketPage, "text/html; charset=utf-8"));
    CHtmlShowView view(nullptr, m_server.url("/shop/index.htm"));
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(gstest::waitForPage(view, m_server.url("/shop/index.htm")));

    // The engine draws asynchronously: wait until the page's orange header is on screen.
    const QRgb headerOrange = qRgb(0xff, 0x50, 0x00);
    QImage shot;
    const bool drawn = waitUntil([&] {
        shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.pixel(500, 26 + 30) == headerOrange;
    });
    if (qEnvironmentVariableIsSet("GS_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("GS_SCREENSHOT_DIR") + QStringLiteral("/browser-page.png"));
    ASSERT_TRUE(drawn);
    // The address bar above the page keeps the page's own background, the header starts below it.
    EXPECT_EQ(shot.pixel(500, 27), headerOrange);
    EXPECT_NE(shot.pixel(500, 12), headerOrange);
}

} // namespace
