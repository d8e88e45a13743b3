// The settings folder's lock over the Win32 file lock.
#include "app/persist/VSettingsLock.h"

#include "app/persist/VPreferencesFile.h"
#include "win32/win_files.h"

#include <errno.h>

#include <cstdio>
#include <thread>

namespace {

// How often a waiting save asks for the lock again.
constexpr std::chrono::milliseconds kRetry{20};
// How long a save waits before it says on standard error that it waits.
constexpr std::chrono::seconds kQuietWait{1};

// A wait limit in words: "10 minutes", "45 seconds", "250 milliseconds".
std::string InWords(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    if (ms % 60000 == 0 && ms >= 60000)
        return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    if (ms % 1000 == 0 && ms >= 1000)
        return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " milliseconds";
}

} // namespace

VSettingsLock::VSettingsLock(std::chrono::milliseconds waitLimit)
    : fPath(VPreferencesFile::PathOf(kFileName)) {
    if (fPath.empty()) {
        fFailure = "the settings folder cannot be had";
        return;
    }
    // Read access is all a lock needs: a folder that cannot be written still
    // gives an existing lock file.
    HANDLE h = CreateFileA(fPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fFailure = VPreferencesFile::ReasonOf(GetLastError());
        return;
    }
    fHandle = h;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + waitLimit;
    bool told = false;
    for (;;) {
        if (LockFileEx(fHandle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       nullptr)) {
            fHeld = true;
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            fFailure = VPreferencesFile::ReasonOf(GetLastError());
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        if (!told && now - start >= kQuietWait) {
            std::fprintf(
                stderr,
                "%s: waiting for the settings lock %s, which another run holds, for at most %s\n",
                program_invocation_short_name, fPath.c_str(), InWords(waitLimit).c_str());
            told = true;
        }
        std::this_thread::sleep_for(kRetry);
    }
    fFailure = "another run saving its settings held it for more than " + InWords(waitLimit);
}

VSettingsLock::~VSettingsLock() {
    if (fHandle) CloseHandle(fHandle);
}
