/* fa_vars.cpp - the faceting module's state pointer. */
#include "fa_vars.h"

FaState *fa_state = nullptr;

CtStatus fa_status(CtStatus status) {
  if (fa_state) *fa_state->status_word = status;
  return status;
}
