// The two alerts every part of the filter uses: a string of the filter's
// string table in a task-modal box captioned "Emberline Alert".
#pragma once

#include <initializer_list>
#include <string>

#include "win32/win_windows.h"

// Stop icon and OK; at most 254 characters of the string. Answers the box's
// result.
int ShowAlert(int stringId, HWND owner);
// The same box with a text of its own.
int ShowAlertText(const std::string& text, HWND owner);
// Exclamation icon, Yes and No; answers IDYES or IDNO.
int AskYesNo(int stringId, HWND owner);

// The string with "%1", "%2", ... replaced by the values in turn.
std::string FilledString(int stringId, std::initializer_list<std::string> values);
