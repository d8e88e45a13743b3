/* id_slots.cpp: reading and replacing driver function slots.
 *
 * Two routes lead to a slot: id_driver_slot works on a given driver record
 * (and also reaches the four header codes, the record's own module
 * functions); id_current_driver_slot is the module's callback handler and
 * works on the working copy of the current driver only, which is what the
 * renderers fetch with CvCallBackGet. Any replacement that touches the
 * working copy runs the kernel's module update so that modules which keep
 * driver functions fetch them again.
 */
#include "id_vars.h"


CtInt32 id_code_is_slot(CtNat32 code) {
  if (code < ID_FUNC_FIRST || code > ID_FUNC_LAST) return 0;
  if (code == 0x1a0014u) return 0;
  if (code >= ID_FUNC_CONTROL_GET && code <= ID_FUNC_MODULE_ENTRY) return 0;
  return 1;
}

static CtFunction *id_slot_address(CtDriver driver, CtNat32 code) {
  return &driver->slots[code - ID_FUNC_FIRST];
}

/* Replaces one slot of a record, applying the IMAGE_BEGIN rule: the slot
 * always holds the generic ImageBegin, anything else stops the record's
 * float-row conversion from believing an image is begun. */
static void id_slot_store(CtDriver driver, CtNat32 code, CtFunction function) {
  if (code == ID_FUNC_IMAGE_BEGIN &&
      function != reinterpret_cast<CtFunction>(&id_generic_image_begin))
    driver->image_begun = 0;
  *id_slot_address(driver, code) = function;
}

static CtStatus id_header_slot(CtDriver driver, CtInt32 set, CtNat32 code, CtFunction *function) {
  switch (code) {
  case ID_FUNC_CONTROL_GET:
    if (set)
      driver->control_get = reinterpret_cast<CtDriverControlFunc>(*function);
    else
      *function = reinterpret_cast<CtFunction>(driver->control_get);
    return 0;
  case ID_FUNC_CONTROL_SET:
    if (set)
      driver->control_set = reinterpret_cast<CtDriverControlFunc>(*function);
    else
      *function = reinterpret_cast<CtFunction>(driver->control_set);
    return 0;
  case ID_FUNC_FUNCTION_ACCESS:
    if (set)
      driver->function_access = reinterpret_cast<CtDriverSlotAccessFunc>(*function);
    else
      *function = reinterpret_cast<CtFunction>(driver->function_access);
    return 0;
  case ID_FUNC_MODULE_ENTRY:
    if (set)
      driver->entry = reinterpret_cast<CtEntryQuery>(*function);
    else
      *function = reinterpret_cast<CtFunction>(driver->entry);
    return 0;
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

CtStatus id_driver_slot(CtDriver driver, CtInt32 set, CtNat32 code, CtFunction *function) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (driver == nullptr || function == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (code >= ID_FUNC_CONTROL_GET && code <= ID_FUNC_MODULE_ENTRY) {
    CtStatus status = id_header_slot(driver, set, code, function);
    if (set && status == 0 && driver == s->current && s->working != nullptr) {
      id_header_slot(s->working, set, code, function);
      ss_modules_update();
    }
    return status;
  }
  if (!id_code_is_slot(code)) return CV_STATUS_WARNING_ARGUMENT;
  if (!set) {
    *function = *id_slot_address(driver, code);
    return 0;
  }
  id_slot_store(driver, code, *function);
  if (driver == s->current && s->working != nullptr) {
    id_slot_store(s->working, code, *function);
    ss_modules_update();
  } else if (driver == s->working) {
    ss_modules_update();
  }
  return 0;
}

CtStatus id_current_driver_slot(CtInt32 set, CtNat32 code, CtFunction *function) {
  IdState *s = id_state;
  if (s == nullptr || s->working == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (function == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (!id_code_is_slot(code)) return CV_STATUS_WARNING_ARGUMENT;
  if (!set) {
    *function = *id_slot_address(s->working, code);
    return 0;
  }
  id_slot_store(s->working, code, *function);
  ss_modules_update();
  return 0;
}

CtFunction id_driver_get_function(CtDriver driver, CtNat32 code) {
  IdState *s = id_state;
  if (s == nullptr) return nullptr;
  CtDriver record = driver != nullptr ? driver : s->current;
  if (record == nullptr) return nullptr;
  CtFunction function = nullptr;
  if (id_driver_slot(record, 0, code, &function) != 0 || function == nullptr) return nullptr;
  if (!record->active)
    id_diag(CV_SEVERITY_WARNING, ID_MSG_INACTIVE_FUNCTION, record->name, nullptr);
  return function;
}

CtStatus id_driver_set_function(CtDriver driver, CtNat32 code, CtFunction function) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtDriver record = driver != nullptr ? driver : s->current;
  if (record == nullptr) return CV_STATUS_BAD_ARGUMENT;
  return id_driver_slot(record, 1, code, &function);
}
