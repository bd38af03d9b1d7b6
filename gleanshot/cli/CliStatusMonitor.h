#pragma once
// The status monitor of the command-line harvester: receives the reports of the crawl and of the
// item processing like the main window does, keeps the account of a download run (every item
// with its pictures), and feeds the progress line, the log lines and the report from it.
// Every operation is safe from any thread.
#include "gleanshot/cli/ProgressLine.h"
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/harvest/PictureDownload.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>

namespace gleanshot::cli {

class Console;

// One chosen item of a run and what became of it.
struct ItemRecord
{
    enum class State { Waiting, Running, Done, Failed, Interrupted };

    int position = 0; // in the item list, counted from 1
    QString name;
    QString itemAddress;
    QString pictureAddress;
    State state = State::Waiting;
    bool pageFetched = false;
    int pageStatus = 0;
    int pageSocketError = 0;
    bool reachedEnd = false; // the processing went through every picture found
    QList<PictureOutcome> pictures;
};

// The totals of a run.
struct RunTotals
{
    int items = 0;        // chosen
    int itemsDone = 0;    // gone through, failed or not
    int itemsFailed = 0;
    int itemsStopped = 0; // stopped by a cancel before their end
    int picturesSaved = 0;
    int picturesSkipped = 0;
    int picturesFailed = 0;
    qint64 bytes = 0;
};

// Why a picture or an item page failed, for people: "HTTP 404", "connection refused", ...
QString fetchFailureText(int statusCode, int socketError);
QString pictureFailureText(const PictureOutcome &outcome);

class CliStatusMonitor : public IStatusMonitor
{
public:
    explicit CliStatusMonitor(Console &console);

    // --- the run's account ---------------------------------------------------------------------
    // Starts the account of a run over these items (Waiting) and the clock of its rate.
    void beginRun(const QList<ItemRecord> &items);
    void itemBegan(int position);
    void itemPageFetched(int position, int statusCode, int socketError);
    void pictureDone(int position, const PictureOutcome &outcome);
    // The item's processing has returned: done, failed (its page or a picture), or stopped by a
    // cancel before its end.
    void itemEnded(int position);
    // Items whose processing has returned.
    int endedItems() const { return m_endedItems.load(); }

    QList<ItemRecord> items() const;
    RunTotals totals() const;
    ProgressState progress() const;
    // Redraws the progress line from progress().
    void refreshProgress();

    // --- IStatusMonitor ------------------------------------------------------------------------
    void setItemTotal(int total) override;
    void setOverallText(QString text) override;
    void itemStarted(QString itemName) override;
    // Crawl messages: the progress line on a terminal, a log line otherwise.
    void setStatusText(QString text) override;
    void reportProgress(quint32 workerId, QString item, QString message, int itemIndex, int done,
                        int total) override;
    void downloadStarted() override;
    // Ctrl+C: cancel, and closing for the crawl.
    void requestCancel() override;
    int isCancelRequested() override;
    void requestPause() override;
    int isPauseRequested() override;
    void resumeDownload() override;
    void resetFlags() override;
    void downloadFinished() override;
    int hasNoProgressWindow() override;
    void lock() override;
    void unlock() override;
    void detachProgressWindow() override;
    int isClosing() override;
    void showQueueCleared() override;
    void showQueue() override;

private:
    ItemRecord *recordLocked(int position);
    void logItemEnd(const ItemRecord &item);

    Console &m_console;
    std::atomic<int> m_cancel{0};
    std::atomic<int> m_pause{0};
    std::atomic<int> m_closing{0};
    std::recursive_mutex m_queueLock;

    mutable std::mutex m_mutex; // guards everything below
    QList<ItemRecord> m_items;
    QElapsedTimer m_clock;
    mutable std::deque<std::pair<qint64, qint64>> m_recentBytes; // (ms since start, bytes) of saved pictures
    std::atomic<int> m_endedItems{0};
};

} // namespace gleanshot::cli
