// VSettingsLock: the lock of the settings folder, held by a save for the
// length of its read-merge-write of the settings files, so that two runs
// that save at once each read what the other saved rather than write over
// it. It is a file of its own in the folder (kFileName), locked whole.
//
// A save waits for the lock while another process holds it, up to the wait
// limit (ten minutes: a host that puts the settings files in place with its
// own outputs holds the lock until then, through its render); after that the
// lock is not had and Failure tells why. The lock goes with the object,
// later when the system holds the files it guards to put them in place.
#pragma once

#include "win32/win_base.h"

#include <chrono>
#include <string>

class VSettingsLock {
public:
    static constexpr const char* kFileName = "Quintara 3D Emberline Settings Lock";
    static constexpr std::chrono::milliseconds kWaitLimit{600000};

    // Takes the lock, waiting up to `waitLimit` for it.
    explicit VSettingsLock(std::chrono::milliseconds waitLimit = kWaitLimit);
    ~VSettingsLock();
    VSettingsLock(const VSettingsLock&) = delete;
    VSettingsLock& operator=(const VSettingsLock&) = delete;

    bool IsHeld() const { return fHeld; }
    // The lock file's full path.
    const std::string& Path() const { return fPath; }
    // Why the lock is not held, in words for the user ("" while it is).
    const std::string& Failure() const { return fFailure; }

private:
    HANDLE fHandle = nullptr;
    bool fHeld = false;
    std::string fPath;
    std::string fFailure;
};
