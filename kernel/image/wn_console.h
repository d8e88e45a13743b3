/* wn_console.h: the text console window of the window display driver.
 *
 * A window of 80 by 20 characters showing the text written with
 * ID_FUNC_TEXT_OUTPUT and reading a line for ID_FUNC_TEXT_INPUT, with line
 * editing, a ring of 100 lines of scroll-back and a recall history of 26
 * input lines. A line holds at most 159 bytes of text (and its NUL): it
 * ends there even when the window is wider, so that narrow characters
 * never overrun it or the history entries, which are copied bounded.
 */
#ifndef WN_CONSOLE_H
#define WN_CONSOLE_H

#include "cv.h"

#include <win32/win32.h>

#define WN_CONSOLE_LINES 100
#define WN_LINE_BYTES 160
#define WN_HISTORY 26
#define WN_MARGIN 10

/* Private messages that end an input. */
#define WN_INPUT_FULL 33789
#define WN_INPUT_CANCELLED 33790
#define WN_INPUT_LINE 33791

struct WnLine {
  WnLine *next, *previous;
  char text[WN_LINE_BYTES];
  CtInt32 length;      /* bytes of text, at most WN_LINE_BYTES - 1 */
  CtInt32 input_start; /* where the current input began */
  CtInt32 cursor;
};

struct WnConsole {
  HWND window;
  HDC dc;
  HBRUSH background;
  TEXTMETRICA metrics;
  RECT client;
  COLORREF text_colour;
  WnLine lines[WN_CONSOLE_LINES];
  WnLine *current;
  WnLine *first_visible; /* the top line of the view */
  CtInt32 used;          /* lines in use, at most WN_CONSOLE_LINES */
  CtInt32 scroll;        /* lines the view is above the end */
  CtInt32 pen_x, pen_y;
  CtBoolean input_active;
  char *buffer;
  CtInt32 capacity; /* size - 1 */
  CtInt32 typed;
  CtBoolean ending; /* an end message is posted: take it before anything else */
  CtInt32 held;     /* the character that found the buffer full, or -1 */
  char history[WN_HISTORY][WN_LINE_BYTES];
  CtInt32 history_next, history_count, history_recall;
  CtBoolean recalling;
  CtBoolean focus, caret;
  /* Lines the full view still has to scroll up by (WN_VIEW_STALE: the whole
   * view is to be repainted): new lines written to a full view are kept in
   * the ring and drawn together, by one scroll of the pixels and the new
   * lines' text, when the output has gone on for WN_FLUSH_MS since the last
   * drawing, when the flush timer fires (the loop is idle), or before
   * anything else is drawn or read. */
  CtInt32 pending;
  DWORD last_flush; /* the clock when the view was last brought up to date */
  CtBoolean flush_timer;
};

#define WN_VIEW_STALE 0x7FFFFFFF
#define WN_FLUSH_MS 40
#define WN_FLUSH_TIMER 0x5743

/* Made at the driver's initialise in interactive mode: 0 or 2. */
CtStatus wn_console_create(const char *title);
void wn_console_destroy(void);
LRESULT wn_console_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
CtStatus wn_text_output(const char *text);
/* Draws what output has left undrawn: the view then shows what a repaint
 * would draw. */
void wn_console_flush(void);
CtInt32 wn_text_input(char *buffer, CtInt32 size);

#endif /* WN_CONSOLE_H */
