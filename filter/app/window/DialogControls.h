// Small routines over the items of a dialog: texts and strings, numbers
// typed with an optional unit after them ("45°"), combo box and button
// states, moving controls, and bitmaps with palettes. Each takes the dialog
// and a control id and works on that control; strings come from the
// dialog's own module.
#pragma once

#include "win32/win32.h"

#include <cstddef>
#include <cstdint>

int LoadDialogString(HWND dialog, int stringId, char* buffer, int size);
void SetDialogTitle(HWND dialog, int stringId);

HWND GetItem(HWND dialog, int id);
bool IsItemVisible(HWND dialog, int id);
void HideItem(HWND dialog, int id);
void ShowItem(HWND dialog, int id);
void ShowItemAs(HWND dialog, int id, int showCommand);
void EnableItem(HWND dialog, int id);
void DisableItem(HWND dialog, int id);
void EnableItemAs(HWND dialog, int id, bool enable);
bool IsItemEnabled(HWND dialog, int id);

// "%d" into the control with the caret after the text; false when the text
// could not be set.
bool SetItemInt(HWND dialog, int id, int value);
// Reads the field: an empty field answers 0 and leaves value alone; "-"
// gives 0 and answers 1; otherwise the number and the count of fields read:
// 1 for a bare number, 2 when a unit follows it (0 when no number leads).
int GetItemInt(HWND dialog, int id, int& value);
int GetItemFloat(HWND dialog, int id, float& value);
// Writes the value back (with a beep) unless the field already reads it.
void RestoreItemInt(HWND dialog, int id, int value);
// Moves the up-down control to the number its field shows (to `fallback`
// when the field holds none) and answers the position it took, within the
// control's range, so that a step of the control starts from the field.
int AlignSpinWithField(HWND dialog, int spin, int field, int fallback);

int GetComboSelection(HWND dialog, int id);
// The selected entry's text as a number; answers the selected index, or 0
// when the entry is empty.
int GetComboSelectionFloat(HWND dialog, int id, float& value);
void SetComboSelection(HWND dialog, int id, int index);
// A combo box's entries: their count, an entry inserted or deleted at an
// index, and an entry's text (empty when it does not fit in size bytes with
// its terminating zero).
int GetComboCount(HWND dialog, int id);
void InsertComboString(HWND dialog, int id, int index, const char* text);
void DeleteComboString(HWND dialog, int id, int index);
void GetComboString(HWND dialog, int id, int index, char* text, std::size_t size);

// Moves the control by (dx, dy) and grows it by (dw, dh), in the dialog's
// client coordinates; false when its rectangle cannot be read.
bool OffsetItem(HWND dialog, int id, int dx, int dy, int dw, int dh, bool repaint);

int GetItemText(HWND dialog, int id, char* buffer, int size);
void SetItemTextFromString(HWND dialog, int id, int stringId);
bool IsButtonChecked(HWND dialog, int id);
void SetButtonCheck(HWND dialog, int id, int state);
void SetDefaultButton(HWND dialog, int id);
void CheckItem(HWND dialog, int id);
void UncheckItem(HWND dialog, int id);
bool IsItemChecked(HWND dialog, int id);

// Draws the bitmap at (x, y) leaving the pixels of the transparent colour
// as they were.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent);
// A device-dependent bitmap of the resource with its palette realised on
// the screen; null when the resource is missing.
HBITMAP LoadBitmapWithPalette(HINSTANCE instance, LPCSTR name, HPALETTE* palette);
// The palette of a bitmap's colour table (up to 8 bits a pixel, or the
// header's used-colour count); null when there are no colours.
HPALETTE PaletteFromBitmapInfo(const BITMAPINFOHEADER* header, int* colourCount);
