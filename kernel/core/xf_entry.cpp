/* xf_entry.cpp - the transform module "cvxform" (id 15): its pool, its
 * entry query and the callbacks through which other modules reach the
 * most used transform operations without linking to them. */
#include "mm_alloc.h"
#include "ss_query.h"
#include "xf_prim.h"
#include "xf_vars.h"

// Joins the transform module to the kernel: xf_module_query answers the build time itself and
// passes other queries, with a table of the functions here, to ss_query_answer. The functions
// share xf_state, which is null until xf_initialise has made the pool and null again after
// xf_terminate. Starting twice, or stopping while not started, is therefore refused.
static CtStatus xf_initialise(void) {
  if (xf_state) return CV_STATUS_ERROR_ARGUMENT;
  XfState *s = (XfState *)mm_alloc(sizeof *s);
  if (!s) return CV_STATUS_ERROR_MEMORY;
  s->pool = CvFreeListCreate(CV_POOL_TRANSFORM, sizeof(struct XfTransform));
  if (!s->pool) {
    mm_free(s);
    return CV_STATUS_ERROR_MEMORY;
  }
  // From here xf_ready answers 0. A failure before this line leaves xf_state null, so initialising
  // can be tried again.
  xf_state = s;
  return xf_prim_declare();
}

static CtStatus xf_terminate(void) {
  if (!xf_state) return CV_STATUS_ERROR_ARGUMENT;
  // The pool goes before the record, because the record holds the pool's handle.
  CvFreeListDestroy(xf_state->pool);
  mm_free(xf_state);
  xf_state = nullptr;
  return 0;
}

static CtStatus xf_ready(void) { return xf_state ? 0 : CV_STATUS_ERROR_ARGUMENT; }

// The module has no controls, so both setting and getting refuse whatever id is asked.
static CtStatus xf_control_set(CtControl, CtData *) { return CV_STATUS_ERROR_ARGUMENT; }

static CtStatus xf_control_get(CtControl, CtData *) { return CV_STATUS_ERROR_ARGUMENT; }

static CtStatus xf_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  // The callbacks can be fetched but not replaced. On a refusal, here or for an unknown id, *fn is
  // left as it was.
  if (set || !fn) return CV_STATUS_ERROR_ARGUMENT;
  switch (id) {
    case CV_CALL_XF_POINT: *fn = (CtFunction)CvTransformPoint; break;
    case CV_CALL_XF_BOUNDS: *fn = (CtFunction)CvTransformBounds; break;
    case CV_CALL_XF_CREATE: *fn = (CtFunction)CvTransformCreate; break;
    case CV_CALL_XF_COPY: *fn = (CtFunction)CvTransformCopy; break;
    case CV_CALL_XF_CONCATENATE: *fn = (CtFunction)CvTransformConcatenate; break;
    // This may store null and still answer 0, when the build has the placeholder in xf_noprim.cpp,
    // so the caller must test the pointer as well as the status.
    case CV_CALL_XF_SET_PRIM: *fn = xf_prim_set_function(); break;
    case CV_CALL_XF_DESTROY: *fn = (CtFunction)CvTransformDestroy; break;
    case CV_CALL_XF_INVERSE_POINT: *fn = (CtFunction)CvTransformInversePoint; break;
    case CV_CALL_XF_VECTOR: *fn = (CtFunction)CvTransformVector; break;
    case CV_CALL_XF_GET_TYPE: *fn = (CtFunction)CvTransformGetType; break;
    case CV_CALL_XF_NORMAL: *fn = (CtFunction)CvTransformNormal; break;
    default: return CV_STATUS_ERROR_ARGUMENT;
  }
  return 0;
}

/* Build stamp of this module (query 15). */
#define XF_BUILD_STAMP 0x31ed5df9u

CtStatus xf_module_query(CtNat32 code, CtData *answer) {
  static const SsModuleEntry entry = {
      CV_MODULE_TRANSFORM, "cvxform",
      xf_initialise,       xf_terminate,
      nullptr,             xf_ready, /* no update; the purge slot answers the ready check */
      xf_control_set,      xf_control_get,
      nullptr,             xf_callback, /* no execute */
      nullptr,
  };
  if (code == CV_QUERY_BUILD_TIME && answer) {
    CvDataSetNat32(answer, XF_BUILD_STAMP);
    return 0;
  }
  return ss_query_answer(&entry, code, answer);
}
