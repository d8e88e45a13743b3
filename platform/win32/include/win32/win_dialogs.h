// Win32 stand-in: dialogs, dialog items and message boxes.
//
// A dialog is made from a template of a module's resource table
// (win_resources.h): a window of the dialog class whose items are child
// controls. Sizes in a template are dialog units; with the 8-point dialog
// font the base units are fixed at 6 x 13 pixels (x pixels = units * 6 / 4,
// y pixels = units * 13 / 8, rounded), and other point sizes scale them.
//
// Modal dialogs (DialogBoxParamA) disable their owner and run a loop of
// their own until EndDialog; the loop takes its input from the queue and,
// when that is empty, from the dialog's script (win_headless.h). A C++
// exception thrown by the dialog procedure ends the loop: the dialog is
// destroyed, its owner enabled again, and the exception passes on to the
// caller of DialogBoxParamA. Modeless dialogs (CreateDialogParamA) live in
// the caller's loop, which hands their messages to IsDialogMessageA.
//
// Keyboard in a dialog (IsDialogMessageA): Tab and Shift+Tab move the focus
// over the visible, enabled WS_TABSTOP items (an edit gets its whole text
// selected); the arrow keys move within a WS_GROUP group unless the focused
// control wants them; Enter sends WM_COMMAND with the focused push button's
// id, else the default id (DM_GETDEFID, IDOK when none is set); Escape sends
// IDCANCEL. A control that wants a key (WM_GETDLGCODE) gets it instead.
//
// Message boxes draw nothing: their answers come from the headless
// responder, which records every box shown (win_headless.h).
#pragma once

#include "win32/win_messages.h"

typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command ids of standard buttons and message box answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Dialog template styles.
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_SETFOREGROUND 0x0200L
#define DS_CENTER 0x0800L

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Dialog window longs: the procedure's answer to a message (the result of
// WM_NOTIFY), the dialog procedure, and a pointer-sized user value.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Message box types and flags.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L

extern "C" {
// Both answer null when the template is not in the module's table, an item's
// class does not exist, or WM_INITDIALOG's creation of the window fails.
// WM_INITDIALOG gets the first tab stop item in wParam and param in lParam;
// a TRUE answer puts the focus on that item.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// Answers the EndDialog value, or -1 when the dialog cannot be made or its
// loop ends by WM_QUIT (which is posted again for the loop outside).
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog's loop with the result; a modeless dialog is hidden
// (not destroyed) and its owner enabled.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND dialog, MSG *msg);
BOOL MapDialogRect(HWND dialog, RECT *rect);
LONG GetDialogBaseUnits(void);

HWND GetDlgItem(HWND dialog, INT id);
INT GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessageA(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, INT id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, INT id, LPSTR buffer, INT max);
BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, INT id, BOOL *translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, INT id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, INT id);
BOOL CheckRadioButton(HWND dialog, INT firstId, INT lastId, INT checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Answers the responder's scripted answer, else the default button's id
// (the box is then recorded as unscripted).
INT MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Counted and recorded, never heard.
BOOL MessageBeep(UINT type);
}
