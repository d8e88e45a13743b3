// Win32 stand-in: the seam between the window system and a visible display.
//
// Headless, every call here does nothing. With the X11 display on, a shown
// top-level window is an X window showing compose_window's pixels, and the
// message loop's wait reads the X connection.
#pragma once

#include "gdi_surface.h"
#include "user_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

// A window was shown, or hidden or destroyed (top-level or child).
void display_shown(Window *w);
void display_hidden(Window *w);
// The pixels of a window (or of one of its children) changed.
void display_changed(Window *w);
// Sends the gathered changes to the server.
void display_flush();
// Waits for X input and posts the messages it makes, at most `timeout`
// milliseconds (-1: until a message is posted); false when headless.
bool display_wait(int timeout);
// Takes the X input that has come and sends the gathered changes, without
// waiting (between two steps of a script, so that the server shows each
// step's outcome); true when the input posted a message.
bool display_refresh();
// Gives the desktop the X screen's size when windows show on an X server
// (now, or as the environment asks) and the program chose no desktop size.
void display_desktop();

// The window's client pixels with its visible children's drawn over them
// (each child's frame, then its own pixels, cut to its parent's client
// area), then the popups of its windows (a combo box's open list),
// 0x00RRGGBB, top row first.
void compose_window(Window *w, std::vector<uint32_t> &pixels, int &width, int &height);
// What a top-level window's X window shows: the composed client area and,
// right of and below it, the window's own scroll bars (the rest of its frame
// is the window manager's).
void compose_shown(Window *w, std::vector<uint32_t> &pixels, int &width, int &height);
// Sends WM_PAINT to the window and its visible descendants that need it,
// as a loop would before it waits.
void paint_pending(Window *w);
// Sends WM_PAINT to the window when it is visible and needs it (UpdateWindow
// without sending the pixels to the screen).
void update_window(Window *w);

// Pixels being composed, and the rectangle drawing may touch.
struct PixelCanvas {
    uint32_t *pixels;
    int width, height;
    RECT clip;
};
// A child window's frame and scroll bars, its window rectangle's top left
// at (x, y).
void draw_window_frame(const Window *w, PixelCanvas &canvas, int x, int y);
// The window's own scroll bars, right of and below its client area, whose
// top left is at (x, y).
void draw_scroll_bars(const Window *w, PixelCanvas &canvas, int x, int y);
// Where the parts of a scroll bar `length` long and `thickness` thick lie,
// from its start: the arrow buttons at both ends, `button` long, and the
// thumb (none when thumbEnd <= thumbStart), which travels `travel` pixels
// over `positions` scroll positions.
struct ScrollBarParts {
    LONG button = 0;
    LONG thumbStart = 0, thumbEnd = 0;
    LONG travel = 0;
    int positions = 0;
};
ScrollBarParts scroll_bar_parts(const ScrollBar &bar, LONG length, LONG thickness);
// A press, a move or a release of the left button (WM_LBUTTONDOWN,
// WM_MOUSEMOVE, WM_LBUTTONUP) at `at`, in the client coordinates of `w`:
// on one of w's own scroll bars (or while its thumb is dragged) it scrolls
// the window, as WM_VSCROLL and WM_HSCROLL posted to it, and is taken
// (true); elsewhere it is left to the window (false).
bool scroll_bar_mouse(Window *w, UINT message, POINT at);
// The clipboard on the server (the CLIPBOARD selection): `text` becomes
// what this program answers for it, owned through a shown window of its
// own, until another program takes it; nothing headless.
void display_selection_own(const std::string &text);
enum class SelectionRead {
    Read,    // the text was read (this program's own, or another's)
    Empty,   // the server's clipboard holds no text, or its owner did not answer
    Headless // no X server: the clipboard is the process's own
};
SelectionRead display_selection_read(std::string *text);

// The window's surface, sized to its client area (null for an empty one).
Surface *window_surface(Window *w);

} // namespace w32
