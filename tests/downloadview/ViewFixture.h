/*
 * Drives a CDownloadView through its own controls and reads the outcome back from its widgets and
 * from the recording monitor and opener. SetUp() points the store at a download folder in a
 * temporary directory, and openView() builds the page on that store. GS_START_SHOP_OR_SKIP comes
 * after openView(), because it also hands the open page the description host. Only then can the
 * helpers that use the site, such as crawlShop() and albumOf(), be called.
 */
#pragma once
// The download page as the main window sets it up (status monitor, folder opener, description
// host), over a settings store in an isolated home, and, for the tests that crawl, the generated
// shop served by nginx on loopback.
#include "support/RecordingFolderOpener.h"
#include "RunProbes.h"

#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"
#include "support/RecordingStatusMonitor.h"
#include "support/ShopSite.h"

#include "veneerkit/skin/NormButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace downloadview_test {

using gstest::RecordingFolderOpener;
// The buttons 1010, 1005, 1012 as on/off.
struct ButtonStates {
    bool fetch, start, resume;
    bool operator==(const ButtonStates &) const = default;
};
// GoogleTest finds this overload by the argument's namespace; the states print as 1 or 0.
inline void PrintTo(const ButtonStates &states, std::ostream *out)
{
    *out << "{fetch " << states.fetch << ", start " << states.start << ", resume " << states.resume << "}";
}

// Zeroes the whole field, then copies at most size - 1 bytes, so a terminating zero always
// remains: "abcdef" into a field of 4 becomes "abc". The limit counts UTF-8 bytes, not characters,
// and size must be at least 1.
inline void setText(char *field, std::size_t size, const QString &text)
{
    std::memset(field, 0, size);
    const QByteArray bytes = text.toUtf8();
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(bytes.size(), size - 1));
}

class DownloadViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        setText(store.settings().downloadDir, sizeof store.settings().downloadDir, downloadDir());
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
    }

    void TearDown() override
    {
        if (!view)
            return;
        // Both flags are raised before the wait, so work still going on can see them while
        // waitUntil runs.
        monitor.setFlag(RecordingStatusMonitor::Flag::Cancel, true);
        monitor.setFlag(RecordingStatusMonitor::Flag::Closing, true);
        EXPECT_TRUE(waitUntil([this] { return !view->isBusy(); }));
        // m_work is declared after view and would be destroyed before it; resetting here ends the
        // page while its folders still exist.
        view.reset();
    }

    // Saves the record, then makes and shows the page (which loads it).
    void openView()
    {
        store.save();
        view = std::make_unique<CDownloadView>(store);
        // The page gets plain pointers to fixture members, which outlive it, and has both before
        // it is shown.
        view->setStatusMonitor(&monitor);
        view->setFolderOpener(&opener);
        view->resize(1000, 640);
        view->show();
    }

    // Starts the generated shop on nginx; false (and the test skipped) without it.
    bool startShop(gstest::ShopSiteOptions options)
    {
        server = std::make_unique<gstest::NginxServer>(m_work.path() + QStringLiteral("/nginx"));
        if (!server->isAvailable())
            return false;
        // The site is built from the server's host names, so the server object comes first; the
        // files are written before start() is given the site.
        site = std::make_unique<gstest::ShopSite>(m_work.path() + QStringLiteral("/site"), server->shopHost(),
                                                  server->descriptionHost(), options);
        // The ASSERT macros need a void function, so a failure is recorded here and the result
        // comes from isRunning().
        EXPECT_TRUE(site->write()) << site->errorText().toStdString();
        EXPECT_TRUE(server->start(*site)) << server->failureReason().toStdString();
        return server->isRunning();
    }

    // Mode 0 is the whole shop, 1 a category, any other value a single item.
    void typeAddress(const QString &address, int mode = 0)
    {
        view->addressBox()->setEditText(address);
        view->Controls().get<QAbstractButton>(mode == 0   ? CDownloadView::IDC_WHOLE_SHOP
                                              : mode == 1 ? CDownloadView::IDC_CATEGORY
                                                          : CDownloadView::IDC_SINGLE_ITEM)
            ->setChecked(true);
    }
    void pressEnter()
    {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(view->addressBox()->lineEdit(), &enter);
    }
    void click(int id) { view->button(id)->click(); }

    // Waits until the crawl's loader has made `rows` rows and the page is usable again.
    bool waitForRows(int rows)
    {
        // The row count alone could match while the loader is still working, so the button and the
        // loader are checked too.
        return waitUntil([&] {
            return view->itemList()->GetItemCount() == rows && view->button(CDownloadView::IDC_FETCH_ITEMS)->isEnabled()
                   && !view->isLoaderActive();
        });
    }
    bool crawlShop()
    {
        typeAddress(site->shopAddress());
        click(CDownloadView::IDC_FETCH_ITEMS);
        return waitForRows(static_cast<int>(site->shopItems().size()));
    }
    bool waitForRunEnds(int count)
    {
        // The counts add up over the recorded calls: for a second run in one test pass 2, unless
        // the records were cleared between.
        return waitUntil([&] {
            return monitor.countOf(QStringLiteral("downloadFinished")) >= count && !view->isRunActive()
                   && static_cast<int>(opener.opened().size()) >= count;
        });
    }
    ButtonStates buttons() const
    {
        return {view->button(CDownloadView::IDC_FETCH_ITEMS)->isEnabled(),
                view->button(CDownloadView::IDC_START_DOWNLOAD)->isEnabled(),
                view->button(CDownloadView::IDC_CONTINUE)->isEnabled()};
    }
    QStringList texts(const QString &operation) const
    {
        QStringList result;
        for (const StatusCall &call : monitor.callsNamed(operation))
            result << call.text(0);
        return result;
    }
    QString downloadDir() const { return m_work.path() + QStringLiteral("/downloads"); }
    QString runFolder() const { return downloadDir() + QLatin1Char('/') + site->shopHost(); }
    // The album folder of the shop item at this list position, as the default naming makes it.
    QString albumOf(int position) const
    {
        // Positions start at 1, the list at 0. Position 3 named "a/b" gives "3a-b"; a slash left
        // in would split the path.
        QString name = QString::number(position) + site->shopItems().at(position - 1).name;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        return name;
    }
    QString workPath() const { return m_work.path(); }

    // Declared before store, so the isolated home exists for the store's whole life.
    IsolatedHome home;
    SettingsStore store;
    RecordingStatusMonitor monitor;
    RecordingFolderOpener opener;
    std::unique_ptr<gstest::NginxServer> server;
    std::unique_ptr<gstest::ShopSite> site;
    std::unique_ptr<CDownloadView> view;

private:
    QTemporaryDir m_work;
};

// A macro, because GTEST_SKIP returns from the function it stands in, which must be the test body
// itself.
#define GS_START_SHOP_OR_SKIP(options)                                                          \
    do {                                                                                        \
        if (!startShop(options))                                                                \
            GTEST_SKIP() << "nginx on loopback port 80 not available: "                         \
                         << (server ? server->failureReason().toStdString() : std::string());   \
        view->setDescriptionHost(site->descriptionHost());                                      \
    } while (0)

} // namespace downloadview_test
