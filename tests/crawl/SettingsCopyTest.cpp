// Workers read the settings from a copy taken under the store's lock: a snapshot never shows a
// half-written text while another thread writes, and an item keeps the naming settings it
// started with when the settings change during its download.
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"
#include "support/FixedDownloadContext.h"
#include "support/RecordingStatusMonitor.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ItemProcessor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using gstest::Answer;
using gleanshot::settings_field::store;
using gleanshot::settings_field::text;

namespace {

// A writer thread keeps switching two fields between a 60-character text and a one-character one
// while this thread takes 20000 copies. The lengths differ widely so that a copy taken mid-write
// would match neither text.
TEST(SettingsSnapshot, NeverShowsAHalfWrittenText)
{
    IsolatedHome home;
    SettingsStore settings;
    const QString longText = QString(60, QLatin1Char('A'));
    const QString shortText = QStringLiteral("B");
    settings.update([&](AppSettings &record) {
        store(record.fileNamePrefix, longText);
        store(record.replaceTo, longText);
    });

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int round = 0; !stop; ++round) {
            settings.update([&](AppSettings &record) {
                // Even rounds store the long text and odd rounds the short one. Both fields change
                // inside one update, so in a copy they must always agree.
                store(record.fileNamePrefix, round % 2 ? shortText : longText);
                store(record.replaceTo, round % 2 ? shortText : longText);
            });
            // Every 64th round, starting with round 0, also writes the history, so that update is
            // not the only call writing while copies are taken.
            if (round % 64 == 0)
                settings.addAddressToHistory(QStringLiteral("http://shop/%1").arg(round));
        }
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const AppSettings copy = settings.snapshot();
        const QString prefix = text(copy.fileNamePrefix);
        // A copy counts as torn when the prefix is neither whole text, or when the two fields come
        // from different rounds.
        if ((prefix != longText && prefix != shortText) || text(copy.replaceTo) != prefix)
            ++torn;
    }
    // The writer loops until it sees this flag, so setting it has to come before the join or the
    // join would never return.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(ItemSettingsCopy, PicturesAreNamedByTheSettingsTheItemStartedWith)
{
    gstest::LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    IsolatedHome home;
    QTemporaryDir run;
    SettingsStore::instance().update([](AppSettings &record) {
        store(record.albumNamePrefix, QString());
        store(record.fileNamePrefix, QStringLiteral("old-"));
    });
    server.on("/item.htm", Answer::ok(QStringLiteral("<html><div id=\"J_ImgBooth\"><img src=\"%1\"></div>")
                                          .arg(server.url(QStringLiteral("/main.jpg_310x310.jpg")))
                                          .toLatin1()));
    // The page names the picture with a _310x310.jpg ending, while the answer is set up for the
    // address without it. The 300 ms delay leaves time to change the settings while the download
    // is still running.
    server.on("/main.jpg", Answer::ok("\xFF\xD8 picture \xFF\xD9", "image/jpeg").delayed(300));
    FixedDownloadContext context(server.host(), 1, 1);
    RecordingStatusMonitor monitor;

    std::thread worker([&] {
        processItem(1, server.url(QStringLiteral("/item.htm")), QStringLiteral("item"), run.path(), context, monitor);
    });
    ASSERT_TRUE(server.waitForRequests(2)); // the picture is being fetched
    // This lands after the item has started and before its picture has arrived. An item that read
    // the live settings when saving would name the file "new-".
    SettingsStore::instance().update([](AppSettings &record) { store(record.fileNamePrefix, QStringLiteral("new-")); });
    // The worker uses the server, the context and the monitor by reference, and the folder may
    // only be listed once the item is finished.
    worker.join();
    SettingsStore::destroyInstance();

    const QStringList files = QDir(run.path() + QStringLiteral("/item")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("old-"))) << files.front().toStdString();
}

} // namespace
