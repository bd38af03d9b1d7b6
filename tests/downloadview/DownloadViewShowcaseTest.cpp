// The page with a crawl of the generated shop in both displays, switched through the basic
// settings dialog as the main menu's "基本设置" does. With DOWNLOADVIEW_SHOTS_DIR set, the page is
// also saved there in both displays (docs/download-thumbnails.png and docs/download-list.png come
// from here, taken under Xvfb).
#include "ViewFixture.h"

#include "dialogs/ModalScript.h"
#include "gleanshot/app/SetBasicDlg.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace downloadview_test;

namespace {

void chooseInBasicSettings(CSetBasicDlg *dialog, int displayRadio, const QString &workers)
{
    dialog->Controls().get<QRadioButton>(displayRadio)->click();
    dialog->Controls().get<QLineEdit>(CSetBasicDlg::IDC_THREAD_COUNT)->setText(workers);
    dialog->Controls().get<CNormButton>(vk::IDOK)->click();
}

// Every row has been tried for its thumbnail (the loader and any update have ended).
bool thumbnailsSettled(CDownloadView &view)
{
    return waitUntil([&] { return view.picturePool().isIdle(); });
}

void saveShot(CDownloadView &view, const char *name)
{
    const QString folder = qEnvironmentVariable("DOWNLOADVIEW_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
}

TEST_F(DownloadViewTest, BasicSettingsSwitchTheDisplayAndTheWorkersOfTheListedShop)
{
    store.settings().displayMode = 0;
    openView();
    view->resize(1000, 640);
    GS_START_SHOP_OR_SKIP(gstest::ShopSiteOptions{});
    ASSERT_TRUE(crawlShop());
    ASSERT_TRUE(thumbnailsSettled(*view));
    const QImage thumbnails = view->grab().toImage();
    // A thumbnail is a drawn picture: the first tile is not one flat colour.
    const QRect firstTile = QRect(view->itemList()->geometry().topLeft() + QPoint(20, 10), QSize(80, 80));
    QSet<QRgb> colours;
    for (int y = firstTile.top(); y < firstTile.bottom(); y += 4)
        for (int x = firstTile.left(); x < firstTile.right(); x += 4)
            colours.insert(thumbnails.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
    saveShot(*view, "download-thumbnails.png");

    ModalScript toList;
    toList.on<CSetBasicDlg>([](CSetBasicDlg *dialog) { chooseInBasicSettings(dialog, CSetBasicDlg::IDC_LIST_MODE, "7"); });
    toList.run([&] { return int(view->onCommand(CDownloadView::kBasicSettingsCommand)); });
    EXPECT_TRUE(view->itemList()->IsReportView());
    EXPECT_EQ(view->itemList()->displayMode(), 1);
    EXPECT_EQ(store.settings().threadCount, 7);
    saveShot(*view, "download-list.png");

    ModalScript back;
    back.on<CSetBasicDlg>([](CSetBasicDlg *dialog) { chooseInBasicSettings(dialog, CSetBasicDlg::IDC_THUMBNAIL_MODE, "2"); });
    back.run([&] { return int(view->onCommand(CDownloadView::kBasicSettingsCommand)); });
    EXPECT_FALSE(view->itemList()->IsReportView());
    EXPECT_TRUE(thumbnailsSettled(*view)) << "the update of the thumbnails ends";
    EXPECT_FALSE(view->onCommand(32784)) << "the advanced settings are the main window's";
}

} // namespace
