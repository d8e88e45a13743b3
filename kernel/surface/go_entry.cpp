/* go_entry.cpp - the geometric-operations module "cvgeops" (id 22): entry
 * query, start and stop of its units, and its controls.
 *
 * The triangulation and the intersection of faceted primitives keep
 * their pools in their own units. */
#include <cmath>
#include <cstdio>

#include "go_isect.h"
#include "go_mesh.h"
#include "go_msgs.h"
#include "go_triangulate.h"
#include "go_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"

namespace {

// Runs the module's life through one heap-allocated GoState, held in go_state. Start fills it with
// defaults, publishes it, fetches the kernel services and makes the pools; stop releases all this
// and nulls the pointer. The controls write settings that the intersection code reads directly
// from the state, and execute passes a scene request on to triangulation or interpenetration.
// These functions are reached through the table go_entry, which go_module_query passes on. Except
// for start and update, they answer an error while there is no state.
constexpr CtDouble kDegree = 0.017453292519943295;
constexpr CtDouble kRadian = 57.29577951308232;

void fetch_services(void) {
  CtData d;
  go_state->status_word = &go_state->status_stand_in;
  if (!CvControlGet(CV_CONTROL_STATUS, &d) && d.value.ptr)
    go_state->status_word = static_cast<CtStatus *>(d.value.ptr);
  go_state->interrupt_check = (GoInterruptCheck)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
}

CtStatus go_pools_initialise(void) {
  // segment_pool alone marks the pools as made: stop and purge test it too.
  if (go_state->segment_pool) return CV_STATUS_ERROR_ARGUMENT;
  // The tag holds the module id above the low 16 bits and the pool's number in them: for id 22, 22
  // * 65536 + 1 = 1441793.
  go_state->segment_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 1, sizeof(CtSegmentRecord));
  go_state->loop_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 2, sizeof(CtSegmentLoopRecord));
  return go_state->segment_pool && go_state->loop_pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus go_pools_terminate(void) {
  if (!go_state->segment_pool) return CV_STATUS_ERROR_ARGUMENT;
  CvFreeListDestroy(go_state->segment_pool);
  CvFreeListDestroy(go_state->loop_pool);
  go_state->segment_pool = go_state->loop_pool = nullptr;
  return 0;
}

CtStatus go_declare_work_property(void) {
  char name[64];
  snprintf(name, sizeof name, "cvgeops:%s:%u", "d0_data", GO_PROP_POLY_WORK);
  CtProp p = CvPolygonDeclareProperty(name, CV_TYPE_POINTER, 1);
  // The number must come out as the constant, because go_mesh_prepare asks for GO_PROP_POLY_WORK
  // by that constant.
  return p == GO_PROP_POLY_WORK ? 0 : CV_STATUS_WARNING_ARGUMENT;
}

CtStatus go_terminate(void);

CtStatus go_initialise(void) {
  if (go_state) return CV_STATUS_ERROR_ARGUMENT;
  auto *s = static_cast<GoState *>(mm_alloc(sizeof(GoState)));
  if (!s) return CV_STATUS_FAILED;
  *s = GoState{};
  s->offsets = static_cast<GoOffsets *>(mm_alloc(GO_OFFSETS_STEP * sizeof(GoOffsets)));
  if (!s->offsets) {
    mm_free(s);
    return CV_STATUS_FAILED;
  }
  s->offsets_capacity = GO_OFFSETS_STEP;
  s->work = static_cast<GoWorkEntry *>(mm_alloc(20 * sizeof(GoWorkEntry)));
  if (!s->work) {
    mm_free(s->offsets);
    mm_free(s);
    return CV_STATUS_FAILED;
  }
  s->work_capacity = 20;
  s->poll_interval = 20;
  s->quit_on_error = CV_TRUE;
  // The epsilon and its complement are a pair, 1 - 0.005 = 0.995; whoever changes one must change
  // the other, as go_control_set does.
  s->edge_epsilon = 0.005f;
  s->one_minus_edge_epsilon = 0.995f;
  s->global_epsilon = 1e-5f;
  s->length_scale = 1; /* until a pair of primitives sets them */
  s->local_epsilon = 1e-5f;
  // Half a degree in radians, with its sine beside it.
  s->min_angle = 0.0087266f;
  s->sin_min_angle = 0.0087265f;
  // Published before the steps below, since they write through go_state; until here a failure
  // frees only local allocations.
  go_state = s;
  fetch_services();
  // The answers are OR-ed, so every step runs even after one has failed, and a mere warning
  // reaches the caller with the module running.
  CtStatus status = go_pools_initialise();
  status |= go_declare_work_property();
  status |= go_triangulate_pool_initialise();
  status |= go_loop_pools_initialise();
  status |= go_isect_pools_initialise();
  if (status & CV_STATUS_FAILED) {
    // Clears go_state as well, so a later start is not refused; its own answer is dropped in
    // favour of the failure that led here.
    go_terminate();
    return status;
  }
  return status;
}

CtStatus go_terminate(void) {
  if (!go_state) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = go_pools_terminate();
  // Tested because a failed start also comes through here, perhaps without this pool.
  if (go_state->triangle_node_pool) status |= go_triangulate_pool_terminate();
  status |= go_loop_pools_terminate();
  status |= go_isect_pools_terminate();
  mm_free(go_state->work);
  mm_free(go_state->loop_scratch);
  mm_free(go_state->triangle_segments);
  // Scratch that view_of grows on demand and reuses from one facet pair to the next.
  for (GoViewScratch &v : go_state->views) {
    mm_free(v.vertices);
    mm_free(v.sizes);
  }
  mm_free(go_state->offsets);
  mm_free(go_state);
  go_state = nullptr;
  return status;
}

CtStatus go_update(void) {
  if (go_state) fetch_services();
  return 0;
}

CtStatus go_purge(void) {
  if (!go_state || !go_state->segment_pool) return CV_STATUS_ERROR_ARGUMENT;
  CvFreeListPurge(go_state->segment_pool);
  CvFreeListPurge(go_state->loop_pool);
  go_triangulate_pool_purge();
  go_loop_pools_purge();
  go_isect_pools_purge();
  return 0;
}

void warn_corrected(CtControl id) {
  ss_diag_begin(CV_SEVERITY_WARNING, GO_MSG_VALUE_CORRECTED, CV_MODULE_GEOPS);
  ss_diag_arg_nat(id);
  ss_diag_post();
}

/* Negated when negative and clamped to limit, each correction warned. */
CtFloat corrected(CtControl id, CtFloat x, CtFloat limit) {
  // Negation comes before the clamp, so a large negative value is bounded too: with limit 0.1,
  // -0.5 becomes 0.5, then 0.1, and warns twice.
  if (x < 0) {
    x = -x;
    warn_corrected(id);
  }
  if (x > limit) {
    x = limit;
    warn_corrected(id);
  }
  return x;
}

CtStatus go_control_set(CtControl id, CtData *value) {
  if (!go_state || !value) return CV_STATUS_FAILED;
  /* NaN and infinities never come here: CvControlSet refuses them. */
  switch (id) {
  case CV_CONTROL_ISECT_POLL_INTERVAL: {
    CtNat32 n = CvDataGetNat32(value);
    // Both 0 and 1 mean a poll at every pair; a stored 0 would make poll() take a remainder by
    // zero.
    go_state->poll_interval = n < 2 ? 1 : n;
    return 0;
  }
  case CV_CONTROL_ISECT_SELF_TEST: go_state->self_test = CvDataGetBoolean(value); return 0;
  case CV_CONTROL_ISECT_UPDATE_BOTH: go_state->update_both = CvDataGetBoolean(value); return 0;
  case CV_CONTROL_ISECT_QUIT_ON_ERROR: go_state->quit_on_error = CvDataGetBoolean(value); return 0;
  case CV_CONTROL_ISECT_GLOBAL_EPSILON:
    go_state->global_epsilon = corrected(id, CvDataGetFloat(value), 0.01f);
    return 0;
  case CV_CONTROL_ISECT_EDGE_EPSILON:
    go_state->edge_epsilon = corrected(id, CvDataGetFloat(value), 0.1f);
    go_state->one_minus_edge_epsilon = 1.0f - go_state->edge_epsilon;
    return 0;
  case CV_CONTROL_ISECT_MIN_ANGLE: {
    // The limit applies in degrees, before conversion. At most 10 degrees gives a sine of about
    // 0.1736, just under the 0.174 cap in go_planes_line.
    CtDouble radians = corrected(id, CvDataGetFloat(value), 10.0f) * kDegree;
    go_state->min_angle = (CtFloat)radians;
    go_state->sin_min_angle = (CtFloat)std::sin(radians);
    return 0;
  }
  default: return CV_STATUS_FAILED;
  }
}

CtStatus go_control_get(CtControl id, CtData *out) {
  if (!go_state || !out) return CV_STATUS_FAILED;
  switch (id) {
  case CV_CONTROL_ISECT_POLL_INTERVAL: CvDataSetNat32(out, go_state->poll_interval); return 0;
  case CV_CONTROL_ISECT_SELF_TEST: CvDataSetBoolean(out, go_state->self_test); return 0;
  case CV_CONTROL_ISECT_UPDATE_BOTH: CvDataSetBoolean(out, go_state->update_both); return 0;
  case CV_CONTROL_ISECT_QUIT_ON_ERROR: CvDataSetBoolean(out, go_state->quit_on_error); return 0;
  case CV_CONTROL_ISECT_GLOBAL_EPSILON: CvDataSetFloat(out, go_state->global_epsilon); return 0;
  case CV_CONTROL_ISECT_EDGE_EPSILON: CvDataSetFloat(out, go_state->edge_epsilon); return 0;
  case CV_CONTROL_ISECT_MIN_ANGLE:
    // Converted back from the rounded radians, so the answer can differ slightly from the value
    // set: the default reads as about 0.499997.
    CvDataSetFloat(out, (CtFloat)(go_state->min_angle * kRadian));
    return 0;
  default: return CV_STATUS_FAILED;
  }
}

CtStatus go_execute(CtExecute id) {
  // go_interpenetrate_scene reads go_state without testing it, so the test has to be made here.
  if (!go_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  if (id == CV_EXECUTE_TRIANGULATE) return go_triangulate_scene();
  if (id == CV_EXECUTE_INTERPENETRATE) return go_interpenetrate_scene();
  return CV_STATUS_ERROR_ARGUMENT;
}

const SsModuleEntry go_entry = {
    CV_MODULE_GEOPS, "cvgeops",      go_initialise,  go_terminate, go_update,
    go_purge,        go_control_set, go_control_get, go_execute,   nullptr, /* no callbacks */
    nullptr,
};

} // namespace

CtStatus go_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&go_entry, 0x31ed5c98u, code, answer);
}
