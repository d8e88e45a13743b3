// Win32 stand-in: the visible display.
//
// Headless is the default. A program asks for windows on an X server with
// W32UseX11Display, or by setting EMBERLINE_DISPLAY=x11 in the environment
// (read when the first top-level window is shown); when no X server answers
// it says so on stderr and stays headless. While windows show on the X server
// the desktop is the X screen's size unless the program set one.
//
// On the X server a shown top-level window is an X window of its client
// size showing the window's pixels with its children's over them, shown again on exposure and, after drawing into a window
// context, when the loop next waits or GdiFlush is called. Pointer and key
// events become mouse and key messages (double clicks for CS_DBLCLKS
// classes) for the capture window, else the window under the pointer (mouse)
// or the focus (keys), with the Shift, Ctrl and Alt state GetKeyState reads.
// A message loop with nothing to do waits on the X connection; closing the X
// window sends WM_CLOSE. A window with a sizing frame may be resized on the
// server within the client sizes its WM_GETMINMAXINFO allows; the size is
// offered to the window (WM_WINDOWPOSCHANGING, then WM_SIZE) and the X
// window takes the size the window kept.
#pragma once

#include "win32/win_base.h"

extern "C" {
// TRUE when the display is open (now or already); `displayName` null means
// $DISPLAY.
BOOL W32UseX11Display(LPCSTR displayName);
// The one way the platform opens an X connection (`displayName` null means
// $DISPLAY): a server that takes the connection and does not answer it
// within 5 seconds (a stopped server) is not waited on: null, said on
// stderr. Otherwise XOpenDisplay's answer.
struct _XDisplay;
struct _XDisplay *W32OpenXDisplay(LPCSTR displayName);
BOOL W32DisplayIsVisible(void);
// Closes the X windows and the connection; windows stay, headless.
void W32CloseDisplay(void);
// What the program does when the X server it shows on goes away (the
// connection breaks): `lost` is called with the server's name and must not
// return. Without one the program says so on stderr and exits with 1.
typedef void (*W32DisplayLostProc)(LPCSTR displayName);
void W32OnDisplayLost(W32DisplayLostProc lost);
// A person works the windows on the X server (on: TRUE). The clock then
// follows real time; a loop with nothing to do waits on the X connection
// until input comes or the next timer is due, for as long as that takes;
// and a message box or open-file dialog that no queued answer answers is
// asked of the person in a window of its own, modal to its owner, which
// takes the keyboard. Off (the default), nothing is asked of a person.
void W32SetLiveUser(BOOL on);
BOOL W32LiveUser(void);
// Reads the X events that come within `milliseconds` until one posts a
// message; the events after it wait for the next call, so that the keys'
// state GetKeyState answers is that of the message taken last. TRUE when a
// message was posted.
BOOL W32DisplayPump(DWORD milliseconds);
// A shown top-level window's pixels as composed (0x00RRGGBB, top row first)
// and as the X server shows them; FALSE unless the size matches. Both first
// paint the windows that wait for WM_PAINT, as a loop would. The server
// shows only what lies on its screen: the screenshot is black elsewhere.
// A request the server refuses is said on stderr and never ends the program.
BOOL W32ComposeWindow(HWND hwnd, DWORD *pixels, INT width, INT height);
BOOL W32DisplayScreenshot(HWND hwnd, DWORD *pixels, INT width, INT height);
// The X server's pixels of a shown top-level window's client area
// (headless, or for a window not on the server: its composed pixels), as
// above; FALSE unless the size is the client area's.
BOOL W32WindowPicture(HWND hwnd, DWORD *pixels, INT width, INT height);
// Writes that picture into the file `path` names as PNG (8-bit RGB), in
// place: FALSE with errno when it cannot. Programs write their
// screenshots through their output writer instead, which stages them.
BOOL W32WriteScreenshotPNG(HWND hwnd, LPCSTR path);
// The X connection (a Display *) and a top-level window's X window, for
// tests that send events as a person's input; null and 0 when headless.
void *W32X11Connection(void);
unsigned long W32X11WindowOf(HWND hwnd);
}
