/* wn_input.cpp: what the window driver reads from the user: the interrupt
 * check (Ctrl-C typed into any window of the thread), the mouse state and
 * the wait for a change of it, and the image window's procedure, which
 * keeps the button flags and repaints from the first back buffer.
 *
 * Button flags: left down 1 / up 2 / double-click 4, middle 16 / 32 / 64,
 * right 256 / 512 / 1024; 0x2000 and 0x20000 are always set, 0x100000
 * marks a move seen by the wait and 0x200000 a cursor inside the client
 * area. */
#include "wn_vars.h"

#include "core/ss_interrupt.h"

namespace {

constexpr CtNat32 WN_MOVED = 0x100000u;
constexpr CtNat32 WN_INSIDE = 0x200000u;

/* A press sets its down bit (and the double-click bit for a double click)
 * and clears the up bit; a release the other way round. */
void button(CtNat32 shift, bool down, bool twice) {
  CtNat32 &f = wn_state->mouse_flags;
  const CtNat32 bits = 0x7u << shift;
  f &= ~bits;
  f |= (down ? 1u : 2u) << shift;
  if (twice) f |= 4u << shift;
}

void note_cursor(WnState *s, CtInt32 *x, CtInt32 *y) {
  POINT p{0, 0};
  GetCursorPos(&p);
  HWND w = s->display.window;
  if (w) ScreenToClient(w, &p);
  RECT r{};
  if (w) GetClientRect(w, &r);
  const bool inside = w && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  if (inside)
    s->mouse_flags |= WN_INSIDE;
  else
    s->mouse_flags &= ~WN_INSIDE;
  if (p.x != s->mouse_x || p.y != s->mouse_y) s->mouse_flags |= WN_MOVED;
  s->mouse_x = p.x;
  s->mouse_y = p.y;
  if (x) *x = p.x;
  if (y) *y = p.y;
}

bool interactive_with_window(const WnState *s) { return s->mode == 0 && s->display.window; }

} // namespace

CtStatus wn_check_interrupt(void) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) break;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    if (msg.message == WM_CHAR && msg.wParam == 3) {
      ss_interrupt_note();
      return CV_STATUS_INTERRUPTED;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

CtStatus wn_mouse_state(CtNat32 *buttons, CtInt32 *x, CtInt32 *y) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  if (!interactive_with_window(s)) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (buttons) *buttons = 0;
    if (x) *x = p.x;
    if (y) *y = p.y;
    return CV_STATUS_BAD_ARGUMENT;
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return CV_STATUS_BAD_ARGUMENT;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  note_cursor(s, x, y);
  s->mouse_flags &= ~WN_MOVED;
  if (buttons) *buttons = s->mouse_flags;
  return 0;
}

CtStatus wn_mouse_wait(CtNat32 *buttons, CtInt32 *x, CtInt32 *y, CtNat32 *changed) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  if (!interactive_with_window(s)) {
    if (changed) *changed = 0;
    return wn_mouse_state(buttons, x, y);
  }
  s->mouse_flags &= ~WN_MOVED;
  const CtNat32 at_entry = s->mouse_flags;
  CtInt32 px = s->mouse_x, py = s->mouse_y;
  for (;;) {
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) { /* the application is closing */
      PostQuitMessage(int(msg.wParam));
      if (changed) *changed = 0;
      if (buttons) *buttons = s->mouse_flags;
      return CV_STATUS_BAD_ARGUMENT;
    }
    /* Ctrl-C typed in a window of the thread ends the wait as it ends
     * any long operation (the interrupt check's answer). */
    if (msg.message == WM_CHAR && msg.wParam == 3) {
      ss_interrupt_note();
      if (changed) *changed = 0;
      if (buttons) *buttons = s->mouse_flags;
      return CV_STATUS_INTERRUPTED;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    note_cursor(s, &px, &py);
    if (s->mouse_flags != at_entry) break;
  }
  if (buttons) *buttons = s->mouse_flags;
  if (x) *x = px;
  if (y) *y = py;
  if (changed) *changed = s->mouse_flags ^ at_entry;
  return 0;
}

LRESULT wn_image_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WnState *s = wn_state;
  if (!s || hwnd != s->display.window) return DefWindowProcA(hwnd, message, wparam, lparam);
  WnDisplay &d = s->display;
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK: {
    const bool twice =
        message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    const CtNat32 shift = message <= WM_LBUTTONDBLCLK ? 0 : message >= WM_MBUTTONDOWN ? 4 : 8;
    button(shift, true, twice);
    SetCapture(hwnd);
    return 0;
  }
  case WM_LBUTTONUP:
  case WM_MBUTTONUP:
  case WM_RBUTTONUP: {
    const CtNat32 shift = message == WM_LBUTTONUP ? 0 : message == WM_MBUTTONUP ? 4 : 8;
    button(shift, false, false);
    ReleaseCapture();
    return 0;
  }
  case WM_SETFOCUS: s->focus = CV_TRUE; return 0;
  case WM_KILLFOCUS: s->focus = CV_FALSE; return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (!s->direct_active && d.memory_dc[0]) wn_redraw();
    return 0;
  }
  case WM_ERASEBKGND: {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wparam), &r,
             s->direct_active || !d.background_brush
                 ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                 : d.background_brush);
    return 1;
  }
  case WM_SIZE: /* the picture scales to the client area */
    if (s->mode == 0 && d.window_dc && LOWORD(lparam) > 0 && HIWORD(lparam) > 0)
      SetViewportExtEx(d.window_dc, LOWORD(lparam), HIWORD(lparam), nullptr);
    return 0;
  case WM_WINDOWPOSCHANGING: { /* no larger than the picture, in its aspect ratio */
    WINDOWPOS *pos = reinterpret_cast<WINDOWPOS *>(lparam);
    if (pos && !(pos->flags & SWP_NOSIZE) && d.width && d.height) {
      RECT frame{0, 0, 0, 0};
      AdjustWindowRect(&frame, DWORD(GetWindowLongA(hwnd, GWL_STYLE)), FALSE);
      const CtInt32 fw = frame.right - frame.left, fh = frame.bottom - frame.top;
      const double across = double(pos->cx > fw ? pos->cx - fw : 0) / d.width;
      const double down = double(pos->cy > fh ? pos->cy - fh : 0) / d.height;
      const double scale = across < down ? (across < 1 ? across : 1) : (down < 1 ? down : 1);
      pos->cx = fw + CtInt32(d.width * scale + 0.5);
      pos->cy = fh + CtInt32(d.height * scale + 0.5);
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }
  case WM_GETMINMAXINFO: {
    MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lparam);
    if (info && d.width && d.height) {
      RECT frame{0, 0, CtInt32(d.width), CtInt32(d.height)};
      AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
      info->ptMaxTrackSize.x = frame.right - frame.left;
      info->ptMaxTrackSize.y = frame.bottom - frame.top;
    }
    return 0;
  }
  case WM_PALETTECHANGED:
    if (reinterpret_cast<HWND>(wparam) == hwnd) return 0;
    [[fallthrough]];
  case WM_QUERYNEWPALETTE:
    if (d.window_dc && d.palette) {
      SelectPalette(d.window_dc, d.palette, FALSE);
      if (RealizePalette(d.window_dc) > 0) InvalidateRect(hwnd, nullptr, FALSE);
    }
    return message == WM_QUERYNEWPALETTE;
  case WM_CLOSE: /* the driver forgets the window and destroys it */
  case WM_DESTROY:
    if (s->direct_active) wn_direct_end();
    if (message == WM_DESTROY) d.own_window = CV_FALSE; /* going already */
    wn_release_window();
    return 0;
  default: return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}
