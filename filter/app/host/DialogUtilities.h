// Dialog utilities of the host utility layer: centring, buttons, items as
// counted strings and numbers, range alerts, and keeping the first error.
#pragma once

#include "win32/win_base.h"

#include <cstdint>

// Centres a window on its parent's client area (the desktop without a
// parent), a third of the free height from the top and shifted left by the
// caption height (two thirds of it without a system menu), kept on screen.
void CenterDialog(HWND window);
// The same over a given parent window (its parent or the desktop when null).
void CenterDialog(HWND window, HWND parent);

// The first id in [first, last] whose button is checked, else 0.
int GetCheckedRadio(HWND dialog, int first, int last);
void MakeDefaultAndFocus(HWND dialog, int id);
void SelectAllAndFocus(HWND dialog, int id);
void ShowDlgItem(HWND dialog, int id);
void HideDlgItem(HWND dialog, int id);
void ShowDlgItemIf(HWND dialog, int id, bool show);
void EnableDlgItem(HWND dialog, int id);
void DisableDlgItem(HWND dialog, int id);
void EnableDlgItemIf(HWND dialog, int id, bool enable);
// Turns a check box over; its new state.
bool ToggleCheck(HWND dialog, int id);

// The item's text (at most 255 characters) as a counted string.
void GetItemCounted(HWND dialog, int id, std::uint8_t* text);
// Sets the item's text from a counted string, cut to 254 characters.
void SetItemCounted(HWND dialog, int id, const std::uint8_t* text);

// Results of FetchInt and FetchReal.
enum FetchResult : int { kFetchValid = 0, kFetchOutOfRange = 1, kFetchNotANumber = 2 };

// The item as an integer: valid and within [minimum, maximum], out of range
// (with the value), or not a number (value 0).
int FetchInt(HWND dialog, int id, std::int32_t minimum, std::int32_t maximum, std::int32_t* value);
// Writes a double with `digits` fraction digits.
void StuffReal(HWND dialog, int id, double value, int digits);
// The item as a decimal number: an integer part, a full stop and a
// fraction; results as FetchInt.
int FetchReal(HWND dialog, int id, double minimum, double maximum, double* value);
// Clamps the value into the range (below the minimum gives the minimum,
// anything else the maximum), writes it, beeps, shows string `stringId`
// with the minimum as ^0 and the maximum as ^1, selects the field's text and
// focuses it.
void AlertIntRange(HWND dialog, int id, std::int32_t minimum, std::int32_t maximum,
                   std::int32_t* value, HINSTANCE instance, int stringId);
void AlertRealRange(HWND dialog, int id, double minimum, double maximum, double* value, int digits,
                    HINSTANCE instance);

inline bool NoError() {
    return false;
}
inline int AlwaysTrue() {
    return 1;
}
// True when `code` is 0; otherwise keeps it unless an error is already kept,
// and false.
bool KeepFirstError(std::int16_t* error, std::int16_t code);
// The flag form: a false flag keeps -128 (cancelled).
bool KeepFirstErrorFlag(std::int16_t* error, bool ok);
