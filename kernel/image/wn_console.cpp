/* wn_console.cpp: the text console window of the window display driver:
 * text output, line input with editing keys, 100 lines of scroll-back and
 * a recall history of 26 lines.
 *
 * The view shows `rows` lines ending `scroll` lines above the current one;
 * the pen is on the current line, which the view shows whenever something
 * is written or typed. Input ends by one of three private messages posted
 * to the console window: line complete (Enter, or a full line), buffer
 * full (the character that did not fit is posted again for the next
 * read), and cancelled (Ctrl-C). */
#include "wn_vars.h"

#include <string.h>

namespace {

WnConsole &console() { return wn_state->console; }

CtInt32 line_height() {
  const TEXTMETRICA &m = console().metrics;
  const CtInt32 h = m.tmHeight + m.tmExternalLeading;
  return h > 0 ? h : 16;
}

CtInt32 view_rows() {
  const WnConsole &c = console();
  const CtInt32 rows = (c.client.bottom - c.client.top - 2 * WN_MARGIN) / line_height();
  return rows > 0 ? rows : 1;
}

CtInt32 visible_lines() {
  const WnConsole &c = console();
  return c.used < view_rows() ? c.used : view_rows();
}

/* The line `back` lines before the current one. */
WnLine *line_before(CtInt32 back) {
  WnLine *l = console().current;
  for (CtInt32 i = 0; i < back; i++) l = l->previous;
  return l;
}

void update_scroll_bar() {
  WnConsole &c = console();
  const CtInt32 range = c.used > view_rows() ? c.used - view_rows() : 0;
  SetScrollRange(c.window, SB_VERT, 0, range, FALSE);
  SetScrollPos(c.window, SB_VERT, range - c.scroll, TRUE);
}

void forget_pending() {
  WnConsole &c = console();
  c.pending = 0;
  c.last_flush = GetTickCount();
  if (c.flush_timer) KillTimer(c.window, WN_FLUSH_TIMER);
  c.flush_timer = CV_FALSE;
}

void repaint() {
  WnConsole &c = console();
  if (!c.dc) return;
  forget_pending();
  FillRect(c.dc, &c.client, c.background);
  const CtInt32 lh = line_height(), shown = visible_lines();
  const CtInt32 first_back = c.scroll + shown - 1;
  c.first_visible = line_before(first_back);
  WnLine *l = c.first_visible;
  for (CtInt32 k = 0; k < shown; k++, l = l->next)
    TextOutA(c.dc, WN_MARGIN, WN_MARGIN + k * lh, l->text, l->length);
  update_scroll_bar();
  GdiFlush();
}

void place_caret() {
  WnConsole &c = console();
  if (!c.caret) return;
  SetCaretPos(c.pen_x, c.pen_y);
  if (c.scroll == 0) ShowCaret(c.window);
}

void hide_caret() {
  WnConsole &c = console();
  if (c.caret) HideCaret(c.window);
}

/* Brings the view to the current line. */
void view_to_end() {
  WnConsole &c = console();
  if (c.scroll == 0) return;
  c.scroll = 0;
  repaint();
}

/* Brings a full view that new lines were written to up to date: the shown
 * lines' pixels move up by as many line heights, the freed rows are
 * cleared and the new lines' text drawn there, which leaves what a repaint
 * would draw (and nothing outside the lines drawn again). More new lines
 * than the view shows repaint it. The caret is hidden meanwhile so that its
 * inverted cell does not move with the text. */
void flush_pending() {
  WnConsole &c = console();
  if (!c.dc || c.pending == 0) return;
  const CtInt32 lh = line_height(), rows = view_rows();
  if (c.pending >= rows) {
    if (c.caret) HideCaret(c.window);
    repaint();
    if (c.caret) ShowCaret(c.window);
    return;
  }
  const CtInt32 n = c.pending;
  forget_pending();
  const CtInt32 width = c.client.right - c.client.left;
  if (c.caret) HideCaret(c.window);
  BitBlt(c.dc, c.client.left, WN_MARGIN, width, (rows - n) * lh, c.dc, c.client.left,
         WN_MARGIN + n * lh, SRCCOPY);
  const RECT freed{c.client.left, WN_MARGIN + (rows - n) * lh, c.client.right,
                   WN_MARGIN + rows * lh};
  FillRect(c.dc, &freed, c.background);
  WnLine *l = line_before(n - 1);
  for (CtInt32 k = rows - n; k < rows; k++, l = l->next)
    TextOutA(c.dc, WN_MARGIN, WN_MARGIN + k * lh, l->text, l->length);
  if (c.caret) ShowCaret(c.window);
  c.first_visible = line_before(rows - 1);
  update_scroll_bar();
  GdiFlush();
}

void new_line() {
  WnConsole &c = console();
  view_to_end();
  c.pen_x = WN_MARGIN;
  const bool full_view = c.used >= view_rows();
  if (c.used < WN_CONSOLE_LINES) c.used++;
  c.current = c.current->next;
  c.current->length = 0;
  c.current->input_start = 0;
  c.current->cursor = 0;
  c.current->text[0] = 0;
  if (full_view) {
    if (c.pending < view_rows()) c.pending++; /* drawn by flush_pending */
  } else {
    c.pen_y += line_height();
    update_scroll_bar();
  }
}

CtInt32 char_width(char ch) {
  INT w = 0;
  const UINT code = static_cast<unsigned char>(ch);
  if (!GetCharWidthA(console().dc, code, code, &w)) return 0;
  return w;
}

enum Drawn { WN_DRAWN, WN_LINE_FULL, WN_BUFFER_FULL };

/* Draws one printable character at the pen and stores it; while input is
 * active it is also typed into the caller's buffer. */
Drawn draw_char(char ch) {
  WnConsole &c = console();
  if (c.input_active && c.typed >= c.capacity) return WN_BUFFER_FULL;
  view_to_end();
  const CtInt32 w = char_width(ch);
  if (c.pending == 0) TextOutA(c.dc, c.pen_x, c.pen_y, &ch, 1);
  c.pen_x += w;
  WnLine *l = c.current;
  if (l->length < WN_LINE_BYTES - 1) {
    l->text[l->length++] = ch;
    l->text[l->length] = 0;
  }
  if (c.input_active) {
    c.buffer[c.typed++] = ch;
    c.buffer[c.typed] = 0;
  } else {
    l->input_start = l->length;
  }
  l->cursor = l->length;
  if (c.pen_x >= c.client.right - WN_MARGIN || l->length >= WN_LINE_BYTES - 1) {
    new_line();
    return WN_LINE_FULL;
  }
  return WN_DRAWN;
}

/* Erases the last typed character: drawn again in the background colour. */
void erase_last() {
  WnConsole &c = console();
  WnLine *l = c.current;
  if (c.typed == 0 || l->length <= l->input_start) return;
  view_to_end();
  flush_pending();
  const char ch = l->text[l->length - 1];
  c.pen_x -= char_width(ch);
  const COLORREF ink = SetTextColor(c.dc, GetSysColor(COLOR_WINDOW));
  TextOutA(c.dc, c.pen_x, c.pen_y, &ch, 1);
  SetTextColor(c.dc, ink);
  l->text[--l->length] = 0;
  l->cursor = l->length;
  c.buffer[--c.typed] = 0;
  GdiFlush();
}

void erase_input() {
  WnConsole &c = console();
  while (c.typed > 0 && c.current->length > c.current->input_start) erase_last();
}

void post(UINT message) {
  console().ending = CV_TRUE;
  PostMessageA(console().window, message, 0, 0);
}

/* Types a recalled history entry in place of the input. */
void recall(CtInt32 step) {
  WnConsole &c = console();
  if (!c.input_active || c.history_count == 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  const CtInt32 oldest = (c.history_next - c.history_count + WN_HISTORY) % WN_HISTORY;
  CtInt32 k; /* position among the kept entries, 0 the oldest */
  if (!c.recalling)
    k = step < 0 ? c.history_count - 1 : 0;
  else
    k = ((c.history_recall - oldest + WN_HISTORY) % WN_HISTORY + step + c.history_count) %
        c.history_count;
  c.history_recall = (oldest + k) % WN_HISTORY;
  c.recalling = CV_TRUE;
  erase_input();
  for (const char *p = c.history[c.history_recall]; *p; p++)
    if (draw_char(*p) != WN_DRAWN) break;
}

void add_history() {
  WnConsole &c = console();
  if (c.typed == 0) return;
  if (c.recalling && strncmp(c.history[c.history_recall], c.buffer, WN_LINE_BYTES) == 0) return;
  char *entry = c.history[c.history_next];
  strncpy(entry, c.buffer, WN_LINE_BYTES - 1);
  entry[WN_LINE_BYTES - 1] = 0;
  c.history_next = (c.history_next + 1) % WN_HISTORY;
  if (c.history_count < WN_HISTORY) c.history_count++;
}

void typed_char(WPARAM code) {
  WnConsole &c = console();
  if (!c.input_active || c.ending) return;
  switch (code) {
  case 3:
    erase_input();
    post(WN_INPUT_CANCELLED);
    return;
  case 8: erase_last(); return;
  case 13:
    new_line();
    flush_pending();
    post(WN_INPUT_LINE);
    return;
  case 27: erase_input(); return;
  default: break;
  }
  if (code < 32 || code == 127 || code > 255) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  switch (draw_char(static_cast<char>(code))) {
  case WN_BUFFER_FULL:
    post(WN_INPUT_FULL);
    c.held = CtInt32(code); /* read again by the next input */
    break;
  case WN_LINE_FULL: post(WN_INPUT_LINE); break;
  case WN_DRAWN: break;
  }
  flush_pending();
  place_caret();
}

void scroll_to(CtInt32 scroll) {
  WnConsole &c = console();
  const CtInt32 most = c.used > view_rows() ? c.used - view_rows() : 0;
  if (scroll < 0) scroll = 0;
  if (scroll > most) scroll = most;
  if (scroll == c.scroll) return;
  c.scroll = scroll;
  hide_caret();
  repaint();
  place_caret();
}

void key_down(WPARAM key) {
  WnConsole &c = console();
  switch (key) {
  case VK_PRIOR: scroll_to(c.scroll + view_rows()); break;
  case VK_NEXT: scroll_to(c.scroll - view_rows()); break;
  case VK_END: scroll_to(0); break;
  case VK_HOME: scroll_to(c.used); break;
  case VK_UP: recall(-1); break;
  case VK_DOWN: recall(+1); break;
  default: break;
  }
  flush_pending();
}

void vertical_scroll(WPARAM w) {
  WnConsole &c = console();
  const CtInt32 most = c.used > view_rows() ? c.used - view_rows() : 0;
  switch (LOWORD(w)) {
  case SB_LINEUP: scroll_to(c.scroll + 1); break;
  case SB_LINEDOWN: scroll_to(c.scroll - 1); break;
  case SB_PAGEUP: scroll_to(c.scroll + view_rows()); break;
  case SB_PAGEDOWN: scroll_to(c.scroll - view_rows()); break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION: scroll_to(most - CtInt32(HIWORD(w))); break;
  default: break;
  }
}

/* The window's size for a client area of 80 by 20 characters. */
void fit_window() {
  WnConsole &c = console();
  RECT r{0, 0, 80 * c.metrics.tmAveCharWidth + GetSystemMetrics(SM_CXVSCROLL) + 19,
         20 * line_height() + 19};
  const DWORD style = DWORD(GetWindowLongA(c.window, GWL_STYLE));
  AdjustWindowRect(&r, style, FALSE);
  const CtInt32 w = r.right - r.left, h = r.bottom - r.top;
  RECT now{};
  GetWindowRect(c.window, &now);
  if (now.right - now.left == w && now.bottom - now.top == h) return;
  CtInt32 x = now.left, y = now.top;
  const CtInt32 sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + w > sw) x = sw - w;
  if (y + h > sh) y = sh - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(c.window, x, y, w, h, TRUE);
}

} // namespace

LRESULT wn_console_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WnState *s = wn_state;
  if (!s || hwnd != s->console.window || !s->console.dc)
    return DefWindowProcA(hwnd, message, wparam, lparam);
  WnConsole &c = s->console;
  switch (message) {
  case WM_CHAR: typed_char(wparam); return 0;
  case WM_KEYDOWN: key_down(wparam); return 0;
  case WM_VSCROLL: vertical_scroll(wparam); return 0;
  case WM_SIZE:
    if (wparam != SIZE_MINIMIZED) {
      fit_window();
      GetClientRect(hwnd, &c.client);
    }
    return 0;
  case WM_SETFOCUS:
    c.focus = CV_TRUE;
    if (c.scroll == 0) {
      c.caret = CreateCaret(hwnd, nullptr, 1, line_height()) != 0;
      place_caret();
    }
    return 0;
  case WM_KILLFOCUS:
    c.focus = CV_FALSE;
    if (c.caret) {
      HideCaret(hwnd);
      DestroyCaret();
      c.caret = CV_FALSE;
    }
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    repaint();
    return 0;
  }
  case WM_ERASEBKGND: return 1;
  case WM_TIMER:
    if (wparam == WN_FLUSH_TIMER) flush_pending();
    return 0;
  case WM_CLOSE: PostQuitMessage(0); return 0;
  case WM_SYSCOLORCHANGE: {
    c.text_colour = GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(c.dc, c.text_colour);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    if (brush) {
      DeleteObject(c.background);
      c.background = brush;
    }
    return 0;
  }
  default: return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

CtStatus wn_console_create(const char *title) {
  WnState *s = wn_state;
  WnConsole &c = s->console;
  for (CtInt32 i = 0; i < WN_CONSOLE_LINES; i++) {
    c.lines[i].next = &c.lines[(i + 1) % WN_CONSOLE_LINES];
    c.lines[i].previous = &c.lines[(i + WN_CONSOLE_LINES - 1) % WN_CONSOLE_LINES];
  }
  c.current = c.first_visible = &c.lines[0];
  c.used = 1;
  c.held = -1;
  c.pen_x = c.pen_y = WN_MARGIN;
  c.background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  if (!c.background) return CV_STATUS_FAILED;
  c.window = CreateWindowA(s->text_class, title ? title : "Corvane Application",
                           WS_CAPTION | WS_VSCROLL | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                           CW_USEDEFAULT, 640, 400, nullptr, nullptr, s->instance, nullptr);
  if (!c.window) return CV_STATUS_FAILED;
  c.dc = GetDC(c.window);
  if (!c.dc) return CV_STATUS_FAILED;
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  SetBkMode(c.dc, TRANSPARENT);
  c.text_colour = GetSysColor(COLOR_WINDOWTEXT);
  SetTextColor(c.dc, c.text_colour);
  GetTextMetricsA(c.dc, &c.metrics);
  fit_window();
  GetClientRect(c.window, &c.client);
  ShowWindow(c.window, SW_SHOW);
  UpdateWindow(c.window);
  return 0;
}

void wn_console_destroy(void) {
  WnState *s = wn_state;
  if (!s) return;
  WnConsole &c = s->console;
  HWND window = c.window;
  if (c.flush_timer && window) KillTimer(window, WN_FLUSH_TIMER);
  c.flush_timer = CV_FALSE;
  c.pending = 0;
  if (c.caret) DestroyCaret();
  c.caret = CV_FALSE;
  if (c.dc) ReleaseDC(window, c.dc);
  c.dc = nullptr;
  c.window = nullptr;
  if (window && IsWindow(window)) DestroyWindow(window);
  if (c.background) DeleteObject(c.background);
  c.background = nullptr;
}

CtStatus wn_text_output(const char *text) {
  WnState *s = wn_state;
  if (!s || s->mode != 0 || !s->console.dc) return CV_STATUS_BAD_ARGUMENT;
  if (!text) return 0;
  WnConsole &c = s->console;
  if (c.focus) hide_caret();
  for (const char *p = text; *p; p++) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    if (ch == '\t') continue;
    if (ch == '\n' || ch == '\r') {
      new_line();
    } else if (ch >= 32 && ch <= 126) {
      const bool was_input = c.input_active;
      c.input_active = CV_FALSE; /* output is not typed input */
      draw_char(static_cast<char>(ch));
      c.input_active = was_input;
    } else {
      MessageBeep(MB_ICONEXCLAMATION);
    }
  }
  // Many short outputs in a row are drawn together: at most once each
  // WN_FLUSH_MS, and when the loop is next idle (the timer).
  if (c.pending != 0) {
    if (GetTickCount() - c.last_flush >= WN_FLUSH_MS) {
      flush_pending();
    } else if (!c.flush_timer) {
      c.flush_timer = SetTimer(c.window, WN_FLUSH_TIMER, WN_FLUSH_MS, nullptr) != 0;
      if (!c.flush_timer) flush_pending(); /* no timer: drawn at once */
    }
  }
  GdiFlush();
  place_caret();
  return 0;
}

void wn_console_flush(void) {
  if (wn_state && wn_state->mode == 0) flush_pending();
}

CtInt32 wn_text_input(char *buffer, CtInt32 size) {
  WnState *s = wn_state;
  if (!s || s->mode != 0 || !s->console.dc) return -1;
  if (!buffer) return -1;
  if (size < 2) {
    if (size == 1) buffer[0] = 0;
    return 0;
  }
  WnConsole &c = s->console;
  buffer[0] = 0;
  c.buffer = buffer;
  c.capacity = size - 1;
  c.typed = 0;
  c.recalling = CV_FALSE;
  c.current->input_start = c.current->length;
  flush_pending();
  c.input_active = CV_TRUE;
  c.ending = CV_FALSE;
  place_caret();
  if (c.held >= 0) {
    const WPARAM held = WPARAM(c.held);
    c.held = -1;
    typed_char(held);
  }
  CtInt32 answer = -1;
  for (;;) {
    MSG msg;
    if (c.ending) { /* the end message first, the keys behind it stay queued */
      if (!PeekMessageA(&msg, c.window, WN_INPUT_FULL, WN_INPUT_LINE, PM_REMOVE)) {
        c.ending = CV_FALSE;
        continue;
      }
      if (msg.message == WM_QUIT) {
        PostQuitMessage(int(msg.wParam));
        break;
      }
    } else if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      WaitMessage();
      continue;
    }
    if (!c.ending) {
      if (msg.message == WM_QUIT) break; /* left in the queue */
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    }
    if (msg.message == WN_INPUT_CANCELLED) break;
    if (msg.message == WN_INPUT_LINE || msg.message == WN_INPUT_FULL) {
      add_history();
      answer = msg.message == WN_INPUT_LINE ? c.typed : size;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  c.input_active = CV_FALSE;
  c.ending = CV_FALSE;
  c.recalling = CV_FALSE;
  c.buffer = nullptr;
  return answer;
}
