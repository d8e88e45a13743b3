/* wn_image.cpp: the window driver's image window and its two back
 * buffers: image begin and end, window creation and resizing, clearing,
 * rows of pixel values and redrawing.
 *
 * Back buffer 0 always holds what the window shows, so that a repaint
 * copies it. Without buffering every drawing goes to it and to the window;
 * with buffering drawing goes to back buffer 1 only, and image end copies
 * the image area from there to back buffer 0 and the window. */
#include "wn_vars.h"

#include "core/mm_alloc.h"
#include "id_conversion.h"
#include "id_driver.h"
#include "id_vars.h"

#include <string.h>

namespace {

// The result is in device pixels, whatever mapping the window DC has, and 0 if the call fails,
// since the rectangle starts empty.
CtInt32 client_width(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r.right - r.left;
}

CtInt32 client_height(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r.bottom - r.top;
}

/* The window's size in the driver's coordinates: the picture size it was
 * made for while the window DC scales it to the client area (interactive
 * mode), else the client area. */
void view_size(CtInt32 *w, CtInt32 *h) {
  const WnDisplay &d = wn_state->display;
  SIZE extent{};
  // A 512 wide picture in a top-level window stretched to 1024 pixels still reports 512, so
  // stretching alone does not make wn_image_begin build new buffers.
  if (d.window_dc && GetMapMode(d.window_dc) == MM_ANISOTROPIC &&
      GetWindowExtEx(d.window_dc, &extent)) {
    *w = extent.cx;
    *h = extent.cy;
  } else {
    *w = client_width(d.window);
    *h = client_height(d.window);
  }
}

void fill_background(HDC dc, CtInt32 x, CtInt32 y, CtInt32 w, CtInt32 h) {
  const WnDisplay &d = wn_state->display;
  // Empty areas and missing DCs are passed over, so callers need not test. FillRect leaves out the
  // right and bottom edges, which makes x + w and y + h the correct limits.
  if (!dc || w <= 0 || h <= 0) return;
  RECT r{x, y, x + w, y + h};
  FillRect(
      dc, &r,
      d.background_brush ? d.background_brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

/* New back buffers of the window's client size, filled with the
 * background, with the palette and the current pen and brush. */
CtStatus make_back_buffers(void) {
  WnDisplay &d = wn_state->display;
  CtInt32 w, h;
  view_size(&w, &h);
  for (int i = 0; i < 2; i++) {
    // On a resize the DC is kept and only its bitmap is replaced.
    if (!d.memory_dc[i]) {
      d.memory_dc[i] = CreateCompatibleDC(d.window_dc);
      if (!d.memory_dc[i]) return CV_STATUS_FAILED;
    }
    // A zero size is raised to 1 so there is still a bitmap to select. It is made from the window
    // DC, because a new memory DC holds a monochrome bitmap and would give another like it.
    HBITMAP bitmap = CreateCompatibleBitmap(d.window_dc, w > 0 ? w : 1, h > 0 ? h : 1);
    if (!bitmap) return CV_STATUS_FAILED;
    HGDIOBJ old = SelectObject(d.memory_dc[i], bitmap);
    // Only the DC's first bitmap is remembered, for wn_release_window to put back. On later passes
    // the one swapped out is the driver's own, and it can be deleted now that the new one is
    // selected.
    if (!d.old_bitmap[i]) d.old_bitmap[i] = old;
    if (d.bitmap[i]) DeleteObject(d.bitmap[i]);
    d.bitmap[i] = bitmap;
    // Entry 0 of old_palette belongs to the window DC, entries 1 and 2 to the back buffers.
    wn_select_palette(d.memory_dc[i], d.palette, &d.old_palette[1 + i]);
    if (d.pen) SelectObject(d.memory_dc[i], d.pen);
    if (d.brush) SelectObject(d.memory_dc[i], d.brush);
    fill_background(d.memory_dc[i], 0, 0, w, h);
  }
  return 0;
}

/* The row bitmap's width and the row buffers, filled with the background. */
CtStatus size_row(CtInt32 width) {
  WnDisplay &d = wn_state->display;
  // An unchanged width keeps the buffers and the row values in them.
  if (width == d.row_width && d.row_buffer) return 0;
  mm_free(d.row_buffer);
  mm_free(d.row_packed);
  d.row_buffer = static_cast<CtNat32 *>(mm_alloc(sizeof(CtNat32) * size_t(width > 0 ? width : 1)));
  // Four bytes a pixel cover the widest format, and the spare four cover row padding: five pixels
  // of 24 bits take 15 bytes, but a bitmap row is read as 16.
  d.row_packed = static_cast<CtNat8 *>(mm_alloc(size_t(width > 0 ? width : 1) * 4 + 4));
  if (!d.row_buffer || !d.row_packed) {
    mm_free(d.row_buffer);
    mm_free(d.row_packed);
    d.row_buffer = nullptr;
    d.row_packed = nullptr;
    // Width 0 with null buffers makes the next call allocate again instead of returning early.
    d.row_width = 0;
    return CV_STATUS_FAILED_MEMORY;
  }
  d.row_width = width;
  for (CtInt32 i = 0; i < width; i++) d.row_buffer[i] = d.background_value;
  // StretchDIBits takes the row's width from this header, so it has to follow the buffers.
  if (d.row_header) d.row_header->bmiHeader.biWidth = width;
  return 0;
}

/* Creates the image window, or moves and resizes the one there, to a
 * client area of the picture size. */
CtStatus make_window(void) {
  WnState *s = wn_state;
  WnDisplay &d = s->display;
  const CtInt32 w = CtInt32(d.width), h = CtInt32(d.height);
  const bool child = (s->mode & 1) && d.make_child;
  if (s->mode != 0 && !child) {
    /* Straight into the caller's window: the picture fits its client area. */
    if (!d.window) {
      d.window = d.parent;
      // The window belongs to the caller, and this keeps wn_release_window from destroying it.
      d.own_window = CV_FALSE;
      d.window_dc = GetDC(d.window);
      if (!d.window_dc) return CV_STATUS_FAILED;
      wn_select_palette(d.window_dc, d.palette, &d.old_palette[0]);
    }
    // The stored size is cut down, not just the drawing: a width of 800 in a 640 pixel client area
    // becomes 640, and the width control then reports 640.
    if (CtInt32(d.width) > client_width(d.window)) d.width = CtNat32(client_width(d.window));
    if (CtInt32(d.height) > client_height(d.window)) d.height = CtNat32(client_height(d.window));
    return d.memory_dc[0] && d.bitmap[0] ? 0 : make_back_buffers();
  }
  const DWORD style = child ? WS_CHILD | WS_CLIPSIBLINGS : WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, w, h};
  // Turns the client size into an outer size. The left and top go negative: edges of -8 and 520
  // around a 512 wide picture give an outer width of 528, hence the subtraction below.
  if (!child) AdjustWindowRect(&frame, style, FALSE);
  CtInt32 fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  if (!d.window) {
    // The window is created hidden and shown at the end, once there are back buffers to repaint
    // from. Messages sent during creation arrive before d.window is set.
    d.window = CreateWindowA(child ? s->child_class : s->image_class, "", style,
                             child ? CtInt32(d.x_offset) : CW_USEDEFAULT,
                             child ? CtInt32(d.y_offset) : CW_USEDEFAULT, fw, fh,
                             child ? d.parent : nullptr, nullptr, s->instance, nullptr);
    if (!d.window) return CV_STATUS_FAILED;
    d.own_window = CV_TRUE;
    d.window_dc = GetDC(d.window);
    if (!d.window_dc) return CV_STATUS_FAILED;
    SetMapMode(d.window_dc, MM_ANISOTROPIC);
    // When the picture is shrunk, surplus rows and columns are dropped, not blended into the ones
    // kept.
    SetStretchBltMode(d.window_dc, COLORONCOLOR);
    wn_select_palette(d.window_dc, d.palette, &d.old_palette[0]);
  } else {
    RECT r{};
    GetWindowRect(d.window, &r);
    CtInt32 x = r.left, y = r.top;
    if (!child) { /* kept on the screen */
      // Right and bottom are corrected before left and top, so a window larger than the screen
      // keeps its top left corner visible: 1200 wide on a 1024 screen gives x = -176, then 0.
      if (x + fw > s->screen_width) x = s->screen_width - fw;
      if (y + fh > s->screen_height) y = s->screen_height - fh;
      if (x < 0) x = 0;
      if (y < 0) y = 0;
    } else {
      x = CtInt32(d.x_offset);
      y = CtInt32(d.y_offset);
    }
    MoveWindow(d.window, x, y, fw, fh, TRUE);
  }
  if (!child) { /* the picture scaled to the client area */
    SetWindowExtEx(d.window_dc, w, h, nullptr);
    // The client size is asked for again because Windows may not have granted the size requested.
    // A 512 picture in a 1024 client area is drawn at twice its size.
    SetViewportExtEx(d.window_dc, client_width(d.window), client_height(d.window), nullptr);
  }
  // A new DC starts with stock objects, so pens and brushes chosen before the window existed are
  // selected now.
  if (d.pen) SelectObject(d.window_dc, d.pen);
  if (d.brush) SelectObject(d.window_dc, d.brush);
  CtStatus status = make_back_buffers();
  ShowWindow(d.window, SW_SHOW);
  return status;
}

/* Copies the image area of one DC into another. */
void copy_area(HDC to, HDC from) {
  const WnDisplay &d = wn_state->display;
  // Both sides use the driver's coordinates; when the target is the window DC, its mapping does
  // any stretching.
  if (to && from)
    BitBlt(to, d.area_x, d.area_y, d.area_width, d.area_height, from, d.area_x, d.area_y, SRCCOPY);
}

} // namespace

/* Clips drawing to a rectangle given in the driver's coordinates. */
void wn_set_clip(HDC dc, const RECT &r) {
  if (!dc) return;
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // Clip regions are measured in device units and ignore the mapping, so the corners are converted
  // first. At twice the size, a corner at 100, 100 becomes 200, 200.
  LPtoDP(dc, corners, 2);
  HRGN region = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  SelectClipRgn(dc, region);
  // SelectClipRgn works on a copy, so the region can be deleted at once.
  DeleteObject(region);
}

// Drawing goes here first, and also to the window when wn_draws_window says so. Both answers
// follow s->buffering, which wn_image_begin changes only after flushing the pending polyline.
HDC wn_draw_dc(void) {
  const WnState *s = wn_state;
  return s->buffering ? s->display.memory_dc[1] : s->display.memory_dc[0];
}

CtBoolean wn_draws_window(void) { return !wn_state->buffering; }

// Each DC gets its old palette and bitmap and stock drawing objects back before it is deleted or
// released, as objects still selected cannot be deleted. Pens and brushes survive for the next
// window. Calling it again with nothing open is harmless to the state.
void wn_release_window(void) {
  WnState *s = wn_state;
  if (!s) return;
  WnDisplay &d = s->display;
  for (int i = 0; i < 2; i++) {
    if (!d.memory_dc[i]) continue;
    if (d.old_palette[1 + i]) SelectPalette(d.memory_dc[i], d.old_palette[1 + i], FALSE);
    if (d.old_bitmap[i]) SelectObject(d.memory_dc[i], d.old_bitmap[i]);
    SelectObject(d.memory_dc[i], GetStockObject(BLACK_PEN));
    SelectObject(d.memory_dc[i], GetStockObject(WHITE_BRUSH));
    DeleteDC(d.memory_dc[i]);
    if (d.bitmap[i]) DeleteObject(d.bitmap[i]);
    d.memory_dc[i] = nullptr;
    d.bitmap[i] = nullptr;
    d.old_bitmap[i] = nullptr;
    d.old_palette[1 + i] = nullptr;
  }
  // The handle is kept aside so that d.window is already null when DestroyWindow sends its
  // messages to the window procedure.
  HWND window = d.window;
  if (d.window_dc) {
    SelectClipRgn(d.window_dc, nullptr);
    SelectObject(d.window_dc, GetStockObject(BLACK_PEN));
    SelectObject(d.window_dc, GetStockObject(WHITE_BRUSH));
    if (d.old_palette[0]) SelectPalette(d.window_dc, d.old_palette[0], FALSE);
    ReleaseDC(window, d.window_dc);
  }
  d.window_dc = nullptr;
  d.old_palette[0] = nullptr;
  mm_free(d.row_buffer);
  mm_free(d.row_packed);
  d.row_buffer = nullptr;
  d.row_packed = nullptr;
  d.row_width = 0;
  d.window = nullptr;
  d.image_begun = CV_FALSE;
  // A caller's window is left alone, and IsWindow covers one that has already been destroyed.
  if (window && d.own_window && IsWindow(window)) DestroyWindow(window);
  d.own_window = CV_FALSE;
}

// The bounds are inclusive. image_begun is cleared early and set again only when window,
// conversion, row buffers and clips are ready, so after a failure the drawing calls refuse to
// work.
CtStatus wn_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  if (s->direct_active) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  if (!s->display_begun) {
    wn_diag(CV_SEVERITY_DEBUG | CV_STATUS_FAILED_ARGUMENT, WN_MSG_DISPLAY_NOT_BEGUN, nullptr, 0,
            CV_FALSE);
    return CV_STATUS_FAILED_ARGUMENT;
  }
  if (s->mode != 0 && !d.parent && !d.window) {
    wn_diag(CV_SEVERITY_DEBUG | CV_STATUS_FAILED_ARGUMENT, WN_MSG_NO_WINDOW, nullptr, 0, CV_FALSE);
    return CV_STATUS_FAILED_ARGUMENT;
  }
  if (x1 < x0 || y1 < y0) return CV_STATUS_FAILED_ARGUMENT;
  // Pending points were computed with the old origin and belong to the old target, so they are
  // drawn before either changes.
  wn_flush_polyline();
  d.image_begun = CV_FALSE;
  if (d.height == 0) {
    // The size comes from the last coordinate, not from the extent: rows 100 to 199 give a height
    // of 200, leaving room above the image.
    d.height = CtNat32(y1 + 1);
    if (s->mode != 0)
      wn_diag(CV_SEVERITY_WARNING | CV_STATUS_FAILED_ARGUMENT, WN_MSG_SIZE_FROM_IMAGE,
              "CV_CONTROL_DRIVER_HEIGHT", y1 + 1, CV_TRUE);
  }
  if (d.width == 0) {
    d.width = CtNat32(x1 + 1);
    if (s->mode != 0)
      wn_diag(CV_SEVERITY_WARNING | CV_STATUS_FAILED_ARGUMENT, WN_MSG_SIZE_FROM_IMAGE,
              "CV_CONTROL_DRIVER_WIDTH", x1 + 1, CV_TRUE);
  }
  CtInt32 cw = 0, ch = 0;
  if (d.window) view_size(&cw, &ch);
  if (!d.window || cw != CtInt32(d.width) || ch != CtInt32(d.height)) {
    const CtStatus status = make_window();
    if (status) return status;
    // Asked again because make_window may have cut the picture down to the caller's client area.
    view_size(&cw, &ch);
  }
  const bool at_origin = id_state && id_state->set_at_origin;
  // For columns 100 to 199, drawing at the origin gives origin_x 100 and area_x 0; otherwise they
  // are 0 and 100. The width is 100 in both cases.
  d.origin_x = at_origin ? x0 : 0;
  d.origin_y = at_origin ? y0 : 0;
  CtInt32 ax = at_origin ? 0 : x0, ay = at_origin ? 0 : y0;
  CtInt32 aw = x1 - x0 + 1, ah = y1 - y0 + 1;
  // Columns -10 to 99 start with a width of 110, which becomes 100 from column 0. On the far side,
  // a start of 500 in a 512 wide view leaves at most 12.
  if (ax < 0) aw += ax, ax = 0;
  if (ay < 0) ah += ay, ay = 0;
  if (ax + aw > cw) aw = cw - ax;
  if (ay + ah > ch) ah = ch - ay;
  const CtInt32 old_width = d.area_width;
  d.area_x = ax;
  d.area_y = ay;
  d.area_width = aw;
  d.area_height = ah;
  if (aw <= 0 || ah <= 0) { /* wholly outside: rows convert, and are refused */
    if (d.row_width == 0) id_conversion_set_width(1, y0);
    return 0;
  }

  CtStatus status = 0;
  // A new conversion starts without a width, so the width is set again even if it has not changed.
  // The flag is cleared whether or not the start succeeds.
  if (s->conversion_changed) {
    id_conversion_end();
    status = id_conversion_begin(d.kind);
    s->conversion_changed = CV_FALSE;
    if (status == 0) status = id_conversion_set_width(CtNat32(aw), y0);
  } else if (aw != old_width || d.row_width != aw) {
    status = id_conversion_set_width(CtNat32(aw), y0);
  }
  if (status == 0) status = size_row(aw);
  if (status) return status;
  // Taken over once per image, so all drawing up to the next begin goes to the same target.
  s->buffering = id_state && id_state->buffering;
  const RECT area{ax, ay, ax + aw, ay + ah};
  wn_set_clip(d.window_dc, area);
  wn_set_clip(d.memory_dc[0], area);
  wn_set_clip(d.memory_dc[1], area);
  // This must come before wn_clear, which refuses to work without a begun image.
  d.image_begun = CV_TRUE;
  if (id_state && id_state->clear) status |= wn_clear();
  if (s->mode == 0 && id_state && id_state->title) SetWindowTextA(d.window, id_state->title);
  return status;
}

// image_begun stays set, so drawing is still accepted after the end; with buffering it remains in
// back buffer 1 until the next image end.
CtStatus wn_image_end(void) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  if (s->direct_active) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  wn_flush_polyline();
  if (d.image_begun && s->buffering) {
    // Back buffer 0 is brought up to date first and the window is copied from it, so the two
    // agree.
    copy_area(d.memory_dc[0], d.memory_dc[1]);
    copy_area(d.window_dc, d.memory_dc[0]);
  }
  GdiFlush();
  return 0;
}

// Clears the image area, not the whole window, so other images shown beside it stay.
CtStatus wn_clear(void) {
  WnState *s = wn_state;
  if (!s || !s->display.image_begun) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  if (!d.window) return CV_STATUS_BAD_ARGUMENT;
  // Lines still pending would otherwise be drawn over the cleared area later.
  wn_flush_polyline();
  fill_background(wn_draw_dc(), d.area_x, d.area_y, d.area_width, d.area_height);
  if (wn_draws_window())
    fill_background(d.window_dc, d.area_x, d.area_y, d.area_width, d.area_height);
  return 0;
}

// A row outside the area is skipped with success, so a caller may send every row of a clipped
// image. The values must hold at least row_width entries, the first of which lands at area_x.
CtStatus wn_write_pixels(CtInt32 y, const CtNat32 *values) {
  WnState *s = wn_state;
  if (!s || !s->display.image_begun) return CV_STATUS_FAILED_ARGUMENT;
  if (!values) return CV_STATUS_BAD_ARGUMENT;
  WnDisplay &d = s->display;
  const CtInt32 wy = y - d.origin_y;
  if (wy < d.area_y || wy >= d.area_y + d.area_height) return 0; /* outside the area */
  wn_flush_polyline();
  const CtInt32 n = d.row_width;
  const WORD bits = d.row_header->bmiHeader.biBitCount;
  CtNat8 *p = d.row_packed;
  if (bits == 8) {
    // The low byte of each value is the colour index.
    for (CtInt32 i = 0; i < n; i++) p[i] = CtNat8(values[i]);
  } else if (bits == 24) {
    // The value 0x112233 is stored as the bytes 33, 22, 11.
    for (CtInt32 i = 0; i < n; i++) { /* stored blue, green, red */
      p[3 * i] = CtNat8(values[i]);
      p[3 * i + 1] = CtNat8(values[i] >> 8);
      p[3 * i + 2] = CtNat8(values[i] >> 16);
    }
  } else {
    memcpy(p, values, sizeof(CtNat32) * size_t(n));
  }
  // For the colour cube the header's table holds indexes into the DC's palette instead of RGB
  // colours, and GDI has to be told which.
  const UINT usage = d.kind == WN_KIND_CUBE ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  HDC target = wn_draw_dc();
  StretchDIBits(target, d.area_x, wy, n, 1, 0, 0, n, 1, p, d.row_header, usage, SRCCOPY);
  // The window row is copied from the back buffer, not converted again, so both show the same
  // colours.
  if (wn_draws_window()) BitBlt(d.window_dc, d.area_x, wy, n, 1, target, d.area_x, wy, SRCCOPY);
  return 0;
}

CtStatus wn_redraw(void) {
  WnState *s = wn_state;
  if (!s || !s->display.window || s->direct_active) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  CtInt32 w, h;
  view_size(&w, &h);
  // The repaint covers the whole view, so the image area's clip is lifted for the copy and put
  // back afterwards if an image is begun.
  SelectClipRgn(d.window_dc, nullptr);
  BitBlt(d.window_dc, 0, 0, w, h, d.memory_dc[0], 0, 0, SRCCOPY);
  if (d.image_begun)
    wn_set_clip(d.window_dc,
                RECT{d.area_x, d.area_y, d.area_x + d.area_width, d.area_y + d.area_height});
  GdiFlush();
  return 0;
}
