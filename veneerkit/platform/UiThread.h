#pragma once
// Calls onto the user-interface thread: the stand-in for sending a window message from a worker.
//
// On the interface thread the call runs at once. From any other thread it is queued to the
// interface thread and the caller waits until it has run (or has been dropped because `context`
// was destroyed first). Every widget, pixmap or other interface object that a worker changes is
// changed through this helper; what crosses is a value (a decoded QImage, a row's texts).
//
// Rules, because the caller blocks:
//  - never call it while holding a lock that the interface thread may take (the interface thread
//    would wait for the lock while the caller waits for the interface thread);
//  - never call it from code that the interface thread waits for (a join, a pool destruction, a
//    busy wait on a flag): the interface thread must keep processing events while a worker may
//    be calling it;
//  - the interface thread's event loop must be running (or run later) for a worker's call to end.
#include "veneerkit/platform/VeneerkitExport.h"

#include <functional>

class QObject;

namespace vk::platform {

// True when the calling thread is the interface thread (the thread of the application object),
// or when there is no application object (a program without an interface thread).
VENEERKIT_API bool isUiThread();

// Runs `call` on the interface thread as described above. `context` is the object the call
// belongs to (usually the widget it changes); nullptr means the application object. Returns true
// when the call ran, false when it was dropped because the context went away first.
VENEERKIT_API bool callOnUiThread(QObject *context, const std::function<void()> &call);

} // namespace vk::platform
