// Win32 stand-in: messages, the message queue, the loop and timers.
//
// One queue per process. Posted messages wait in it in order; sent messages
// call the window procedure at once. When the queue holds no posted message
// the loop makes WM_PAINT for invalid windows, then WM_TIMER for timers that
// are due on the stand-in's clock, then WM_QUIT when PostQuitMessage asked
// for it.
//
// Headless waiting: the clock does not run by itself (win_headless.h moves
// it). A wait (GetMessageA, WaitMessage) on an empty queue first asks the
// running modal dialog's script, then the idle hook, for input; when neither
// gives any, nothing could ever arrive: the wait writes a diagnostic to
// stderr, records it, and posts WM_QUIT (code 0), so a loop never hangs.
//
// A C++ exception thrown by a window procedure passes through
// DispatchMessageA and SendMessageA to their caller unchanged.
#pragma once

#include "win32/win_windows.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_DRAWITEM 0x002B
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// A wheel turned: HIWORD(wParam) the signed turn in WHEEL_DELTA steps (away
// from the user positive), LOWORD(wParam) the MK_ flags, lParam the
// pointer's screen position. It goes to the window with the mouse capture,
// else to the one under the pointer.
#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
// An edit's text through the clipboard: the selection cut, copied, replaced
// by the clipboard's text, or deleted.
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// WM_GETMINMAXINFO's lParam.
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO;

// WM_WINDOWPOSCHANGING's lParam: the place a window is about to take; the
// window procedure may change it. DefWindowProc keeps a sizable top-level
// window within the tracking sizes its WM_GETMINMAXINFO answers.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    INT x;
    INT y;
    INT cx;
    INT cy;
    UINT flags;
} WINDOWPOS;

// Mouse key flags in wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_SIZE kinds and WM_SIZING edges.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// Scroll codes of WM_HSCROLL and WM_VSCROLL.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// PeekMessageA removal.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

extern "C" {
// Answers 0 when the message taken is WM_QUIT (msg->wParam holds the code),
// non-zero otherwise. Filters by window (and its children) and by range when
// given; WM_QUIT always passes the range filter.
BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Never waits: FALSE when no message matches.
BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL WaitMessage(void);
// A WM_KEYDOWN of a key with a character (letters, digits, space, Tab,
// Enter, Escape, Backspace; Shift and Caps Lock give capitals, Ctrl with a
// letter its control code) puts WM_CHAR at the front of the queue.
BOOL TranslateMessage(const MSG *msg);
// Calls the window's procedure; WM_TIMER with a TIMERPROC calls that instead.
LRESULT DispatchMessageA(const MSG *msg);

// A null hwnd posts a message to the thread (it reaches the loop, not a
// window).
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the code arrives once the posted messages before it are taken.
void PostQuitMessage(INT exitCode);
DWORD GetMessageTime(void);

// Timers run on the stand-in's clock. SetTimer answers the id (non-zero) or
// 0 on failure; setting an existing id of the window restarts it.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Milliseconds on the stand-in's clock.
DWORD GetTickCount(void);
}
