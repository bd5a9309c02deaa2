// Qt, QtDBus and libdbus are not built with the thread sanitizer: their threads synchronise through
// futexes it cannot see, so every message the session-bus thread hands over looks like a race.
// These programs use the bus on every test, so the sanitizer ignores calls made from modules it
// has not instrumented. Accesses in our own code are still checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif
