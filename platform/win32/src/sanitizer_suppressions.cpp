// Leaks that the leak checker reports inside system libraries, not in this
// project: fontconfig keeps two blocks from parsing its configuration files
// when $XDG_CONFIG_HOME is set to some paths (the tests and emberline set it
// to a folder of their own), even after the configuration is destroyed.
// Built into the stand-in, which is the one user of fontconfig, so every
// program linked with it (tests, emberline) leaves them out of its report.
#if defined(__SANITIZE_ADDRESS__)
#define CV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_LEAK_CHECKED 1
#endif
#endif

#ifdef CV_LEAK_CHECKED
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
