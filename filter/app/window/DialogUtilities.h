// Dialog utilities shared by the main window and its panels.
#pragma once

#include "win32/win32.h"

// Centres the dialog over its owner window (the host's window).
void CenterDialog(HWND dialog, HWND owner);
