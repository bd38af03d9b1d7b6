#pragma once
// The ground of the end-to-end tests: the generated shop served by Debian's nginx on loopback,
// an isolated home whose program-wide settings store names a download folder of the test, the
// download page set up as the main window sets it up, and the expected picture files of a run
// worked out from the site's own files and the naming rules.
#include "browser/BrowserTestSupport.h"

#include "support/NginxServer.h"
#include "support/RecordingStatusMonitor.h"
#include "support/ShopSite.h"

#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"

#include "veneerkit/skin/NormButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

// The browser engine (a prebuilt Chromium) cannot run under ThreadSanitizer; the tests that show
// pages skip there, the others run.
#if defined(__SANITIZE_THREAD__)
#define GS_SKIP_WITHOUT_ENGINE() GTEST_SKIP() << "the browser engine does not run under ThreadSanitizer"
#else
#define GS_SKIP_WITHOUT_ENGINE() static_cast<void>(0)
#endif

namespace e2e {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

using gstest::filesBelow;

// A name as it may stand in a folder or file name: "/", "\", ":", "*", "?", '"', "<", ">", "|"
// each become "-".
inline QString safeName(QString name)
{
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('-'));
    return name;
}

// Where an album and its pictures land under one naming setting.
struct Naming {
    const char *label;
    std::function<void(AppSettings &)> apply;
    // The album folder of the item at list position `position` with `selected` of `total` rows ticked.
    std::function<QString(int position, const QString &name, int selected, int total)> album;
    // The picture file: its number in the album, its kind name, the album's list position.
    std::function<QString(int number, const QString &kind, int position, const QString &name, const QString &ext)> file;
};

// Album "<position><name>", pictures "<number><kind>.<ext>".
inline Naming defaultNaming()
{
    return {"default", [](AppSettings &) {},
            [](int position, const QString &name, int, int) { return QString::number(position) + safeName(name); },
            [](int number, const QString &kind, int, const QString &, const QString &ext) {
                return QStringLiteral("%1%2.%3").arg(number).arg(kind, ext);
            }};
}

// No name in the album folder ("?9-" and "?6of?7" around no body), pictures by their number
// between "p?9_" and "_?1". The list position in a picture's name is the row's position plus one.
inline Naming numberedNaming()
{
    return {"numbered",
            [](AppSettings &settings) {
                gleanshot::settings_field::store(settings.albumNamePrefix, QStringLiteral("?9-"));
                gleanshot::settings_field::store(settings.albumNameSuffix, QStringLiteral("?6of?7"));
                settings.albumNameBase = 1;
                gleanshot::settings_field::store(settings.fileNamePrefix, QStringLiteral("p?9_"));
                gleanshot::settings_field::store(settings.fileNameSuffix, QStringLiteral("_?1"));
                settings.fileNameBase = 1;
            },
            [](int position, const QString &, int selected, int total) {
                return QStringLiteral("%1-%2of%3").arg(position, 4, 10, QLatin1Char('0')).arg(selected).arg(total);
            },
            [](int number, const QString &, int position, const QString &name, const QString &ext) {
                return QStringLiteral("p%1_%2_%3.%4")
                    .arg(position + 1, 4, 10, QLatin1Char('0'))
                    .arg(number)
                    .arg(safeName(name), ext);
            }};
}

class ShopOnNginx : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        SettingsStore::destroyInstance();
        server = std::make_unique<gstest::NginxServer>(m_work.path() + QStringLiteral("/nginx"));
        GS_SKIP_WITHOUT_NGINX(*server);
        site = std::make_unique<gstest::ShopSite>(m_work.path() + QStringLiteral("/site"), server->shopHost(),
                                                  server->descriptionHost(), siteOptions());
        ASSERT_TRUE(site->write()) << site->errorText().toStdString();
        ASSERT_TRUE(server->start(*site)) << server->failureReason().toStdString();
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
        SettingsStore::instance().update([this](AppSettings &settings) {
            gleanshot::settings_field::store(settings.downloadDir, downloadDir());
        });
    }

    void TearDown() override
    {
        if (view) {
            monitor.setFlag(RecordingStatusMonitor::Flag::Cancel, true);
            monitor.setFlag(RecordingStatusMonitor::Flag::Closing, true);
            EXPECT_TRUE(gstest::waitUntil([this] { return !view->isBusy(); }, 30000));
            view.reset();
        }
        SettingsStore::destroyInstance();
    }

    virtual gstest::ShopSiteOptions siteOptions() const { return {}; }

    // Saves the program's settings (as the settings dialogs do), then makes and shows the download
    // page over them, as the main window does.
    void openDownloadPage(const ICookieSource *cookies = nullptr)
    {
        SettingsStore::instance().save();
        view = std::make_unique<CDownloadView>(SettingsStore::instance());
        view->setStatusMonitor(&monitor);
        view->setFolderOpener(&opener);
        view->setCookieSource(cookies);
        view->setDescriptionHost(site->descriptionHost());
        view->resize(1000, 640);
        view->show();
    }

    // Types the address, picks the mode, presses "获取宝贝" and waits until the rows are loaded.
    static bool crawlOn(CDownloadView &page, const QString &address, int mode, int rows)
    {
        const int radio[] = {CDownloadView::IDC_WHOLE_SHOP, CDownloadView::IDC_CATEGORY, CDownloadView::IDC_SINGLE_ITEM};
        page.Controls().get<QAbstractButton>(radio[mode])->setChecked(true);
        page.addressBox()->setEditText(address);
        page.button(CDownloadView::IDC_FETCH_ITEMS)->click();
        return gstest::waitUntil([&] {
            return page.itemList()->GetItemCount() == rows && !page.isCrawlActive() && !page.isLoaderActive()
                   && page.button(CDownloadView::IDC_START_DOWNLOAD)->isEnabled();
        }, 30000);
    }
    bool crawl(const QString &address, int mode, int rows) { return crawlOn(*view, address, mode, rows); }

    // Presses "开始下载" and waits for the run's end ("下载完毕" or another end text).
    bool runToEnd()
    {
        const int finishedBefore = monitor.countOf(QStringLiteral("downloadFinished"));
        view->button(CDownloadView::IDC_START_DOWNLOAD)->click();
        return gstest::waitUntil([&] {
            return monitor.countOf(QStringLiteral("downloadFinished")) > finishedBefore && !view->isRunActive()
                   && !opener.opened().isEmpty();
        }, 60000);
    }

    QStringList statusTexts() const
    {
        QStringList texts;
        for (const StatusCall &call : monitor.callsNamed(QStringLiteral("setStatusText")))
            texts << call.text(0);
        return texts;
    }

    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < view->itemList()->GetItemCount(); ++row)
            names << view->itemList()->GetItemText(row, 0);
        return names;
    }

    // The files a run of these items (in list order) should leave in the run folder, with the
    // bytes the site holds for each.
    QMap<QString, QByteArray> expectedRun(const QList<gstest::SiteItem> &items, const std::set<int> &unticked,
                                          const Naming &naming) const
    {
        const QString kinds[] = {QStringLiteral("主图"), QStringLiteral("细节描述图"), QStringLiteral("详细描述图")};
        const int total = int(items.size());
        const int selected = total - int(unticked.size());
        QMap<QString, QByteArray> files;
        for (int position = 1; position <= total; ++position) {
            if (unticked.count(position))
                continue;
            const gstest::SiteItem &item = items.at(position - 1);
            const QString album = naming.album(position, item.name, selected, total);
            for (int p = 0; p < item.pictures.size(); ++p) {
                const gstest::SitePicture &picture = item.pictures.at(p);
                const QString name =
                    naming.file(p + 1, kinds[picture.kind], position, item.name, picture.file.section('.', -1));
                files.insert(album + QLatin1Char('/') + name, fileBytes(site->root() + QLatin1Char('/') + picture.file));
            }
        }
        return files;
    }

    QString downloadDir() const { return m_work.path() + QStringLiteral("/downloads"); }
    QString runFolder() const { return downloadDir() + QLatin1Char('/') + site->shopHost(); }
    QString workPath() const { return m_work.path(); }

    IsolatedHome home;
    QTemporaryDir m_work;
    RecordingStatusMonitor monitor;
    gstest::RecordingFolderOpener opener;
    std::unique_ptr<gstest::NginxServer> server;
    std::unique_ptr<gstest::ShopSite> site;
    std::unique_ptr<CDownloadView> view;
};

} // namespace e2e
