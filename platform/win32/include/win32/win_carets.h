// Win32 stand-in: the caret.
//
// One caret per thread, owned by one window: CreateCaret makes it (hidden),
// ShowCaret and HideCaret count (it shows at a count of zero after as many
// shows as hides and one more show), DestroyCaret removes it. A shown
// caret is its rectangle inverted in the owner's client pixels (it does not
// blink); BeginPaint hides the owner's caret and EndPaint shows it again.
// W32GetCaret tells a test where it is and whether it shows.
#pragma once

#include "win32/win_gdi_bitmaps.h"

typedef struct W32Caret {
    HWND owner;
    INT x, y, width, height;
    BOOL visible;
} W32Caret;

extern "C" {
// A null bitmap is a solid caret; width 0 takes the border width.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, INT width, INT height);
BOOL DestroyCaret(void);
// A null window means the caret's own window; another window fails.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(INT x, INT y);
BOOL GetCaretPos(POINT *point);
// FALSE when there is no caret.
BOOL W32GetCaret(W32Caret *caret);
}
