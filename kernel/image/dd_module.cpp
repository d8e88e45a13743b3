// dd_module.cpp: the kernel module "cvdrvdum" (id 37), a display driver
// that accepts every output call and produces nothing, so that a render
// can run without an output device. It cannot read images: its read and
// probe answer 258, so image reading never chooses it.
#include "cv.h"
#include "core/ss_query.h"
#include "image/id_driver.h"

namespace {

CtDriver dd_driver = nullptr;

CtStatus dd_nothing() { return 0; }
CtStatus dd_image_begin(CtInt32, CtInt32, CtInt32, CtInt32) { return 0; }
CtStatus dd_colour(const CtNat8 *) { return 0; }
CtStatus dd_write_row(CtInt32, const CtNat8 *) { return 0; }
CtStatus dd_cannot_read(CtImage) { return CV_STATUS_FAILED_NOT_PROVIDED; }
CtStatus dd_draw_line(const CtInt32 *, const CtInt32 *) { return 0; }
CtStatus dd_edge_flag(CtEdgeFlag) { return 0; }
CtStatus dd_set_mode(CtInt32) { return 0; }

struct DdSlot {
  CtNat32 code;
  CtFunction function;
};
#define DD_FN(f) reinterpret_cast<CtFunction>(&(f))

const DdSlot dd_slots[] = {
    {ID_FUNC_DISPLAY_BEGIN, DD_FN(dd_nothing)},   {ID_FUNC_DISPLAY_END, DD_FN(dd_nothing)},
    {ID_FUNC_IMAGE_BEGIN, DD_FN(dd_image_begin)}, {ID_FUNC_IMAGE_END, DD_FN(dd_nothing)},
    {ID_FUNC_CLEAR, DD_FN(dd_nothing)},           {ID_FUNC_SET_FOREGROUND, DD_FN(dd_colour)},
    {ID_FUNC_SET_BACKGROUND, DD_FN(dd_colour)},   {ID_FUNC_WRITE_ROW, DD_FN(dd_write_row)},
    {ID_FUNC_READ_IMAGE, DD_FN(dd_cannot_read)},  {ID_FUNC_PROBE_IMAGE, DD_FN(dd_cannot_read)},
    {ID_FUNC_DRAW_LINE, DD_FN(dd_draw_line)},     {ID_FUNC_EDGE_FLAG, DD_FN(dd_edge_flag)},
    {ID_FUNC_SET_MODE, DD_FN(dd_set_mode)},
};

// A get answers the function for a code, null for one the driver does not
// answer (the registry then keeps its default); the slots cannot be
// replaced.
CtStatus dd_slot_access(CtInt32 set, CtNat32 code, CtFunction *function) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  if (!function) return CV_STATUS_FAILED_ARGUMENT;
  *function = nullptr;
  for (const DdSlot &slot : dd_slots)
    if (slot.code == code) *function = slot.function;
  return 0;
}

// The file controls are there so that a caller preparing a file output
// need not special-case this driver: the suffix reads "DUM", a file is
// accepted and dropped.
CtStatus dd_control_set(CtNat32 control, CtData *) {
  return control == CV_CONTROL_DRIVER_FILE ? 0 : CV_STATUS_UNHANDLED;
}

CtStatus dd_control_get(CtNat32 control, CtData *value) {
  if (!value) return CV_STATUS_FAILED_ARGUMENT;
  switch (control) {
  case CV_CONTROL_DRIVER_FILE_SUFFIX: CvDataSetString(value, "DUM"); return 0;
  case CV_CONTROL_DRIVER_FILE: return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

// The registry's answer does not matter to the start: without the driver
// the kernel still runs, only with nothing to fall back on.
CtStatus dd_initialise() {
  if (!dd_driver) dd_driver = id_driver_register(&dd_module_query);
  return 0;
}

CtStatus dd_terminate() {
  if (dd_driver) id_driver_unregister(dd_driver);
  dd_driver = nullptr;
  return 0;
}

const SsModuleEntry dd_entry = {
    CV_MODULE_DRV_DUMMY,
    "cvdrvdum",
    &dd_initialise,
    &dd_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&dd_control_set),
    reinterpret_cast<CtControlGetHandler>(&dd_control_get),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&dd_slot_access),
    nullptr,
};

} // namespace

CtStatus dd_module_query(CtNat32 query, CtData *answer) {
  if (query == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, 0x31ed5bf5u);
    return 0;
  }
  return ss_query_answer(&dd_entry, query, answer);
}
