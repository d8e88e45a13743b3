// Win32 stand-in: everything the filter and the kernel's window drivers call
// of the Win32 API, one header per area.
#pragma once

#include "win32/win_base.h"
#include "win32/win_carets.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_controls.h"
#include "win32/win_dialogs.h"
#include "win32/win_display.h"
#include "win32/win_files.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_dc.h"
#include "win32/win_gdi_lines.h"
#include "win32/win_gdi_objects.h"
#include "win32/win_gdi_palettes.h"
#include "win32/win_gdi_text.h"
#include "win32/win_gdi_textout.h"
#include "win32/win_memory.h"
#include "win32/win_messages.h"
#include "win32/win_modules.h"
#include "win32/win_resources.h"
#include "win32/win_strings.h"
#include "win32/win_windows.h"
