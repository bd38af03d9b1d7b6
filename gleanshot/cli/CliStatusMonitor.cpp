/*
 * Keeps the account of a download run and turns it into log lines, totals and a progress line.
 * beginRun() stores the items, then the item and picture reports look up a record by position and
 * fill it in under m_mutex. itemEnded() settles the state from what those reports left behind, so
 * it has to come last for an item. totals() and progress() recount from the records on request
 * instead of keeping running sums. Cancel, pause and closing are separate atomics that can be read
 * without the mutex.
 */
#include "gleanshot/cli/CliStatusMonitor.h"

#include "gleanshot/cli/Console.h"

#include <algorithm>

namespace gleanshot::cli {

namespace {

// The rate is taken over the last few seconds.
constexpr qint64 kRateWindowMs = 3000;

// Shared by the log text and by itemEnded(), which passes it to std::any_of as the predicate.
bool pictureFailed(const PictureOutcome &outcome)
{
    return outcome.result == PictureOutcome::Result::Failed;
}

} // namespace

// An empty result means the fetch succeeded, and callers test for exactly that. The socket error
// is looked at first, so with 10061 the status code no longer matters.
QString fetchFailureText(int statusCode, int socketError)
{
    switch (socketError) {
    case 0:
        break;
    case 10060:
        return QStringLiteral("timed out");
    case 10061:
        return QStringLiteral("connection refused");
    case 10054:
        return QStringLiteral("connection reset");
    default:
        return QStringLiteral("socket error %1").arg(socketError);
    }
    if (statusCode == 0)
        return QStringLiteral("no answer");
    // Redirects count as failures too: 204 gives an empty text, 302 gives "HTTP 302".
    if (statusCode < 200 || statusCode >= 300)
        return QStringLiteral("HTTP %1").arg(statusCode);
    return QString();
}

QString pictureFailureText(const PictureOutcome &outcome)
{
    if (!pictureFailed(outcome))
        return QString();
    // A failed picture whose fetch was good can only be explained by the step after it, so status
    // 200 with socket error 0 is reported as a file that could not be written.
    const QString fetch = fetchFailureText(outcome.statusCode, outcome.socketError);
    return fetch.isEmpty() ? QStringLiteral("the file could not be written") : fetch;
}

CliStatusMonitor::CliStatusMonitor(Console &console) : m_console(console) {}

void CliStatusMonitor::beginRun(const QList<ItemRecord> &items)
{
    // The records, the rate samples and the ended count are reset together under the lock, so
    // progress() cannot mix an old run's samples with the new clock.
    std::lock_guard guard(m_mutex);
    m_items = items;
    m_recentBytes.clear();
    m_endedItems.store(0);
    m_clock.start();
}

// The caller must hold m_mutex and use the pointer only while holding it. The first record with
// the position wins, so positions should be unique within a run; an unknown position gives
// nullptr, which the callers ignore.
ItemRecord *CliStatusMonitor::recordLocked(int position)
{
    for (ItemRecord &item : m_items)
        if (item.position == position)
            return &item;
    return nullptr;
}

void CliStatusMonitor::itemBegan(int position)
{
    std::lock_guard guard(m_mutex);
    if (ItemRecord *item = recordLocked(position))
        item->state = ItemRecord::State::Running;
}

void CliStatusMonitor::itemPageFetched(int position, int statusCode, int socketError)
{
    std::lock_guard guard(m_mutex);
    if (ItemRecord *item = recordLocked(position)) {
        item->pageFetched = true;
        item->pageStatus = statusCode;
        item->pageSocketError = socketError;
    }
}

void CliStatusMonitor::pictureDone(int position, const PictureOutcome &outcome)
{
    {
        std::lock_guard guard(m_mutex);
        if (ItemRecord *item = recordLocked(position))
            item->pictures.append(outcome);
        // The time stamp is taken under the lock, which keeps the samples in ascending order;
        // progress() relies on that when it drops old ones from the front.
        if (outcome.result == PictureOutcome::Result::Saved)
            m_recentBytes.emplace_back(m_clock.elapsed(), outcome.bytes);
    }
    // Logged after the lock is released, so a slow terminal does not hold up other workers'
    // reports.
    if (pictureFailed(outcome))
        m_console.logLine(QStringLiteral("failed: %1 (%2)").arg(outcome.address, pictureFailureText(outcome)));
}

void CliStatusMonitor::itemEnded(int position)
{
    ItemRecord ended;
    {
        std::lock_guard guard(m_mutex);
        ItemRecord *item = recordLocked(position);
        if (!item)
            return;
        // A page that was never fetched is not good either: without a cancel such an item ends as
        // Failed.
        const bool pageGood =
            item->pageFetched && fetchFailureText(item->pageStatus, item->pageSocketError).isEmpty();
        const bool pictureFailure =
            std::any_of(item->pictures.begin(), item->pictures.end(), pictureFailed);
        // A stop before the item's end is no failure of its own, unless something failed before.
        const bool stopped = m_cancel.load() != 0 && !item->reachedEnd && !pictureFailure
                             && (pageGood || !item->pageFetched);
        // A worker that takes an item after the cancel returns before fetching anything: the
        // item did not run, like the ones withdrawn from the queue.
        const bool neverRan = m_cancel.load() != 0 && !item->pageFetched && item->pictures.isEmpty();
        // neverRan must be tested before stopped, because an item untouched after a cancel usually
        // meets both conditions. Example: after a cancel, a good page with two saved pictures and
        // no reachedEnd gives Interrupted; the same item with one failed picture gives Failed.
        if (neverRan)
            item->state = ItemRecord::State::Waiting;
        else if (stopped)
            item->state = ItemRecord::State::Interrupted;
        else if (!pageGood || pictureFailure)
            item->state = ItemRecord::State::Failed;
        else
            item->state = ItemRecord::State::Done;
        // The copy lets the log line be built without the lock.
        ended = *item;
    }
    // Counted only after the state is settled, and also for items put back to Waiting, so this
    // number can exceed itemsDone in the totals.
    m_endedItems.fetch_add(1);
    logItemEnd(ended);
}

void CliStatusMonitor::logItemEnd(const ItemRecord &item)
{
    // On a terminal, successful items stay silent because the progress line already counts them;
    // items that never ran are not logged in either mode.
    if ((m_console.isInteractive() && item.state == ItemRecord::State::Done)
        || item.state == ItemRecord::State::Waiting)
        return;
    int saved = 0, skipped = 0, failed = 0;
    for (const PictureOutcome &picture : item.pictures) {
        saved += picture.result == PictureOutcome::Result::Saved;
        skipped += picture.result == PictureOutcome::Result::AlreadyThere;
        failed += picture.result == PictureOutcome::Result::Failed;
    }
    QString text = QStringLiteral("item %1 %2: %3 saved, %4 skipped, %5 failed")
                       .arg(item.position).arg(item.name).arg(saved).arg(skipped).arg(failed);
    if (item.pageFetched && !fetchFailureText(item.pageStatus, item.pageSocketError).isEmpty())
        text += QStringLiteral(" (item page: %1)").arg(fetchFailureText(item.pageStatus, item.pageSocketError));
    if (item.state == ItemRecord::State::Interrupted)
        text += QStringLiteral(" (stopped)");
    m_console.logLine(text);
}

QList<ItemRecord> CliStatusMonitor::items() const
{
    // The returned list is a snapshot: later reports change m_items, not the caller's copy.
    std::lock_guard guard(m_mutex);
    return m_items;
}

RunTotals CliStatusMonitor::totals() const
{
    std::lock_guard guard(m_mutex);
    RunTotals totals;
    totals.items = int(m_items.size());
    for (const ItemRecord &item : m_items) {
        // Failed items count as done as well, so itemsFailed is a part of itemsDone. Interrupted
        // items are counted only in itemsStopped.
        totals.itemsDone += item.state == ItemRecord::State::Done || item.state == ItemRecord::State::Failed;
        totals.itemsFailed += item.state == ItemRecord::State::Failed;
        totals.itemsStopped += item.state == ItemRecord::State::Interrupted;
        for (const PictureOutcome &picture : item.pictures) {
            totals.picturesSaved += picture.result == PictureOutcome::Result::Saved;
            totals.picturesSkipped += picture.result == PictureOutcome::Result::AlreadyThere;
            totals.picturesFailed += picture.result == PictureOutcome::Result::Failed;
            if (picture.result == PictureOutcome::Result::Saved)
                totals.bytes += picture.bytes;
        }
    }
    return totals;
}

ProgressState CliStatusMonitor::progress() const
{
    // totals() locks m_mutex itself and that mutex is not recursive, so it must be called before
    // the guard below is taken.
    const RunTotals run = totals();
    ProgressState state;
    state.itemsDone = run.itemsDone;
    state.itemsTotal = run.items;
    state.picturesSaved = run.picturesSaved;
    state.picturesSkipped = run.picturesSkipped;
    state.picturesFailed = run.picturesFailed;

    std::lock_guard guard(m_mutex);
    const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
    auto &recent = m_recentBytes;
    // Samples older than the window are discarded here, which is why m_recentBytes is mutable in a
    // const method.
    while (!recent.empty() && recent.front().first < now - kRateWindowMs)
        recent.pop_front();
    // No rate is given in the first half second, when a tiny divisor would make it jump. After
    // that the divisor is the elapsed time up to the window: 6,000,000 bytes give 6,000,000 per
    // second at 1000 ms, but 2,000,000 from 3000 ms on.
    if (now >= 500) {
        qint64 bytes = 0;
        for (const auto &sample : recent)
            bytes += sample.second;
        state.bytesPerSecond = double(bytes) * 1000.0 / double(std::min(now, kRateWindowMs));
    }
    // Assumes the remaining items take as long on average as the finished ones: 3 of 12 done after
    // 60000 ms leaves 60000 * 9 / 3 = 180000 ms. The check also prevents a division by zero.
    if (run.itemsDone > 0)
        state.msLeft = now * (run.items - run.itemsDone) / run.itemsDone;
    return state;
}

void CliStatusMonitor::refreshProgress()
{
    // One column is left free so that the line does not reach the terminal's edge and wrap; a
    // wrapped line could not be erased by clearing a single row.
    m_console.showProgress(formatProgressLine(progress(), m_console.width() - 1));
}

void CliStatusMonitor::setItemTotal(int) {}
void CliStatusMonitor::setOverallText(QString) {}
void CliStatusMonitor::itemStarted(QString) {}

void CliStatusMonitor::setStatusText(QString text)
{
    if (m_console.isInteractive())
        m_console.showProgress(text);
    else
        m_console.logLine(text);
}

// The item processing ends every item that went through with " 下载完毕:[n/n]".
void CliStatusMonitor::reportProgress(quint32, QString, QString message, int itemIndex, int, int)
{
    // Other progress messages are ignored. The mark set here is what lets itemEnded() tell a
    // completed item from one cut short by a cancel, so it must arrive before that call.
    if (!message.startsWith(QStringLiteral(" 下载完毕")))
        return;
    std::lock_guard guard(m_mutex);
    if (ItemRecord *item = recordLocked(itemIndex))
        item->reachedEnd = true;
}
void CliStatusMonitor::downloadStarted() {}

void CliStatusMonitor::requestCancel()
{
    m_cancel.store(1);
    m_closing.store(1);
}

int CliStatusMonitor::isCancelRequested() { return m_cancel.load(); }
void CliStatusMonitor::requestPause() { m_pause.store(1); }
int CliStatusMonitor::isPauseRequested() { return m_pause.load(); }
void CliStatusMonitor::resumeDownload() {}

void CliStatusMonitor::resetFlags()
{
    m_cancel.store(0);
    m_pause.store(0);
}

void CliStatusMonitor::downloadFinished() {}
int CliStatusMonitor::hasNoProgressWindow() { return 1; }
// The queue lock is separate from m_mutex, so its holder can still send reports. It is recursive:
// a thread may take it again, but needs one unlock() for each lock().
void CliStatusMonitor::lock() { m_queueLock.lock(); }
void CliStatusMonitor::unlock() { m_queueLock.unlock(); }
void CliStatusMonitor::detachProgressWindow() {}
int CliStatusMonitor::isClosing() { return m_closing.load(); }
void CliStatusMonitor::showQueueCleared() {}
void CliStatusMonitor::showQueue() {}

} // namespace gleanshot::cli
