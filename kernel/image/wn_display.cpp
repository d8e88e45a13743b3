/* wn_display.cpp: the window driver's display begin and end, its colour
 * set-up (a colour cube of its own palette on 8-bit palette displays, true
 * colour otherwise) and the foreground and background colours.
 *
 * On a palette display the cube has L levels per channel, L the largest
 * whole cube root of the free palette cells (236 free cells: 6 levels),
 * and level k of a channel shows ((k * step / 255) ^ (1 / gamma)) * 255:
 * the palette carries the gamma, the conversion only picks the cell. */
#include "wn_vars.h"

#include "core/mm_alloc.h"
#include "id_conversion.h"
#include "id_driver.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* The largest integer whose cube is at most n. */
CtInt32 cube_root(CtInt32 n) {
  CtInt32 l = 0;
  while ((l + 1) * (l + 1) * (l + 1) <= n) l++;
  return l;
}

/* The gamma: the control, else $CV_GAMMA (at most 9 characters), else 1.5. */
double display_gamma(double set) {
  if (set > 0) return set;
  if (const char *text = getenv("CV_GAMMA")) {
    char copy[10];
    strncpy(copy, text, 9);
    copy[9] = 0;
    char *end = nullptr;
    const double g = strtod(copy, &end);
    if (end != copy && g > 0) return g;
  }
  return 1.5;
}

/* The cube's levels and multipliers from the free cells and the controls. */
void choose_cube(WnState *s) {
  WnDisplay &d = s->display;
  const CtInt32 from_cells = cube_root(d.free_cells);
  if (s->mode == 0 || d.palette_supplied) {
    if (!d.palette_supplied || d.levels < 2) d.levels = from_cells;
  } else if (d.r_mult > 0 && d.g_mult > 0 && d.b_mult > 0) {
    const int64_t product = int64_t(d.r_mult) * d.g_mult * d.b_mult;
    CtInt32 *mults[3] = {&d.r_mult, &d.g_mult, &d.b_mult};
    if (product > d.free_cells) {
      /* The largest given multiplier stays the largest: order them. */
      CtInt32 order[3] = {0, 1, 2};
      for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++)
          if (*mults[order[j]] > *mults[order[i]]) {
            const CtInt32 t = order[i];
            order[i] = order[j];
            order[j] = t;
          }
      d.levels = from_cells;
      *mults[order[0]] = d.levels * d.levels;
      *mults[order[1]] = d.levels;
      *mults[order[2]] = 1;
      return;
    }
    d.levels = cube_root(CtInt32(product));
    return; /* the given multipliers stay */
  } else if (d.levels <= 1 || d.levels * d.levels * d.levels > d.free_cells) {
    d.levels = from_cells;
  }
  d.r_mult = d.levels * d.levels;
  d.g_mult = d.levels;
  d.b_mult = 1;
}

/* The driver's logical palette of the cube (version 0x300), the channel of
 * the largest multiplier varying slowest; 0 or 2. */
CtStatus build_cube_palette(WnState *s) {
  WnDisplay &d = s->display;
  const CtInt32 l = d.levels;
  const CtInt32 n = l * l * l;
  d.palette_entries = static_cast<PALETTEENTRY *>(mm_alloc(sizeof(PALETTEENTRY) * size_t(n)));
  LOGPALETTE *lp = static_cast<LOGPALETTE *>(
      mm_alloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(n > 0 ? n - 1 : 0)));
  if (!d.palette_entries || !lp) {
    mm_free(lp);
    return CV_STATUS_FAILED;
  }
  BYTE level[256];
  for (CtInt32 k = 0; k < l && k < 256; k++)
    level[k] = BYTE(CtInt32(pow(double(k * d.step) / 255.0, 1.0 / s->gamma) * 255.0 + 0.5));
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (CtInt32 i = 0; i < n; i++) {
    /* The index is r * r_mult + g * g_mult + b * b_mult. */
    const CtInt32 r = (i / d.r_mult) % l, g = (i / d.g_mult) % l, b = (i / d.b_mult) % l;
    PALETTEENTRY e = {level[r], level[g], level[b], PC_NOCOLLAPSE};
    lp->palPalEntry[i] = e;
    d.palette_entries[i] = e;
  }
  d.palette = CreatePalette(lp);
  mm_free(lp);
  if (!d.palette) return CV_STATUS_FAILED;
  d.palette_created = CV_TRUE;
  return 0;
}

/* The bitmap header of one row: 40 bytes and, for the cube, the palette
 * indices 0 .. L^3 - 1 (or the bit-field masks for 32 bits). */
CtStatus make_row_header(WnState *s) {
  WnDisplay &d = s->display;
  const size_t table = d.kind == WN_KIND_CUBE ? 256 * sizeof(WORD) : 3 * sizeof(DWORD);
  d.row_header = static_cast<BITMAPINFO *>(mm_alloc_zeroed(sizeof(BITMAPINFOHEADER) + table));
  if (!d.row_header) return CV_STATUS_FAILED_MEMORY;
  BITMAPINFOHEADER &h = d.row_header->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biHeight = -1;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  unsigned char *after = reinterpret_cast<unsigned char *>(d.row_header) + sizeof h;
  if (d.kind == WN_KIND_CUBE) {
    h.biBitCount = 8;
    h.biClrUsed = DWORD(d.colours_used);
    WORD *indices = reinterpret_cast<WORD *>(after);
    for (CtInt32 i = 0; i < 256; i++) indices[i] = WORD(i < d.colours_used ? i : 0);
  } else if (d.bits == 32) {
    h.biBitCount = 32;
    h.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xff0000u, 0xff00u, 0xffu};
    memcpy(after, masks, sizeof masks);
  } else {
    h.biBitCount = 24;
  }
  return 0;
}

/* The GDI colour of a pixel value: a palette entry's colour as a
 * palette-relative RGB, or the packed RGB itself. */
COLORREF gdi_colour_of(const WnDisplay &d, CtNat32 value) {
  if (d.kind == WN_KIND_CUBE && d.palette_entries && CtInt32(value) < d.colours_used) {
    const PALETTEENTRY &e = d.palette_entries[value];
    return PALETTERGB(e.peRed, e.peGreen, e.peBlue);
  }
  return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

} // namespace

void wn_select_palette(HDC dc, HPALETTE palette, HPALETTE *old) {
  if (!dc || !palette) return;
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  if (old && !*old) *old = previous;
  RealizePalette(dc);
}

CtStatus wn_display_begin(void) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  if (s->display_begun) return 0;
  WnDisplay &d = s->display;
  if (s->mode == 0 && d.palette_supplied) return CV_STATUS_BAD_ARGUMENT;
  s->gamma = display_gamma(s->gamma);
  CtStatus status = 0;
  if (d.bits == 8 && d.palette_device) {
    choose_cube(s);
    if (d.levels < 2) return CV_STATUS_NOT_PROVIDED;
    d.step = 255 / (d.levels - 1);
    d.colours_used = d.levels * d.levels * d.levels;
    d.kind = WN_KIND_CUBE;
    if (!d.palette_supplied) status = build_cube_palette(s);
    if (status) return status;
  } else if (!d.palette_device &&
             (d.bits == 12 || d.bits == 15 || d.bits == 16 || d.bits == 24 || d.bits == 32)) {
    d.kind = WN_KIND_TRUE_COLOUR;
    d.r_mult = 65536;
    d.g_mult = 256;
    d.b_mult = 1;
    d.levels = 256;
    d.step = 1;
    d.colours_used = 0;
  } else {
    return CV_STATUS_NOT_PROVIDED;
  }
  status = make_row_header(s);
  if (status == 0) status = id_conversion_begin(d.kind);
  if (status) {
    mm_free(d.row_header);
    d.row_header = nullptr;
    return status;
  }
  s->conversion_changed = CV_FALSE;
  s->polyline = static_cast<POINT *>(mm_alloc(sizeof(POINT) * WN_POLYLINE_POINTS));
  if (!s->polyline) {
    id_conversion_end();
    return CV_STATUS_FAILED_MEMORY;
  }
  s->polyline_count = 0;
  s->display_begun = CV_TRUE;
  status |= wn_set_background(d.background_rgb);
  status |= wn_set_foreground(d.foreground_rgb);
  return status;
}

CtStatus wn_display_end(void) {
  WnState *s = wn_state;
  if (!s || !s->display_begun) return 0;
  WnDisplay &d = s->display;
  if (s->direct_active) wn_direct_end();
  wn_flush_polyline();
  wn_release_window();
  CtStatus status = id_conversion_end();
  if (d.palette_created) {
    DeleteObject(d.palette);
    d.palette = nullptr;
    d.palette_created = CV_FALSE;
  }
  mm_free(d.palette_entries);
  d.palette_entries = nullptr;
  wn_direct_destroy();
  mm_free(d.row_header);
  d.row_header = nullptr;
  mm_free(s->polyline);
  s->polyline = nullptr;
  s->display_begun = CV_FALSE;
  return status;
}

CtStatus wn_set_foreground(const CtNat8 *rgb) {
  WnState *s = wn_state;
  if (!s || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  memcpy(d.foreground_rgb, rgb, 3);
  if (!s->display_begun) return 0;
  CtNat32 value = 0;
  CtStatus status = id_conversion_colour(rgb, &value);
  if (status) return status;
  const COLORREF colour = gdi_colour_of(d, value);
  if (d.pen && colour != d.foreground_gdi) wn_flush_polyline();
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HPEN frame = CreatePen(PS_INSIDEFRAME, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  if (!pen || !frame || !brush) {
    if (pen) DeleteObject(pen);
    if (frame) DeleteObject(frame);
    if (brush) DeleteObject(brush);
    return CV_STATUS_FAILED;
  }
  HDC dcs[3] = {d.window_dc, d.memory_dc[0], d.memory_dc[1]};
  for (HDC dc : dcs)
    if (dc) SelectObject(dc, pen), SelectObject(dc, brush);
  if (d.pen) DeleteObject(d.pen);
  if (d.frame_pen) DeleteObject(d.frame_pen);
  if (d.brush) DeleteObject(d.brush);
  d.pen = pen;
  d.frame_pen = frame;
  d.brush = brush;
  d.foreground_gdi = colour;
  d.foreground_value = value;
  return 0;
}

CtStatus wn_set_background(const CtNat8 *rgb) {
  WnState *s = wn_state;
  if (!s || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  WnDisplay &d = s->display;
  memcpy(d.background_rgb, rgb, 3);
  if (!s->display_begun) return 0;
  CtNat32 value = 0;
  CtStatus status = id_conversion_colour(rgb, &value);
  if (status) return status;
  const COLORREF colour = gdi_colour_of(d, value);
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return CV_STATUS_FAILED;
  if (d.background_brush) DeleteObject(d.background_brush);
  d.background_brush = brush;
  d.background_gdi = colour;
  d.background_value = value;
  for (CtInt32 i = 0; d.row_buffer && i < d.row_width; i++) d.row_buffer[i] = value;
  return 0;
}

CtStatus wn_colour_convert(CtNat8 *rgb) {
  WnState *s = wn_state;
  if (!s || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  if (!s->display_begun) return CV_STATUS_FAILED_ARGUMENT;
  CtNat32 value = 0;
  CtStatus status = id_conversion_colour(rgb, &value);
  if (status) return status;
  const COLORREF c = gdi_colour_of(s->display, value);
  rgb[0] = GetRValue(c);
  rgb[1] = GetGValue(c);
  rgb[2] = GetBValue(c);
  return 0;
}
