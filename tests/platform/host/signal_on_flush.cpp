// Preloaded into a program under test: the flush to disk of a file whose
// path holds $SIGNAL_ON_FLUSH_PATH first sends the process the signal
// $SIGNAL_ON_FLUSH_NUMBER, as a user's Ctrl-C or a kill arriving while the
// file is written would, and gives it a few seconds to act. Other flushes go
// to the C library as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fsync(int fd) {
    const char *wanted = std::getenv("SIGNAL_ON_FLUSH_PATH");
    const char *number = std::getenv("SIGNAL_ON_FLUSH_NUMBER");
    if (wanted != nullptr && number != nullptr) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char path[4096] = {};
        const ssize_t length = readlink(link, path, sizeof path - 1);
        if (length > 0 && std::strstr(path, wanted) != nullptr) {
            kill(getpid(), std::atoi(number));
            for (int wait = 0; wait < 500; ++wait)
                usleep(10000);
        }
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return next != nullptr ? next(fd) : -1;
}
