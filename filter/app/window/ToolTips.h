// The tool tips of the main dialog's tool buttons: one tool-tip window per
// button, made when the view area is laid out and destroyed when the main
// window closes.
#pragma once

#include "win32/win32.h"

inline constexpr int kToolTipCount = 17;

void CreateToolTips(HWND dialog);
void ActivateToolTips(bool on);
void DestroyToolTips();
// A tool-tip window for the control with the string's text, or null.
HWND CreateToolTip(HWND control, int stringId);
