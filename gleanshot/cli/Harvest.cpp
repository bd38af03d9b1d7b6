/*
 * Carries out the list, download and grab commands, each from a prepared Session to an exit code.
 * List and download both begin with the session's crawl; list prints the rows, while download
 * turns the chosen ones into records for the status monitor and into pool tasks that call back
 * into CliRun. CliRun reports to that same monitor, which the main thread polls until the accepted
 * tasks have ended and then reads for the summary, exit code and report. Grab fetches a single
 * page without a crawl and judges the result by counting files.
 */
#include "gleanshot/cli/Harvest.h"

#include "gleanshot/cli/CliStatusMonitor.h"
#include "gleanshot/cli/Console.h"
#include "gleanshot/cli/ItemListing.h"
#include "gleanshot/cli/RunReport.h"
#include "gleanshot/cli/Session.h"
#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/ItemProcessor.h"
#include "gleanshot/harvest/Marketplace.h"
#include "gleanshot/harvest/PageGrab.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "gleanshot/tasks/ThreadPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <memory>

namespace gleanshot::cli {

namespace {

// The window's download pool is made with 5 workers and room for 100000 tasks.
constexpr quint32 kPoolWorkers = 5;
constexpr quint32 kPoolTasks = 100000;
constexpr int kPollMs = 10;
constexpr int kRedrawMs = 200;

// Writes by byte count and leaves the data in stdio's buffer; runList flushes once after its last
// line.
void writeStdout(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// The interrupt is checked before anything is printed, so a stopped crawl puts no partial list on
// standard output. Positions count from 1 in crawl order, the numbers chosenItems compares with
// --only.
int runList(Session &session)
{
    QElapsedTimer clock;
    clock.start();
    QList<ListingItem> items;
    QString host;
    session.crawl(items, host);
    if (session.interrupted()) {
        session.console().logLine(QStringLiteral("gleanshot-cli: stopped; %1 items found so far, not listed").arg(items.size()));
        return session.interruptExitCode();
    }
    const ListFormat format = session.options().format;
    writeStdout(listHeader(format));
    for (qsizetype i = 0; i < items.size(); ++i)
        writeStdout(listLine(format, int(i) + 1, items.at(i)));
    // Pushes the whole list out before the closing message, so that the two stay in order when
    // both appear on one terminal.
    std::fflush(stdout);
    session.console().logLine(QStringLiteral("gleanshot-cli: %1 items listed, %2 s")
                                  .arg(items.size())
                                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    // An empty crawl ends as kNothingDone even though a CSV header has already been written.
    return items.isEmpty() ? kNothingDone : kAllSucceeded;
}

// --- download ------------------------------------------------------------------------------------

// What the download view is to the item processing and the tasks: the run's shop host and album
// counts, and the processing of one item with the harvester's hooks.
class CliRun : public IDownloadContext, public IItemProcessing
{
public:
    CliRun(Session &session, QString shopHost, int totalAlbums, int selectedAlbums)
        : m_session(session), m_shopHost(std::move(shopHost)), m_totalAlbums(totalAlbums),
          m_selectedAlbums(selectedAlbums)
    {
    }

    QString shopHost() const override { return m_shopHost; }
    int totalAlbums() const override { return m_totalAlbums; }
    int selectedAlbums() const override { return m_selectedAlbums; }

    // Reached from the pool's tasks through the view pointer set in runOnPool, so calls for
    // different positions can overlap.
    void processItem(qint32 listPosition, QString itemAddress, QString itemName,
                     QString runDirectory) override;

private:
    PictureDownloadHooks hooksFor(qint32 listPosition);

    Session &m_session;
    // The host and the two counts are fixed before the first task is queued, so workers can read
    // them without a lock.
    const QString m_shopHost;
    const int m_totalAlbums;
    const int m_selectedAlbums;
};

// Builds a fresh set of hooks for one row. The lambdas hold the monitor by reference and the
// position by value, so pictures of rows running side by side are reported under their own
// position; the hooks must not outlive the session.
PictureDownloadHooks CliRun::hooksFor(qint32 listPosition)
{
    const CliOptions &options = m_session.options();
    CliStatusMonitor &monitor = m_session.monitor();
    PictureDownloadHooks hooks;
    // A regular file at the final path is enough to count as existing; its size and content are
    // not looked at.
    if (options.skipExisting)
        hooks.finalFileExists = [](const QString &path) { return QFileInfo(path).isFile(); };
    hooks.retries = options.retries;
    hooks.retryPause = std::chrono::milliseconds(options.retryPauseMs);
    // Reads the monitor at each call, so a cancel requested after the hooks were made is still
    // seen.
    hooks.cancelled = [&monitor] { return monitor.isCancelRequested() != 0; };
    // A failed fetch leaves no file, so that a re-run with --skip-existing fetches it again.
    hooks.writeFailedAnswers = false;
    hooks.pictureDone = [&monitor, listPosition](const PictureOutcome &outcome) {
        monitor.pictureDone(listPosition, outcome);
    };
    return hooks;
}

// Brackets the shared free function ::processItem with the monitor's begin and end reports. The
// leading :: is needed, because an unqualified call would find this member instead.
void CliRun::processItem(qint32 listPosition, QString itemAddress, QString itemName,
                         QString runDirectory)
{
    CliStatusMonitor &monitor = m_session.monitor();
    monitor.itemBegan(listPosition);
    // Handed over by address below, so it has to stay alive until ::processItem returns.
    const PictureDownloadHooks hooks = hooksFor(listPosition);
    const QString descriptionHost = m_session.options().descriptionHost.isEmpty()
                                        ? QString::fromLatin1(gleanshot::marketplace::kDescriptionHost)
                                        : m_session.options().descriptionHost;
    ::processItem(listPosition, std::move(itemAddress), std::move(itemName), std::move(runDirectory),
                  *this, monitor, descriptionHost, &hooks,
                  [&monitor, listPosition](int statusCode, int socketError) {
                      monitor.itemPageFetched(listPosition, statusCode, socketError);
                  });
    // Reported last, after the page and its pictures: runOnPool waits on the monitor's count of
    // ended items and must not move on while this item is still working.
    monitor.itemEnded(listPosition);
}

int exitCodeOf(const RunTotals &totals)
{
    // Nothing done means no items at all, or every finished item failed without one picture saved
    // or skipped. With 5 items done and 5 failed, no pictures give kNothingDone, but a single
    // skipped picture makes it kSomeFailed.
    if (totals.items == 0 || (totals.picturesSaved + totals.picturesSkipped == 0
                              && totals.itemsFailed == totals.itemsDone && totals.itemsFailed > 0))
        return kNothingDone;
    // Skipped pictures are no failure, so a re-run that finds every file present still ends as
    // kAllSucceeded. One failed picture is enough for kSomeFailed, even if no item failed.
    return totals.itemsFailed == 0 && totals.picturesFailed == 0 ? kAllSucceeded : kSomeFailed;
}

// The rows chosen with --only (all without it), as the records of the run.
QList<ItemRecord> chosenItems(const QList<ListingItem> &items, const PositionRanges &only)
{
    QList<ItemRecord> chosen;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The position in the full list is kept, not renumbered: choosing rows 3 and 4 of 10 gives
        // records 3 and 4, so reports and messages match what the list command prints.
        const int position = int(i) + 1;
        if (!only.isEmpty() && !only.contains(position))
            continue;
        ItemRecord record;
        record.position = position;
        record.name = items.at(i).name;
        record.itemAddress = items.at(i).itemAddress;
        record.pictureAddress = items.at(i).pictureAddress;
        chosen.append(record);
    }
    return chosen;
}

// Runs the chosen items on a download pool as the download view's run does: one DownloadTask
// per chosen row in list order, then a wait polling every 10 ms. Ctrl+C takes the waiting tasks
// back (they are dropped) and waits for the running ones.
void runOnPool(Session &session, CliRun &run, const QList<ItemRecord> &chosen, const QString &runDirectory)
{
    CliStatusMonitor &monitor = session.monitor();
    AppSettings settings = SettingsStore::instance().snapshot();
    // A worker count from the options wins over the settings file. The floor of 1 keeps a
    // threadCount of 0 from leaving the pool without workers, in which case the wait below would
    // not end.
    const int workers = session.options().workers > 0 ? session.options().workers
                                                       : std::max(1, int(settings.threadCount));
    ThreadPool pool(kPoolWorkers, kPoolTasks);
    pool.setMaxWorkers(quint32(workers));

    int tasksMade = 0;
    for (const ItemRecord &item : chosen) {
        // A cancel seen here stops queueing; the tasks already made are handled by the wait loop.
        if (monitor.isCancelRequested())
            break;
        auto *task = new DownloadTask;
        task->setItemIndex(item.position);
        task->setItemAddress(item.itemAddress);
        task->setItemName(item.name);
        task->setDownloadDir(runDirectory);
        task->setView(&run);
        // Only accepted tasks are counted, since one the pool refused would never end and the wait
        // would hang on it.
        if (pool.addTask(task) == 0)
            ++tasksMade;
        monitor.setItemTotal(tasksMade);
    }

    QElapsedTimer sinceRedraw;
    sinceRedraw.start();
    bool withdrawn = false;
    // The wait is over when the ended items reach tasksMade, so both sides must cover the same
    // tasks.
    while (monitor.endedItems() < tasksMade) {
        if (monitor.isCancelRequested() && !withdrawn) {
            QList<IMonitor *> waiting;
            pool.withdrawQueued(waiting);
            // Withdrawn tasks will never report an end, so they leave the target. With 200 made,
            // 12 ended and 5 running, 183 are withdrawn and the loop then waits for 17.
            tasksMade -= int(waiting.size());
            // The withdrawn tasks belong to this function now and are deleted unrun.
            qDeleteAll(waiting);
            withdrawn = true;
            // Tests the loop condition again at once, as there may be nothing left to wait for.
            continue;
        }
        // InterruptWatch delivers signals through the main thread's event loop, so Ctrl+C would go
        // unnoticed during the wait without this call.
        QCoreApplication::processEvents();
        // Redrawing is slower than polling, about one redraw in 20 polls, so the end of the run is
        // noticed quickly without a flickering line.
        if (sinceRedraw.elapsed() >= kRedrawMs) {
            monitor.refreshProgress();
            sinceRedraw.restart();
        }
        QThread::msleep(kPollMs);
    }
}

int runDownload(Session &session)
{
    QElapsedTimer clock;
    clock.start();
    QList<ListingItem> items;
    QString shopHost;
    const bool crawled = session.crawl(items, shopHost);
    // Comes before the check for an empty result, because crawl also answers false when
    // interrupted and a stop would otherwise be reported as a shop without items.
    if (session.interrupted()) {
        session.console().logLine(QStringLiteral("gleanshot-cli: stopped during the crawl; nothing downloaded"));
        return session.interruptExitCode();
    }
    // An empty host is refused too, as the run folder below is named after it.
    if (!crawled || items.isEmpty() || shopHost.isEmpty()) {
        printError(session.console(), QStringLiteral("no items found at %1").arg(session.options().address));
        return kNothingDone;
    }
    const PositionRanges &only = session.options().only;
    if (!only.isEmpty() && only.last() > items.size())
        session.console().logLine(QStringLiteral("gleanshot-cli: --only names positions past the last item (%1); they are left out")
                                      .arg(items.size()));

    const QString runDirectory = session.downloadDirectory() + QLatin1Char('/') + shopHost;
    // mkdir makes one level only, so the download directory itself must exist by now; for --out,
    // Session::downloadDirectory has made that tree already.
    if (!directoryExists(runDirectory) && !QDir().mkdir(runDirectory)) {
        printError(session.console(), QStringLiteral("目录%1不存在或不可写").arg(runDirectory));
        return kNothingDone;
    }

    const QList<ItemRecord> chosen = chosenItems(items, only);
    CliStatusMonitor &monitor = session.monitor();
    // The monitor needs the records before the first task starts, because tasks report by list
    // position.
    monitor.beginRun(chosen);
    CliRun run(session, shopHost, int(items.size()), int(chosen.size()));
    runOnPool(session, run, chosen, runDirectory);
    session.console().clearProgress();

    const RunTotals totals = monitor.totals();
    // Read once, so that the exit code, the summary line and the report agree even if a signal
    // arrives in between.
    const bool interrupted = session.interrupted();
    // An interrupt outranks the totals: a stopped run gets the signal's exit code even if every
    // item that ran succeeded.
    const int exitCode = interrupted ? session.interruptExitCode() : exitCodeOf(totals);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const QString stopped = interrupted ? QStringLiteral(", %1 items stopped, stopped by a signal").arg(totals.itemsStopped)
                                        : QString();
    session.console().logLine(QStringLiteral("gleanshot-cli: %1 of %2 items done (%3 failed), %4 pictures saved, "
                                             "%5 skipped, %6 failed, %7 s%8")
                                  .arg(totals.itemsDone).arg(totals.items).arg(totals.itemsFailed)
                                  .arg(totals.picturesSaved).arg(totals.picturesSkipped)
                                  .arg(totals.picturesFailed).arg(seconds, 0, 'f', 1)
                                  .arg(stopped));

    // The report is written for interrupted runs as well. If writing fails, an error is printed
    // but the exit code keeps describing the download.
    if (!session.options().reportFile.isEmpty()) {
        const RunFacts facts{session.options().address, runDirectory, int(items.size()), seconds,
                             interrupted, exitCode};
        if (!replaceFileContents(session.options().reportFile, runReportJson(facts, totals, monitor.items())))
            printError(session.console(), QStringLiteral("cannot write the report %1").arg(session.options().reportFile));
    }
    return exitCode;
}

// --- grab ----------------------------------------------------------------------------------------

// The grab folder is told on the console instead of opened on a desktop.
class ConsoleFolderOpener : public IFolderOpener
{
public:
    explicit ConsoleFolderOpener(Console &console) : m_console(console) {}
    void openFolder(const QString &path) override
    {
        m_console.logLine(QStringLiteral("gleanshot-cli: saved into %1").arg(path));
    }

private:
    Console &m_console;
};

int countFiles(const QString &folder)
{
    // Counts the files directly inside the folder; subfolders are not entered.
    int count = 0;
    for (QDirIterator it(folder, QDir::Files); it.hasNext(); it.next())
        ++count;
    return count;
}

// Does its own fetch with the jar's cookies for this address, then passes the page text to
// grabCurrentPage.
int runGrab(Session &session)
{
    const QString address = session.options().address;
    HttpClient client;
    if (const ICookieSource *cookies = session.cookies()) {
        const QString text = cookies->cookiesFor(address);
        if (!text.isEmpty())
            client.addCookie(text);
    }
    // Must be set before the fetch, so that a signal can end a slow request.
    client.setCancelCheck([&session] { return session.interrupted(); });
    client.fetch(address, 0);
    // Checked ahead of the failure text, so a fetch cut short by the user is not reported as a
    // network error.
    if (session.interrupted())
        return session.interruptExitCode();
    const QString failure = fetchFailureText(client.statusCode(), client.socketErrorCode());
    if (!failure.isEmpty()) {
        printError(session.console(), QStringLiteral("cannot fetch %1: %2").arg(address, failure));
        return kNothingDone;
    }
    QString page;
    client.getPageText(page);
    // The pictures are searched for here only to get the expected number, which is compared with
    // the files in the folder afterwards.
    const int found = int(findPagePictures(page, grabBaseAddress(address)).size());
    ConsoleFolderOpener opener(session.console());
    const QString folder = grabCurrentPage(address, page, session.downloadDirectory(), session.monitor(), opener);
    const int written = countFiles(folder);
    session.console().logLine(QStringLiteral("gleanshot-cli: %1 pictures on the page, %2 files in %3")
                                  .arg(found).arg(written).arg(folder));
    if (found == 0)
        return kNothingDone;
    // With 12 pictures found, 11 files give kSomeFailed and 12 or more give kAllSucceeded.
    return written >= found ? kAllSucceeded : kSomeFailed;
}

} // namespace

int runCommand(const CliOptions &options, Console &console)
{
    Session session(options, console);
    // Loads the settings and the cookie jar that the commands rely on; an unreadable settings or
    // cookies file ends the program here.
    if (!session.prepare())
        return kBadArguments;
    switch (options.command) {
    case Command::List:
        return runList(session);
    case Command::Download:
        return runDownload(session);
    case Command::Grab:
        return runGrab(session);
    default:
        return kBadArguments;
    }
}

} // namespace gleanshot::cli
