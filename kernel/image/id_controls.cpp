/* id_controls.cpp: the driver controls of module 26.
 *
 * TITLE, BUFFERING, CLEAR, MODE and SET_AT_ORIGIN are the module's own;
 * IMAGE always goes to the memory image driver, whichever driver is
 * current; every other control goes to the current driver's control
 * functions. A failing control answers 0 all the same (callers rely on
 * that), but always posts warning 585 (set) or 591 (get) naming the
 * control and the driver, so that the failure is visible.
 */
#include "id_vars.h"

#include <stdio.h>
#include <string.h>

// One row tells how to name a control in a warning and what a failed get leaves in the caller's
// value, so that a caller who ignores warnings still reads a defined type and value.
struct IdControlInfo {
  const char *name;
  CtDataType failed_type; /* tag written by a failed get */
  CtInt32 failed_value;
};

// Rows must stand in the order of the control codes without gaps, because id_control_info finds a
// row by subtracting CV_CONTROL_DRIVER_NAME from the code. A row put in the middle would shift the
// names and failure values of all that follow.
static const IdControlInfo id_controls[] = {
    {"CV_CONTROL_DRIVER_NAME", CV_TYPE_STRING, 0},
    {"CV_CONTROL_DRIVER_DESCRIPTION", CV_TYPE_ENUM, 0},
    {"CV_CONTROL_DRIVER_FILE_SUFFIX", CV_TYPE_STRING, 0},
    {"CV_CONTROL_DRIVER_TITLE", CV_TYPE_STRING, 0},
    {"CV_CONTROL_DRIVER_NBUFFERS", CV_TYPE_NAT32, 0},
    {"CV_CONTROL_DRIVER_BUFFER", CV_TYPE_POINTER, 0},
    {"CV_CONTROL_DRIVER_GAMMA", CV_TYPE_FLOAT, 0},
    {"CV_CONTROL_DRIVER_CONVERSION", CV_TYPE_ENUM, 0},
    {"CV_CONTROL_DRIVER_WIDTH", CV_TYPE_NAT32, 0},
    {"CV_CONTROL_DRIVER_HEIGHT", CV_TYPE_NAT32, 0},
    {"CV_CONTROL_DRIVER_BUFFERING", CV_TYPE_BOOLEAN, 0},
    {"CV_CONTROL_DRIVER_CLEAR", CV_TYPE_BOOLEAN, 0},
    {"CV_CONTROL_DRIVER_FILE", CV_TYPE_POINTER, 0},
    {"CV_CONTROL_DRIVER_IMAGE", CV_TYPE_POINTER, 0},
    {"CV_CONTROL_DRIVER_XOFFSET", CV_TYPE_NAT32, 0},
    {"CV_CONTROL_DRIVER_YOFFSET", CV_TYPE_NAT32, 0},
    {"CV_CONTROL_DRIVER_MODE", CV_TYPE_BITFIELD, 0},
    {"CV_CONTROL_DRIVER_WINDOW", CV_TYPE_POINTER, 0},
    {"CV_CONTROL_DRIVER_COLOUR_MAP", CV_TYPE_POINTER, 0},
    {"CV_CONTROL_DRIVER_RGB_BASE", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_RGB_SIZE", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_RGB_R_MULT", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_RGB_G_MULT", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_RGB_B_MULT", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_DITHER_AMP", CV_TYPE_FLOAT, 0},
    {"CV_CONTROL_DRIVER_MAKE_CHILD", CV_TYPE_BOOLEAN, 0},
    {"CV_CONTROL_DRIVER_GREYSCALE_MIN", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_COMPRESSION", CV_TYPE_ENUM, 0},
    {"CV_CONTROL_DRIVER_SET_AT_ORIGIN", CV_TYPE_BOOLEAN, 0},
    {"CV_CONTROL_DRIVER_PALETTE_CELLS", CV_TYPE_INT32, -1},
    {"CV_CONTROL_DRIVER_CAPABILITY", CV_TYPE_BITFIELD, 0},
    {"CV_CONTROL_DRIVER_LOGICAL_UNITS", CV_TYPE_ENUM, 0},
    {nullptr, CV_TYPE_FLOAT, 0}, /* 0x1a0021 */
};

// Answers null for a code outside the table. The upper bound is written out here and must move
// together with the last row of id_controls.
static const IdControlInfo *id_control_info(CtNat32 control) {
  if (control < CV_CONTROL_DRIVER_NAME || control > 0x1a0021u) return nullptr;
  return &id_controls[control - CV_CONTROL_DRIVER_NAME];
}

// Null comes back for a code outside the table and also for the last row, which has no name, so
// callers need their own fallback text.
const char *id_control_name(CtNat32 control) {
  const IdControlInfo *info = id_control_info(control);
  return info != nullptr ? info->name : nullptr;
}

// A control without a name is shown by its code in hexadecimal, so the last row prints as
// 0x1a0021. The text buffer is declared at function level because name may still point into it
// when id_diag runs. A missing state, working driver or driver name prints as "?".
static void id_control_warning(CtInt32 number, CtNat32 control) {
  char number_text[16];
  const char *name = id_control_name(control);
  if (name == nullptr) {
    snprintf(number_text, sizeof number_text, "%#x", (unsigned)control);
    name = number_text;
  }
  const char *driver =
      id_state != nullptr && id_state->working != nullptr ? id_state->working->name : nullptr;
  id_diag(CV_SEVERITY_WARNING, number, name, driver != nullptr ? driver : "?");
}

/* Answers 0 when the control is one the module keeps and the value was
 * stored; 18 for a value of the wrong tag; -1 when the module does not
 * keep it. */
static CtInt32 id_own_control_set(CtNat32 control, const CtData *value, CtStatus *status) {
  // The return value only says whether the module keeps the control (1) or not (-1). Success is
  // told by *status, which starts out as the failure so that a wrong tag can return at once, with
  // nothing stored.
  IdState *s = id_state;
  CtDataType tag = CvDataGetType(value);
  *status = CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_TITLE: {
    if (tag != CV_TYPE_STRING) return 1;
    const char *text = CvDataGetString(value);
    // The copy is made before the old title is freed, so a failed allocation leaves the old title
    // in place. A null string stores null, which clears the title.
    char *copy = nullptr;
    if (text != nullptr) {
      size_t length = strlen(text) + 1;
      copy = (char *)mm_alloc(length);
      if (copy == nullptr) {
        *status = CV_STATUS_WARNING_MEMORY;
        return 1;
      }
      memcpy(copy, text, length);
    }
    mm_free(s->title);
    s->title = copy;
    break;
  }
  case CV_CONTROL_DRIVER_BUFFERING:
  case CV_CONTROL_DRIVER_CLEAR:
  case CV_CONTROL_DRIVER_SET_AT_ORIGIN: {
    if (tag != CV_TYPE_BOOLEAN) return 1;
    // Reduces a non-zero boolean to 1 before it is stored.
    CtBoolean flag = CvDataGetBoolean(value) != 0;
    if (control == CV_CONTROL_DRIVER_BUFFERING)
      s->buffering = flag;
    else if (control == CV_CONTROL_DRIVER_CLEAR)
      s->clear = flag;
    else
      s->set_at_origin = flag;
    break;
  }
  case CV_CONTROL_DRIVER_MODE:
    if (tag != CV_TYPE_BITFIELD) return 1;
    s->mode = CvDataGetBitfield(value);
    break;
  default: return -1;
  }
  *status = 0;
  return 1;
}

// Answers 1 when the module filled in the value itself and 0 when the control has to go to a
// driver. It must cover the same controls as id_own_control_set, or a value stored here would be
// asked of the driver.
static CtInt32 id_own_control_get(CtNat32 control, CtData *value) {
  IdState *s = id_state;
  switch (control) {
  case CV_CONTROL_DRIVER_TITLE: CvDataSetString(value, s->title); return 1;
  case CV_CONTROL_DRIVER_BUFFERING: CvDataSetBoolean(value, s->buffering); return 1;
  case CV_CONTROL_DRIVER_CLEAR: CvDataSetBoolean(value, s->clear); return 1;
  case CV_CONTROL_DRIVER_SET_AT_ORIGIN: CvDataSetBoolean(value, s->set_at_origin); return 1;
  case CV_CONTROL_DRIVER_MODE: CvDataSetBitfield(value, s->mode); return 1;
  default: return 0;
  }
}

CtStatus id_module_control_set(CtControl control, CtData *value) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (value == nullptr) {
    id_control_warning(ID_MSG_CONTROL_SET_FAILED, control);
    return 0;
  }
  CtStatus status = 0;
  // Only -1 passes the control on. A control of the module's own with a wrong tag keeps its
  // failure status and never reaches a driver.
  if (id_own_control_set(control, value, &status) < 0) {
    CtDriver target = control == CV_CONTROL_DRIVER_IMAGE ? s->image_driver : s->working;
    // The 2 for a missing driver only has to be non-zero: the status picks between the warning and
    // the update below and is not returned.
    status = target != nullptr ? target->control_set(control, value) : 2;
  }
  if (status != 0)
    id_control_warning(ID_MSG_CONTROL_SET_FAILED, control);
  else
    ss_modules_update();
  return 0;
}

CtStatus id_module_control_get(CtControl control, CtData *value) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (value == nullptr) {
    id_control_warning(ID_MSG_CONTROL_GET_FAILED, control);
    return 0;
  }
  // The module's own controls are answered before a driver is looked up, so they can be read even
  // when there is no working driver.
  if (id_own_control_get(control, value)) return 0;
  CtDriver target = control == CV_CONTROL_DRIVER_IMAGE ? s->image_driver : s->working;
  CtStatus status = target != nullptr ? target->control_get(control, value) : 2;
  if (status != 0) {
    // Replaces whatever the driver left in the value by the failure answer of the table: RGB_SIZE
    // reads as the integer -1, WIDTH as an unsigned 0. A code outside the table reads as the
    // integer -1.
    const IdControlInfo *info = id_control_info(control);
    CtDataType tag = info != nullptr ? info->failed_type : CV_TYPE_INT32;
    CtInt32 failed = info != nullptr ? info->failed_value : -1;
    // The whole union is cleared first because only its 32-bit member is written below. A failed
    // pointer or string control would otherwise keep stale bytes in the rest of a wider pointer.
    memset(&value->value, 0, sizeof value->value);
    value->type = tag;
    value->value.i32 = failed;
    id_control_warning(ID_MSG_CONTROL_GET_FAILED, control);
  }
  return 0;
}
