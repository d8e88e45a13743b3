// The main window's modal dialogs and modeless panels: naming a custom view
// or path, polygon options, options, deleting custom paths, the numeric
// controls panel and the help window.
#pragma once

#include "win32/win32.h"

#include <cstddef>

// Longest custom view or path name the dialogs return (and its buffer), in
// bytes.
inline constexpr std::size_t kCustomNameLength = 39;

// Copies a name into a buffer of kCustomNameLength + 1 bytes, cut between
// characters.
inline void CopyCustomName(char* to, const char* from) {
    const std::size_t n = W32WholeCharacterBytes(from, kCustomNameLength);
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    to[n] = '\0';
}

// True when OK was pressed with a non-empty name, which then replaces the
// caller's (a buffer of at least kCustomNameLength + 1 characters).
bool AskCustomViewName(HWND dialog, char* name);
bool AskCustomPathName(HWND dialog, char* name);
// True and the new values when OK was pressed (sides 3 to 20).
bool AskPolygonOptions(HWND dialog, bool& polygonNotStar, int& sides);
// Light icon size 2 (small), 3 or 4 (large) and the tool-tip switch; the
// values change only on OK, the answer is always true.
bool AskOptions(HWND dialog, bool& showToolTips, int& lightIconSize);
// Lists the custom paths of the path combo box; on OK the entries to delete
// carry item data 1. True on OK.
bool AskDeleteCustomPaths(HWND dialog, int pathCombo);

INT_PTR NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PolygonDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeletePathsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR NumericPanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
