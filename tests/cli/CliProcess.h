/*
 * Starts the program, waits for it with a limit and hands back exit state and output as one
 * CliResult. Tests that need nothing in between call run(); those that signal the child or change
 * the server's answers meanwhile call start() and then finish().
 */
#pragma once
// Runs gleanshot-cli as a child process with a home folder of its own, with bounded waits.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

struct CliResult
{
    // True only for a normal exit within the time limit; a timeout, a failed start or death by a
    // signal leaves it false.
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QStringList errorLines() const
    {
        return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString lastErrorLine() const
    {
        const QStringList lines = errorLines();
        return lines.isEmpty() ? QString() : lines.last();
    }
};

class CliProcess
{
public:
    // home: HOME of the child (its settings folder and documents folder lie below it).
    explicit CliProcess(const QString &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // Set as well as HOME because an inherited XDG_CONFIG_HOME would take precedence over
        // HOME/.config and lead the child to the real settings.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_process.setProcessEnvironment(environment);
    }
    ~CliProcess()
    {
        // Reached with a live child when finish() timed out or an assertion left the test early.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList &arguments)
    {
        // A failed start is not reported here; it shows as finished == false in finish().
        m_process.start(QStringLiteral(GLEANSHOT_CLI_PROGRAM), arguments);
        m_process.waitForStarted(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    CliResult finish(int timeoutMs = 60000)
    {
        CliResult result;
        // Waiting comes first: exit status, exit code and complete output exist only after the
        // end. After a timeout the child runs on until the destructor kills it.
        result.finished = m_process.waitForFinished(timeoutMs)
                          && m_process.exitStatus() == QProcess::NormalExit;
        result.exitCode = m_process.exitCode();
        result.out = m_process.readAllStandardOutput();
        result.err = m_process.readAllStandardError();
        return result;
    }

    static CliResult run(const QString &home, const QStringList &arguments, int timeoutMs = 60000)
    {
        CliProcess process(home);
        process.start(arguments);
        return process.finish(timeoutMs);
    }

private:
    QProcess m_process;
};
