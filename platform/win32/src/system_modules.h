// Win32 stand-in: the system's own libraries as modules (GetModuleHandleA
// answers them by name; GetProcAddress finds the stand-in's functions in
// them by name).
#pragma once

#include "win32/win_modules.h"

namespace w32 {

// The module of a system library ("gdi32", with or without ".dll"), or null.
HMODULE system_module(LPCSTR name);
// A function of a system module, null (ERROR_PROC_NOT_FOUND set) when the
// module does not have it or a test hid it; `found` tells whether `module`
// is a system module at all.
FARPROC system_function(HMODULE module, LPCSTR name, bool *found);

} // namespace w32
