// gleanshot-cli: the harvest of the gleanshot program without a window.
#include "gleanshot/cli/CliOptions.h"
#include "gleanshot/cli/Console.h"
#include "gleanshot/cli/Harvest.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Must exist before app.arguments() is read below.
    QCoreApplication app(argc, argv);
    using namespace gleanshot::cli;
    // mid(1) drops the program name, so the parser sees only the words after it.
    const ParsedCommandLine parsed = parseCommandLine(app.arguments().mid(1));
    // The terminal check is made on standard error, while help and version text go to standard
    // output; redirecting that text to a file does not change the result.
    Console console(::isatty(STDERR_FILENO) != 0);
    if (!parsed.error.isEmpty()) {
        console.logLine(QStringLiteral("gleanshot-cli: %1 (see gleanshot-cli --help)").arg(parsed.error));
        return kBadArguments;
    }
    if (parsed.options.command == Command::Help || parsed.options.command == Command::Version) {
        const QString text = parsed.options.command == Command::Help ? helpText() : versionText();
        std::fputs(text.toUtf8().constData(), stdout);
        return kAllSucceeded;
    }
    return runCommand(parsed.options, console);
}
