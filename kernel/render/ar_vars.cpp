/* ar_vars.cpp - the A-buffer renderer's one state pointer, null while the
 * module is not initialised. */
#include "ar_vars.h"

#include "core/mm_alloc.h"

#include <string.h>

ArState *ar_state = nullptr;

ArState *ar_state_alloc(void) {
  ArState *s = (ArState *)mm_alloc(sizeof(ArState));
  if (!s) return nullptr;
  memset(s, 0, sizeof(*s));
  ar_state = s;
  return s;
}

void ar_state_free(void) {
  mm_free(ar_state);
  ar_state = nullptr;
}
