/* pi_vars.cpp - the polygon constructors' one state pointer, null while the
 * module is not initialised. */
#include "pi_internal.h"

PiGlobals *pi_state = nullptr;
