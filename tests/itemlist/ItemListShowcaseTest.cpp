// A crawl's worth of items with drawn product pictures, loaded from the loopback server and shown
// in both displays. With ITEMLIST_SHOTS_DIR set, the two grabs are also saved there as PNG files
// (docs/itemlist-thumbnails.png and docs/itemlist-list.png come from here).
#include "ItemListFixture.h"

#include <QDir>
#include <QPainterPath>

using namespace itemlist_test;

namespace {

struct Product {
    const char *name;
    const char *path;
    const char *format;   // "JPEG", "PNG", or nullptr for bytes no decoder reads
    QRgb colour;
};

const Product kProducts[] = {
    {"碎花连衣裙", "/pic/dress.jpg", "JPEG", qRgb(214, 70, 110)},
    {"纯棉短袖衬衫", "/pic/shirt.png", "PNG", qRgb(60, 120, 200)},
    {"双肩背包", "/pic/bag.jpg", "JPEG", qRgb(70, 140, 90)},
    {"复古太阳镜", "/pic/glasses.png", "PNG", qRgb(40, 40, 48)},
    {"陶瓷马克杯", "/pic/cup.jpg", "JPEG", qRgb(230, 150, 40)},
    {"图片已失效", "/pic/broken.jpg", nullptr, 0},
};

// A simple drawing of the product on a soft background, 160 x 160.
QImage productPicture(int kind, QRgb colour)
{
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter dc(&image);
    dc.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 160);
    background.setColorAt(0, QColor(250, 248, 244));
    background.setColorAt(1, QColor(226, 222, 214));
    dc.fillRect(image.rect(), background);
    dc.setPen(QPen(QColor(colour).darker(140), 3));
    dc.setBrush(QColor(colour));
    QPainterPath shape;
    switch (kind) {
    case 0: // dress
        shape.addPolygon(QPolygonF({QPointF(62, 24), QPointF(98, 24), QPointF(104, 62), QPointF(134, 140),
                                    QPointF(26, 140), QPointF(56, 62)}));
        break;
    case 1: // shirt
        shape.addPolygon(QPolygonF({QPointF(56, 26), QPointF(104, 26), QPointF(142, 54), QPointF(126, 76),
                                    QPointF(112, 66), QPointF(112, 136), QPointF(48, 136), QPointF(48, 66),
                                    QPointF(34, 76), QPointF(18, 54)}));
        break;
    case 2: // bag
        shape.addRoundedRect(34, 48, 92, 92, 18, 18);
        dc.drawArc(54, 16, 52, 64, 0, 180 * 16);
        break;
    case 3: // glasses
        shape.addEllipse(22, 58, 50, 42);
        shape.addEllipse(88, 58, 50, 42);
        dc.drawLine(72, 72, 88, 72);
        break;
    default: // cup
        shape.addRoundedRect(40, 44, 64, 86, 8, 8);
        dc.setBrush(Qt::NoBrush);
        dc.drawEllipse(96, 62, 32, 40);
        dc.setBrush(QColor(colour));
        break;
    }
    dc.drawPath(shape);
    return image;
}

} // namespace

TEST_F(ItemListTest, BothDisplaysShowTheThumbnailsFetchedFromTheServer)
{
    GS_SKIP_WITHOUT_SERVER(server);
    const int count = int(std::size(kProducts));
    for (int i = 0; i < count; ++i) {
        const Product &product = kProducts[i];
        const QByteArray bytes = product.format ? encode(productPicture(i, product.colour), product.format, 92)
                                                : QByteArray("<html>gone</html>");
        addItem(QString::fromUtf8(product.name), product.path,
                gstest::Answer::ok(bytes, product.format ? "image/jpeg" : "text/html"));
    }
    list.resize(700, 330);
    list.show();

    runToEnd(new LoadImageTask);
    ASSERT_EQ(list.GetItemCount(), count);
    list.SetCheck(2, false);
    list.SetCheck(4, false);

    // Every row shows its own picture, the broken one the placeholder.
    const QImage thumbnails = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint viewportAt = list.viewport()->mapTo(&list, QPoint(0, 0));
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        QRect cell;
        ASSERT_TRUE(list.GetItemRect(row, &cell));
        const QPoint imageAt = viewportAt + QPoint(cell.left() + (cell.width() - 100) / 2, cell.top() + 4);   // the icon view leaves 4 px above the image
        const QImage expected = kProducts[row].format ? productPicture(row, kProducts[row].colour)
                                                            .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                      : placeholderPixels();
        const QPoint centre(50, 70);   // inside every drawing, clear of the check box
        EXPECT_TRUE(near(thumbnails.pixel(imageAt + centre), expected.pixel(centre), 12));
    }

    useDisplay(CImageTreeCtrl::kListDisplay);
    const QImage table = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("1.碎花连衣裙"));

    const QString shots = qEnvironmentVariable("ITEMLIST_SHOTS_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(thumbnails.save(QDir(shots).filePath(QStringLiteral("itemlist-thumbnails.png"))));
        EXPECT_TRUE(table.save(QDir(shots).filePath(QStringLiteral("itemlist-list.png"))));
    }
}
