// Alerts of the filter: a string of the filter's string table in a stop-icon,
// task-modal message box under the caption "Emberline Alert".
#pragma once

#include "win32/win_windows.h"

// Shows string `stringId` (at most 254 characters) owned by `owner` (may be
// null) and answers the box's result.
int ShowAlert(UINT stringId, HWND owner);
