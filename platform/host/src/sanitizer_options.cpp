// emberline's standard error is part of what it answers (tests compare it):
// under the leak checker, the list of suppressions used (the stand-in's,
// platform/win32/src/sanitizer_suppressions.cpp) stays out of it. The
// checker reads these options only from the program itself.
#if defined(__SANITIZE_ADDRESS__)
#define CV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_LEAK_CHECKED 1
#endif
#endif

#ifdef CV_LEAK_CHECKED
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_options() {
    return "print_suppressions=0";
}
#endif
