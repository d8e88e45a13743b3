/* wn_vars.h: the state of the window display driver "cvdrvwin" (module 30).
 *
 * One record per process, made by the module's initialise and freed by its
 * terminate: the text console, the mode, the mouse, the polyline and
 * polygon buffers, the screen's figures, and the display record (the image
 * window, its two back buffers, pens, brushes, the palette and colour cube,
 * the row bitmap and the image area). Direct output for the real-time
 * renderer keeps its own record (wn_direct.h).
 *
 * Coordinates: the back buffers have the window's client size and share
 * its coordinates; an image pixel (x, y) lies at (x - origin_x,
 * y - origin_y) in them, and the image area is the part of the client area
 * that rows and drawing may touch.
 */
#ifndef WN_VARS_H
#define WN_VARS_H

#include "cv.h"
#include "wn_console.h"

#include <win32/win32.h>

#define WN_POLYLINE_POINTS 1000
#define WN_POLYGON_START 25

enum WnMsg {
  WN_MSG_DISPLAY_NOT_BEGUN = 491, /* driver name */
  WN_MSG_NO_WINDOW = 492,         /* driver name */
  WN_MSG_SIZE_FROM_IMAGE = 493,   /* driver name, control name, value */
  WN_MSG_UNITS_SCALE_IGNORED = 592,
  WN_MSG_UNKNOWN_UNITS = 593,
  WN_MSG_NO_SCREEN_SIZE = 594,
};

/* The conversion kinds of the colour set-up. */
enum { WN_KIND_TRUE_COLOUR = 1, WN_KIND_CUBE = 3 };

struct WnDisplay {
  HWND parent; /* CV_CONTROL_DRIVER_WINDOW */
  HWND window; /* the window drawn into (own or the caller's) */
  CtBoolean own_window;
  HDC window_dc;
  HDC memory_dc[2];
  HBITMAP bitmap[2];
  HGDIOBJ old_bitmap[2];
  HPALETTE old_palette[3]; /* of the window DC and the two memory DCs */
  HPEN pen, frame_pen;
  HBRUSH brush, background_brush;
  COLORREF foreground_gdi, background_gdi;
  CtNat32 foreground_value, background_value;
  CtNat8 foreground_rgb[3], background_rgb[3]; /* as given; black until set */

  HPALETTE palette; /* CV_CONTROL_DRIVER_COLOUR_MAP or the driver's own */
  CtBoolean palette_created, palette_supplied;
  PALETTEENTRY *palette_entries; /* the cube's entries */
  CtBoolean palette_device;
  CtInt32 bits;       /* BITSPIXEL x PLANES */
  CtInt32 free_cells; /* SIZEPALETTE - NUMRESERVED */
  CtInt32 palette_size, reserved;
  CtInt32 screen_width, screen_height, screen_mm_width, screen_mm_height;

  CtInt32 levels; /* CV_CONTROL_DRIVER_RGB_SIZE */
  CtInt32 r_mult, g_mult, b_mult;
  CtInt32 colours_used, step, kind;
  CtInt32 conversion; /* CV_CONTROL_DRIVER_CONVERSION, -1 unset */
  float dither_amp;

  BITMAPINFO *row_header; /* header and colour table for one row */
  CtNat32 *row_buffer;    /* 32-bit cells */
  CtNat8 *row_packed;     /* the row as the bitmap holds it */
  CtInt32 row_width;

  CtNat32 width, height; /* the picture (0: from ImageBegin) */
  CtNat32 x_offset, y_offset;
  CtBoolean make_child;
  CtInt32 origin_x, origin_y;                      /* drawing origin */
  CtInt32 area_x, area_y, area_width, area_height; /* image area in the window */
  CtBoolean image_begun;

  float units_scale;
  CtInt32 logical_units;
};

struct WnState {
  HINSTANCE instance;
  OSVERSIONINFOA version;
  const char *text_class, *image_class, *child_class;
  CtNat32 mode;
  CtDriver driver;

  CtNat32 mouse_flags;
  CtInt32 mouse_x, mouse_y;
  CtBoolean focus;

  POINT *polyline; /* WN_POLYLINE_POINTS */
  CtInt32 polyline_count;
  POINT *polygon;
  CtInt32 polygon_capacity;

  CtInt32 screen_width, screen_height, border;
  double gamma; /* 0: not set */
  CtBoolean display_begun, buffering, conversion_changed, direct_active;
  CtInt32 direct_mode;

  WnConsole console;
  WnDisplay display;
};

/* The module's state; null while the module is not initialised. */
extern WnState *wn_state;

/* ---- shared by the driver's files ---- */
/* Posts a diagnostic of module 30 naming the driver, with an optional
 * control name and value. */
void wn_diag(CtStatus status, CtInt32 number, const char *control, CtInt32 value,
             CtBoolean with_value);

/* wn_display.cpp */
CtStatus wn_display_begin(void);
CtStatus wn_display_end(void);
CtStatus wn_set_foreground(const CtNat8 *rgb);
CtStatus wn_set_background(const CtNat8 *rgb);
CtStatus wn_colour_convert(CtNat8 *rgb);
void wn_select_palette(HDC dc, HPALETTE palette, HPALETTE *old);

/* wn_image.cpp */
CtStatus wn_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
CtStatus wn_image_end(void);
CtStatus wn_clear(void);
CtStatus wn_write_pixels(CtInt32 y, const CtNat32 *values);
CtStatus wn_redraw(void);
void wn_release_window(void);
/* The DC drawing goes to (the off-screen buffer when buffering) and whether
 * the window gets the same drawing. */
HDC wn_draw_dc(void);
/* Clips a DC's drawing to a rectangle in the driver's coordinates. */
void wn_set_clip(HDC dc, const RECT &r);
CtBoolean wn_draws_window(void);

/* wn_draw.cpp */
CtStatus wn_draw_line(const CtInt32 *start, const CtInt32 *end);
CtStatus wn_view_data(CtNat32 descriptor, CtInt32 count, const CtViewData *points);
CtStatus wn_flush_polyline(void);
CtStatus wn_set_logical_units(CtInt32 units);

/* wn_input.cpp */
CtStatus wn_check_interrupt(void);
CtStatus wn_mouse_state(CtNat32 *buttons, CtInt32 *x, CtInt32 *y);
CtStatus wn_mouse_wait(CtNat32 *buttons, CtInt32 *x, CtInt32 *y, CtNat32 *changed);
LRESULT wn_image_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

/* wn_direct.cpp */
CtStatus wn_direct_begin(void);
CtStatus wn_direct_end(void);
void *wn_direct_buffer(void *image);
CtStatus wn_direct_update(void *image);
void wn_direct_destroy(void);

#endif /* WN_VARS_H */
