// What ThreadSanitizer is told to leave aside in every test program (read only in a
// -fsanitize=thread build; elsewhere nothing calls it). Qt is not built with the checker, so it
// cannot see the ordering that Qt's own locks, semaphores and thread pool provide:
//  - the plumbing of a queued call, inlined from Qt's headers into our code (the slot object a
//    thread posts and the interface thread runs). What such a call carries is ordered by our own
//    mutexes (see vk::platform::callOnUiThread) and stays checked;
//  - what Qt's own code does through the checked C library calls (memcpy, new, delete), for
//    example for its image thread pool, which converts and scales images in pieces and orders
//    them with Qt's primitives. Qt's plain memory accesses are not checked in any case; this
//    makes the library calls made from inside Qt unchecked as well.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "race_top:qobjectdefs_impl.h\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
