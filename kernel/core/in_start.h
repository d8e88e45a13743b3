/* in_start.h - the full start's tables, for the tests that check them. */
#ifndef IN_START_H
#define IN_START_H

#include "cv.h"

/* One module registration of the full start; query is null for a module
 * not built yet, which the start skips. */
typedef struct InModule {
  const char *name;
  CtEntryQuery query;
} InModule;

/* One programming-interface registration, run after the initialise pass;
 * null until the interpreter's registration tables exist. */
typedef struct InApiRegistration {
  const char *module; /* two-letter prefix */
  CtStatus (*register_api)(void);
} InApiRegistration;

const InModule *in_start_modules(CtNat32 *count);
const InApiRegistration *in_start_registrations(CtNat32 *count);

#endif
