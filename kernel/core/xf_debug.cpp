/* xf_debug.cpp - the debug report of a transform: handle, classification
 * and both matrices as debug diagnostics of module 15. */
#include "ss_diagn.h"
#include "xf_msgs.h"
#include "xf_vars.h"

// Posts up to four messages for one transform, each opened with ss_diag_begin, filled in the order
// its message number expects and then posted; the names here are indexed by the record's kind, 0
// to 5.
static const char *const xf_kind_names[] = {"Identity",    "Translation", "Rigid",
                                            "Non-rigid",   "Perspective", "Non-invertable"};

static void xf_debug_matrix(const char *title, const CtDouble *m) {
  ss_diag_begin(CV_SEVERITY_DEBUG, XF_MSG_MATRIX, CV_MODULE_TRANSFORM);
  ss_diag_arg_string(title);
  for (int k = 0; k < 16; k++) ss_diag_arg_double(m[k]);
  ss_diag_post();
}

CtStatus xf_debug_report(CtTransform t) {
  ss_diag_begin(CV_SEVERITY_DEBUG, XF_MSG_HANDLE, CV_MODULE_TRANSFORM);
  ss_diag_arg_pointer(t);
  ss_diag_post();
  // A null transform still gets its handle message, but has no record to read further.
  if (!t) return 0;
  ss_diag_begin(CV_SEVERITY_DEBUG, XF_MSG_SUMMARY, CV_MODULE_TRANSFORM);
  // A kind above 5 would read past the six names, so it prints as a question mark.
  ss_diag_arg_string(t->kind <= CV_TRANSFORM_KIND_NON_INVERTIBLE ? xf_kind_names[t->kind] : "?");
  ss_diag_arg_double(t->scale);
  ss_diag_arg_int((CtInt32)(t->flags & 3u));
  ss_diag_arg_int((CtInt32)t->references);
  ss_diag_post();
  xf_debug_matrix("Transformation matrix", t->m);
  xf_debug_matrix("Inverse transformation matrix", t->n);
  return 0;
}
