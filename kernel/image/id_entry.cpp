/* id_entry.cpp: the module "cvdriver" (id 26): entry query, start, stop.
 *
 * Start builds the state record, pushes the working copy at the bottom of
 * the driver call stack and registers the three built-in drivers: the
 * null driver (made current at once, with the interrupt handler), the
 * memory image driver and the fan-out driver. Stop undoes it in reverse
 * with `terminating` set, so that no driver's display is ended on the way
 * out and the built-ins may be unregistered.
 */
#include "id_vars.h"

#include <string.h>

void id_diag(CtStatus status, CtInt32 number, const char *a, const char *b) {
  ss_diag_begin(status, number, (CtInt32)CV_MODULE_DRIVER);
  ss_diag_arg_string(a);
  ss_diag_arg_string(b);
  ss_diag_post();
}

static CtStatus id_initialise(void);
static CtStatus id_terminate(void);
static CtStatus id_update(void) { return 0; }
CtStatus id_module_control_set(CtControl control, CtData *value);
CtStatus id_module_control_get(CtControl control, CtData *value);

static const SsModuleEntry id_entry = {
    CV_MODULE_DRIVER,
    "cvdriver",
    &id_initialise,
    &id_terminate,
    &id_update,
    nullptr, /* no purge */
    &id_module_control_set,
    &id_module_control_get,
    nullptr, /* no executes */
    &id_current_driver_slot,
    nullptr,
};

/* The built-in drivers answer their own handlers and name and pass every
 * other query here. */
CtStatus id_module_query_common(CtNat32 query, CtData *answer) {
  return ss_query_answer(&id_entry, query, answer);
}

CtStatus id_module_query(CtNat32 query, CtData *answer) {
  return ss_query_answer(&id_entry, query, answer);
}

static CtStatus id_initialise(void) {
  if (id_state != nullptr) return CV_STATUS_WARNING_MEMORY;
  IdState *s = (IdState *)mm_alloc(sizeof(IdState));
  if (s == nullptr) return CV_STATUS_WARNING_MEMORY;
  memset(s, 0, sizeof *s);
  s->stack = (CtDriver *)mm_alloc(sizeof(CtDriver) * ID_CALL_STACK_STEP);
  if (s->stack == nullptr) {
    mm_free(s);
    return CV_STATUS_WARNING_MEMORY;
  }
  s->stack_capacity = ID_CALL_STACK_STEP;
  s->working = &s->working_record;
  s->in_call = s->working;
  s->buffering = 0;
  s->clear = 1;
  s->mode = 0;
  id_state = s;

  CtStatus status = 0;
  if (id_stack_push(s->working) != 0) status |= CV_STATUS_DRIVER_CANNOT_CALL;
  status |= id_null_driver_start();
  status |= id_image_driver_start();
  status |= id_fanout_driver_start();
  if (status != 0) id_terminate(); /* a later initialise pass starts from nothing */
  return status;
}

static CtStatus id_terminate(void) {
  IdState *s = id_state;
  if (s == nullptr) return 0;
  s->terminating = 1;
  /* Leave the fan-out driver first: its members' nodes go with it. */
  if (s->null_driver != nullptr && s->current != s->null_driver) CvDriverSet(s->null_driver);
  if (s->fanout_driver != nullptr) id_driver_unregister(s->fanout_driver);
  if (s->image_driver != nullptr) id_driver_unregister(s->image_driver);
  id_null_driver_stop();
  if (s->null_driver != nullptr) id_driver_unregister(s->null_driver);
  id_stack_pop();
  id_destroy_all_images();
  while (s->registry != nullptr) id_driver_unregister(s->registry);
  mm_free(s->points);
  mm_free(s->row_bytes);
  mm_free(s->name_list);
  mm_free(s->title);
  mm_free(s->stack);
  mm_free(s);
  id_state = nullptr;
  return 0;
}
