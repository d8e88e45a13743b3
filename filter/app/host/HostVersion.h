// Which image editor runs the filter, from the version block of the host
// program (the process's main module): its release stage, the system it
// was built for, its signature and its version.
#pragma once

#include "win32/win_base.h"

#include <cstdint>

struct HostVersionRecord {
    std::int32_t releaseStage = 0; // 0 debug, 2 pre-release, 3 release
    std::int32_t fileOSKind = 0;   // 11 for a DOS build, 10 for NT, else 12
    std::uint32_t signature = 0;   // 0 when the program is not recognised
    std::int32_t major = 0;
    std::int32_t minor = 0;
};

// The host signature whose name the program's internal name contains
// (ignoring case; the longest name that matches wins, so "PM65" is not
// taken for "PM6"); 0 when none does.
std::uint32_t HostSignatureOf(const char* internalName);
// Reads the running program's version block; false when it has none (the
// record is then all zero).
bool HostVersionInfo(HINSTANCE instance, HostVersionRecord& info);
// (major << 24) + (minor << 16), or-ed with the file-OS kind, when the
// running host belongs to the family that starts at `signature` ('ALD6'
// accepts 'ALD6' and 'AD65'); else 0.
std::uint32_t HostVersionForFamily(HINSTANCE instance, std::uint32_t signature);
