/* id_drvimg.cpp: the memory image driver "cvdrvimg".
 *
 * Draws into a 24-bit CtImage in memory: rows from the renderers, clipped
 * lines in the foreground colour, clears to the background colour. The
 * drawing window is the target image's own window, which IMAGE_BEGIN
 * rewrites after clipping it to the image: the far edges to the last
 * row and column, the near edges to 0, so that no write lands outside the
 * buffer whatever window a caller asks for. Its state (target, origin,
 * colours) lives in the module's state record; its line clip window lives
 * in its registered driver record.
 */
#include "id_line_walk.h"
#include "id_driver.h"
#include "id_vars.h"
#include "core/ss_handle.h"

#include <string.h>

/* The target is drawable: pixels present, 24-bit, window inside it. */
static CtStatus im_target_check(void) {
  CtImage t = id_state->target;
  if (t == nullptr || t->pixels == nullptr || t->bits_per_pixel != 24) return CV_STATUS_FAILED;
  if (t->x0 < 0 || t->y0 < 0 || t->x1 < -1 || t->y1 < -1) return CV_STATUS_FAILED;
  if (t->width < (CtNat32)t->x1 + 1u || t->height < (CtNat32)t->y1 + 1u) return CV_STATUS_FAILED;
  return 0;
}

static CtStatus im_display_begin(void) { return 0; }
static CtStatus im_display_end(void) {
  id_state->target = nullptr;
  return 0;
}
static CtStatus im_image_end(void) { return 0; }
static CtStatus im_set_mode(CtInt32) { return 0; }

static CtStatus im_set_foreground(const CtNat8 *rgb) {
  if (rgb == nullptr) return CV_STATUS_BAD_ARGUMENT;
  memcpy(id_state->foreground, rgb, 3);
  return 0;
}

static CtStatus im_set_background(const CtNat8 *rgb) {
  if (rgb == nullptr) return CV_STATUS_BAD_ARGUMENT;
  memcpy(id_state->background, rgb, 3);
  return 0;
}

/* Paints `bytes` (a multiple of 3) with the colour, doubling the painted
 * part with each copy. */
static void im_fill(CtNat8 *p, size_t bytes, const CtNat8 rgb[3]) {
  memcpy(p, rgb, 3);
  for (size_t done = 3; done < bytes;) {
    const size_t n = done < bytes - done ? done : bytes - done;
    memcpy(p + done, p, n);
    done += n;
  }
}

static CtStatus im_clear(void) {
  CtStatus status = im_target_check();
  if (status != 0) return status;
  CtImage t = id_state->target;
  if (t->y1 < t->y0 || t->x1 < t->x0) return 0;
  /* Rows that follow one another in memory are painted as one run,
   * others one by one from the window's first row. */
  const size_t row_bytes = (size_t)(t->x1 - t->x0 + 1) * 3u;
  const size_t rows = (size_t)(t->y1 - t->y0) + 1u;
  CtNat8 *first = t->pixels + (size_t)t->y0 * (size_t)t->stride + (size_t)t->x0 * 3u;
  if ((size_t)t->stride == row_bytes) {
    im_fill(first, row_bytes * rows, id_state->background);
    return 0;
  }
  im_fill(first, row_bytes, id_state->background);
  for (size_t y = 1; y < rows; y++) memcpy(first + y * (size_t)t->stride, first, row_bytes);
  return 0;
}

static CtStatus im_image_window(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  IdState *s = id_state;
  CtImage t = s->target;
  if (t == nullptr) {
    id_diag(CV_SEVERITY_ERROR, ID_MSG_NO_TARGET, nullptr, nullptr);
    return CV_STATUS_FAILED_ARGUMENT;
  }
  CtInt32 given_x0 = x0, given_y0 = y0;
  if (s->set_at_origin) {
    x1 -= x0;
    y1 -= y0;
    x0 = 0;
    y0 = 0;
  }
  /* Unsigned on purpose: a negative edge counts as past the far edge. */
  if (((CtNat32)x0 >= t->width && (CtNat32)x1 >= t->width) ||
      ((CtNat32)y0 >= t->height && (CtNat32)y1 >= t->height)) {
    id_diag(CV_SEVERITY_ERROR, ID_MSG_WINDOW_OUTSIDE, nullptr, nullptr);
    return CV_STATUS_FAILED_ARGUMENT;
  }
  if ((CtNat32)x1 >= t->width || (CtNat32)y1 >= t->height) {
    id_diag(CV_SEVERITY_WARNING, ID_MSG_WINDOW_CLIPPED, nullptr, nullptr);
    if ((CtNat32)x1 >= t->width) x1 = (CtInt32)t->width - 1;
    if ((CtNat32)y1 >= t->height) y1 = (CtInt32)t->height - 1;
  }
  /* A window that starts left of or above the image starts at its edge. */
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  t->x0 = x0;
  t->x1 = x1;
  t->y0 = y0;
  t->y1 = y1;
  s->origin_x = s->set_at_origin ? given_x0 : 0;
  s->origin_y = s->set_at_origin ? given_y0 : 0;
  CtDriver d = s->image_driver;
  d->clip_xmin = x0;
  d->clip_xmax = x1;
  d->clip_ymin = y0;
  d->clip_ymax = y1;
  if (s->clear) return im_clear();
  return 0;
}

bool id_drawable_window(CtNat32 window[4]) {
  const IdState *s = id_state;
  if (s == nullptr || s->image_driver == nullptr || s->current != s->image_driver) return false;
  const CtImage t = s->target;
  if (t == nullptr || t->width == 0 || t->height == 0) return false;
  if (window[0] > window[1] || window[2] > window[3]) return false;
  /* The last column and row the image holds, as IMAGE_BEGIN clips them. */
  const uint64_t x_last = (s->set_at_origin ? window[0] : 0u) + (uint64_t)t->width - 1u;
  const uint64_t y_last = (s->set_at_origin ? window[2] : 0u) + (uint64_t)t->height - 1u;
  if (window[0] > x_last || window[2] > y_last) return false; /* refused whole at the begin */
  bool narrowed = false;
  if (window[1] > x_last) window[1] = (CtNat32)x_last, narrowed = true;
  if (window[3] > y_last) window[3] = (CtNat32)y_last, narrowed = true;
  return narrowed;
}

static CtStatus im_write_row(CtInt32 y, const CtNat8 *rgb) {
  CtStatus status = im_target_check();
  if (status != 0) return status;
  CtImage t = id_state->target;
  int64_t row = (int64_t)y - id_state->origin_y;
  if (row < 0 || row >= (int64_t)t->height) return 0;
  CtInt32 n = t->x1 - t->x0 + 1;
  if (n <= 0 || rgb == nullptr) return 0;
  memcpy(t->pixels + (size_t)row * (size_t)t->stride + (size_t)t->x0 * 3u, rgb, (size_t)n * 3u);
  return 0;
}

CtInt32 id_clip_line(CtInt32 xmin, CtInt32 xmax, CtInt32 ymin, CtInt32 ymax, CtInt32 *xa,
                     CtInt32 *ya, CtInt32 *xb, CtInt32 *yb) {
  float dx = (float)*xb - (float)*xa;
  float dy = (float)*yb - (float)*ya;
  if (dx == 0.0f && dy == 0.0f) return *xa >= xmin && *xa <= xmax && *ya >= ymin && *ya <= ymax;
  float t0 = 0.0f, t1 = 1.0f;
  const float p[4] = {dx, -dx, dy, -dy};
  const float q[4] = {(float)xmin - (float)*xa, (float)*xa - (float)xmax, (float)ymin - (float)*ya,
                      (float)*ya - (float)ymax};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0.0f) {
      if (q[i] > 0.0f) return 0;
    } else if (p[i] < 0.0f) {
      float r = q[i] / p[i];
      if (r < t0) return 0;
      if (r < t1) t1 = r;
    } else {
      float r = q[i] / p[i];
      if (r > t1) return 0;
      if (r > t0) t0 = r;
    }
  }
  /* The products are taken wider than float before truncation toward
     * zero: a clipped end 19/30 of the way along 30 pixels gives 18 steps,
     * not 19. The ends are worked out in 64 bits, out of reach of
     * overflow whatever the coordinates. */
  int64_t ends[4] = {*xa, *xb, *ya, *yb}; /* xa, xb, ya, yb */
  const int64_t x_start = *xa, y_start = *ya;
  if (t1 < 1.0f) {
    ends[1] = x_start + (int64_t)((double)dx * (double)t1);
    ends[3] = y_start + (int64_t)((double)dy * (double)t1);
  }
  if (t0 > 0.0f) {
    ends[0] = x_start + (int64_t)((double)dx * (double)t0);
    ends[2] = y_start + (int64_t)((double)dy * (double)t0);
  }
  /* A parameter rounded toward the segment's outside end (t0 = 1/25 is
     * stored a little below 1/25) truncates to one pixel outside the
     * window: such an end is put back on the window's edge, so that no
     * plot lands outside the window or before the image's first row. */
  for (int i = 0; i < 4; i++) {
    const int64_t low = i < 2 ? xmin : ymin, high = i < 2 ? xmax : ymax;
    if (ends[i] < low)
      ends[i] = low;
    else if (ends[i] > high)
      ends[i] = high;
  }
  *xa = (CtInt32)ends[0];
  *xb = (CtInt32)ends[1];
  *ya = (CtInt32)ends[2];
  *yb = (CtInt32)ends[3];
  return 1;
}

static CtStatus im_draw_line(const CtInt32 *start, const CtInt32 *end) {
  CtStatus status = im_target_check();
  if (status != 0) return status;
  if (start == nullptr || end == nullptr) return CV_STATUS_BAD_ARGUMENT;
  IdState *s = id_state;
  CtImage t = s->target;
  CtDriver d = s->image_driver;
  CtInt32 xa = start[0] - s->origin_x, ya = start[1] - s->origin_y;
  CtInt32 xb = end[0] - s->origin_x, yb = end[1] - s->origin_y;
  /* The clip window never reaches past the target, even when the target
     * was changed after IMAGE_BEGIN. */
  CtInt32 xmin = d->clip_xmin < 0 ? 0 : d->clip_xmin;
  CtInt32 ymin = d->clip_ymin < 0 ? 0 : d->clip_ymin;
  CtInt32 xmax = d->clip_xmax < (CtInt32)t->width - 1 ? d->clip_xmax : (CtInt32)t->width - 1;
  CtInt32 ymax = d->clip_ymax < (CtInt32)t->height - 1 ? d->clip_ymax : (CtInt32)t->height - 1;
  if (xmin > xmax || ymin > ymax) return 0;
  if (!id_clip_line(xmin, xmax, ymin, ymax, &xa, &ya, &xb, &yb)) return 0;

  id_line_lay(t->pixels, t->stride, xa, ya, xb, yb, s->foreground);
  return 0;
}

/* ---- controls, slot access and entry ---- */
static CtStatus im_control_get(CtNat32 control, CtData *value) {
  if (value == nullptr) return CV_STATUS_BAD_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_NAME: CvDataSetString(value, "cvdrvimg"); return 0;
  case CV_CONTROL_DRIVER_BUFFER: CvDataSetGenericPtr(value, nullptr); return 0;
  case CV_CONTROL_DRIVER_IMAGE: CvDataSetGenericPtr(value, id_state->target); return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

static CtStatus im_control_set(CtNat32 control, CtData *value) {
  if (control != CV_CONTROL_DRIVER_IMAGE || value == nullptr) return CV_STATUS_FAILED_ARGUMENT;
  if (CvDataGetType(value) != CV_TYPE_POINTER) return CV_STATUS_FAILED_ARGUMENT;
  /* Only a live image (or, from a C caller, its own record): the driver
   * draws into what the record points at. */
  CtImage image = (CtImage)CvDataGetGenericPtr(value);
  if (CtStatus s = ss_handle_check_value(image, SS_KIND_IMAGE, "CV_CONTROL_DRIVER_IMAGE")) return s;
  id_state->target = image;
  return 0;
}

#define IM(f) reinterpret_cast<CtFunction>(&(f))

static CtStatus im_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (function == nullptr) return CV_STATUS_BAD_ARGUMENT;
  switch (code) {
  case ID_FUNC_DISPLAY_BEGIN: *function = IM(im_display_begin); break;
  case ID_FUNC_DISPLAY_END: *function = IM(im_display_end); break;
  case ID_FUNC_IMAGE_BEGIN: *function = IM(im_image_window); break;
  case ID_FUNC_IMAGE_END: *function = IM(im_image_end); break;
  case ID_FUNC_CLEAR: *function = IM(im_clear); break;
  case ID_FUNC_SET_FOREGROUND: *function = IM(im_set_foreground); break;
  case ID_FUNC_SET_BACKGROUND: *function = IM(im_set_background); break;
  case ID_FUNC_WRITE_ROW: *function = IM(im_write_row); break;
  case ID_FUNC_DRAW_LINE: *function = IM(im_draw_line); break;
  case ID_FUNC_SET_MODE: *function = IM(im_set_mode); break;
  default: *function = nullptr; break;
  }
  return 0;
}

static CtStatus img_driver_query(CtNat32 query, CtData *answer);

static CtStatus im_initialise(void) {
  CtDriver driver = id_driver_register(&img_driver_query);
  if (driver == nullptr) return CV_STATUS_FAILED;
  id_state->image_driver = driver;
  memset(id_state->background, 255, 3);
  return 0;
}

static CtStatus im_terminate(void) { return 0; }

static CtStatus img_driver_query(CtNat32 query, CtData *answer) {
  switch (query) {
  case 1: CvDataSetFunc(answer, IM(im_control_set)); return 0;
  case 2: CvDataSetFunc(answer, IM(im_control_get)); return 0;
  case 5: CvDataSetFunc(answer, IM(im_initialise)); return 0;
  case 6: CvDataSetString(answer, "cvdrvimg"); return 0;
  case 9: CvDataSetFunc(answer, IM(im_terminate)); return 0;
  case 12: CvDataSetFunc(answer, IM(im_slot_access)); return 0;
  default: return id_module_query_common(query, answer);
  }
}

CtStatus id_image_driver_start(void) { return im_initialise(); }
