#pragma once
// The item list set up as the download view sets it up (check boxes, double buffering, the
// thumbnail image list, three columns), a picture pool to run the picture tasks on, a view that
// hands the tasks' calls to the list, and helpers that wait while the interface thread's events
// keep flowing (the workers call onto it).
#include "support/EventWait.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/tasks/IAlbumView.h"
#include "gleanshot/tasks/PictureTasks.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingStatusMonitor.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace itemlist_test {

// The picture tasks' view: the list's side goes to the list, the buttons are only counted.
class ForwardingAlbumView : public IAlbumView
{
public:
    explicit ForwardingAlbumView(CImageTreeCtrl &list) : m_list(list) {}

    void showPendingItems() override { m_list.showPendingItems(); }
    void enableButton(int) override {}
    void tickCheckBox(int) override {}
    void loadThumbnails() override
    {
        m_list.loadThumbnails();
        ++loadersFinished;
    }

    std::atomic<int> loadersFinished{0};

private:
    CImageTreeCtrl &m_list;
};

using gstest::waitUntil;

inline QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

inline QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A one-pixel GIF whose only pixel has the given colour (Qt writes no GIF of its own).
inline QByteArray onePixelGif(QRgb colour)
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    gif.append(QByteArray("\x00\x00\x00", 3));   // second palette entry
    gif.append(QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10));
    gif.append(QByteArray("\x02\x02\x44\x01\x00\x3B", 6));
    return gif;
}

inline ::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 6)
{
    if (qAbs(qRed(actual) - qRed(expected)) <= tolerance &&
        qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
        qAbs(qBlue(actual) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << qRed(actual) << ", " << qGreen(actual) << ", " << qBlue(actual)
           << ") is not near (" << qRed(expected) << ", " << qGreen(expected) << ", "
           << qBlue(expected) << ")";
}

// Same size and the same colour at every pixel (alpha left aside).
inline ::testing::AssertionResult samePixels(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((actual.pixel(x, y) | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u))
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

inline QImage pixelsOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

class ItemListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setOwner(&monitor);
        list.SetExtendedStyle(list.GetExtendedStyle() | vk::LVS_EX_CHECKBOXES | vk::LVS_EX_DOUBLEBUFFER);
        list.initImageList();
        list.InsertColumn(0, QStringLiteral("名称"), 0x800, 350);
        list.InsertColumn(1, QStringLiteral("主图地址"), vk::LVCFMT_LEFT, 350);
        list.InsertColumn(2, QStringLiteral("宝贝详细信息地址"), vk::LVCFMT_LEFT, 300);
        list.resize(780, 520);
        useDisplay(CImageTreeCtrl::kThumbnailDisplay);
        server.setDefault(gstest::Answer::status(404, {}, "missing"));
    }

    void TearDown() override
    {
        // Workers leave 10 ms after their last task; the pool is destroyed once none is left.
        EXPECT_TRUE(waitUntil([this] { return pool->liveWorkerCount() == 0; }));
        pool.reset();
    }

    void useDisplay(int mode)
    {
        if (mode == CImageTreeCtrl::kThumbnailDisplay)
            list.ModifyStyle(vk::LVS_REPORT, 0);
        else
            list.ModifyStyle(0, vk::LVS_REPORT);
        list.setDisplayMode(mode);
    }

    // Runs the picture task on the pool and waits until its thumbnail loader has returned.
    void runToEnd(PictureTask *task)
    {
        const int before = view.loadersFinished.load();
        start(task);
        ASSERT_TRUE(waitUntil([&] { return view.loadersFinished.load() > before; }));
    }

    void start(PictureTask *task)
    {
        task->setView(&view);
        ASSERT_EQ(pool->addTask(task), 0);
    }

    // Serves `bytes` as the picture at `path` and queues a pending item that shows it.
    void addItem(const QString &name, const QByteArray &path, const gstest::Answer &answer)
    {
        server.on(path, answer);
        list.addPendingItem(server.url(QString::fromLatin1(path)),
                            server.url(QStringLiteral("/item/") + name + QStringLiteral(".htm")), name);
    }

    QStringList statusTexts() const
    {
        QStringList texts;
        for (const StatusCall &call : monitor.callsNamed(QStringLiteral("setStatusText")))
            texts << call.text(0);
        return texts;
    }

    int requestsFor(const QByteArray &target) const
    {
        int count = 0;
        for (const QByteArray &seen : server.targets())
            count += seen == target ? 1 : 0;
        return count;
    }

    QImage imageOf(int row) { return pixelsOf(list.imageList().GetImage(row)); }

    static QImage placeholderPixels()
    {
        return QImage(QStringLiteral(":/gleanshot/itemlist/134.png")).convertToFormat(QImage::Format_RGB32);
    }

    RecordingStatusMonitor monitor;
    CImageTreeCtrl list;
    ForwardingAlbumView view{list};
    std::unique_ptr<ThreadPool> pool = std::make_unique<ThreadPool>(2, 10000);
    gstest::LoopbackHttpServer server;
};

} // namespace itemlist_test
