/* id_dispatch.cpp: the driver API's dispatchers, one per function code.
 *
 * Each resolves the driver (null = the working copy of the current one),
 * pushes it on the driver call stack (34 when that fails), calls its slot
 * with the caller's arguments, pops it and answers the slot's result.
 */
#include "core/ss_handle.h"
#include "core/ss_data.h"
#include "id_vars.h"
#include "core/ss_handle.h"

#define ID_CALL_SLOT(driver, code, type) \
  reinterpret_cast<type>((driver)->slots[(code)-ID_FUNC_FIRST])

/* What a dispatcher answers when its driver is not resolved: no driver
 * module, or (posted) no registered driver. */
static CtStatus id_unresolved(CtDriver driver) {
  return driver != nullptr && id_state != nullptr ? CV_STATUS_WARNING_ARGUMENT
                                                  : CV_STATUS_WARNING_NOT_INITIALISED;
}

/* A driver a frame draws with: the working copy the renderers call, the
 * current driver and those enabled beside it. While a frame is drawn its
 * picture, window, image and colours are the frame's, so a program's call
 * that begins, ends, clears, resets, draws into or recolours one of them is
 * refused (485); text, mouse and colour-conversion calls, and the probe and
 * read of an image file (a texture read while a frame is drawn), are not. O(1): the
 * record says whether it is active. */
static bool id_drawn_by_frame(CtDriver d) {
  return ss_frame_running() && (d == id_state->working || d->active);
}

/* The common frame of every dispatcher that answers a status. */
#define ID_DISPATCH(code, type, ...)                                \
  do {                                                              \
    CtDriver d = id_resolve(driver, __func__);                      \
    if (d == nullptr) return id_unresolved(driver);                 \
    if (id_stack_push(d) != 0) return CV_STATUS_DRIVER_CANNOT_CALL; \
    CtStatus status = ID_CALL_SLOT(d, code, type)(__VA_ARGS__);     \
    id_stack_pop();                                                 \
    return status;                                                  \
  } while (0)

/* ID_DISPATCH for a call that changes what a frame's driver draws. */
#define ID_DISPATCH_DRAWN(code, type, ...)                          \
  do {                                                              \
    CtDriver d = id_resolve(driver, __func__);                      \
    if (d == nullptr) return id_unresolved(driver);                 \
    if (id_drawn_by_frame(d)) return ss_frame_refuse(__func__);     \
    if (id_stack_push(d) != 0) return CV_STATUS_DRIVER_CANNOT_CALL; \
    CtStatus status = ID_CALL_SLOT(d, code, type)(__VA_ARGS__);     \
    id_stack_pop();                                                 \
    return status;                                                  \
  } while (0)

CtStatus CvDriverDisplayBegin(CtDriver driver) {
  ID_DISPATCH_DRAWN(ID_FUNC_DISPLAY_BEGIN, CtDriverVoidFunc);
}
CtStatus CvDriverDisplayEnd(CtDriver driver) {
  ID_DISPATCH_DRAWN(ID_FUNC_DISPLAY_END, CtDriverVoidFunc);
}
CtStatus CvDriverImageBegin(CtDriver driver, CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  ID_DISPATCH_DRAWN(ID_FUNC_IMAGE_BEGIN, CtDriverImageBeginFunc, x0, x1, y0, y1);
}
CtStatus CvDriverImageEnd(CtDriver driver) {
  ID_DISPATCH_DRAWN(ID_FUNC_IMAGE_END, CtDriverVoidFunc);
}
/* A colour, a line's ends or a width that is no number is refused before
 * any driver sees it (a file driver would write it out). */
static CtStatus point_finite(CtString who, const CtPoint *p) {
  return p ? ss_finite(who, {p->x, p->y, p->z}) : 0;
}
static CtStatus point_finite(CtString who, const CtHPoint *p) {
  return p ? ss_finite(who, {p->x, p->y, p->z, p->w}) : 0;
}

CtStatus CvDriverColourRGBFloat(CtDriver driver, const float *rgb) {
  if (CtStatus s = ss_finite_floats(__func__, rgb, 3)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_FOREGROUND_FLOAT, CtDriverColourFloatFunc, rgb);
}
CtStatus CvDriverBackgroundFloat(CtDriver driver, const float *rgb) {
  if (CtStatus s = ss_finite_floats(__func__, rgb, 3)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_BACKGROUND_FLOAT, CtDriverColourFloatFunc, rgb);
}
CtStatus CvDriverClear(CtDriver driver) { ID_DISPATCH_DRAWN(ID_FUNC_CLEAR, CtDriverVoidFunc); }
CtStatus CvDriverTextOutput(CtDriver driver, const char *text) {
  ID_DISPATCH(ID_FUNC_TEXT_OUTPUT, CtDriverTextOutputFunc, text);
}
CtStatus CvDriverEdgeFlag(CtDriver driver, CtEdgeFlag flags) {
  ID_DISPATCH_DRAWN(ID_FUNC_EDGE_FLAG, CtDriverEdgeFlagFunc, flags);
}
CtStatus CvDriverReset(CtDriver driver) { ID_DISPATCH_DRAWN(ID_FUNC_RESET, CtDriverVoidFunc); }
CtStatus CvDriverWriteRow(CtDriver driver, CtInt32 y, const CtNat8 *rgb) {
  ID_DISPATCH_DRAWN(ID_FUNC_WRITE_ROW, CtDriverRowFunc, y, rgb);
}
CtStatus CvDriverWriteRowFloat(CtDriver driver, CtInt32 y, const float *rgb) {
  ID_DISPATCH_DRAWN(ID_FUNC_WRITE_ROW_FLOAT, CtDriverRowFloatFunc, y, rgb);
}
CtStatus CvDriverWriteRowFloatRGBA(CtDriver driver, CtInt32 y, const float *rgba) {
  ID_DISPATCH_DRAWN(ID_FUNC_WRITE_ROW_FLOAT_RGBA, CtDriverRowFloatFunc, y, rgba);
}
CtStatus CvDriverWritePixels(CtDriver driver, CtInt32 y, const CtNat32 *pixels) {
  ID_DISPATCH_DRAWN(ID_FUNC_WRITE_PIXELS, CtDriverPixelsFunc, y, pixels);
}
CtStatus CvDriverSetForeground(CtDriver driver, const CtNat8 *rgb) {
  ID_DISPATCH_DRAWN(ID_FUNC_SET_FOREGROUND, CtDriverColourFunc, rgb);
}
CtStatus CvDriverSetBackground(CtDriver driver, const CtNat8 *rgb) {
  ID_DISPATCH_DRAWN(ID_FUNC_SET_BACKGROUND, CtDriverColourFunc, rgb);
}
CtStatus CvDriverDrawLine(CtDriver driver, const CtInt32 *start, const CtInt32 *end) {
  ID_DISPATCH_DRAWN(ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc, start, end);
}
CtStatus CvDriverDrawLineWorld(CtDriver driver, const CtPoint *start, const CtPoint *end) {
  if (CtStatus s = point_finite(__func__, start)) return s;
  if (CtStatus s = point_finite(__func__, end)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_DRAW_LINE_WORLD, CtDriverDrawLineWorldFunc, start, end);
}
CtStatus CvDriverDrawLineScreen(CtDriver driver, const CtHPoint *start, const CtHPoint *end) {
  if (CtStatus s = point_finite(__func__, start)) return s;
  if (CtStatus s = point_finite(__func__, end)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_DRAW_LINE_SCREEN, CtDriverDrawLineScreenFunc, start, end);
}
CtStatus CvDriverPolylineBegin(CtDriver driver) {
  ID_DISPATCH_DRAWN(ID_FUNC_POLYLINE_BEGIN, CtDriverStripBeginFunc, 0);
}
CtStatus CvDriverPolylineEnd(CtDriver driver) {
  ID_DISPATCH_DRAWN(ID_FUNC_POLYLINE_END, CtDriverVoidFunc);
}
CtStatus CvDriverLineToImage(CtDriver driver, const CtInt32 *point) {
  ID_DISPATCH_DRAWN(ID_FUNC_LINE_TO_IMAGE, CtDriverLineToImageFunc, point);
}
CtStatus CvDriverLineToWorld(CtDriver driver, const CtPoint *point) {
  if (CtStatus s = point_finite(__func__, point)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_LINE_TO_WORLD, CtDriverLineToWorldFunc, point);
}
CtStatus CvDriverLineToScreen(CtDriver driver, const CtHPoint *point) {
  if (CtStatus s = point_finite(__func__, point)) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_LINE_TO_SCREEN, CtDriverLineToScreenFunc, point);
}
CtStatus CvDriverSetMode(CtDriver driver, CtInt32 mode) {
  ID_DISPATCH_DRAWN(ID_FUNC_SET_MODE, CtDriverSetModeFunc, mode);
}
CtStatus CvDriverColourConvert(CtDriver driver, CtNat8 *colour) {
  ID_DISPATCH(ID_FUNC_COLOUR_CONVERT, CtDriverColourConvertFunc, colour);
}
CtStatus CvDriverReadImage(CtDriver driver, CtImage image) {
  if (CtStatus s = ss_handle_check_foreign(image, SS_KIND_IMAGE, __func__)) return s;
  ID_DISPATCH(ID_FUNC_READ_IMAGE, CtDriverImageFunc, image);
}
CtStatus CvDriverProbeImage(CtDriver driver, CtImage image) {
  if (CtStatus s = ss_handle_check_foreign(image, SS_KIND_IMAGE, __func__)) return s;
  ID_DISPATCH(ID_FUNC_PROBE_IMAGE, CtDriverImageFunc, image);
}
CtStatus CvDriverRedraw(CtDriver driver) { ID_DISPATCH_DRAWN(ID_FUNC_REDRAW, CtDriverVoidFunc); }
CtStatus CvDriverMouseState(CtDriver driver, CtNat32 *buttons, CtInt32 *x, CtInt32 *y) {
  ID_DISPATCH(ID_FUNC_MOUSE_STATE, CtDriverMouseStateFunc, buttons, x, y);
}
CtStatus CvDriverMouseWait(CtDriver driver, CtNat32 *buttons, CtInt32 *x, CtInt32 *y,
                           CtNat32 *changed) {
  ID_DISPATCH(ID_FUNC_MOUSE_WAIT, CtDriverMouseWaitFunc, buttons, x, y, changed);
}
CtStatus CvDriverPrimitiveBegin(CtDriver driver, void *primitive) {
  ID_DISPATCH_DRAWN(ID_FUNC_PRIMITIVE_BEGIN, CtDriverPrimitiveBeginFunc, primitive);
}
CtStatus CvDriverPrimitiveEnd(CtDriver driver, void *primitive, void *pointer) {
  ID_DISPATCH_DRAWN(ID_FUNC_PRIMITIVE_END, CtDriverPrimitiveEndFunc, primitive, pointer);
}
CtStatus CvDriverLineWidth(CtDriver driver, float width) {
  if (CtStatus s = ss_finite(__func__, {width})) return s;
  ID_DISPATCH_DRAWN(ID_FUNC_LINE_WIDTH, CtDriverLineWidthFunc, width);
}
CtStatus CvDriverForegroundIndex(CtDriver driver, CtNat32 index) {
  ID_DISPATCH_DRAWN(ID_FUNC_FOREGROUND_INDEX, CtDriverIndexFunc, index);
}
CtStatus CvDriverBackgroundIndex(CtDriver driver, CtNat32 index) {
  ID_DISPATCH_DRAWN(ID_FUNC_BACKGROUND_INDEX, CtDriverIndexFunc, index);
}
CtStatus CvDriverReserved1B(CtDriver driver, void *pointer) {
  ID_DISPATCH_DRAWN(ID_FUNC_RESERVED_1B, CtDriverPointerFunc, pointer);
}
CtStatus CvDriverReserved21(CtDriver driver, void *pointer, CtInt32 count, void *array) {
  ID_DISPATCH_DRAWN(ID_FUNC_RESERVED_21, CtDriverReserved21Func, pointer, count, array);
}

CtInt32 CvDriverTextInput(CtDriver driver, char *buffer, CtInt32 capacity) {
  CtDriver d = id_resolve(driver, __func__);
  if (d == nullptr) return -1;
  if (id_stack_push(d) != 0) return CV_STATUS_DRIVER_CANNOT_CALL;
  CtInt32 answer = ID_CALL_SLOT(d, ID_FUNC_TEXT_INPUT, CtDriverTextInputFunc)(buffer, capacity);
  id_stack_pop();
  return answer;
}

CtStatus id_driver_check_interrupt(CtDriver driver) {
  ID_DISPATCH(ID_FUNC_CHECK_INTERRUPT, CtDriverVoidFunc);
}
CtStatus id_driver_set_view_data(CtDriver driver, CtNat32 descriptor, CtInt32 count,
                                 const CtViewData *points) {
  ID_DISPATCH(ID_FUNC_VIEW_DATA, CtDriverViewDataFunc, descriptor, count, points);
}
CtStatus id_driver_rt_begin(CtDriver driver) {
  ID_DISPATCH(ID_FUNC_DIRECT_BEGIN, CtDriverVoidFunc);
}
CtStatus id_driver_rt_end(CtDriver driver) { ID_DISPATCH(ID_FUNC_DIRECT_END, CtDriverVoidFunc); }
CtStatus id_driver_rt_set_palette(CtDriver driver, const CtNat8 *colours, CtInt32 *indices,
                                  CtInt32 count) {
  ID_DISPATCH(ID_FUNC_DIRECT_PALETTE, CtDriverPaletteFunc, colours, indices, count);
}
CtStatus id_driver_rt_extra(CtDriver driver, void *argument) {
  ID_DISPATCH(ID_FUNC_DIRECT_EXTRA, CtDriverPointerFunc, argument);
}

void id_driver_rt_ended(CtDriver driver) {
  CtDriver d = id_resolve(driver, __func__);
  if (d) d->direct_ends++;
}

CtNat32 id_driver_rt_ends(CtDriver driver) {
  CtDriver d = id_resolve(driver, __func__);
  return d ? d->direct_ends : 0;
}

void *id_driver_rt_get_buffer(CtDriver driver, void *description) {
  CtDriver d = id_resolve(driver, __func__);
  if (d == nullptr || id_stack_push(d) != 0) return nullptr;
  void *answer = ID_CALL_SLOT(d, ID_FUNC_DIRECT_BUFFER, CtDriverBufferFunc)(description);
  id_stack_pop();
  return answer;
}

CtStatus id_driver_module_control_set(CtDriver driver, CtNat32 control, CtData *value) {
  CtDriver d = id_resolve(driver, __func__);
  if (d == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (id_stack_push(d) != 0) return CV_STATUS_DRIVER_CANNOT_CALL;
  CtStatus status = d->control_set(control, value);
  id_stack_pop();
  return status;
}

CtStatus id_driver_module_control_get(CtDriver driver, CtNat32 control, CtData *value) {
  CtDriver d = id_resolve(driver, __func__);
  if (d == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (id_stack_push(d) != 0) return CV_STATUS_DRIVER_CANNOT_CALL;
  CtStatus status = d->control_get(control, value);
  id_stack_pop();
  return status;
}

/* A 32-bit on/off pattern becomes alternating dash and gap lengths: runs
 * of equal bits, from the lowest set bit upwards, each run's length
 * scaled by scale / 32. The count passed on is the number of dash-gap
 * pairs: the gaps closed by a following dash, plus one. */
CtStatus id_driver_dash_pattern(CtDriver driver, CtNat32 pattern, float scale) {
  if (pattern == 0) ID_DISPATCH(ID_FUNC_DASH_PATTERN, CtDriverDashPatternFunc, nullptr, 0);
  if (pattern == 0xffffffffu)
    ID_DISPATCH(ID_FUNC_DASH_PATTERN, CtDriverDashPatternFunc, nullptr, -1);
  while ((pattern & 1u) == 0) pattern >>= 1;
  float lengths[34];
  CtInt32 count = 0, gaps = 0;
  CtNat32 run_bit = 1, run = 0;
  for (int i = 0; i < 32; i++) {
    CtNat32 bit = (pattern >> i) & 1u;
    if (bit == run_bit) {
      run++;
      continue;
    }
    lengths[count++] = (float)run * scale / 32.0f;
    if (run_bit == 0) gaps++;
    run_bit = bit;
    run = 1;
  }
  lengths[count++] = (float)run * scale / 32.0f;
  /* A pattern ending in a dash is closed with the first gap again. */
  if (run_bit == 1 && count >= 2) lengths[count++] = lengths[1];
  ID_DISPATCH(ID_FUNC_DASH_PATTERN, CtDriverDashPatternFunc, lengths, gaps + 1);
}
