/* sf_vars.cpp - the surface module's state pointer. */
#include "sf_vars.h"
#include "core/ss_handle.h"

// Holds the surface module's shared state, records statuses through it when it exists, and checks
// a handle before reading its type flags.
SfState *sf_state = nullptr;

CtStatus sf_status(CtStatus status) {
  if (sf_state) *sf_state->status_word = status;
  return status;
}

bool sf_is_surface(CtPrim prim) {
  return prim && !ss_handle_check(prim, SS_KIND_PRIM, "a surface call") &&
         (CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_SURFACE;
}
