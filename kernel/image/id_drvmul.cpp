/* id_drvmul.cpp: the fan-out driver "cvdrvmul".
 *
 * Current from the first CvDriverEnable until the next CvDriverSet, it
 * repeats every call on each member of the enabled set, in enabling
 * order. Each member is pushed on the driver call stack before its slot
 * runs, so the generic functions inside a member (float rows, line-to,
 * polylines) work on the member's own record. Results combine per code:
 * most OR the members' statuses; a few stop at the first member that
 * answers (probe, text, colour conversion, mouse, direct buffer); direct
 * output never fans out. EDGE_FLAG is left to the framework's generic
 * function, which reaches every member through the fan-out SET_FOREGROUND.
 */
#include "id_vars.h"

// Forwards driver calls to the list of enabled drivers at id_state->enabled_head, with one small
// forwarder per function code. A caller obtains a forwarder's address from mu_function by way of
// mu_slot_access; the forwarder wraps its arguments in a lambda and hands it to mu_or_all or
// mu_first_zero, which walk the list. Text input and the direct buffer have loops of their own,
// because their answers are not statuses. Controls use the members' control functions instead of
// their slots. The list is read afresh on each call, and id_state must exist before mu_initialise
// registers the driver.
#define MU_SLOT(driver, code, type) reinterpret_cast<type>((driver)->slots[(code)-ID_FUNC_FIRST])

/* Calls `call(member)` on every member under push and pop; ORs the
 * statuses; 34 at once when a member cannot be pushed. */
template <typename Call>
static CtStatus mu_or_all(Call call) {
  // Starting from 0 means that an empty set answers 0. With members answering 0, 2 and 4 the
  // result is 6, so the caller sees which bits occurred but not which member raised them.
  CtStatus status = 0;
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    // A failed push ends the walk: later members are not called, while the bits from earlier
    // members stay in the answer. Nothing was pushed, so no pop is due here.
    if (id_stack_push(node->driver) != 0) return status | CV_STATUS_DRIVER_CANNOT_CALL;
    status |= call(node->driver);
    // The pop must match the push before the loop moves on, or the next member would run above a
    // stale entry. node->next is read only after the call, so the node must outlive its member's
    // slot.
    id_stack_pop();
  }
  return status;
}

/* As mu_or_all, but 0 as soon as a member answers 0. */
template <typename Call>
static CtStatus mu_first_zero(Call call) {
  // Members answering 2, 0 give 0 and a third member is not called; members answering 2, 4 give 6.
  // An empty set also gives 0, although nobody was asked.
  CtStatus status = 0;
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    if (id_stack_push(node->driver) != 0) return status | CV_STATUS_DRIVER_CANNOT_CALL;
    CtStatus one = call(node->driver);
    // Popped before the answer is tested, so that the early return leaves the call stack as it was
    // found.
    id_stack_pop();
    // Drops the bits gathered from members that declined earlier; one success outweighs them.
    if (one == 0) return 0;
    status |= one;
  }
  return status;
}

// Defines a forwarder for slots without arguments. The code is pasted into the lambda as a
// constant, so nothing needs capturing.
#define MU_OR_VOID(fname, code)                                                        \
  static CtStatus fname(void) {                                                        \
    return mu_or_all([](CtDriver m) { return MU_SLOT(m, code, CtDriverVoidFunc)(); }); \
  }

// These share the OR rule, so a member that fails DISPLAY_BEGIN, for example, does not keep the
// following members from beginning theirs.
MU_OR_VOID(mu_display_begin, ID_FUNC_DISPLAY_BEGIN)
MU_OR_VOID(mu_display_end, ID_FUNC_DISPLAY_END)
MU_OR_VOID(mu_image_end, ID_FUNC_IMAGE_END)
MU_OR_VOID(mu_polyline_end, ID_FUNC_POLYLINE_END)
MU_OR_VOID(mu_clear, ID_FUNC_CLEAR)
MU_OR_VOID(mu_redraw, ID_FUNC_REDRAW)
MU_OR_VOID(mu_reset, ID_FUNC_RESET)
MU_OR_VOID(mu_check_interrupt, ID_FUNC_CHECK_INTERRUPT)

static CtStatus mu_direct_refused(void) { return CV_STATUS_FAILED_NOT_PROVIDED; }
// The unnamed parameters are there only to keep the signature: the function is reached through a
// cast pointer, and a call through a mismatched type is undefined.
static CtStatus mu_direct_palette(const CtNat8 *, CtInt32 *, CtInt32) {
  return CV_STATUS_FAILED_NOT_PROVIDED;
}
static CtStatus mu_direct_extra(void *) { return CV_STATUS_FAILED_NOT_PROVIDED; }

// Installed for IMAGE_BEGIN. A member that uses the generic IMAGE_BEGIN stores the bounds in its
// own record, which is where its later float rows take their length from.
static CtStatus mu_image_window(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_IMAGE_BEGIN, CtDriverImageBeginFunc)(x0, x1, y0, y1);
  });
}

// Must reach the members before the line-to calls do: the generic version marks the next point as
// a first point in each member's record.
static CtStatus mu_polyline_begin(CtInt32 v) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_POLYLINE_BEGIN, CtDriverStripBeginFunc)(v); });
}

static CtStatus mu_foreground_index(CtNat32 v) {
  return mu_or_all([=](CtDriver m) {
    // Only the low eight bits reach a member, so 256 arrives as 0 and 511 as 255.
    return MU_SLOT(m, ID_FUNC_FOREGROUND_INDEX, CtDriverIndexFunc)(v & 0xffu);
  });
}

static CtStatus mu_background_index(CtNat32 v) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_BACKGROUND_INDEX, CtDriverIndexFunc)(v & 0xffu);
  });
}

// Each member receives the same pointer; no copy is made here, so the three bytes must stay valid
// until the last member has returned.
static CtStatus mu_set_foreground(const CtNat8 *rgb) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_SET_FOREGROUND, CtDriverColourFunc)(rgb); });
}

static CtStatus mu_set_background(const CtNat8 *rgb) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_SET_BACKGROUND, CtDriverColourFunc)(rgb); });
}

// Passed on as floats, so that a member with its own float slot gets full precision. Other members
// convert through the generic function and end in their own SET_FOREGROUND.
static CtStatus mu_foreground_float(const float *rgb) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_FOREGROUND_FLOAT, CtDriverColourFloatFunc)(rgb);
  });
}

static CtStatus mu_background_float(const float *rgb) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_BACKGROUND_FLOAT, CtDriverColourFloatFunc)(rgb);
  });
}

static CtStatus mu_write_pixels(CtInt32 y, const CtNat32 *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_WRITE_PIXELS, CtDriverPixelsFunc)(y, p); });
}

static CtStatus mu_write_row(CtInt32 y, const CtNat8 *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_WRITE_ROW, CtDriverRowFunc)(y, p); });
}

// The row is not converted once for all members, because the generic conversion depends on the
// window of the member that is on top of the stack. Such members refill the shared byte buffer one
// after another.
static CtStatus mu_write_row_float(CtInt32 y, const float *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_WRITE_ROW_FLOAT, CtDriverRowFloatFunc)(y, p); });
}

static CtStatus mu_write_row_float_rgba(CtInt32 y, const float *p) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_WRITE_ROW_FLOAT_RGBA, CtDriverRowFloatFunc)(y, p);
  });
}

// Where the generic function fills the slot, the previous point lives in the member's record, so
// each member joins its own segments and this driver keeps no polyline state.
static CtStatus mu_line_to_image(const CtInt32 *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_LINE_TO_IMAGE, CtDriverLineToImageFunc)(p); });
}

// A member that cannot project the point only adds its status bits; the members after it still
// receive the point.
static CtStatus mu_line_to_world(const CtPoint *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_LINE_TO_WORLD, CtDriverLineToWorldFunc)(p); });
}

static CtStatus mu_line_to_screen(const CtHPoint *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_LINE_TO_SCREEN, CtDriverLineToScreenFunc)(p); });
}

// The same array goes to each member tried, so anything a declining member wrote into it is what
// the next one starts from.
static CtStatus mu_colour_convert(CtNat8 *c) {
  return mu_first_zero(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_COLOUR_CONVERT, CtDriverColourConvertFunc)(c); });
}

// Stops at the first positive answer. Otherwise the last member's answer stands, without any
// combining: 0 then 5 gives 5 and ends the walk, while 0 then -1 gives -1. An empty set gives 0.
static CtInt32 mu_text_input(char *buffer, CtInt32 capacity) {
  CtInt32 answer = 0;
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    // The answer so far is zero or negative here, because a positive one would already have
    // returned.
    if (id_stack_push(node->driver) != 0) return answer;
    // Each member is offered the whole buffer from its start, so text is never joined from two
    // members.
    answer = MU_SLOT(node->driver, ID_FUNC_TEXT_INPUT, CtDriverTextInputFunc)(buffer, capacity);
    id_stack_pop();
    if (answer > 0) return answer;
  }
  return answer;
}

static CtStatus mu_text_output(const char *text) {
  return mu_first_zero(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_TEXT_OUTPUT, CtDriverTextOutputFunc)(text); });
}

// Unlike the probe below, this calls the members after a success too, all with the same image.
static CtStatus mu_read_image(CtImage image) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_READ_IMAGE, CtDriverImageFunc)(image); });
}

static CtStatus mu_probe_image(CtImage image) {
  return mu_first_zero(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_PROBE_IMAGE, CtDriverImageFunc)(image); });
}

static CtStatus mu_reserved_1b(void *p) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_RESERVED_1B, CtDriverPointerFunc)(p); });
}

static CtStatus mu_draw_line(const CtInt32 *a, const CtInt32 *b) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_DRAW_LINE, CtDriverDrawLineFunc)(a, b); });
}

static CtStatus mu_draw_line_world(const CtPoint *a, const CtPoint *b) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_DRAW_LINE_WORLD, CtDriverDrawLineWorldFunc)(a, b);
  });
}

static CtStatus mu_draw_line_screen(const CtHPoint *a, const CtHPoint *b) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_DRAW_LINE_SCREEN, CtDriverDrawLineScreenFunc)(a, b);
  });
}

static CtStatus mu_set_mode(CtInt32 mode) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_SET_MODE, CtDriverSetModeFunc)(mode); });
}

static CtStatus mu_reserved_21(void *p, CtInt32 n, void *a) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_RESERVED_21, CtDriverReserved21Func)(p, n, a); });
}

static CtStatus mu_view_data(CtNat32 kind, CtInt32 count, const CtViewData *points) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_VIEW_DATA, CtDriverViewDataFunc)(kind, count, points);
  });
}

// On 0 the outputs were last passed to the member that answered. On any other status they hold
// whatever the members tried have left there.
static CtStatus mu_mouse_state(CtNat32 *b, CtInt32 *x, CtInt32 *y) {
  return mu_first_zero(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_MOUSE_STATE, CtDriverMouseStateFunc)(b, x, y); });
}

// Members are asked in turn, not side by side: a later member is reached only after the earlier
// one has returned a nonzero status.
static CtStatus mu_mouse_wait(CtNat32 *b, CtInt32 *x, CtInt32 *y, CtNat32 *c) {
  return mu_first_zero([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_MOUSE_WAIT, CtDriverMouseWaitFunc)(b, x, y, c);
  });
}

// A null result covers an empty set, a failed push and a refusal by every member alike; the return
// type has no room for a status.
static void *mu_direct_buffer(void *description) {
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    if (id_stack_push(node->driver) != 0) return nullptr;
    void *answer = MU_SLOT(node->driver, ID_FUNC_DIRECT_BUFFER, CtDriverBufferFunc)(description);
    // The pop comes before the test, so a found buffer is returned with the stack already
    // balanced.
    id_stack_pop();
    if (answer != nullptr) return answer;
  }
  return nullptr;
}

// Members get the same pointer p, so a change one of them makes to the object is visible to the
// next.
static CtStatus mu_primitive_begin(void *p) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_PRIMITIVE_BEGIN, CtDriverPrimitiveBeginFunc)(p);
  });
}

// Members are ended in enabling order, the same order in which they began, not in reverse.
static CtStatus mu_primitive_end(void *p, void *q) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_PRIMITIVE_END, CtDriverPrimitiveEndFunc)(p, q);
  });
}

static CtStatus mu_line_width(float w) {
  return mu_or_all(
      [=](CtDriver m) { return MU_SLOT(m, ID_FUNC_LINE_WIDTH, CtDriverLineWidthFunc)(w); });
}

static CtStatus mu_dash_pattern(const float *lengths, CtInt32 count) {
  return mu_or_all([=](CtDriver m) {
    return MU_SLOT(m, ID_FUNC_DASH_PATTERN, CtDriverDashPatternFunc)(lengths, count);
  });
}

// Erases the type so that functions of different signatures fit one return type. The pointer must
// be cast back to the function's real type before it is called, as MU_SLOT does for members.
#define MU(f) reinterpret_cast<CtFunction>(&(f))

// The casts hide a wrong pairing from the compiler, so a new case needs a forwarder whose
// parameters match the slot type exactly.
static CtFunction mu_function(CtNat32 code) {
  switch (code) {
  case ID_FUNC_DISPLAY_BEGIN: return MU(mu_display_begin);
  case ID_FUNC_DISPLAY_END: return MU(mu_display_end);
  case ID_FUNC_IMAGE_BEGIN: return MU(mu_image_window);
  case ID_FUNC_IMAGE_END: return MU(mu_image_end);
  case ID_FUNC_POLYLINE_BEGIN: return MU(mu_polyline_begin);
  case ID_FUNC_POLYLINE_END: return MU(mu_polyline_end);
  case ID_FUNC_CLEAR: return MU(mu_clear);
  case ID_FUNC_FOREGROUND_INDEX: return MU(mu_foreground_index);
  case ID_FUNC_BACKGROUND_INDEX: return MU(mu_background_index);
  case ID_FUNC_SET_FOREGROUND: return MU(mu_set_foreground);
  case ID_FUNC_SET_BACKGROUND: return MU(mu_set_background);
  case ID_FUNC_FOREGROUND_FLOAT: return MU(mu_foreground_float);
  case ID_FUNC_BACKGROUND_FLOAT: return MU(mu_background_float);
  case ID_FUNC_WRITE_PIXELS: return MU(mu_write_pixels);
  case ID_FUNC_WRITE_ROW: return MU(mu_write_row);
  case ID_FUNC_WRITE_ROW_FLOAT: return MU(mu_write_row_float);
  case ID_FUNC_LINE_TO_IMAGE: return MU(mu_line_to_image);
  case ID_FUNC_LINE_TO_WORLD: return MU(mu_line_to_world);
  case ID_FUNC_LINE_TO_SCREEN: return MU(mu_line_to_screen);
  case ID_FUNC_COLOUR_CONVERT: return MU(mu_colour_convert);
  case ID_FUNC_TEXT_INPUT: return MU(mu_text_input);
  case ID_FUNC_TEXT_OUTPUT: return MU(mu_text_output);
  case ID_FUNC_READ_IMAGE: return MU(mu_read_image);
  case ID_FUNC_PROBE_IMAGE: return MU(mu_probe_image);
  case ID_FUNC_CHECK_INTERRUPT: return MU(mu_check_interrupt);
  case ID_FUNC_RESERVED_1B: return MU(mu_reserved_1b);
  case ID_FUNC_DRAW_LINE: return MU(mu_draw_line);
  case ID_FUNC_DRAW_LINE_WORLD: return MU(mu_draw_line_world);
  case ID_FUNC_DRAW_LINE_SCREEN: return MU(mu_draw_line_screen);
  case ID_FUNC_SET_MODE: return MU(mu_set_mode);
  case ID_FUNC_RESERVED_21: return MU(mu_reserved_21);
  case ID_FUNC_VIEW_DATA: return MU(mu_view_data);
  case ID_FUNC_REDRAW: return MU(mu_redraw);
  case ID_FUNC_MOUSE_STATE: return MU(mu_mouse_state);
  case ID_FUNC_MOUSE_WAIT: return MU(mu_mouse_wait);
  case ID_FUNC_RESET: return MU(mu_reset);
  case ID_FUNC_DIRECT_BEGIN:
  // One function can serve both codes because neither call takes arguments.
  case ID_FUNC_DIRECT_END: return MU(mu_direct_refused);
  case ID_FUNC_DIRECT_PALETTE: return MU(mu_direct_palette);
  case ID_FUNC_DIRECT_BUFFER: return MU(mu_direct_buffer);
  case ID_FUNC_DIRECT_EXTRA: return MU(mu_direct_extra);
  case ID_FUNC_PRIMITIVE_BEGIN: return MU(mu_primitive_begin);
  case ID_FUNC_PRIMITIVE_END: return MU(mu_primitive_end);
  case ID_FUNC_WRITE_ROW_FLOAT_RGBA: return MU(mu_write_row_float_rgba);
  case ID_FUNC_LINE_WIDTH: return MU(mu_line_width);
  case ID_FUNC_DASH_PATTERN: return MU(mu_dash_pattern);
  default: return nullptr; /* EDGE_FLAG: the framework's generic one */
  }
}

/* ---- controls, slot access and entry ---- */
static CtStatus mu_control_get(CtNat32 control, CtData *value) {
  if (value == nullptr) return CV_STATUS_BAD_ARGUMENT;
  switch (control) {
  // The first three controls describe the fan-out driver itself and are answered without asking a
  // member.
  case CV_CONTROL_DRIVER_NAME: CvDataSetString(value, "cvdrvmul"); return 0;
  case CV_CONTROL_DRIVER_NBUFFERS: CvDataSetNat32(value, 0); return 0;
  case CV_CONTROL_DRIVER_BUFFER: CvDataSetGenericPtr(value, nullptr); return 0;
  // The first member that answers 0 supplies the suffix; later members are not asked and cannot
  // overwrite it.
  case CV_CONTROL_DRIVER_FILE_SUFFIX: {
    CtStatus status = 0;
    for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
      // Control functions sit in the driver record, not in the slot table, and are called without
      // a push, so in_call stays as it was.
      CtStatus one = node->driver->control_get(control, value);
      if (one == 0) return 0;
      status |= one;
    }
    return status;
  }
  default: break;
  }
  CtStatus status = 0;
  // An OR of statuses cannot show that one of them was 0, so success is tracked apart: answers 2
  // and 0 leave status 2 but any_zero 1, and the result is 0.
  CtInt32 any_zero = 0;
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    CtStatus one = node->driver->control_get(control, value);
    // Comparison binds tighter than the assignment, so this ORs in the truth of one == 0.
    any_zero |= one == 0;
    status |= one;
  }
  return any_zero ? 0 : status;
}

static CtStatus mu_control_set(CtNat32 control, CtData *value) {
  switch (control) {
  // The refusals come before the loop, so none of these four controls reaches a member through
  // this driver.
  case CV_CONTROL_DRIVER_BUFFER: return CV_STATUS_FAILED_NOT_PROVIDED;
  case CV_CONTROL_DRIVER_NAME:
  case CV_CONTROL_DRIVER_FILE_SUFFIX:
  case CV_CONTROL_DRIVER_NBUFFERS: return CV_STATUS_FAILED_ARGUMENT;
  default: break;
  }
  CtStatus status = 0;
  CtInt32 any_zero = 0;
  for (IdEnabledNode *node = id_state->enabled_head; node != nullptr; node = node->next) {
    CtStatus one = node->driver->control_set(control, value);
    any_zero |= one == 0;
    status |= one;
  }
  // One accepting member is enough for success. With an empty set both variables are 0 and the
  // answer is 0 as well.
  return any_zero ? 0 : status;
}

static CtStatus mu_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  // The table is fixed in mu_function, so replacing a slot is refused before the pointer is looked
  // at.
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (function == nullptr) return CV_STATUS_BAD_ARGUMENT;
  *function = mu_function(code);
  // Answers 0 for an unlisted code too; the caller has to test the returned pointer for null.
  return 0;
}

// Declared ahead because mu_initialise registers this function, while the function itself hands
// out mu_initialise.
static CtStatus mu_module_query(CtNat32 query, CtData *answer);

static CtStatus mu_initialise(void) {
  CtDriver driver = id_driver_register(&mu_module_query);
  if (driver == nullptr) return CV_STATUS_FAILED;
  // Kept so that id_terminate can find the driver and unregister it.
  id_state->fanout_driver = driver;
  return 0;
}

// Makes the null driver current but leaves the registration in place. The id_state test must come
// first, since the second test reads through it.
static CtStatus mu_terminate(void) {
  return id_state != nullptr && id_state->null_driver != nullptr
             ? CvDriverSet(id_state->null_driver)
             : 0;
}

static CtStatus mu_module_query(CtNat32 query, CtData *answer) {
  switch (query) {
  case 1: CvDataSetFunc(answer, MU(mu_control_set)); return 0;
  case 2: CvDataSetFunc(answer, MU(mu_control_get)); return 0;
  case 5: CvDataSetFunc(answer, MU(mu_initialise)); return 0;
  case 6: CvDataSetString(answer, "cvdrvmul"); return 0;
  case 9: CvDataSetFunc(answer, MU(mu_terminate)); return 0;
  case 12: CvDataSetFunc(answer, MU(mu_slot_access)); return 0;
  // Other queries are answered from the entry of the module "cvdriver", so whatever must differ
  // for this driver needs a case above.
  default: return id_module_query_common(query, answer);
  }
}

CtStatus id_fanout_driver_start(void) { return mu_initialise(); }
