// These tests start gleanshot-cli (and nginx) as child processes while loopback server threads
// run. ThreadSanitizer stops a process that forks with threads running unless told that this is
// expected; the children exec at once, so nothing runs in them under the fork.
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_options()
{
    return "die_after_fork=0";
}
