/* id_registry.cpp: registering drivers and choosing where output goes.
 *
 * Registration builds a driver record from the answers of the driver
 * module's entry query function and fills every slot the module leaves
 * empty, so that a caller can call any slot of any driver. The current
 * driver is copied whole into the working copy, which is what renderers
 * fetch their functions from; the enabled set holds the drivers that the
 * fan-out driver repeats every call on.
 */
#include "id_vars.h"

#include <string.h>
#include "interp/ss_journ.h"
#include "core/ss_handle.h"


// The index is the code less ID_FUNC_FIRST, so ID_FUNC_FIRST itself is slots[0]. Nothing checks
// the range: the code must lie between ID_FUNC_FIRST and ID_FUNC_LAST.
#define ID_SLOT_REF(driver, code) ((driver)->slots[(code)-ID_FUNC_FIRST])

static CtStatus id_missing_control(CtNat32, CtData *) { return CV_STATUS_FAILED; }

// Stands in for a module without slot access. A read answers null, so id_build_slots finds each
// slot empty and fills it with a default.
static CtStatus id_missing_slot_access(CtInt32 set, CtNat32, CtFunction *function) {
  if (!set && function != nullptr) *function = nullptr;
  return CV_STATUS_FAILED_NOT_PROVIDED;
}

// An exact, case-sensitive match; a null name counts as not built in.
CtInt32 id_is_builtin_name(const char *name) {
  if (name == nullptr) return 0;
  return strcmp(name, "cvdrvnul") == 0 || strcmp(name, "cvdrvimg") == 0 ||
         strcmp(name, "cvdrvmul") == 0;
}

// The entry's status is ignored and the type of the answer decides: a query left unanswered, or
// answered with something other than a function, gives null.
static CtFunction id_query_function(CtEntryQuery entry, CtNat32 query) {
  CtData answer;
  CvDataSetNull(&answer);
  entry(query, &answer);
  if (CvDataGetType(&answer) != CV_TYPE_FUNCTION) return nullptr;
  return CvDataGetFunc(&answer);
}

/* Step 3 of registration: ask for every slot, then default the empty ones. */
static void id_build_slots(CtDriver d) {
  for (CtNat32 code = ID_FUNC_FIRST; code <= ID_FUNC_LAST; code++) {
    if (!id_code_is_slot(code)) continue;
    CtFunction function = nullptr;
    d->function_access(0, code, &function);
    // The module's own function is set aside in image_window_function, null if it has none,
    // because the slot itself gets the generic version whatever the module answered.
    if (code == ID_FUNC_IMAGE_BEGIN)
      d->image_window_function = reinterpret_cast<CtDriverImageBeginFunc>(function);
    else
      ID_SLOT_REF(d, code) = function;
  }
  ID_SLOT_REF(d, ID_FUNC_IMAGE_BEGIN) = reinterpret_cast<CtFunction>(&id_generic_image_begin);

  // A driver with just one of DRAW_LINE and VIEW_DATA gets the generic form of the other. This is
  // settled before the loop below, after which an empty slot can no longer be told from a filled
  // one.
  CtInt32 has_draw_line = ID_SLOT_REF(d, ID_FUNC_DRAW_LINE) != nullptr;
  CtInt32 has_view_data = ID_SLOT_REF(d, ID_FUNC_VIEW_DATA) != nullptr;
  if (has_draw_line && !has_view_data)
    ID_SLOT_REF(d, ID_FUNC_VIEW_DATA) = reinterpret_cast<CtFunction>(&id_generic_view_data);
  else if (!has_draw_line && has_view_data)
    ID_SLOT_REF(d, ID_FUNC_DRAW_LINE) = reinterpret_cast<CtFunction>(&id_generic_draw_line);

  // Noted now because the loop fills this slot too, and the test after it would no longer tell
  // whether the module draws its own polylines.
  CtInt32 has_line_to = ID_SLOT_REF(d, ID_FUNC_LINE_TO_IMAGE) != nullptr;
  for (CtNat32 code = ID_FUNC_FIRST; code <= ID_FUNC_LAST; code++) {
    if (!id_code_is_slot(code) || ID_SLOT_REF(d, code) != nullptr) continue;
    CtFunction generic = id_generic_function(code);
    ID_SLOT_REF(d, code) = generic != nullptr ? generic : id_null_function(code);
  }
  // Without its own LINE_TO_IMAGE the driver gets the generic pair, which replaces even a
  // POLYLINE_BEGIN the module supplied. The displaced function is saved after the loop, so it is
  // the module's own or a default.
  if (!has_line_to) {
    ID_SLOT_REF(d, ID_FUNC_LINE_TO_IMAGE) = reinterpret_cast<CtFunction>(&id_generic_line_to_image);
    d->saved_polyline_begin = ID_SLOT_REF(d, ID_FUNC_POLYLINE_BEGIN);
    ID_SLOT_REF(d, ID_FUNC_POLYLINE_BEGIN) =
        reinterpret_cast<CtFunction>(&id_generic_polyline_begin);
  }
}

// Returns null when the module is not started, the entry is null, memory runs out or the automatic
// selection fails; in that last case the record has already been unregistered and freed.
CtDriver id_driver_register(CtEntryQuery entry) {
  IdState *s = id_state;
  if (s == nullptr || entry == nullptr) return nullptr;
  CtDriver d = (CtDriver)mm_alloc(sizeof(IdDriverRecord));
  if (d == nullptr) return nullptr;
  memset(d, 0, sizeof *d);
  ss_handle_born(d, SS_KIND_DRIVER);

  d->entry = entry;
  d->control_get = reinterpret_cast<CtDriverControlFunc>(id_query_function(entry, 2));
  d->control_set = reinterpret_cast<CtDriverControlFunc>(id_query_function(entry, 1));
  d->function_access = reinterpret_cast<CtDriverSlotAccessFunc>(id_query_function(entry, 12));
  if (d->control_get == nullptr) d->control_get = &id_missing_control;
  if (d->control_set == nullptr) d->control_set = &id_missing_control;
  if (d->function_access == nullptr) d->function_access = &id_missing_slot_access;
  id_build_slots(d);

  CtData name;
  CvDataSetNull(&name);
  entry(6, &name);
  d->name = CvDataGetType(&name) == CV_TYPE_STRING ? CvDataGetString(&name) : nullptr;
  // New records go to the front, so every walk of the registry, by name or by probe, meets the
  // latest driver first.
  d->next = s->registry;
  s->registry = d;
  s->driver_count++;

  // In mode 0 the first named driver that is not built in becomes current by itself. It must be in
  // the registry by now, since CvDriverSet refuses strangers. auto_selected is set only on
  // success, so after a failure the next registration tries again.
  if (s->mode == 0 && !s->auto_selected && d->name != nullptr && !id_is_builtin_name(d->name)) {
    if (CvDriverSet(d) != 0) {
      id_diag(CV_STATUS_FAILED, ID_MSG_AUTO_SELECT_FAILED, d->name, nullptr);
      id_driver_unregister(d);
      return nullptr;
    }
    s->auto_selected = 1;
  }
  return d;
}

// Compares addresses only and does not read the record passed in. id_state must not be null.
static CtInt32 id_in_registry(CtDriver driver) {
  for (CtDriver d = id_state->registry; d != nullptr; d = d->next)
    if (d == driver) return 1;
  return 0;
}

/* Whether the working copy holds this driver: the record it was copied
 * from, or (as the registry compares drivers) one of the same name. */
static CtInt32 id_is_working(CtDriver driver) {
  IdState *s = id_state;
  if (s->working == nullptr) return 0;
  if (driver == s->current) return 1;
  return s->working->name != nullptr && driver->name != nullptr &&
         strcmp(s->working->name, driver->name) == 0;
}

// Takes the driver out of the output first, then out of the registry, and frees it last. The three
// built-in drivers can go only while the module terminates.
CtStatus id_driver_unregister(CtDriver driver) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (driver == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (!s->terminating &&
      (driver == s->null_driver || driver == s->image_driver || driver == s->fanout_driver))
    return CV_STATUS_BAD_ARGUMENT;
  if (!id_in_registry(driver)) return CV_STATUS_WARNING_ARGUMENT;

  CtStatus result = 0;
  if (s->enabled_head != nullptr) {
    IdEnabledNode *previous = nullptr;
    for (IdEnabledNode *node = s->enabled_head; node != nullptr;
         previous = node, node = node->next) {
      if (node->driver != driver) continue;
      if (!s->terminating) {
        // A failed push skips DISPLAY_END and is reported, but the driver is still removed. The
        // status of DISPLAY_END itself is dropped.
        if (id_stack_push(driver) != 0) {
          result = CV_STATUS_FAILED;
        } else {
          (void)reinterpret_cast<CtDriverVoidFunc>(ID_SLOT_REF(driver, ID_FUNC_DISPLAY_END))();
          id_stack_pop();
        }
      }
      if (previous == nullptr)
        s->enabled_head = node->next;
      else
        previous->next = node->next;
      if (s->enabled_tail == node) s->enabled_tail = previous;
      mm_free(node);
      // The node is freed, so the loop must not go on to read its next link.
      break;
    }
  } else if (id_is_working(driver)) {
    // The switch to the null driver runs before the record is unlinked and freed, because
    // CvDriverSet still writes to the current record. At termination nothing takes over.
    if (s->terminating)
      s->working = nullptr;
    else
      result = CvDriverSet(s->null_driver);
  }
  // Matters when no switch took place, as at termination: current would otherwise point at freed
  // memory.
  if (s->current == driver) s->current = nullptr;

  if (s->registry == driver) {
    s->registry = driver->next;
  } else {
    for (CtDriver d = s->registry; d != nullptr; d = d->next)
      if (d->next == driver) {
        d->next = driver->next;
        break;
      }
  }
  s->driver_count--;
  ss_handle_died(driver);
  mm_free(driver);
  return result;
}

/* Copies a registered record into the working copy and makes it current. */
static void id_make_working(CtDriver driver) {
  // The record is copied by value, so later changes to the registered one do not reach the working
  // copy. Callers therefore set active before calling this.
  IdState *s = id_state;
  s->working_record = *driver;
  s->working = &s->working_record;
  s->current = driver;
}

// Frees the nodes only; the drivers belong to the registry, and their active flags are the
// caller's concern.
static void id_empty_enabled_set(void) {
  IdState *s = id_state;
  IdEnabledNode *node = s->enabled_head;
  while (node != nullptr) {
    IdEnabledNode *next = node->next;
    mm_free(node);
    node = next;
  }
  s->enabled_head = nullptr;
  s->enabled_tail = nullptr;
}

// Makes one driver the sole output. With A and B enabled, setting B ends A, drops the set and
// keeps B without a second DISPLAY_BEGIN; setting C ends both and begins C.
SS_JOURNALLED(CtStatus, CvDriverSet, (CtDriver driver), driver) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (driver == nullptr) return CV_STATUS_WARNING_ARGUMENT;
  if (CtStatus refused = ss_handle_check(driver, SS_KIND_DRIVER, "CvDriverSet")) return refused;
  /* A frame writes to the drivers it began with until it ends. */
  if (ss_frame_running()) return ss_frame_refuse("CvDriverSet");
  if (driver == s->fanout_driver || !id_in_registry(driver)) return CV_STATUS_WARNING_ARGUMENT;

  CtStatus status = 0;
  CtInt32 was_member = 0;
  if (s->enabled_head != nullptr) {
    for (IdEnabledNode *node = s->enabled_head; node != nullptr; node = node->next) {
      if (node->driver == driver) {
        was_member = 1;
        continue;
      }
      if (id_stack_push(node->driver) != 0) return status | CV_STATUS_FAILED;
      if (!s->terminating)
        status |=
            reinterpret_cast<CtDriverVoidFunc>(ID_SLOT_REF(node->driver, ID_FUNC_DISPLAY_END))();
      node->driver->active = 0;
      id_stack_pop();
    }
    // Emptied before the working copy's DISPLAY_END below, so that a fan-out driver finds no
    // members left to end a second time.
    id_empty_enabled_set();
    if (s->fanout_driver != nullptr) s->fanout_driver->active = 0;
  }

  if (was_member || id_is_working(driver)) {
    driver->active = 1;
    id_make_working(driver);
    ss_modules_update();
    return status;
  }

  CtInt32 old_is_null = s->current == nullptr || s->current == s->null_driver;
  if (!s->terminating && s->working != nullptr &&
      ID_SLOT_REF(s->working, ID_FUNC_DISPLAY_END) != nullptr) {
    if (id_stack_push(s->working) != 0) return status | CV_STATUS_FAILED;
    CtStatus end =
        reinterpret_cast<CtDriverVoidFunc>(ID_SLOT_REF(s->working, ID_FUNC_DISPLAY_END))();
    // The null driver answers "not provided" to DISPLAY_END and DISPLAY_BEGIN, so its status is
    // left out here and below; otherwise a plain switch from or to it would report failure.
    if (!old_is_null) status |= end;
    id_stack_pop();
  }
  if (s->current != nullptr) s->current->active = 0;
  driver->active = 1;
  // Precedes DISPLAY_BEGIN, which is fetched from the working copy. A begin that fails is
  // reported, yet the driver stays current.
  id_make_working(driver);
  CtStatus begin =
      reinterpret_cast<CtDriverVoidFunc>(ID_SLOT_REF(s->working, ID_FUNC_DISPLAY_BEGIN))();
  if (driver != s->null_driver) status |= begin;
  ss_modules_update();
  return status;
}

// Adds a driver beside the current one. With A current, enabling B makes the set A, B and puts the
// fan-out driver in the working copy; only B gets DISPLAY_BEGIN, as A is already displaying.
SS_JOURNALLED(CtStatus, CvDriverEnable, (CtDriver driver), driver) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (driver == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (CtStatus refused = ss_handle_check(driver, SS_KIND_DRIVER, "CvDriverEnable")) return refused;
  if (ss_frame_running()) return ss_frame_refuse("CvDriverEnable");
  if (driver == s->fanout_driver) return CV_STATUS_BAD_ARGUMENT;
  if (driver == s->current) return 0;
  for (IdEnabledNode *node = s->enabled_head; node != nullptr; node = node->next)
    if (node->driver == driver) {
      ss_modules_update();
      return 0;
    }

  CtStatus status = 0;
  if (s->enabled_head == nullptr) {
    CtDriver previous = s->current;
    // Allocated before any state changes, so that a lack of memory leaves the current driver as it
    // was.
    IdEnabledNode *first = (IdEnabledNode *)mm_alloc(sizeof(IdEnabledNode));
    if (first == nullptr) return CV_STATUS_WARNING_MEMORY;
    first->driver = previous;
    first->next = nullptr;
    s->fanout_driver->active = 1;
    id_make_working(s->fanout_driver);
    // With no driver current there is no first member, and the new driver becomes the head of the
    // set below.
    if (previous != nullptr) {
      s->enabled_head = first;
      s->enabled_tail = first;
    } else {
      mm_free(first);
    }
  }

  IdEnabledNode *node = (IdEnabledNode *)mm_alloc(sizeof(IdEnabledNode));
  if (node == nullptr) {
    status |= CV_STATUS_WARNING_MEMORY;
  } else {
    node->driver = driver;
    node->next = nullptr;
    if (s->enabled_tail != nullptr)
      s->enabled_tail->next = node;
    else
      s->enabled_head = node;
    s->enabled_tail = node;
    if (id_stack_push(driver) != 0) {
      status |= CV_STATUS_FAILED;
    } else {
      status |= reinterpret_cast<CtDriverVoidFunc>(ID_SLOT_REF(driver, ID_FUNC_DISPLAY_BEGIN))();
      id_stack_pop();
    }
    driver->active = 1;
  }
  ss_modules_update();
  return status;
}

// Answers the registered record, not the working copy; while several drivers are enabled this is
// the fan-out driver.
CtDriver CvDriverGet(void) { return id_state != nullptr ? id_state->current : nullptr; }

CtDriver CvDriverFindFromName(const char *name) {
  if (id_state == nullptr || name == nullptr) return nullptr;
  for (CtDriver d = id_state->registry; d != nullptr; d = d->next)
    if (d->name != nullptr && strcmp(d->name, name) == 0) return d;
  return nullptr;
}

// The array belongs to the module and is reused, so a later call may overwrite or free it. It only
// grows: with room for 4, a fifth driver brings a new array of 5, and dropping to 3 keeps it.
// Entries may be null.
CtStatus CvDriverGetList(CtNat32 *count, const char *const **names) {
  IdState *s = id_state;
  if (s == nullptr) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (count == nullptr || names == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (s->driver_count > s->name_capacity) {
    mm_free(s->name_list);
    s->name_list = (const char **)mm_alloc(sizeof(const char *) * (size_t)s->driver_count);
    if (s->name_list == nullptr) {
      // Zero capacity makes the next call allocate again instead of writing through the null list.
      s->name_capacity = 0;
      *count = 0;
      *names = nullptr;
      return CV_STATUS_WARNING_MEMORY;
    }
    s->name_capacity = s->driver_count;
  }
  CtInt32 i = 0;
  for (CtDriver d = s->registry; d != nullptr; d = d->next) s->name_list[i++] = d->name;
  *count = (CtNat32)s->driver_count;
  *names = s->name_list;
  return 0;
}

const char *id_driver_name(CtDriver driver) { return driver != nullptr ? driver->name : nullptr; }
