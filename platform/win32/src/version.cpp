// Win32 stand-in: the system version.
#include "win32/win_modules.h"

#include <cstring>

// Reports a fixed system version, 4.0 build 1381 on the NT platform, if the caller's size field
// matches; that field is set again because memset clears it.
extern "C" BOOL GetVersionExA(OSVERSIONINFOA *info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 1381;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

static_assert(sizeof(OSVERSIONINFOA) == 148);
