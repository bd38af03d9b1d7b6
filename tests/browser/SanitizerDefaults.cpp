// Under AddressSanitizer: the browser engine is a prebuilt library whose own allocator frees
// objects with a sized delete of another type, and which keeps caches alive until the process
// ends. Those reports are about the engine, not this program, so this suite turns off the sized
// delete check and leaves the engine's and the font library's allocations out of the leak report.
// Without the sanitizer these functions are never called.
extern "C" {

__attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

__attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n";
}

} // extern "C"
