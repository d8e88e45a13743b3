// A thread that waits for the ending signals and ends the run by them.
#include "host/ending_signals.h"

#include "host/output_files.h"
#include "win32/win_files.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// The ending signals the program takes: those its parent left ignored
// (nohup, a shell's background job) stay ignored.
sigset_t ending_signals() {
    static const sigset_t taken = [] {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current = {};
            if (sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
                current.sa_handler == SIG_IGN)
                continue;
            sigaddset(&set, signal);
        }
        return set;
    }();
    return taken;
}

// Ends the program by `signal`, as its default action does.
[[noreturn]] void end_by(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal); // a handler installed meanwhile took it
}

void *take_signals(void *) {
    const sigset_t set = ending_signals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (AbandonOutputs()) {
            // A settings file the filter was writing whole stays as it was.
            W32RemoveTemporaryFiles();
            end_by(signal);
        }
    }
}

} // namespace

bool TakeEndingSignals(std::string &error) {
    const sigset_t set = ending_signals();
    std::signal(SIGPIPE, SIG_IGN);
    if (sigisemptyset(&set))
        return true;
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const int started = pthread_create(&thread, &attributes, take_signals, nullptr);
    pthread_attr_destroy(&attributes);
    if (started == 0)
        return true;
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    error = std::string("cannot watch for ending signals: ") + std::strerror(started);
    return false;
}

void TakeEndingSignals(const char *program) {
    HoldOutputs();
    std::string error;
    if (!TakeEndingSignals(error))
        std::fprintf(stderr, "%s: note: %s\n", program, error.c_str());
}

} // namespace host
