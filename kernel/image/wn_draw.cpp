/* wn_draw.cpp: the window driver's lines, outlines and filled polygons,
 * and its logical units.
 *
 * Lines are gathered into one pending polyline while each segment starts
 * where the last one ended; it is drawn (flushed) when a segment starts
 * elsewhere, at 1000 points, when the colour changes, and before anything
 * else is drawn. End points are scaled by the units scale and moved by the
 * drawing origin. */
#include "wn_vars.h"

#include "core/mm_alloc.h"
#include "id_vars.h"

#include <math.h>

namespace {

// The scale is applied before the origin is taken off, so origin_x and origin_y count window
// units, not image units. lroundf takes halves away from zero: with a scale of 1.5 and an origin
// of 2, x = 3 becomes 4.5, then 5, then 3.
POINT to_window(CtInt32 x, CtInt32 y) {
  const WnDisplay &d = wn_state->display;
  const float k = d.units_scale;
  return POINT{CtInt32(lroundf(float(x) * k)) - d.origin_x,
               CtInt32(lroundf(float(y) * k)) - d.origin_y};
}

bool same(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }

// Between calls polyline_count stays below WN_POLYLINE_POINTS, because reaching the limit flushes
// and a flush sets the count to zero. A to B followed by B to C stores A, B, C; a following D to E
// draws those three points and starts again with D, E.
CtStatus add_segment(POINT a, POINT b) {
  WnState *s = wn_state;
  if (s->polyline_count > 0 && !same(s->polyline[s->polyline_count - 1], a)) wn_flush_polyline();
  if (s->polyline_count == 0) s->polyline[s->polyline_count++] = a;
  s->polyline[s->polyline_count++] = b;
  // A flush at the limit leaves no gap: the next segment finds an empty array and stores its own
  // start point again.
  if (s->polyline_count >= WN_POLYLINE_POINTS) wn_flush_polyline();
  return 0;
}

/* The points of a path, in window coordinates, into the polygon array. */
CtStatus gather(CtInt32 count, const CtViewData *points, CtNat32 descriptor) {
  WnState *s = wn_state;
  // The array grows and is kept for later calls. The old points are not copied, as the loop below
  // overwrites them, and the old array is freed after the new one exists, so a failed allocation
  // leaves array and capacity matching.
  if (count > s->polygon_capacity) {
    POINT *grown = static_cast<POINT *>(mm_alloc(sizeof(POINT) * size_t(count)));
    if (!grown) return CV_STATUS_FAILED_MEMORY;
    mm_free(s->polygon);
    s->polygon = grown;
    s->polygon_capacity = count;
  }
  for (CtInt32 i = 0; i < count; i++) {
    CtInt32 xy[2] = {0, 0};
    // Image points win when both kinds are flagged. A bad point part way leaves the array half
    // filled, which does no harm because wn_view_data draws after a complete gather.
    if (descriptor & CV_VIEW_DATA_IMAGE_POINTS) {
      if (!points->image_points || !points->image_points[i]) return CV_STATUS_BAD_ARGUMENT;
      xy[0] = points->image_points[i][0];
      xy[1] = points->image_points[i][1];
    } else {
      if (!points->screen_points || !points->screen_points[i]) return CV_STATUS_BAD_ARGUMENT;
      // Screen points become image coordinates first, so both kinds go through the same scaling
      // and origin in to_window.
      const CtStatus status = id_project_screen_to_image(points->screen_points[i], xy);
      if (status) return status;
    }
    s->polygon[i] = to_window(xy[0], xy[1]);
  }
  return 0;
}

} // namespace

// Other drawing calls use this to keep the order of drawing. A single stored point is dropped, and
// having nothing to draw counts as success.
CtStatus wn_flush_polyline(void) {
  WnState *s = wn_state;
  if (!s || !s->polyline || s->polyline_count < 2) {
    if (s) s->polyline_count = 0;
    return 0;
  }
  WnDisplay &d = s->display;
  const POINT last = s->polyline[s->polyline_count - 1];
  // The second target is null while buffering, and the loop skips it; the window then gets the
  // lines at image end.
  HDC targets[2] = {wn_draw_dc(), wn_draws_window() ? d.window_dc : nullptr};
  for (HDC dc : targets) {
    if (!dc) continue;
    Polyline(dc, s->polyline, s->polyline_count);
    SetPixel(dc, last.x, last.y, d.foreground_gdi); /* GDI leaves the last pixel out */
  }
  s->polyline_count = 0;
  // GDI may hold calls back in a batch; this makes it carry them out now.
  GdiFlush();
  return 0;
}

// Success means the segment was stored; it may not show until a later flush. An image must have
// been begun, since the origin and clip are set there.
CtStatus wn_draw_line(const CtInt32 *start, const CtInt32 *end) {
  WnState *s = wn_state;
  if (!s || !s->display.image_begun || !s->polyline) return CV_STATUS_FAILED_ARGUMENT;
  if (!start || !end) return CV_STATUS_BAD_ARGUMENT;
  return add_segment(to_window(start[0], start[1]), to_window(end[0], end[1]));
}

// Polygon alone fills without an edge, outline alone draws lines, and both together fill with an
// edge. Unsupported descriptors are refused before the count is looked at, so fewer than two
// points succeed without drawing only for a supported one.
CtStatus wn_view_data(CtNat32 descriptor, CtInt32 count, const CtViewData *points) {
  WnState *s = wn_state;
  if (!s || !s->display.image_begun || !s->polyline) return CV_STATUS_FAILED_ARGUMENT;
  if (!points || count < 0) return CV_STATUS_BAD_ARGUMENT;
  const CtNat32 path = descriptor & (CV_VIEW_DATA_POLYGON | CV_VIEW_DATA_OUTLINE);
  if (path != CV_VIEW_DATA_OUTLINE && path != CV_VIEW_DATA_POLYGON &&
      path != (CV_VIEW_DATA_POLYGON | CV_VIEW_DATA_OUTLINE))
    return CV_STATUS_NOT_PROVIDED;
  if (!(descriptor & (CV_VIEW_DATA_IMAGE_POINTS | CV_VIEW_DATA_SCREEN_POINTS)))
    return CV_STATUS_NOT_PROVIDED;
  if (count < 2) return 0;
  CtStatus status = gather(count, points, descriptor);
  if (status) return status;
  if (path == CV_VIEW_DATA_OUTLINE) {
    // The path is left open: four points give three segments, and a caller wanting a closed
    // outline repeats the first point. These segments may join a line that is already pending.
    for (CtInt32 i = 0; i + 1 < count; i++) add_segment(s->polygon[i], s->polygon[i + 1]);
    return 0;
  }
  // Pending lines came first, so they must be drawn first, or they would later appear on top of
  // the polygon.
  wn_flush_polyline();
  WnDisplay &d = s->display;
  HDC targets[2] = {wn_draw_dc(), wn_draws_window() ? d.window_dc : nullptr};
  for (HDC dc : targets) {
    if (!dc) continue;
    // The null pen gives a fill with no edge. The line pen is put back afterwards, as later
    // polylines draw with whatever pen the DC holds; the brush stays selected.
    HGDIOBJ old =
        SelectObject(dc, path == CV_VIEW_DATA_POLYGON ? GetStockObject(NULL_PEN)
                                                      : static_cast<HGDIOBJ>(d.frame_pen));
    SelectObject(dc, d.brush);
    Polygon(dc, s->polygon, count);
    SelectObject(dc, old);
  }
  return 0;
}

CtStatus wn_set_logical_units(CtInt32 units) {
  WnDisplay &d = wn_state->display;
  const bool has_mm = d.screen_mm_height > 0;
  // Pixels per millimetre, from the screen height alone: 1080 pixels over 270 mm gives 4. The
  // constant stands in when the screen reports no height.
  const float per_mm = has_mm ? float(d.screen_height) / float(d.screen_mm_height) : 3.7037036f;
  // Unknown units are reported but not failed: the driver goes back to units 0 with a scale of 1.
  if (units < 0 || units > 4) {
    wn_diag(CV_SEVERITY_WARNING | CV_STATUS_FAILED_ARGUMENT, WN_MSG_UNKNOWN_UNITS, nullptr, 0,
            CV_FALSE);
    d.logical_units = 0;
    d.units_scale = 1.0f;
    return 0;
  }
  if (units >= 1 && units <= 3 && !has_mm)
    wn_diag(CV_SEVERITY_WARNING | CV_STATUS_FAILED_ARGUMENT, WN_MSG_NO_SCREEN_SIZE, nullptr, 0,
            CV_FALSE);
  d.logical_units = units;
  switch (units) {
  case 0: d.units_scale = 1.0f; break;
  case 1: d.units_scale = per_mm; break;
  // The fixed figures here and in case 3 are the fallback 3.7037036 times the same factor, so both
  // branches agree in kind.
  case 2: d.units_scale = has_mm ? per_mm * 0.0254f : 0.094074f; break;
  case 3: d.units_scale = has_mm ? per_mm * 0.35145980f : 1.3017030f; break;
  default: break; /* 4: as set through CV_CONTROL_DRIVER_UNITS_SCALE */
  }
  return 0;
}
