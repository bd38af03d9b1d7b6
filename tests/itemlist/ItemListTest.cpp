// The item list: pending items become ticked rows, thumbnails are fetched on the picture pool and
// replace the placeholder, ticked and unticked rows have their colours, and a new crawl's clearing
// keeps old pictures and old loaders away from the new rows.
#include "ItemListFixture.h"

using namespace itemlist_test;

namespace {

const QRgb kRed = qRgb(200, 30, 30);
const QRgb kGreen = qRgb(30, 160, 60);
const QRgb kBlue = qRgb(30, 60, 200);
const QRgb kYellow = qRgb(240, 220, 40);

} // namespace

TEST_F(ItemListTest, PendingItemsBecomeTickedNumberedRowsAndListDisplayFetchesNothing)
{
    GS_SKIP_WITHOUT_SERVER(server);
    for (const char *name : {"a", "b", "c"})
        addItem(QString::fromLatin1(name), QByteArray("/pic/") + name + ".png",
                gstest::Answer::ok(encode(filled(8, 8, kGreen), "PNG"), "image/png"));
    useDisplay(CImageTreeCtrl::kListDisplay);

    runToEnd(new LoadImageTask);

    EXPECT_EQ(statusTexts(), QStringList({QStringLiteral("正在显示第【1/3】个相册【1.a】"),
                                          QStringLiteral("正在显示第【2/3】个相册【2.b】"),
                                          QStringLiteral("正在显示第【3/3】个相册【3.c】"),
                                          QString(), QString()}));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.pendingCount(), 0);
    const QImage placeholder = placeholderPixels();
    ASSERT_EQ(placeholder.size(), QSize(100, 100));
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.GetItemText(row, 0), QString::number(row + 1) + QLatin1Char('.') + names[row]);
        EXPECT_EQ(list.GetItemText(row, 1), server.url(QStringLiteral("/pic/") + names[row] + QStringLiteral(".png")));
        EXPECT_EQ(list.GetItemText(row, 2), server.url(QStringLiteral("/item/") + names[row] + QStringLiteral(".htm")));
        EXPECT_EQ(list.itemName(row), names[row]);
        EXPECT_EQ(list.itemAddress(row), list.GetItemText(row, 2));
        EXPECT_TRUE(list.GetCheck(row));
        EXPECT_EQ(list.GetItemData(row), 0u) << "not tried in list display";
        EXPECT_TRUE(samePixels(imageOf(row), placeholder));
    }
    EXPECT_TRUE(server.targets().empty()) << "list display fetched a picture";

    // Back in thumbnail display the rows not tried yet are fetched, each once.
    useDisplay(CImageTreeCtrl::kThumbnailDisplay);
    runToEnd(new UpdateImageTask);
    EXPECT_EQ(server.targets().size(), 3u);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(near(imageOf(row).pixel(50, 50), kGreen)) << row;
    EXPECT_EQ(statusTexts().last(), QString());
}

TEST_F(ItemListTest, DecodedThumbnailsReplaceThePlaceholderAndGarbageKeepsItForGood)
{
    GS_SKIP_WITHOUT_SERVER(server);
    // A picture twice as wide as high, blue on the left and yellow on the right: stretched, each
    // half fills half of the square.
    QImage halves = filled(40, 20, kBlue);
    QPainter(&halves).fillRect(20, 0, 20, 20, kYellow);
    addItem(QStringLiteral("jpeg"), "/pic/1.jpg", gstest::Answer::ok(encode(filled(60, 40, kRed), "JPEG", 95), "image/jpeg"));
    addItem(QStringLiteral("png"), "/pic/2.png", gstest::Answer::ok(encode(halves, "PNG"), "image/png"));
    addItem(QStringLiteral("gif"), "/pic/3.gif", gstest::Answer::ok(onePixelGif(kGreen), "image/gif"));
    addItem(QStringLiteral("garbage"), "/pic/4.jpg", gstest::Answer::ok("this is no picture at all", "image/jpeg"));

    runToEnd(new LoadImageTask);

    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_TRUE(near(imageOf(0).pixel(50, 50), kRed));
    EXPECT_TRUE(near(imageOf(0).pixel(2, 97), kRed));
    EXPECT_TRUE(near(imageOf(1).pixel(20, 50), kBlue, 2));
    EXPECT_TRUE(near(imageOf(1).pixel(80, 50), kYellow, 2));
    EXPECT_TRUE(near(imageOf(2).pixel(50, 50), kGreen, 0));
    EXPECT_TRUE(near(imageOf(2).pixel(99, 99), kGreen, 0));
    EXPECT_TRUE(samePixels(imageOf(3), placeholderPixels()));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list.GetItemData(row), 1u) << row;

    const QStringList texts = statusTexts();
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(texts.contains(QStringLiteral("正在显示第【%1/4】个相册图片").arg(row))) << row;
    EXPECT_FALSE(texts.contains(QStringLiteral("正在显示第【4/4】个相册图片")));
    EXPECT_EQ(texts.last(), QString());

    // The grabbed control shows the thumbnail where the placeholder was.
    QRect cell;
    ASSERT_TRUE(list.GetItemRect(0, &cell));
    const QImage shown = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int imageLeft = cell.left() + (cell.width() - 100) / 2;
    EXPECT_TRUE(near(shown.pixel(imageLeft + 50, cell.top() + 50), kRed));

    // A later loader does not try any row again, the undecodable one included.
    runToEnd(new UpdateImageTask);
    EXPECT_EQ(requestsFor("/pic/4.jpg"), 1);
    EXPECT_EQ(server.targets().size(), 4u);
    EXPECT_TRUE(samePixels(imageOf(3), placeholderPixels()));
}

TEST_F(ItemListTest, TwoLoadersNeverFetchTheSameRow)
{
    GS_SKIP_WITHOUT_SERVER(server);
    const int rows = 8;
    for (int i = 0; i < rows; ++i)
        addItem(QStringLiteral("item%1").arg(i), QByteArray("/pic/") + QByteArray::number(i) + ".png",
                gstest::Answer::ok(encode(filled(10, 10, kBlue), "PNG"), "image/png").delayed(30));
    list.showPendingItems();   // on the interface thread: the rows are there before both loaders

    start(new UpdateImageTask);
    start(new UpdateImageTask);
    ASSERT_TRUE(waitUntil([&] { return view.loadersFinished.load() == 2; }));

    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(requestsFor(QByteArray("/pic/") + QByteArray::number(i) + ".png"), 1) << i;
    for (int row = 0; row < rows; ++row)
        EXPECT_TRUE(near(imageOf(row).pixel(50, 50), kBlue)) << row;
}

TEST_F(ItemListTest, ClearingDuringLoadingKeepsOldPicturesAndLoadersOffTheNewRows)
{
    GS_SKIP_WITHOUT_SERVER(server);
    for (const char *name : {"old1", "old2", "old3"})
        addItem(QString::fromLatin1(name), QByteArray("/old/") + name + ".png",
                gstest::Answer::ok(encode(filled(10, 10, kRed), "PNG"), "image/png").delayed(300));
    start(new LoadImageTask);
    ASSERT_TRUE(waitUntil([&] { return !server.targets().empty(); })) << "the old loader never fetched";

    // A new crawl starts while the first picture is on its way.
    list.clearItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.imageList().GetImageCount(), 0);
    EXPECT_EQ(list.pendingCount(), 0);
    // The new rows' pictures cannot be decoded, so anything but the placeholder came from old rows.
    for (const char *name : {"new1", "new2"})
        addItem(QString::fromLatin1(name), QByteArray("/new/") + name + ".png",
                gstest::Answer::ok("not a picture", "image/png"));
    runToEnd(new LoadImageTask);
    ASSERT_TRUE(waitUntil([&] { return view.loadersFinished.load() == 2; }));

    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("1.new1"));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("2.new2"));
    EXPECT_TRUE(samePixels(imageOf(0), placeholderPixels())) << "an old row's picture landed on a new row";
    EXPECT_TRUE(samePixels(imageOf(1), placeholderPixels()));
    EXPECT_EQ(requestsFor("/old/old2.png") + requestsFor("/old/old3.png"), 0) << "the old loader went on";
}

// Ticked rows on light grey, unticked ones on white, in both displays.
TEST_F(ItemListTest, TickedAndUntickedRowColoursInBothDisplays)
{
    for (const int mode : {CImageTreeCtrl::kThumbnailDisplay, CImageTreeCtrl::kListDisplay}) {
        SCOPED_TRACE(mode);
        list.clearItems();
        useDisplay(mode);
        list.addPendingItem(QStringLiteral("http://127.0.0.9/p.jpg"), QStringLiteral("http://127.0.0.9/i"), QStringLiteral("x"));
        list.addPendingItem(QStringLiteral("http://127.0.0.9/q.jpg"), QStringLiteral("http://127.0.0.9/j"), QStringLiteral("y"));
        list.showPendingItems();
        list.SetCheck(1, false);

        const QImage shown = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb expected[2] = {qRgb(231, 231, 231), qRgb(255, 255, 255)};
        for (int row = 0; row < 2; ++row) {
            QRect cell;
            ASSERT_TRUE(list.GetItemRect(row, &cell));
            // a spot of background: inside the cell's top-left corner (thumbnails), or the top
            // line of the row beside its name (list)
            const QPoint spot = mode == CImageTreeCtrl::kThumbnailDisplay ? cell.topLeft() + QPoint(3, 3)
                                                                          : QPoint(cell.left() + 300, cell.top() + 1);
            EXPECT_TRUE(near(shown.pixel(spot), expected[row], 0)) << "row " << row;
        }
    }
}

// The main window closing ends the row loop after the row in hand, and no thumbnail is fetched.
TEST_F(ItemListTest, ClosingEndsTheLoopsAtTheirNextCheck)
{
    GS_SKIP_WITHOUT_SERVER(server);
    for (const char *name : {"a", "b", "c"})
        addItem(QString::fromLatin1(name), QByteArray("/pic/") + name + ".png",
                gstest::Answer::ok(encode(filled(8, 8, kGreen), "PNG"), "image/png"));
    monitor.raiseAfter(RecordingStatusMonitor::Flag::Closing, QStringLiteral("setStatusText"), 1);

    runToEnd(new LoadImageTask);

    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("1.a"));
    EXPECT_EQ(statusTexts(), QStringList({QStringLiteral("正在显示第【1/3】个相册【1.a】"), QString(), QString()}));
    EXPECT_TRUE(server.targets().empty());
    EXPECT_TRUE(samePixels(imageOf(0), placeholderPixels()));
}
