// The program itself, started as a user starts it: it comes up with its window and stays up until
// it is told to end. (As root the browser engine refuses to start unless the program prepares it
// before its application object exists.)
#include "support/IsolatedHome.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(ProgramStart, TheProgramComesUpAndStaysUpUntilItIsEnded)
{
    IsolatedHome home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The browser's first page is the marketplace; nothing may leave this machine in a test.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--proxy-server=127.0.0.1:9 --disable-background-networking"));
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(GLEANSHOT_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Up for four seconds: long enough for the engine's processes to start (or to fail).
    for (QDeadlineTimer deadline(4000); !deadline.hasExpired();) {
        ASSERT_FALSE(program.waitForFinished(50))
            << "the program ended early:\n" << program.readAll().toStdString();
    }
    const QByteArray output = program.readAll();
    EXPECT_FALSE(output.contains("without --no-sandbox is not supported")) << output.toStdString();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(15000));
}

} // namespace
