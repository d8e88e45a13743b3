/* vc_vars.cpp - the view module's state pointer. */
#include "vc_vars.h"

VcState *vc_state = nullptr;
