/* sf_entry.cpp - the surface module "cvsurf" (id 14): entry query, start,
 * purge and stop of its layers, the expansion request and the four
 * scene-wide faceting commands. */
#include "core/mm_alloc.h"
#include "core/ss_query.h"
#include "sf_class.h"
#include "sf_curve.h"
#include "sf_prim.h"
#include "sf_props.h"
#include "sf_replay.h"
#include "sf_topo.h"

namespace {

// Joins the surface module to the kernel: it starts and stops the layers, hands out the expansion
// function and runs the faceting commands. The record sf_state is both the shared data and the
// mark that the module is started; it is allocated before the first layer starts and freed after
// the last one stops. The status word and the two facet creators are cached in it at start and
// fetched again on each update. The faceting commands do not use that cache but look up their
// callback at each call.
void fetch_services(void) {
  CtData d;
  sf_state->status_word = &sf_state->status_stand_in;
  if (!CvControlGet(CV_CONTROL_STATUS, &d) && d.value.ptr)
    sf_state->status_word = static_cast<CtStatus *>(d.value.ptr);
  sf_state->create_facets = (SfFacetCreateFunc)CvCallBackGet(CV_CALL_FACET_CREATE);
  sf_state->create_generators = (SfFacetCreateFunc)CvCallBackGet(CV_CALL_FACET_CREATE_GENERATORS);
}

CtStatus expansion_initialise(void) {
  if (sf_state->expansion_ready) return CV_STATUS_ERROR_ARGUMENT;
  fetch_services();
  sf_state->expansion_ready = CV_TRUE;
  return 0;
}

CtStatus expansion_terminate(void) {
  if (!sf_state->expansion_ready) return CV_STATUS_ERROR_ARGUMENT;
  sf_state->expansion_ready = CV_FALSE;
  return 0;
}

CtStatus sf_terminate(void);

CtStatus sf_initialise(void) {
  if (sf_state) return CV_STATUS_ERROR_ARGUMENT;
  sf_state = static_cast<SfState *>(mm_alloc(sizeof(SfState)));
  if (!sf_state) return CV_STATUS_ERROR_MEMORY;
  *sf_state = SfState{};
  // The kernel's status word is fetched only in the last step, so until then the pointer needs a
  // valid place to aim at.
  sf_state->status_word = &sf_state->status_stand_in;
  CtModuleHandler steps[] = {sf_class_initialise, sf_props_declare, sf_curve_initialise,
                             sf_topo_initialise, expansion_initialise};
  for (CtModuleHandler step : steps) {
    CtStatus status = step();
    // Only the failed bit ends the start; a step that answers some other status does not stop the
    // ones after it.
    if (status & CV_STATUS_FAILED) {
      // Stopping after a partial start works because sf_terminate tests for each later layer
      // before it stops it.
      sf_terminate();
      return status;
    }
  }
  return 0;
}

CtStatus sf_terminate(void) {
  if (!sf_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  sf_class_terminate();
  if (sf_state->curve_pool) sf_curve_terminate();
  if (sf_state->face_pool) sf_topo_terminate();
  if (sf_state->expansion_ready) expansion_terminate();
  sf_replay_stop();
  mm_free(sf_state);
  sf_state = nullptr;
  return 0;
}

CtStatus sf_update(void) {
  if (!sf_state) return CV_STATUS_FAILED;
  fetch_services();
  return 0;
}

CtStatus sf_purge(void) {
  if (!sf_state) return 0;
  // A bitwise or, not a logical one, so both purges run and their statuses merge.
  return sf_curve_purge() | sf_topo_purge();
}

CtStatus sf_control_set(CtControl, CtData *) { return 0; }
CtStatus sf_control_get(CtControl, CtData *) { return 0; }

CtStatus sf_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  // The module only answers queries for this one function; attempts to set it are refused.
  if (set || id != CV_CALL_PRIM_EXPAND_SURFACE || !fn) return CV_STATUS_ERROR_ARGUMENT;
  *fn = (CtFunction)sf_expand_surface;
  return 0;
}

typedef CtStatus (*SfCreateOne)(CtPrim prim, CtContents contents);
typedef CtStatus (*SfDestroyOne)(CtPrim prim);

/* Walks the scene's ring once, from the element after the handle to the
 * handle's own; the create commands stop at an interrupt. */
CtStatus sf_execute(CtExecute id) {
  static const CtCallBack kCallbacks[] = {CV_CALL_FACET_CREATE, CV_CALL_FACET_DESTROY,
                                          CV_CALL_FACET_CREATE_GENERATORS,
                                          CV_CALL_FACET_DESTROY_GENERATORS};
  // The range test makes the subtraction below a valid index. kCallbacks must therefore keep the
  // order of the command numbers, with CV_EXECUTE_CREATE_FACETS at index 0.
  if (id < CV_EXECUTE_CREATE_FACETS || id > CV_EXECUTE_DESTROY_GENERATORS)
    return CV_STATUS_ERROR_ARGUMENT;
  CtFunction fn = CvCallBackGet(kCallbacks[id - CV_EXECUTE_CREATE_FACETS]);
  if (!fn) return CV_STATUS_ERROR_ARGUMENT;
  bool create = id == CV_EXECUTE_CREATE_FACETS || id == CV_EXECUTE_CREATE_GENERATORS;
  CtPref list = CvPrimitiveListGet();
  if (!list) return 0;
  CtStatus status = 0;
  CtPref node = list;
  // The test comes last so that a ring of one element, whose next is itself, is still visited
  // once.
  do {
    node = node->next;
    auto prim = static_cast<CtPrim>(node->item);
    if (sf_is_surface(prim)) {
      if (create) {
        status |= ((SfCreateOne)fn)(prim, CvContentsGetDefault());
        // Other failures are only collected in status, and the walk goes on to the next primitive.
        if (status & CV_STATUS_INTERRUPTED) break;
      } else {
        status |= ((SfDestroyOne)fn)(prim);
      }
    }
  } while (node != list);
  return status;
}

const SsModuleEntry sf_entry = {
    CV_MODULE_SURFACE, "cvsurf",       sf_initialise, sf_terminate, sf_update, sf_purge,
    sf_control_set,    sf_control_get, sf_execute,    sf_callback,  nullptr,
};

} // namespace

CtStatus sf_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&sf_entry, 0x31ed5dc7u, code, answer);
}
