/* id_generic.cpp: the framework's generic slot functions.
 *
 * Registration puts these into the slots that a driver module leaves
 * empty. Each acts on `in_call`, the driver on top of the call stack, and
 * calls that driver's own slots directly (it is already on the stack).
 * Float rows are turned into byte rows in a buffer that the module keeps
 * and only grows, so the per-row path allocates only when a row is longer
 * than any before it.
 */
#include "id_vars.h"


// Builds the higher driver calls from a few basic slots: float colours become bytes, world and
// screen points become pixels, and line-to steps become DRAW_LINE segments. Calls depend on state
// left in the driver record: IMAGE_BEGIN stores the window that float rows need, and polyline
// begin sets the flag that the first line-to consumes. The scratch buffers row_bytes and points
// belong to id_state and are shared by the drivers. DRAW_LINE and VIEW_DATA are each written in
// terms of the other, so a driver must supply at least one itself, or the two would call each
// other without end.
#define ID_SLOT(driver, code, type) reinterpret_cast<type>((driver)->slots[(code)-ID_FUNC_FIRST])

CtNat8 id_float_to_byte(float value) {
  long double v = value;
  if (!(v >= 0.0L)) return 0; /* negative (and not-a-number) */
  // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 0.25 gives 63.75 + 0.5
  // = 64.25, cut to 64. Below 1 the sum stays under 255.5, so the cast cannot exceed 255.
  if (v < 1.0L) return (CtNat8)(CtInt32)(v * 255.0L + 0.5L);
  return 255; /* the brightest byte */
}

CtStatus id_generic_return_zero(void) { return 0; }

// Differs from the function above only in its parameter, which the POLYLINE_BEGIN signature
// requires.
CtStatus id_generic_strip_zero(CtInt32) { return 0; }

CtStatus id_generic_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  // The window is recorded before the driver's own function is looked for, so float rows know
  // their length even when this call answers that none is provided.
  d->window_x0 = x0;
  d->window_x1 = x1;
  d->window_y0 = y0;
  d->window_y1 = y1;
  d->image_begun = 1;
  if (d->image_window_function == nullptr) return CV_STATUS_FAILED_NOT_PROVIDED;
  return d->image_window_function(x0, x1, y0, y1);
}

/* Converts a row of float pixels (`stride` floats apart, alpha ignored)
 * and hands it to the driver's WRITE_ROW. */
static CtStatus id_generic_float_row(CtInt32 y, const float *pixels, CtInt32 stride,
                                     CtStatus empty_status) {
  IdState *s = id_state;
  CtDriver d = s != nullptr ? s->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  // Before IMAGE_BEGIN the window fields mean nothing, so no length could be worked out.
  if (!d->image_begun) return CV_STATUS_NOT_PROVIDED;
  // Both bounds are inclusive: x0 = 10 and x1 = 19 make 10 pixels, hence 30 bytes.
  CtInt32 length = d->window_x1 - d->window_x0 + 1;
  // Tested before the pointer, so an empty window accepts null pixels and gives the status its
  // caller chose.
  if (length <= 0) return empty_status;
  if (pixels == nullptr) return CV_STATUS_BAD_ARGUMENT;
  CtInt32 bytes = 3 * length;
  if (s->row_capacity < bytes) {
    // Freed and allocated anew instead of resized, since the old row's contents are not needed.
    mm_free(s->row_bytes);
    s->row_bytes = (CtNat8 *)mm_alloc((size_t)bytes);
    if (s->row_bytes == nullptr) {
      // The old buffer is gone; a capacity left at its former value would let the next shorter row
      // write through null.
      s->row_capacity = 0;
      return CV_STATUS_FAILED_MEMORY;
    }
    s->row_capacity = bytes;
  }
  for (CtInt32 i = 0; i < length; i++) {
    // With stride 4, pixel 2 is read from floats 8, 9 and 10 and stored in bytes 6, 7 and 8; float
    // 11, its alpha, is skipped.
    s->row_bytes[3 * i + 0] = id_float_to_byte(pixels[stride * i + 0]);
    s->row_bytes[3 * i + 1] = id_float_to_byte(pixels[stride * i + 1]);
    s->row_bytes[3 * i + 2] = id_float_to_byte(pixels[stride * i + 2]);
  }
  // The bytes are good only until the next float row, from whichever driver, so WRITE_ROW must use
  // or copy them before it returns.
  return ID_SLOT(d, ID_FUNC_WRITE_ROW, CtDriverRowFunc)(y, s->row_bytes);
}

static CtStatus id_generic_write_row_float(CtInt32 y, const float *pixels) {
  return id_generic_float_row(y, pixels, 3, 2);
}

// Besides the stride, the empty-window status differs: 258 here against 2 for three-float rows.
static CtStatus id_generic_write_row_float_rgba(CtInt32 y, const float *pixels) {
  return id_generic_float_row(y, pixels, 4, 258);
}

// The code picks the byte slot that receives the result, which lets foreground and background
// share the conversion.
static CtStatus id_generic_colour_float(const float *rgb, CtNat32 code) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  if (rgb == nullptr) return CV_STATUS_BAD_ARGUMENT;
  // This array lives on the stack, so the slot must not keep the pointer.
  CtNat8 bytes[3] = {id_float_to_byte(rgb[0]), id_float_to_byte(rgb[1]), id_float_to_byte(rgb[2])};
  return ID_SLOT(d, code, CtDriverColourFunc)(bytes);
}

static CtStatus id_generic_foreground_float(const float *rgb) {
  return id_generic_colour_float(rgb, ID_FUNC_SET_FOREGROUND);
}

static CtStatus id_generic_background_float(const float *rgb) {
  return id_generic_colour_float(rgb, ID_FUNC_SET_BACKGROUND);
}

static CtStatus id_generic_edge_flag(CtEdgeFlag flags) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  // Either flag is enough for black; with neither, the edge becomes mid grey. The new foreground
  // stays in force, as nothing here restores the former one.
  CtNat8 grey = (flags & (CV_EDGE_FLAG_BOUNDARY | CV_EDGE_FLAG_SILHOUETTE)) ? 0 : 128;
  CtNat8 rgb[3] = {grey, grey, grey};
  return ID_SLOT(d, ID_FUNC_SET_FOREGROUND, CtDriverColourFunc)(rgb);
}

CtStatus id_generic_polyline_begin(CtInt32 unused) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  // Without this flag the first point of a new polyline would be joined to the last point of the
  // previous one.
  d->first_point = 1;
  if (d->saved_polyline_begin == nullptr) return 0;
  // The driver's own begin function, if it has one, still runs after the flag is set, and its
  // status becomes the answer.
  return reinterpret_cast<CtDriverStripBeginFunc>(d->saved_polyline_begin)(unused);
}

CtStatus id_generic_line_to_image(const CtInt32 *point) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  if (point == nullptr) return CV_STATUS_BAD_ARGUMENT;
  // Points (0,0), (5,0), (5,5) draw two segments: the first point is only stored, and each later
  // one is joined to its predecessor.
  if (d->first_point) {
    d->first_point = 0;
  } else {
    // The start is passed as a local copy, so DRAW_LINE gets no pointer into the driver record.
    CtInt32 last[2] = {d->last_point[0], d->last_point[1]};
    /* A step of a polyline answers 0 whatever the segment answered. */
    (void)ID_SLOT(d, ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc)(last, point);
  }
  // Stored even when the segment failed, so the next one starts at this point and not at an older
  // one.
  d->last_point[0] = point[0];
  d->last_point[1] = point[1];
  return 0;
}

static CtStatus id_generic_line_to_world(const CtPoint *point) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  CtInt32 pixel[2];
  CtStatus status = id_project_world_to_image(point, pixel);
  // A point that cannot be projected leaves last_point and first_point alone, so the next good
  // point joins the last good one.
  if (status != 0) return status;
  // Goes through the slot, so a driver's own LINE_TO_IMAGE is honoured.
  return ID_SLOT(d, ID_FUNC_LINE_TO_IMAGE, CtDriverLineToImageFunc)(pixel);
}

static CtStatus id_generic_line_to_screen(const CtHPoint *point) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  CtInt32 pixel[2];
  CtStatus status = id_project_screen_to_image(point, pixel);
  if (status != 0) return status;
  return ID_SLOT(d, ID_FUNC_LINE_TO_IMAGE, CtDriverLineToImageFunc)(pixel);
}

static CtStatus id_generic_draw_line_world(const CtPoint *start, const CtPoint *end) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  CtInt32 a[2], b[2];
  // The single | projects both ends even if one fails, and merges their statuses. The language
  // does not fix which runs first; each writes its own array.
  CtStatus status = id_project_world_to_image(start, a) | id_project_world_to_image(end, b);
  if (status != 0) return status;
  return ID_SLOT(d, ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc)(a, b);
}

static CtStatus id_generic_draw_line_screen(const CtHPoint *start, const CtHPoint *end) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  CtInt32 a[2], b[2];
  CtStatus status = id_project_screen_to_image(start, a) | id_project_screen_to_image(end, b);
  // Drawing needs both ends, so a failure at either one drops the whole line.
  if (status != 0) return status;
  return ID_SLOT(d, ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc)(a, b);
}

/* VIEW_DATA over DRAW_LINE: only outline paths are drawn. */
CtStatus id_generic_view_data(CtNat32 descriptor, CtInt32 count, const CtViewData *points) {
  IdState *s = id_state;
  CtDriver d = s != nullptr ? s->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  if ((descriptor & 0xe00u) != CV_VIEW_DATA_OUTLINE) return CV_STATUS_FAILED_NOT_PROVIDED;
  if (!(descriptor & (CV_VIEW_DATA_IMAGE_POINTS | CV_VIEW_DATA_SCREEN_POINTS)))
    return CV_STATUS_FAILED_NOT_PROVIDED;
  // A count of 0 is an empty path and succeeds even with null points; a negative count, or null
  // points with a positive one, is a bad argument.
  if (count <= 0 || points == nullptr) return count == 0 ? 0 : CV_STATUS_BAD_ARGUMENT;
  // Capacity is counted in points of two integers each, with one point to spare: 4 points ask for
  // room for 5, or 10 integers.
  if (s->point_capacity < count + 1) {
    mm_free(s->points);
    s->points = (CtInt32 *)mm_alloc(sizeof(CtInt32) * 2 * (size_t)(count + 1));
    if (s->points == nullptr) {
      s->point_capacity = 0;
      return CV_STATUS_FAILED_MEMORY;
    }
    s->point_capacity = count + 1;
  }
  CtStatus status = 0;
  for (CtInt32 i = 0; i < count; i++) {
    // With both point flags set, the image points are used and the screen points are not read.
    if (descriptor & CV_VIEW_DATA_IMAGE_POINTS) {
      if (points->image_points == nullptr || points->image_points[i] == nullptr)
        return CV_STATUS_BAD_ARGUMENT;
      s->points[2 * i] = points->image_points[i][0];
      s->points[2 * i + 1] = points->image_points[i][1];
    } else {
      if (points->screen_points == nullptr || points->screen_points[i] == nullptr)
        return CV_STATUS_BAD_ARGUMENT;
      status |= id_project_screen_to_image(points->screen_points[i], &s->points[2 * i]);
      // All points are converted before the first segment is drawn, so a bad point in the middle
      // leaves nothing half drawn.
      if (status != 0) return status;
    }
  }
  CtDriverDrawLineFunc draw = ID_SLOT(d, ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc);
  // Four points give three segments and a single point gives none; the last point is not joined
  // back to the first.
  for (CtInt32 i = 0; i + 1 < count; i++) {
    /* Copies: a driver's DRAW_LINE may itself pass through VIEW_DATA
         * of another driver, which may move the shared buffer. */
    CtInt32 a[2] = {s->points[2 * i], s->points[2 * i + 1]};
    CtInt32 b[2] = {s->points[2 * i + 2], s->points[2 * i + 3]};
    // A failing segment does not stop the path; its bits are merged into the answer.
    status |= draw(a, b);
  }
  return status;
}

/* DRAW_LINE over VIEW_DATA: a two-point outline path of image points. */
CtStatus id_generic_draw_line(const CtInt32 *start, const CtInt32 *end) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  const CtInt32 *pair[2] = {start, end};
  // The screen pointer may be null because the descriptor below names image points only. Both
  // locals end with this call, so VIEW_DATA must not keep them.
  CtViewData data = {pair, nullptr};
  return ID_SLOT(d, ID_FUNC_VIEW_DATA, CtDriverViewDataFunc)(
      CV_VIEW_DATA_OUTLINE | CV_VIEW_DATA_IMAGE_POINTS, 2, &data);
}

static CtStatus id_generic_reset(void) {
  CtDriver d = id_state != nullptr ? id_state->in_call : nullptr;
  if (d == nullptr) return CV_STATUS_FAILED;
  // The driver is already on top; this second entry is balanced by the pop below, which is reached
  // whatever the two slots answer.
  if (id_stack_push(d) != 0) return CV_STATUS_FAILED;
  CtStatus status = ID_SLOT(d, ID_FUNC_DISPLAY_END, CtDriverVoidFunc)();
  // Runs even if DISPLAY_END failed, so a display that ended badly is still begun again.
  status |= ID_SLOT(d, ID_FUNC_DISPLAY_BEGIN, CtDriverVoidFunc)();
  id_stack_pop();
  return status;
}

/* The generic function registration installs for a code, or null where
 * the null driver's function is the default (DRAW_LINE, VIEW_DATA and
 * IMAGE_BEGIN are decided by registration itself). */
CtFunction id_generic_function(CtNat32 code) {
  switch (code) {
  case ID_FUNC_FOREGROUND_FLOAT: return reinterpret_cast<CtFunction>(&id_generic_foreground_float);
  case ID_FUNC_BACKGROUND_FLOAT: return reinterpret_cast<CtFunction>(&id_generic_background_float);
  case ID_FUNC_DRAW_LINE_WORLD: return reinterpret_cast<CtFunction>(&id_generic_draw_line_world);
  case ID_FUNC_DRAW_LINE_SCREEN: return reinterpret_cast<CtFunction>(&id_generic_draw_line_screen);
  // Gives the plain zero function, not id_generic_polyline_begin, which this switch does not hand
  // out.
  case ID_FUNC_POLYLINE_BEGIN: return reinterpret_cast<CtFunction>(&id_generic_strip_zero);
  case ID_FUNC_POLYLINE_END: return reinterpret_cast<CtFunction>(&id_generic_return_zero);
  case ID_FUNC_LINE_TO_WORLD: return reinterpret_cast<CtFunction>(&id_generic_line_to_world);
  case ID_FUNC_LINE_TO_SCREEN: return reinterpret_cast<CtFunction>(&id_generic_line_to_screen);
  case ID_FUNC_WRITE_ROW_FLOAT: return reinterpret_cast<CtFunction>(&id_generic_write_row_float);
  case ID_FUNC_WRITE_ROW_FLOAT_RGBA:
    return reinterpret_cast<CtFunction>(&id_generic_write_row_float_rgba);
  case ID_FUNC_EDGE_FLAG: return reinterpret_cast<CtFunction>(&id_generic_edge_flag);
  case ID_FUNC_RESET: return reinterpret_cast<CtFunction>(&id_generic_reset);
  // Null is not an error here. It also covers LINE_TO_IMAGE, although a generic function for it
  // stands above.
  default: return nullptr;
  }
}
