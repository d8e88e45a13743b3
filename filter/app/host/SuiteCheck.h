// What the suite tests and warnings of the host utility layer share.
#pragma once

#include "win32/win_base.h"

#include <cstdint>

// True when the suite exists at exactly the required version. A newer
// version is refused and sets `newer` (its routines may have changed
// meaning); an older one, or no suite, leaves it clear.
inline bool SuiteAtVersion(const void* procs, std::int16_t version, std::int16_t required,
                           bool* newer) {
    if (newer != nullptr) *newer = false;
    if (procs == nullptr) return false;
    if (version > required) {
        if (newer != nullptr) *newer = true;
        return false;
    }
    return version == required;
}

// Nothing when the test passed; otherwise the warning (16993 when the
// host's suite is newer, else 16992) naming `version` as ^0, and false.
bool WarnUnlessPassed(bool passed, bool newer, HINSTANCE instance, const char* version);
