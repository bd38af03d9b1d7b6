// What ThreadSanitizer is told in every test program (read only in a -fsanitize=thread build;
// elsewhere nothing calls these). The functions themselves are not instrumented: the checker calls
// them while it starts, before it can check anything.
//
// Suppressions. Qt and the image libraries are not built with the checker, so it cannot see the
// ordering that Qt's own locks, semaphores and thread pool provide:
//  - the plumbing of a queued call, inlined from Qt's headers into our code (the slot object a
//    thread posts and the interface thread runs). What such a call carries is ordered by our own
//    mutexes (see vk::platform::callOnUiThread) and stays checked;
//  - what Qt's own code and the image decoders do through the checked C library calls (memcpy,
//    new, delete), for example in Qt's image thread pool, which converts and scales images in
//    pieces. Their plain memory accesses are not checked in any case; this makes the library calls
//    made from inside them unchecked as well.
//
// Options. Tests start nginx and the command-line program from threaded processes (fork, then
// exec at once), which the checker would otherwise refuse.
extern "C" __attribute__((visibility("default"), used, no_sanitize("thread"))) const char *
__tsan_default_suppressions()
{
    return "race_top:qobjectdefs_impl.h\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libpng16.so.16\n"
           "called_from_lib:libjpeg.so.62\n";
}

extern "C" __attribute__((visibility("default"), used, no_sanitize("thread"))) const char *
__tsan_default_options()
{
    return "die_after_fork=0";
}
