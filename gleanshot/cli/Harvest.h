#pragma once
// The three commands of gleanshot-cli, run on the main thread of a QCoreApplication. Each
// answers the program's exit code.
#include "gleanshot/cli/CliOptions.h"

namespace gleanshot::cli {

class Console;

enum ExitCode : int {
    kAllSucceeded = 0,
    kSomeFailed = 1,
    kBadArguments = 2,
    kNothingDone = 3,
    kInterrupted = 130,
};

// Loads the settings (--settings FILE, else init.cfg of the window program) into the
// process-wide store, then runs the command. Errors are one line on standard error.
int runCommand(const CliOptions &options, Console &console);

} // namespace gleanshot::cli
