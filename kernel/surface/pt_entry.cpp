/* pt_entry.cpp - the patch module "cvpatch" (id 24): entry query, the
 * start and stop of its classes and of the shared conversion buffer.
 *
 * Start order: the linear and B-spline trimming-curve classes, the common
 * state, then the patch classes bi-linear, bi-cubic, B-spline, Bezier (which
 * borrows the B-spline callbacks) and mesh. Stop and purge take the same
 * order; each stops at the first failure. */
#include "core/mm_alloc.h"
#include "core/ss_query.h"
#include "pt_curve.h"
#include "pt_patch.h"

PtState *pt_state = nullptr;

namespace {

const PtClass kStart[] = {PT_BILINEAR, PT_BICUBIC, PT_BSPLINE, PT_BEZIER, PT_MESH};
const PtClass kStop[] = {PT_BILINEAR, PT_BICUBIC, PT_BEZIER, PT_BSPLINE, PT_MESH};

/* The common state: the conversion buffer. */
CtStatus common_purge(void) {
  mm_free(pt_state->buffer);
  pt_state->buffer = nullptr;
  pt_state->capacity = 0;
  pt_state->converted = nullptr;
  return 0;
}

enum Step { STEP_INITIALISE, STEP_PURGE, STEP_TERMINATE };

CtStatus run(Step step) {
  static CtStatus (*const kCurve[])(PtCurveClass) = {
      pt_curve_class_initialise, pt_curve_class_purge, pt_curve_class_terminate};
  static CtStatus (*const kPatch[])(PtClass) = {pt_patch_class_initialise, pt_patch_class_purge,
                                                pt_patch_class_terminate};
  for (int c = 0; c < PT_CURVE_CLASSES; c++) {
    CtStatus status = kCurve[step]((PtCurveClass)c);
    if (status & CV_STATUS_FAILED) return status;
  }
  if (step != STEP_INITIALISE) common_purge();
  for (PtClass c : step == STEP_INITIALISE ? kStart : kStop) {
    CtStatus status = kPatch[step](c);
    if (status & CV_STATUS_FAILED) return status;
  }
  return 0;
}

CtStatus pt_terminate(void);

CtStatus pt_initialise(void) {
  CtStatus status = CvModuleIsInitialised(CV_MODULE_SURFACE, CV_FALSE);
  if (status & CV_STATUS_FAILED) return status;
  if (pt_state) return CV_STATUS_ERROR_ARGUMENT;
  pt_state = static_cast<PtState *>(mm_alloc(sizeof(PtState)));
  if (!pt_state) return CV_STATUS_ERROR_MEMORY;
  *pt_state = PtState{};
  pt_state->deriv_index = -1;
  status = run(STEP_INITIALISE);
  if (status & CV_STATUS_FAILED) pt_terminate();
  return status & CV_STATUS_FAILED ? status : 0;
}

/* Stops whatever is up, even after a start that failed half-way. */
CtStatus pt_terminate(void) {
  if (!pt_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtStatus status = 0;
  for (int c = 0; c < PT_CURVE_CLASSES; c++)
    if (pt_state->curve_pool[c]) status |= pt_curve_class_terminate((PtCurveClass)c);
  common_purge();
  pt_patches_free_live();
  for (PtClass c : kStop)
    if (pt_state->cls[c] || pt_state->pool[c]) status |= pt_patch_class_terminate(c);
  mm_free(pt_state);
  pt_state = nullptr;
  return status & CV_STATUS_FAILED ? status : 0;
}

CtStatus pt_purge(void) { return pt_state ? run(STEP_PURGE) : 0; }

CtStatus pt_control(CtControl, CtData *) { return 0; }

const SsModuleEntry pt_entry = {
    CV_MODULE_PATCH, "cvpatch",  pt_initialise, pt_terminate, nullptr, pt_purge, /* no update */
    pt_control,      pt_control, nullptr,       nullptr, /* no execute, no callbacks */
    nullptr,
};

} // namespace

CtStatus pt_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&pt_entry, 0x31ed5d0eu, code, answer);
}
