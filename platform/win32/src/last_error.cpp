// Win32 stand-in: the last error code, kept per thread as Win32 keeps it.
#include "win32/win_base.h"

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

extern "C" DWORD GetLastError(void) { return t_last_error; }

extern "C" void SetLastError(DWORD code) { t_last_error = code; }
