// Runs before the test program's application object is made: the engine's start-up settings, and
// the Chromium switches that keep it from reaching for outside services on this closed network.
#include "gleanshot/app/browser/BrowserEngine.h"

#include <QtGlobal>

namespace {

const bool kEnginePrepared = [] {
    prepareBrowserEngine();
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-background-networking --disable-component-update --disable-sync "
                "--no-first-run --disable-gpu --disable-quic");
    return true;
}();

} // namespace
