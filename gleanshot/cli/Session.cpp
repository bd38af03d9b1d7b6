#include "gleanshot/cli/Session.h"

#include "gleanshot/cli/Console.h"
#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/ProgramFolders.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IPendingItemSink.h"
#include "gleanshot/harvest/ShopCrawler.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace gleanshot::cli {

namespace {

// The program whose settings file and download directory the harvester shares.
const QString kWindowProgram = QStringLiteral("gleanshot");

// The items the crawl finds, in list order.
class ItemCollector : public IPendingItemSink
{
public:
    void addPendingItem(QString pictureAddress, QString itemAddress, QString name) override
    {
        m_items.append({std::move(pictureAddress), std::move(itemAddress), std::move(name)});
    }
    void clearItems() override { m_items.clear(); }
    const QList<ListingItem> &items() const { return m_items; }

private:
    QList<ListingItem> m_items;
};

} // namespace

void printError(Console &console, const QString &text)
{
    console.clearProgress();
    console.logLine(QStringLiteral("gleanshot-cli: ") + text);
}

void Session::onSignal(int)
{
    ++m_signals;
    m_monitor.requestCancel();
    if (m_signals == 1)
        m_console.logLine(QStringLiteral("gleanshot-cli: stopping: waiting items dropped, running pictures finish"));
}

bool Session::prepare()
{
    SettingsStore &store = SettingsStore::instance();
    if (!m_options.settingsFile.isEmpty()) {
        if (!QFileInfo(m_options.settingsFile).isFile()) {
            printError(m_console, QStringLiteral("cannot read the settings file %1").arg(m_options.settingsFile));
            return false;
        }
        store.useSettingsFile(m_options.settingsFile);
    } else {
        useFolderBaseName(kWindowProgram);
    }
    store.load();

    QString error;
    if (!m_options.cookiesFile.isEmpty() && !m_cookies.load(m_options.cookiesFile, error)) {
        printError(m_console, error);
        return false;
    }
    return true;
}

QString Session::downloadDirectory()
{
    if (m_options.outFolder.isEmpty())
        return SettingsStore::instance().downloadDirectory();
    makeDirectoryTree(m_options.outFolder);
    return QDir::cleanPath(QDir(m_options.outFolder).absolutePath());
}

// The crawl puts the address into the history and saves the settings; the harvester keeps the
// user's settings file unchanged by giving the crawl a store of its own in a scratch folder.
bool Session::crawl(QList<ListingItem> &items, QString &shopHost)
{
    QTemporaryDir scratch;
    SettingsStore crawlSettings;
    // Without a scratch folder the save goes to a path that can never be written.
    crawlSettings.useSettingsFile(scratch.isValid()
                                      ? scratch.filePath(QString::fromLatin1(SettingsStore::kSettingsFileName))
                                      : QStringLiteral("/dev/null/init.cfg"));
    ItemCollector collector;
    bool ended = false;
    ShopCrawler crawler(collector, m_monitor, crawlSettings, cookies(), [&ended] { ended = true; });
    crawler.fetchItems(m_options.address, m_options.crawlMode);
    m_console.clearProgress();
    items = collector.items();
    shopHost = crawler.shopHost();
    return ended && !interrupted();
}

} // namespace gleanshot::cli
