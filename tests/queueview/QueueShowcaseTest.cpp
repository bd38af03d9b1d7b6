// A run as the user sees it on the queue page, and the progress dialog with three workers: grabbed
// and checked by pixels; with QUEUE_SHOT_DIR set the pictures are also written there.
#include "gleanshot/app/DownloadProgressDlg.h"
#include "gleanshot/app/DownloadQueueView.h"
#include "support/RecordingStatusMonitor.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Fills the queue page and the progress dialog with sample items, grabs each into an image and
// counts the pixels that differ from the background where text should or should not be. The counts
// are compared with loose limits, not with a stored picture, so fonts may differ between machines.
// saveShot writes a picture only if QUEUE_SHOT_DIR is set; that folder must exist, since
// QImage::save does not create it and a failed save fails the test.
void saveShot(const QImage &shot, const char *name)
{
    const QString folder = qEnvironmentVariable("QUEUE_SHOT_DIR");
    if (!folder.isEmpty())
        EXPECT_TRUE(shot.save(QDir(folder).filePath(QString::fromLatin1(name))));
}

// Pixels of `shot` inside `area` that are neither white nor the page's grey.
int inkIn(const QImage &shot, const QRect &area)
{
    int ink = 0;
    // QRect's right and bottom belong to the rectangle, hence <=. The area must lie within the
    // image, as pixel() is not defined outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            ink += (p != 0xFFFFFF && p != 0xF0F0F0) ? 1 : 0;
        }
    return ink;
}

TEST(QueueShowcase, ARunInProgressShowsItsRows)
{
    RecordingStatusMonitor monitor;
    CDownloadQueueView view;
    view.setOwner(&monitor);
    view.InitDialog();
    view.resize(1040, 560);
    view.show();
    view.showRunStarted();
    const char16_t *names[] = {u"1.春季新款碎花连衣裙", u"2.复古牛仔外套", u"3.纯棉条纹T恤", u"4.高腰阔腿裤",
                               u"5.针织开衫", u"6.真丝衬衫"};
    const int totals[] = {12, 9, 15, 7, 11, 8};
    const int done[] = {12, 9, 6, 3, 0, 0};
    const char16_t *messages[] = {u"下载完毕", u"下载完毕", u"正在下载描述图片", u"正在下载细节图片",
                                  u"开始获取宝贝数据", u"开始获取宝贝数据"};
    // Five worker ids serve six items: i = 5 gives 4100 again, yet its item number 6 gets a row of
    // its own.
    for (int i = 0; i < 6; ++i)
        view.updateEntry(quint32(4100 + i % 5), QString::fromUtf16(names[i]), QString::fromUtf16(messages[i]), i + 1,
                         done[i], totals[i]);
    const QImage shot = view.grab().toImage();
    saveShot(shot, "queue-page.png");

    QRect first, last;
    ASSERT_TRUE(view.table()->GetItemRect(0, &first));
    ASSERT_TRUE(view.table()->GetItemRect(5, &last));
    // GetItemRect answers in the viewport's coordinates, while the image covers the whole page.
    const QPoint table = view.table()->viewport()->mapTo(&view, QPoint(0, 0));
    EXPECT_GT(inkIn(shot, first.translated(table)), 50);   // the first row's texts
    EXPECT_GT(inkIn(shot, last.translated(table)), 50);    // the sixth row's texts
    // Three row heights below the sixth row is where a ninth would be. Half the width is cut off
    // on the right.
    QRect below = last.translated(table).translated(0, 3 * last.height());
    EXPECT_LT(inkIn(shot, below.adjusted(2, 2, -2 - below.width() / 2, -2)), 20);   // no seventh row
}

TEST(QueueShowcase, ProgressDialogWithThreeWorkers)
{
    RecordingStatusMonitor monitor;
    CDownloadProgressDlg dialog(&monitor);
    dialog.createWindow();
    dialog.setTotal(6);
    const char16_t *items[] = {u"1.春季新款碎花连衣裙", u"2.复古牛仔外套", u"3.纯棉条纹T恤"};
    const int percents[] = {100, 45, 10};
    for (int i = 0; i < 3; ++i) {
        dialog.setOverall(QString::fromUtf16(items[i]), 0);
        dialog.setThreadRow(quint32(4100 + i), QString::fromUtf16(items[i]), percents[i]);
    }
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    saveShot(shot, "queue-progress-dialog.png");
    // Equal heights mean that one image pixel is one widget unit, which the rectangle below relies
    // on.
    EXPECT_EQ(shot.height(), dialog.height());
    const QRect overall = dialog.overallLabel()->geometry();
    EXPECT_GT(inkIn(shot, QRect(dialog.overallLabel()->mapTo(&dialog, QPoint(0, 0)), overall.size())), 50);
}

} // namespace
