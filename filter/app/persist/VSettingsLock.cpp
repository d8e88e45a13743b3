// The settings folder's lock over the Win32 file lock.
#include "app/persist/VSettingsLock.h"

#include "app/persist/VPreferencesFile.h"
#include "win32/win_files.h"

#include <thread>

namespace {

// How often a waiting save asks for the lock again.
constexpr std::chrono::milliseconds kRetry{20};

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
    const auto until = std::chrono::steady_clock::now() + waitLimit;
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
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(kRetry);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count();
    fFailure = "another run saving its settings held it for more than " +
               (seconds > 0 ? std::to_string(seconds) + " seconds"
                            : std::to_string(waitLimit.count()) + " milliseconds");
}

VSettingsLock::~VSettingsLock() {
    if (fHandle) CloseHandle(fHandle);
}
