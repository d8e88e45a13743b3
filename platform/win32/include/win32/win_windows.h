// Win32 stand-in: window classes, windows, their geometry, focus and input state.
//
// Stands in for the window part of Win32 USER, headless: a window is a record
// with a class, a procedure, a rectangle, a parent or owner, a text, styles
// and window longs; nothing is drawn on a screen. Input reaches windows only
// through the message queue (win_messages.h), where tests and the host put
// what a user's keys and clicks would send.
//
// One window system per process, used from one thread. A handle is the
// address of a live record; a stale or foreign handle is refused with
// ERROR_INVALID_WINDOW_HANDLE instead of followed.
//
// Geometry: the desktop is 1024 x 768 pixels unless the stand-in is told
// otherwise (win_headless.h). Frames have fixed sizes: a caption is 18
// pixels high, a dialog frame (WS_DLGFRAME or DS_MODALFRAME) 3 pixels, a
// sizing frame 4, a border 1 and a client edge 2. A child's rectangle is kept
// relative to its parent's client area; a top-level window's on the screen.
#pragma once

#include "win32/win_base.h"

#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L

#define CW_USEDEFAULT ((INT)0x80000000)

// Window longs. The GWLP_ indices hold pointer-sized values and are read
// with GetWindowLongPtrA; GetWindowLongA refuses them on this 64-bit build.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos flags and the special insert-after windows.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOSENDCHANGING 0x0400
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// GetSystemMetrics indices.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXEDGE 45
#define SM_CYEDGE 46

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60 // to 0x69 for 9
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
// The keys of punctuation, by their place on a US keyboard.
#define VK_OEM_1 0xBA // ;:
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF   // /?
#define VK_OEM_3 0xC0   // `~
#define VK_OEM_4 0xDB   // [{
#define VK_OEM_5 0xDC   // \|
#define VK_OEM_6 0xDD   // ]}
#define VK_OEM_7 0xDE   // '"
#define VK_OEM_102 0xE2 // <> on the key beside the left Shift
// A key that only types characters (they come with WM_CHAR).
#define VK_PACKET 0xE7

// Stock cursors for LoadCursorA(NULL, ...).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
// Stock icons for LoadIconA(NULL, ...).
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_ERROR MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_INFORMATION MAKEINTRESOURCEA(32516)

// System colours, as brush values (colour index + 1) and GetSysColor indices.
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

// Handed to WM_CREATE in lParam.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT;

// Scroll bars of a window (WS_HSCROLL, WS_VSCROLL).
#define SB_HORZ 0
#define SB_VERT 1
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    INT nMin;
    INT nMax;
    UINT nPage;
    INT nPos;
    INT nTrackPos;
} SCROLLINFO;

extern "C" {
// Classes. Registering a name that is already registered by the same
// instance fails with ERROR_CLASS_ALREADY_EXISTS and changes nothing. The
// control classes (Button, Edit, Static, ComboBox, ListBox,
// msctls_updown32, SysTabControl32, tooltips_class32) always exist.
WORD RegisterClassExA(const WNDCLASSEXA *wc);
WORD RegisterClassA(const WNDCLASSA *wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA *wc);

// Creation sends WM_CREATE (-1 from the procedure destroys the window and
// answers null), then WM_SIZE and WM_MOVE; WS_VISIBLE shows it. For a child
// hMenu is its id. CW_USEDEFAULT places a top-level window at (0, 0) and
// sizes it at half the desktop.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, INT x, INT y, INT width,
                     INT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, INT x, INT y, INT width, INT height, HWND parent,
                   HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the windows it owns, then the window and its children: WM_DESTROY
// parent first, WM_NCDESTROY children first. Timers, capture, focus and
// queued messages of the destroyed windows go with them.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

LONG GetWindowLongA(HWND hwnd, INT index);
LONG SetWindowLongA(HWND hwnd, INT index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, INT index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, INT index, LONG_PTR value);

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
INT GetWindowTextA(HWND hwnd, LPSTR buffer, INT max);
INT GetWindowTextLengthA(HWND hwnd);

// GetParent answers the parent of a child and the owner of a popup.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow(void);
// The first top-level window of the class (null: any) and title (null:
// any); class names compare without case.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

BOOL GetWindowRect(HWND hwnd, RECT *rect);
BOOL GetClientRect(HWND hwnd, RECT *rect);
BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ScreenToClient(HWND hwnd, POINT *point);
BOOL ClientToScreen(HWND hwnd, POINT *point);
INT MapWindowPoints(HWND from, HWND to, POINT *points, UINT count);
BOOL MoveWindow(HWND hwnd, INT x, INT y, INT width, INT height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, INT x, INT y, INT cx, INT cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);

BOOL ShowWindow(HWND hwnd, INT command);
BOOL IsWindowVisible(HWND hwnd);
// Answers whether the window was disabled before the call.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow(void);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture(void);
HWND GetCapture(void);

// Keys are down when the high bit is set (the answer is negative). The state
// follows the key messages as the loop takes them from the queue.
SHORT GetKeyState(INT virtualKey);
SHORT GetAsyncKeyState(INT virtualKey);

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Stock icons only (modules carry none); null otherwise.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Answers the cursor it replaces.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
BOOL GetCursorPos(POINT *point);
BOOL SetCursorPos(INT x, INT y);

INT GetSystemMetrics(INT index);
DWORD GetSysColor(INT index);

// Painting: invalid windows get WM_PAINT when the queue is otherwise empty;
// BeginPaint validates the window.
BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT *rect);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint);

// Scroll bars. SetScrollInfo keeps the position within
// [nMin, nMax - max(nPage - 1, 0)] and answers it.
INT SetScrollInfo(HWND hwnd, INT bar, const SCROLLINFO *info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, INT bar, SCROLLINFO *info);
INT SetScrollPos(HWND hwnd, INT bar, INT pos, BOOL redraw);
INT GetScrollPos(HWND hwnd, INT bar);
BOOL SetScrollRange(HWND hwnd, INT bar, INT minPos, INT maxPos, BOOL redraw);
// Moves the children by (dx, dy) with SW_SCROLLCHILDREN and invalidates the
// window with SW_INVALIDATE.
INT ScrollWindowEx(HWND hwnd, INT dx, INT dy, const RECT *scroll, const RECT *clip, void *updateRegion, RECT *update,
                   UINT flags);

BOOL SetRect(RECT *rect, INT left, INT top, INT right, INT bottom);
BOOL PtInRect(const RECT *rect, POINT point);
}
