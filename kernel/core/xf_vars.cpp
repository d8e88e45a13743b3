/* xf_vars.cpp - the transform module's state pointer. */
#include "xf_vars.h"

XfState *xf_state = nullptr;
