// Win32 stand-in: a module's resources, menus and keyboard accelerators.
//
// There are no resource files here. A library describes its resources as
// compiled-in tables (W32ResourceTable) and registers them under a module
// instance with W32RegisterModule; that instance is the handle its DLL entry
// keeps and passes to LoadStringA, DialogBoxParamA and the rest. A resource
// is named by a string (compared without case; "#123" means the number 123)
// or by a number made with MAKEINTRESOURCEA.
//
// Dialog templates are records of the project's own: the dialog's style,
// caption, font and size in dialog units, and its items, each with a class
// name, text, id, style and rectangle. Bitmaps are drawn by a function of
// the module into a 32-bit top-down pixel buffer when they are loaded.
#pragma once

#include "win32/win_messages.h"

// Resource types for FindResourceA.
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)

// Accelerator flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Menu item flags.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_SEPARATOR 0x00000800L
#define MF_POPUP 0x00000010L

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL;

// One item of a dialog template. x, y, cx, cy are dialog units relative to
// the dialog's client area; WS_CHILD is implied. For an SS_BITMAP static the
// text names the bitmap resource.
typedef struct W32DialogItemTemplate {
    LPCSTR className;
    LPCSTR text;
    WORD id;
    DWORD style;
    SHORT x, y, cx, cy;
    DWORD exStyle;
} W32DialogItemTemplate;

// A dialog template: the client area is cx x cy dialog units; the window is
// that plus the frame its style asks for. x, y are relative to the owner's
// client area (the screen without owner) unless DS_CENTER centres it.
typedef struct W32DialogTemplate {
    LPCSTR name; // or MAKEINTRESOURCEA(id)
    DWORD style;
    DWORD exStyle;
    LPCSTR caption;
    LPCSTR fontName;
    WORD pointSize;
    SHORT x, y, cx, cy;
    const W32DialogItemTemplate *items;
    UINT itemCount;
} W32DialogTemplate;

typedef struct W32StringResource {
    UINT id;
    LPCSTR text;
} W32StringResource;

// A menu as a flat list of items; popups are not needed and not offered.
typedef struct W32MenuItemTemplate {
    LPCSTR text; // null for a separator
    UINT id;
} W32MenuItemTemplate;

typedef struct W32MenuTemplate {
    LPCSTR name;
    const W32MenuItemTemplate *items;
    UINT itemCount;
} W32MenuTemplate;

typedef struct W32AcceleratorTable {
    LPCSTR name;
    const ACCEL *entries;
    UINT count;
} W32AcceleratorTable;

// Draws the bitmap into width x height pixels 0x00RRGGBB, row 0 at the top.
typedef void (*W32BitmapPainter)(DWORD *pixels, INT width, INT height);

typedef struct W32BitmapResource {
    LPCSTR name;
    INT width;
    INT height;
    W32BitmapPainter paint;
} W32BitmapResource;

// Raw data under a type of the module's own ("STR ") or a numbered one.
typedef struct W32DataResource {
    LPCSTR type;
    LPCSTR name;
    const void *data;
    DWORD size;
} W32DataResource;

// A module's tables. Any count may be 0. The tables must outlive the
// registration.
typedef struct W32ResourceTable {
    const W32DialogTemplate *dialogs;
    UINT dialogCount;
    const W32StringResource *strings;
    UINT stringCount;
    const W32MenuTemplate *menus;
    UINT menuCount;
    const W32AcceleratorTable *accelerators;
    UINT acceleratorCount;
    const W32BitmapResource *bitmaps;
    UINT bitmapCount;
    const W32DataResource *data;
    UINT dataCount;
} W32ResourceTable;

extern "C" {
// Registers a module under its name (GetModuleHandleA finds it) and answers
// its instance handle; a second registration of the name fails (null).
HINSTANCE W32RegisterModule(LPCSTR moduleName, const W32ResourceTable *table);
// The font a dialog template naming this face and point size (0: 8) gets,
// for pictures drawn in a dialog's own letters; the caller deletes it.
HFONT W32CreateDialogFont(LPCSTR fontName, WORD pointSize);
BOOL W32UnregisterModule(HINSTANCE instance);
HMODULE GetModuleHandleA(LPCSTR moduleName);

// Copies at most max - 1 characters and a terminator; answers the number
// copied, 0 (and an empty buffer) when the string does not exist.
INT LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, INT max);

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
INT GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, INT position);
// Copies at most max - 1 characters; answers the number copied.
INT GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, INT max, UINT flags);

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(const ACCEL *entries, INT count);
BOOL DestroyAcceleratorTable(HACCEL accel);
// Virtual-key entries match WM_KEYDOWN and WM_SYSKEYDOWN with exactly their
// Shift, Ctrl and Alt state; character entries match WM_CHAR (case counts).
// A match sends WM_COMMAND (id, 1) to the window before it answers non-zero.
INT TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG *msg);

// Dialogs (RT_DIALOG: LockResource gives the W32DialogTemplate), bitmaps
// (RT_BITMAP: the W32BitmapResource), strings are not found this way; data
// resources by their own type.
HRSRC FindResourceA(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
}
