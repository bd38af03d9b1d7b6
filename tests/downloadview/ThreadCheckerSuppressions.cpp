// What ThreadSanitizer is told to leave aside in this program (read only in a -fsanitize=thread
// build; elsewhere nothing calls it). Qt is not built with the checker, so the checker cannot
// see the ordering that Qt's own semaphores and thread pool provide:
//  - what Qt's own code does through the checked C library calls (memcpy, new, delete) on
//    behalf of its image thread pool, which converts and scales images in pieces and orders
//    them with Qt's primitives. The plain memory accesses of Qt are not checked in any case;
//    this makes the library calls made from inside Qt unchecked as well.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
