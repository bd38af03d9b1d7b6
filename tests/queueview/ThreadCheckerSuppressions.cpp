// What ThreadSanitizer is told to leave aside in this program (read only in a -fsanitize=thread
// build). Qt is not built with the checker: painting and grabbing hand image work to Qt's own
// thread pool, ordered with Qt's own primitives, which the checker cannot see. The plain memory
// accesses of Qt are not checked in any case; this leaves unchecked also the C library calls
// (new, delete, malloc, free, memcpy) made from inside Qt's libraries. Our own code, the rows,
// the counters and the widgets' state, stays checked: workers and the interface thread meet only
// through std::atomic and the owner's (or the dialog's) mutex.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
