/*
 * Writes log lines and a redrawn progress line straight to standard error. m_progress remembers
 * the line on screen, so logLine() can erase it, print above it and put it back.
 */
#include "gleanshot/cli/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace gleanshot::cli {

namespace {

// Returns to the first column and erases to the end of the row.
const QByteArray kClearLine = "\r\x1b[K";

} // namespace

Console::Console(bool interactive) : m_interactive(interactive) {}

int Console::width() const
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// The caller holds m_mutex. write() may take only part of the bytes, hence the loop; on an error
// the rest is dropped.
void Console::writeLocked(const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

void Console::logLine(const QString &text)
{
    std::lock_guard guard(m_mutex);
    QByteArray bytes;
    if (m_interactive && !m_progress.isEmpty())
        bytes += kClearLine;
    bytes += text.toUtf8() + '\n';
    if (m_interactive && !m_progress.isEmpty())
        bytes += m_progress.toUtf8();
    writeLocked(bytes);
}

void Console::showProgress(const QString &text)
{
    if (!m_interactive)
        return;
    std::lock_guard guard(m_mutex);
    m_progress = text;
    writeLocked(kClearLine + text.toUtf8());
}

void Console::clearProgress()
{
    if (!m_interactive)
        return;
    std::lock_guard guard(m_mutex);
    if (!m_progress.isEmpty())
        writeLocked(kClearLine);
    m_progress.clear();
}

} // namespace gleanshot::cli
