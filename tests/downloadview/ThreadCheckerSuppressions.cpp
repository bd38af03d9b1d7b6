// What ThreadSanitizer is told to leave aside in this program (read only in a -fsanitize=thread
// build; elsewhere nothing calls it). Qt is not built with the checker, so the checker cannot see
// the ordering of Qt's own thread pool, which paints the shown page and converts, scales and
// writes images in pieces on threads of its own: the C library calls (malloc, memcpy, delete)
// made from inside Qt and the image libraries it drives are left unchecked. The function runs
// while the checker starts, so it must not be checked itself.
extern "C" __attribute__((visibility("default"), no_sanitize("thread"))) const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libpng16.so.16\n"
           "called_from_lib:libjpeg.so.62\n";
}

// The end-to-end tests start nginx (fork and exec) from a process whose threads already run; the
// child only execs, so the checker may let it go on.
extern "C" __attribute__((visibility("default"), no_sanitize("thread"))) const char *__tsan_default_options()
{
    return "die_after_fork=0";
}
