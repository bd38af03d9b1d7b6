// What ThreadSanitizer is told to leave aside in this program (read only in a -fsanitize=thread
// build; elsewhere nothing calls it). Qt is not built with the checker, so the checker cannot
// see the ordering that Qt's own semaphores and thread pool provide:
//  - the bookkeeping inside vk::platform::callOnUiThread (its queued call object and its "ran"
//    flag), ordered by the blocking queued connection's semaphore. Only reports whose innermost
//    frame lies in that file are left aside: the calls it carries (the item list's code) are
//    still checked, and the item list hands its calls over under a mutex of its own;
//  - what Qt's own code does through the checked C library calls (memcpy, new, delete) on
//    behalf of its image thread pool, which converts and scales images in pieces and orders
//    them with Qt's primitives. The plain memory accesses of Qt are not checked in any case;
//    this makes the library calls made from inside Qt unchecked as well.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "race_top:veneerkit/platform/UiThread.cpp\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
