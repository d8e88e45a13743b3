// Win32 stand-in: everything the filter and the kernel's window drivers call
// of the Win32 API, one header per area.
#pragma once

#include "win32/win_base.h"
#include "win32/win_gdi_objects.h"
#include "win32/win_gdi_text.h"
#include "win32/win_modules.h"
#include "win32/win_strings.h"
