// FilterProc: the dialog procedure of the main window. It builds the window
// on WM_INITDIALOG, routes keys, notifications and commands to the window
// object's handlers and ends the window by posting WM_QUIT with the outcome:
// 1 after a render, 2 after a cancel, 3 after a render (the preview or the
// final one) that was interrupted: an interrupted render cancels the run.
#pragma once

#include "win32/win32.h"

inline constexpr WPARAM kQuitAfterRender = 1;
inline constexpr WPARAM kQuitAfterCancel = 2;
inline constexpr WPARAM kQuitAfterInterrupt = 3;

// The main dialog while it exists (set at WM_INITDIALOG).
extern HWND gMainDialog;

INT_PTR FilterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The parameter block's run state becomes 0: a later Start without a
// Parameters call renders at once with the saved workspace.
void ClearRunState();
