#pragma once
// Standard error as the command-line harvester writes to it: on a terminal one live progress line
// redrawn in place with log lines printed above it; otherwise plain log lines only. Safe from any
// thread.
#include <QString>

#include <mutex>

namespace gleanshot::cli {

class Console
{
public:
    // interactive: redraw a progress line (standard error is a terminal).
    explicit Console(bool interactive);

    bool isInteractive() const { return m_interactive; }
    // The terminal's width in columns (80 when it cannot be asked).
    int width() const;

    // One line of log text.
    void logLine(const QString &text);
    // Replaces the progress line (nothing when not interactive).
    void showProgress(const QString &text);
    // Removes the progress line, so that the next output starts on a clean line.
    void clearProgress();

private:
    void writeLocked(const QByteArray &bytes);

    const bool m_interactive;
    std::mutex m_mutex;
    QString m_progress;
};

} // namespace gleanshot::cli
