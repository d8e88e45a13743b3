// ps_postscript_vector.cpp: the PostScript driver's drawing: polylines
// gathered from connected line segments, paths and filled polygons, line
// width, dash pattern and units. Segments that continue the pending
// polyline are joined, so a closed outline drawn edge by edge becomes one
// closed path; the pending polyline is written before anything else.
//
// Vector coordinates follow the image's placement in both page modes: a
// point (x, y) of the picture lies at (x + x offset, y offset + H - y).
#include "ps_postscript.h"

#include <cstring>

namespace {

// Turns lines and areas into PostScript path operators in the writer's file. Points are scaled to
// integers on their way into poly or points, and coords adds the placement and flips y only when
// they are printed. Segments wait in poly until one does not connect, or until a fill, a width or
// a dash change calls flush_polyline, so lines are stroked under the settings they were drawn
// with. Width and dashes are scaled when set, so a later change of units leaves them alone.
// ps_writer_init must run before drawing, since it supplies the scale and the points buffer.
int32_t scaled(const PsWriter *w, int32_t v) { return int32_t(float(v) * w->units_scale); }

void coords(const PsWriter *w, int32_t x, int32_t y, int32_t *ox, int32_t *oy) {
  *ox = x + int32_t(w->x_offset);
  *oy = int32_t(w->y_offset) + int32_t(w->H) - y;
}

// With no open document the gathered points are dropped, not kept for later. In a closed outline
// the repeated last point is left out and cp takes its place: A, B, C, A prints A with mt, B and C
// with lt, then cp and st.
void flush_polyline(PsWriter *w) {
  if (w->poly_points < 2 || !w->file || !w->document_open) {
    w->poly_points = 0;
    return;
  }
  FILE *f = w->file;
  const int32_t *p = w->poly;
  const uint32_t n = w->poly_points;
  int32_t x, y;
  if (n == 2) {
    int32_t x2, y2;
    coords(w, p[0], p[1], &x, &y);
    coords(w, p[2], p[3], &x2, &y2);
    fprintf(f, "%d %d %d %d l\n", x, y, x2, y2);
  } else {
    const bool closed = p[0] == p[2 * (n - 1)] && p[1] == p[2 * (n - 1) + 1];
    const uint32_t last = closed ? n - 1 : n;
    for (uint32_t i = 0; i < last; ++i) {
      coords(w, p[2 * i], p[2 * i + 1], &x, &y);
      fprintf(f, i == 0 ? "%d %d mt\n" : "%d %d lt\n", x, y);
    }
    fputs(closed ? "cp\nst\n" : "st\n", f);
  }
  w->poly_points = 0;
}

// One step of 500 points is enough because callers ask for at most one point beyond what is
// stored, or for 2 at the start: room goes 0, 500, 1000. If growing fails, poly and poly_room keep
// their old values.
bool poly_room(PsWriter *w, uint32_t points) {
  if (points <= w->poly_room) return true;
  const uint32_t room = w->poly_room + 500;
  void *grown = fd_realloc(w->poly, sizeof(int32_t) * 2 * room);
  if (!grown) return false;
  w->poly = static_cast<int32_t *>(grown);
  w->poly_room = room;
  return true;
}

void write_path(PsWriter *w, uint32_t n) {
  FILE *f = w->file;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t x, y;
    coords(w, w->points[2 * i], w->points[2 * i + 1], &x, &y);
    fprintf(f, i == 0 ? "%d %d mt\n" : "%d %d lt\n", x, y);
  }
}

} // namespace

void ps_write_dash(PsWriter *w) {
  FILE *f = w->file;
  if (w->dash_count < 0) {
    fputs("[]0 setdash\n", f);
    return;
  }
  if (w->dash_count == 0) return; // lines off: nothing is drawn, no pattern to set
  const uint32_t n = 2 * uint32_t(w->dash_count);
  bool equal = true;
  // setdash cycles through its array, so when all lengths are equal one number gives the same
  // pattern: 3 3 3 3 is written as a single 3.
  for (uint32_t i = 1; i < n; ++i) equal = equal && w->dash[i] == w->dash[0];
  const bool page = !w->encapsulated;
  fputs("[ ", f);
  if (equal) {
    fprintf(f, page ? "%3.4g wsf div " : "%3.4g ", double(w->dash[0]));
  } else {
    for (uint32_t i = 0; i < n; i += 2)
      fprintf(f, page ? "%3.4g wsf div %3.4g wsf div " : "%3.4g %3.4g ", double(w->dash[i]),
              double(w->dash[i + 1]));
  }
  fputs("]0 setdash\n", f);
}

uint32_t ps_writer_init(PsWriter *w) {
  // Releasing first frees buffers from earlier use, so the struct must already hold valid or null
  // pointers, never uninitialised memory.
  ps_writer_release(w);
  w->showpage = true;
  w->lines_on = true;
  w->units_scale = 1.0f;
  w->line_width = 0.25f;
  w->dash_count = -1;
  w->gamma_control = 1.0;
  w->W = w->H = 1;
  for (float &g : w->gamma) g = 1.0f;
  w->points = static_cast<int32_t *>(fd_alloc(sizeof(int32_t) * 2 * 50));
  if (!w->points) return CV_STATUS_ERROR_MEMORY;
  w->points_room = 50;
  return CV_STATUS_OK;
}

// Frees the four buffers the writer owns and resets every field; the file is not closed here, and
// pending segments are dropped unwritten.
void ps_writer_release(PsWriter *w) {
  fd_free(w->dash);
  fd_free(w->caption);
  fd_free(w->poly);
  fd_free(w->points);
  *w = PsWriter{};
}

// A null for either point ends the pending polyline and writes it out. With lines off, segments
// are ignored but still answer OK.
uint32_t ps_draw_line(PsWriter *w, const int32_t *p1, const int32_t *p2) {
  if (!p1 || !p2) {
    flush_polyline(w);
    return CV_STATUS_OK;
  }
  if (!w->lines_on) return CV_STATUS_OK;
  const int32_t ax = scaled(w, p1[0]), ay = scaled(w, p1[1]);
  const int32_t bx = scaled(w, p2[0]), by = scaled(w, p2[1]);
  const uint32_t n = w->poly_points;
  // The comparison uses scaled, truncated coordinates, so nearby points can count as connected: at
  // scale 0.072, both 100 and 105 become 7.
  const bool continues = n > 0 && w->poly[2 * (n - 1)] == ax && w->poly[2 * (n - 1) + 1] == ay;
  if (!continues) {
    flush_polyline(w);
    if (!poly_room(w, 2)) return CV_STATUS_FAILED_MEMORY;
    w->poly[0] = ax;
    w->poly[1] = ay;
    w->poly_points = 1;
  }
  if (!poly_room(w, w->poly_points + 1)) return CV_STATUS_FAILED_MEMORY;
  w->poly[2 * w->poly_points] = bx;
  w->poly[2 * w->poly_points + 1] = by;
  ++w->poly_points;
  return CV_STATUS_OK;
}

// Bits 0x600 choose the drawing: 0x200 fills, 0x400 draws only the outline, 0x600 does both. The
// outline alone goes through ps_draw_line, so it may join the pending polyline, stays pending
// afterwards, and is closed only if xy repeats its first point.
uint32_t ps_view_data(PsWriter *w, uint32_t flags, int32_t count, const int32_t *xy) {
  const uint32_t kind = flags & 0x600;
  if (kind == 0 || count < 0 || (count > 0 && !xy)) return CV_STATUS_NOT_PROVIDED;
  if (kind == 0x400) {
    uint32_t st = CV_STATUS_OK;
    for (int32_t i = 0; i + 1 < count; ++i) st |= ps_draw_line(w, xy + 2 * i, xy + 2 * i + 2);
    return st;
  }
  flush_polyline(w);
  if (count == 0 || !w->file || !w->document_open) return CV_STATUS_OK;
  // The extra point leaves room for the closing copy of the first one: 49 points fit the initial
  // room of 50, while 50 points grow it to 51.
  if (uint32_t(count) + 1 > w->points_room) {
    void *grown = fd_realloc(w->points, sizeof(int32_t) * 2 * (size_t(count) + 1));
    if (!grown) return CV_STATUS_FAILED_MEMORY;
    w->points = static_cast<int32_t *>(grown);
    w->points_room = uint32_t(count) + 1;
  }
  uint32_t n = uint32_t(count);
  for (uint32_t i = 0; i < n; ++i) {
    w->points[2 * i] = scaled(w, xy[2 * i]);
    w->points[2 * i + 1] = scaled(w, xy[2 * i + 1]);
  }
  // A square given as 4 corners becomes 5 points here; one that already repeats its first corner
  // is left as it is.
  if (n > 2 &&
      (w->points[0] != w->points[2 * (n - 1)] || w->points[1] != w->points[2 * (n - 1) + 1])) {
    w->points[2 * n] = w->points[0];
    w->points[2 * n + 1] = w->points[1];
    ++n;
  }
  write_path(w, n);
  fputs("fill\n", w->file);
  if (kind == 0x600 && count > 2 && w->lines_on) {
    // fill consumes the current path, so the outline has to be written again before it can be
    // stroked.
    write_path(w, n);
    fputs("cp\nst\n", w->file);
  }
  return ferror(w->file) ? CV_STATUS_FAILED : CV_STATUS_OK;
}

uint32_t ps_line_width(PsWriter *w, float width) {
  flush_polyline(w);
  // Positive widths are scaled, zero means 1.0 whatever the units, and a negative width gives 0.25
  // scaled. At scale 0.072, a width of 10 is kept as 0.72.
  w->line_width = width > 0 ? w->units_scale * width : width == 0 ? 1.0f : w->units_scale * 0.25f;
  if (w->file && w->document_open)
    fprintf(w->file, w->encapsulated ? "%g setlinewidth\n" : "%g wsf div setlinewidth\n",
            double(w->line_width));
  return CV_STATUS_OK;
}

// The sign of pairs picks the mode: zero turns lines off, negative makes them solid, and 1 to 1024
// reads 2 * pairs lengths from values. The setting is kept without an open document too, but
// nothing is written then.
uint32_t ps_dash_pattern(PsWriter *w, const float *values, int32_t pairs) {
  flush_polyline(w);
  if (pairs == 0) {
    w->lines_on = false;
    w->dash_count = 0;
    return CV_STATUS_OK;
  }
  if (pairs < 0) {
    w->lines_on = true;
    w->dash_count = -1;
    if (w->file && w->document_open) fputs("[]0 setdash\n", w->file);
    return CV_STATUS_OK;
  }
  if (!values || pairs > 1024) return CV_STATUS_FAILED_ARGUMENT;
  float *kept = static_cast<float *>(fd_alloc(sizeof(float) * 2 * size_t(pairs)));
  if (!kept) return CV_STATUS_FAILED_MEMORY;
  for (int32_t i = 0; i < 2 * pairs; ++i) {
    kept[i] = values[i] * w->units_scale;
    // A zero length refuses the whole pattern. The new array replaces w->dash only after this
    // loop, so the previous pattern stays in force.
    if (kept[i] == 0) {
      fd_free(kept);
      fd_diag(CV_SEVERITY_WARNING, 600, PS_MODULE_ID, nullptr);
      return CV_STATUS_FAILED_ARGUMENT;
    }
  }
  fd_free(w->dash);
  w->dash = kept;
  w->dash_count = pairs;
  w->lines_on = true;
  if (w->file && w->document_open) ps_write_dash(w);
  return CV_STATUS_OK;
}

// Units 0 to 3 take their scale from the table; any other value except 4 warns and falls back to
// units 0 at scale 1. Pending points are already scaled, so they need no flush.
uint32_t ps_set_logical_units(PsWriter *w, int32_t units) {
  static const float scales[4] = {1.0f, 2.8346457f, 0.072f, 0.99626f};
  if (units >= 0 && units <= 3) {
    w->logical_units = units;
    w->units_scale = scales[units];
    return CV_STATUS_OK;
  }
  if (units == 4) {
    // Units 4 keep the current scale until ps_set_units_scale replaces it.
    w->logical_units = 4;
    return CV_STATUS_OK;
  }
  fd_diag(CV_SEVERITY_WARNING, 599, PS_MODULE_ID, nullptr);
  w->logical_units = 0;
  w->units_scale = 1.0f;
  return CV_STATUS_OK;
}

// Takes effect only in units 4; otherwise it warns, leaves the scale unchanged and still answers
// OK.
uint32_t ps_set_units_scale(PsWriter *w, float scale) {
  if (w->logical_units != 4) {
    fd_diag(CV_SEVERITY_WARNING, 598, PS_MODULE_ID, nullptr);
    return CV_STATUS_OK;
  }
  w->units_scale = scale;
  return CV_STATUS_OK;
}
