// Filling the controls of the main dialog and its panels when they open:
// combo boxes and tabs from menu resources, value ranges, bitmaps on
// buttons and statics, and the colour swatch buttons.
//
// A value field's allowed range is kept in the combo box's user data:
// minimum in the low, maximum in the high 16 bits.
#pragma once

#include "model/text/VSolidChar.h"
#include "win32/win32.h"

#include <initializer_list>

// Adds the menu's item strings to the combo box in menu order; then selects
// entry `index`, or with index -1 shows `value` as the field's number and
// answers -1.
int FillComboFromMenu(HWND dialog, int combo, int menu, int index, int value);
void SetComboValueRange(HWND dialog, int combo, int minimum, int maximum);
// The range a value field keeps (see SetComboValueRange).
void GetComboValueRange(HWND dialog, int combo, int& minimum, int& maximum);
void SetSpinRange(HWND dialog, int spin, int upper, int lower);
void SetEditTextLimited(HWND dialog, int edit, int limit, const char* text);
void SetCheckBox(HWND dialog, int id, bool checked);
void SetButtonBitmap(HWND dialog, int button, int bitmap, bool checked);
void SetStaticBitmap(HWND dialog, int control, int bitmap);
// A bitmap of the button's size painted with the colour, put on the button;
// throws 'nilP' when it cannot be made.
void SetColorSwatch(HWND dialog, int button, const VColour16& colour, bool checked);
void FillTabsFromMenu(HWND dialog, int tab, int menu);
// Takes the bitmaps off the buttons (or statics) and deletes them, when the
// dialog closes.
void ReleaseButtonBitmaps(HWND dialog, std::initializer_list<int> buttons);
void ReleaseStaticBitmaps(HWND dialog, std::initializer_list<int> statics);

// Paints the colour into the bitmap a swatch button carries; throws 'nilP'
// when the button has none.
void PaintColorSwatch(HWND dialog, int button, const VColour16& colour);
// A solid fill of the bitmap with the colour's high bytes.
void FillBitmapWithColour(HWND dialog, HBITMAP bitmap, int width, int height,
                          const VColour16& colour);
