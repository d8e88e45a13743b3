// The main window: while Start runs, the filter shows the modeless dialog
// KESTREL owned by the host's window and runs a message loop of its own
// until the dialog posts its quit message (1 after a render, 2 after a
// cancel, 3 after an interrupted render). Inside the dialog, a child window of class "qd3d" carries the
// interactive 3D view: it paints the view and feeds mouse input to the
// view's tools.
#pragma once

#include "win32/win32.h"

#include <cstdint>

class VKestrelView;
class VKestrelWindow_Win;

// The window object of the current main dialog (null between runs), and
// its view.
extern VKestrelWindow_Win* gWindowObject;
extern VKestrelView* gMainView;
// 1 while a press in the view is being tracked.
extern std::uint8_t gViewCapturing;
// Set by the accelerator handler: 1 when it acted on the last accelerator.
extern std::uint8_t gAcceleratorUsed;
// The modeless numeric controls panel and help window, or null.
extern HWND gNumericPanel;
extern HWND gHelpWindow;

inline constexpr const char* kViewWindowClass = "qd3d";

// Makes the child window and the window object unless one exists; answers
// the window object.
VKestrelWindow_Win* CreateViewWindow(HWND dialog, HINSTANCE instance);
LRESULT ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Ends a press in the view that is being tracked, as a button up at its last
// point, before a key acts on the scene or the tools; the button's own up
// then finds nothing to end.
void EndViewCapture();

// Destroys the window object (if any) and clears gWindowObject and gMainView.
void DestroyWindowObject();

// How the main dialog ended: closed without a render (cancelled, or refused
// with an alert), with a render into the host image, or with a render the
// kernel reported interrupted (the host image untouched).
enum class WindowOutcome { Closed, Rendered, Interrupted };

// Runs the main dialog over the host's window (the first word of the
// platform data). An exception from a handler leaves nothing behind (host
// window enabled, dialog, panels and tool tips gone, no window object) and
// passes on.
WindowOutcome RunMainWindow(void* platformData, std::int16_t runState);
