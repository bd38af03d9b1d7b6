// The program at work, for the README: with MAIN_SHOT_DIR set and a real display (Xvfb), the main
// window with both real pages over a generated shop on loopback is photographed on each tab, with
// a menu open, during a run on the queue page and with the About dialog. Without MAIN_SHOT_DIR the
// test is skipped: it needs a display that shows pop-up menus and the browser engine.
#include "support/RecordingFolderOpener.h"
#include "WalkSupport.h"

#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"
#include "support/ShopSite.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// The screen where the window is, so pop-up menus and dialogs above it are in the picture.
QImage screenShotOf(QWidget *window)
{
    QCoreApplication::processEvents();
    QTest::qWait(300);
    const QRect area = window->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Pixels that are neither the window's grey nor white.
int inkOf(const QImage &shot)
{
    int ink = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            ink += (p != 0xFFFFFF && p != 0xF0F0F0) ? 1 : 0;
        }
    return ink;
}

void save(const QImage &shot, const char *name)
{
    EXPECT_GT(inkOf(shot), 2000) << name << " shows something";
    EXPECT_TRUE(shot.save(QDir(qEnvironmentVariable("MAIN_SHOT_DIR")).filePath(QString::fromLatin1(name)))) << name;
}

TEST(ProgramShowcase, EachTabTheMenuARunAndTheAboutDialog)
{
    if (qEnvironmentVariableIsEmpty("MAIN_SHOT_DIR") || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "set MAIN_SHOT_DIR and run on a display (xvfb-run, QT_QPA_PLATFORM=xcb)";
    IsolatedHome home;
    QTemporaryDir work;
    gstest::NginxServer server(work.path() + QStringLiteral("/nginx"));
    GS_SKIP_WITHOUT_NGINX(server);
    gstest::ShopSiteOptions options;
    options.searchPages = 3;
    gstest::ShopSite site(work.path() + QStringLiteral("/site"), server.shopHost(), server.descriptionHost(), options);
    ASSERT_TRUE(site.write());
    ASSERT_TRUE(server.start(site));

    AppSettings &settings = SettingsStore::instance().settings();
    const QByteArray dir = (work.path() + QStringLiteral("/pictures")).toUtf8();
    std::memcpy(settings.downloadDir, dir.constData(), size_t(dir.size()));
    settings.threadCount = 1;   // a run slow enough to be photographed
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(dir)));
    SettingsStore::instance().save();
    {
        gstest::RecordingFolderOpener opener;
        CImageDownloadDlg window(makeProgramBrowserPage(site.shopAddress()), makeProgramDownloadPage());
        auto *view = qobject_cast<CDownloadView *>(window.downloadView().page());
        ASSERT_NE(view, nullptr);
        view->setFolderOpener(&opener);
        view->setDescriptionHost(site.descriptionHost());
        window.move(10, 10);
        window.show();
        window.resize(1180, 800);
        QTest::qWait(4000);   // the browser's first page
        save(screenShotOf(&window), "main-browser.png");

        auto clickTab = [&](int index) {
            QRect item;
            window.tabs().GetItemRect(index, &item);
            QTest::mouseClick(&window.tabs(), Qt::LeftButton, {}, item.center());
        };
        clickTab(1);
        view->addressBox()->setEditText(site.shopAddress());
        view->button(CDownloadView::IDC_FETCH_ITEMS)->click();
        ASSERT_TRUE(waitUntil([&] {
            return view->itemList()->GetItemCount() == int(site.shopItems().size()) && !view->isLoaderActive();
        }, 30000));
        QTest::qWait(500);
        save(screenShotOf(&window), "main-download.png");

        ASSERT_TRUE(window.OpenMenuEntry(1));
        save(screenShotOf(&window), "main-menu.png");
        window.GetMenu()->actions().at(1)->menu()->hide();

        view->button(CDownloadView::IDC_START_DOWNLOAD)->click();
        ASSERT_TRUE(waitUntil([&] { return window.queueView().entryCount() >= 3; }, 30000));
        window.queueView().button(CDownloadQueueView::kPauseId)->click();   // held for the picture
        save(screenShotOf(&window), "main-queue-run.png");
        ASSERT_TRUE(waitUntil([&] { return !view->isRunActive(); }, 30000));
        window.queueView().button(CDownloadQueueView::kContinueId)->click();
        ASSERT_TRUE(waitUntil([&] { return !view->isRunActive() && view->pausedTaskCount() == 0; }, 30000));

        QTimer::singleShot(800, [&] {
            if (QWidget *about = QApplication::activeModalWidget()) {
                save(screenShotOf(&window), "main-about.png");
                static_cast<QDialog *>(about)->done(0);
            }
        });
        window.OnSysCommand(CImageDownloadDlg::IDM_ABOUTBOX);
        window.OnSysClose();
        ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 15000));
    }
    SettingsStore::destroyInstance();
}

} // namespace
