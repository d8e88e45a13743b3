/* id_stack.cpp: the driver call stack.
 *
 * Every dispatcher pushes the driver it calls and pops it afterwards, so
 * that the framework's generic slot functions can act on `in_call`, the
 * driver on top. The working copy sits at the bottom for the module's
 * whole life; outside any dispatch `in_call` is the working copy. The
 * stack grows by five entries whenever it would become full; there is no
 * depth limit beyond memory.
 */
#include "id_vars.h"
#include "core/ss_handle.h"

#include <string.h>


CtStatus id_stack_push(CtDriver driver) {
  IdState *s = id_state;
  if (s == nullptr || driver == nullptr) return CV_STATUS_FAILED;
  if (s->stack_depth >= s->stack_capacity - 1) {
    CtInt32 capacity = s->stack_capacity + ID_CALL_STACK_STEP;
    CtDriver *grown = (CtDriver *)mm_alloc(sizeof(CtDriver) * (size_t)capacity);
    if (grown == nullptr) return CV_STATUS_FAILED;
    if (s->stack != nullptr) {
      memcpy(grown, s->stack, sizeof(CtDriver) * (size_t)s->stack_capacity);
      mm_free(s->stack);
    }
    s->stack = grown;
    s->stack_capacity = capacity;
  }
  s->stack[s->stack_depth] = driver;
  s->stack_depth++;
  s->in_call = driver;
  return 0;
}

void id_stack_pop(void) {
  IdState *s = id_state;
  if (s == nullptr || s->stack_depth == 0) return;
  s->stack_depth--;
  s->in_call = s->stack_depth > 0 ? s->stack[s->stack_depth - 1] : s->working;
}

CtDriver id_resolve(CtDriver driver, CtString who) {
  if (id_state == nullptr) return nullptr;
  if (driver == nullptr) return id_state->working;
  if (driver == id_state->working || !ss_handle_check(driver, SS_KIND_DRIVER, who)) return driver;
  return nullptr;
}
