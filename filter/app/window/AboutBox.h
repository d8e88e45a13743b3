// The about picture (dialog 156): modal for the About selector and the
// logo, modeless as a splash while the main window opens.
#pragma once

#include "win32/win32.h"

INT_PTR AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the about box over the owner with the filter's module (true) or the
// owner's; true when it ended with 1 (OK or a left click).
bool ShowAboutBox(HWND owner, bool usePluginModule);
// The about box shown modelessly over the main dialog, painted before it
// returns.
HWND ShowSplash(HWND dialog);
