// The two alerts every part of the filter uses: a string of the filter's
// string table in a task-modal box captioned "Emberline Alert".
#pragma once

#include "win32/win_windows.h"

// Stop icon and OK; at most 254 characters of the string. Answers the box's
// result.
int ShowAlert(int stringId, HWND owner);
// Exclamation icon, Yes and No; answers IDYES or IDNO.
int AskYesNo(int stringId, HWND owner);
