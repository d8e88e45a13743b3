// Win32 stand-in: the characters a key press typed, as the display's
// keyboard and input method made them, kept from the press's WM_KEYDOWN
// until TranslateMessage makes them WM_CHAR (one a UTF-8 byte). The
// press's lParam names them in its scan-code byte: 0 names none, and
// TranslateMessage then types what the virtual key gives.
#pragma once

#include "win32/win_base.h"
#include "win32/win_messages.h"

#include <string>

namespace w32 {

// Keeps `text` for a key press; answers the press's lParam (repeat count 1).
LPARAM keep_key_text(const std::string &text);

// The characters kept for the press `msg` (WM_KEYDOWN or WM_SYSKEYDOWN),
// taken once; false when it names none.
bool take_key_text(const MSG &msg, std::string &text);

} // namespace w32
