/* sr_vars.cpp - the one state pointer of the scanline renderer. */
#include "sr_vars.h"

SrState *sr_state = nullptr;
