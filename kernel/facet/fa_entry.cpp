/* fa_entry.cpp - the faceting module "cvfacet" (id 13): entry query, its
 * source units' start, purge and stop steps, its six controls and the
 * function lookup other modules fetch faceting through.
 *
 * Every source unit of the module has initialise, purge and terminate
 * steps; the handlers walk them in one fixed order and stop at the first
 * status with the failed bit; a null step has nothing to do. */
#include <cmath>

#include "core/ss_handle.h"
#include "fa_api.h"
#include "fa_builder.h"
#include "fa_cove.h"
#include "fa_edgeseg.h"
#include "fa_gencurve.h"
#include "fa_generators.h"
#include "fa_quad.h"
#include "fa_refine.h"
#include "fa_s2dmo.h"
#include "fa_seg2d.h"
#include "fa_surface.h"
#include "fa_tcove.h"
#include "fa_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "core/ss_query.h"

namespace {

constexpr CtDouble kMaxTolerance = 0.001;

CtStatus fa_controls_initialise(void) {
  static const CtDouble kMinimum[4] = {1e-5, 1e-10, 1e-10, 2.5e-7};
  for (int k = 0; k < 4; k++) fa_state->tolerance[k] = fa_state->min_tolerance[k] = kMinimum[k];
  fa_state->retain_share = CV_FALSE;
  fa_state->share = CV_FACET_SHARE_NONE;
  fa_state->default_refinement = nullptr;
  fa_state->world_space = CV_FALSE;
  fa_state->interrupt = 0;
  fa_state->budget = CV_FACET_BUDGET_DEFAULT;
  return 0;
}

struct FaUnit {
  CtModuleHandler initialise, purge, terminate;
};

/* In start order: refinement objects, controls, then the units of the
 * main path (properties), facet generation (facet data, edge segments,
 * surface vertices, per-face work record), generators and generator-curve
 * classes, and the 2-D units (the subdivision tree's two pools, segment
 * lists, region decomposition, cover, trim cover). */
const FaUnit kUnits[] = {
    {fa_refine_initialise, fa_refine_purge, fa_refine_terminate},
    {fa_controls_initialise, nullptr, nullptr},
    {fa_props_initialise, nullptr, fa_props_terminate},
    {fa_facet_data_initialise, nullptr, fa_facet_data_terminate},
    {fa_edgeseg_initialise, fa_edgeseg_purge, fa_edgeseg_terminate},
    {fa_vertex_unit_initialise, fa_vertex_unit_purge, fa_vertex_unit_terminate},
    {fa_surface_unit_initialise, nullptr, fa_surface_unit_terminate},
    {fa_generators_initialise, nullptr, fa_generators_terminate},       /* generators */
    {fa_gencurve_initialise, fa_gencurve_purge, fa_gencurve_terminate}, /* generator curves */
    {fa_quad_init, fa_quad_reset, fa_quad_term},    /* subdivision tree records */
    {fa_qsubd_init, fa_qsubd_reset, fa_qsubd_term}, /* subdivision passes */
    {fa_seg2d_init, fa_seg2d_reset, fa_seg2d_term}, /* 2-D segment lists */
    {fa_s2dmo_init, fa_s2dmo_reset, fa_s2dmo_term}, /* region decomposition */
    {fa_cove_init, fa_cove_reset, fa_cove_term},    /* cover */
    {fa_tcove_init, fa_tcove_reset, fa_tcove_term}, /* trim cover */
};

CtStatus run_units(CtModuleHandler FaUnit::*step) {
  for (const FaUnit &unit : kUnits) {
    CtModuleHandler fn = unit.*step;
    if (!fn) continue;
    CtStatus status = fn();
    if (status & CV_STATUS_FAILED) return status;
  }
  return 0;
}

void fetch_status_word(void) { fa_state->status_word = ss_status_word(&fa_state->status_stand_in); }

CtStatus fa_initialise(void) {
  if (fa_state) return CV_STATUS_ERROR_ARGUMENT;
  fa_state = static_cast<FaState *>(mm_alloc(sizeof(FaState)));
  if (!fa_state) return CV_STATUS_ERROR_MEMORY;
  *fa_state = FaState{};
  fetch_status_word();
  CtStatus status = run_units(&FaUnit::initialise);
  if (status & CV_STATUS_FAILED) {
    run_units(&FaUnit::terminate);
    mm_free(fa_state);
    fa_state = nullptr;
  }
  return status;
}

CtStatus fa_terminate(void) {
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtStatus status = run_units(&FaUnit::terminate);
  mm_free(fa_state);
  fa_state = nullptr;
  return status;
}

CtStatus fa_purge(void) { return fa_state ? run_units(&FaUnit::purge) : 0; }

/* Tolerance slot k takes x when minimum <= x <= 0.001, both bounds
 * included; below, the slot goes back to its minimum, above 0.001 it
 * becomes 0.001, and both refuse: the slot only ever holds a value the
 * control takes.
 * Not a number is refused and leaves the slot as it was: every test of
 * points against it would fail. */
CtStatus set_tolerance(int k, CtDouble x) {
  if (std::isnan(x)) return CV_STATUS_ERROR_ARGUMENT;
  if (x < fa_state->min_tolerance[k]) {
    fa_state->tolerance[k] = fa_state->min_tolerance[k];
    return CV_STATUS_ERROR_ARGUMENT;
  }
  if (x > kMaxTolerance) {
    fa_state->tolerance[k] = kMaxTolerance;
    return CV_STATUS_ERROR_ARGUMENT;
  }
  fa_state->tolerance[k] = x;
  return 0;
}

/* The default refinement holds a reference, so a caller that destroys it
 * while it is the default does not leave faceting on freed memory. */
CtStatus set_default_refinement(FaRefinement *r) {
  if (ss_handle_check(r, SS_KIND_REFINEMENT, "CV_CONTROL_FACET_REFINEMENT"))
    return CV_STATUS_ERROR_ARGUMENT;
  if (r && (r->flags & FA_DESTROYED)) return CV_STATUS_ERROR_ARGUMENT;
  if (r) fa_refinement_retain(r);
  if (fa_state->default_refinement) fa_refinement_release(fa_state->default_refinement);
  fa_state->default_refinement = r;
  return 0;
}

CtDataType control_type(CtControl id) {
  switch (id) {
  case CV_CONTROL_FACET_REFINEMENT: return CV_TYPE_POINTER;
  case CV_CONTROL_FACET_VIEW_DEPEND:
  case CV_CONTROL_FACET_RETAIN_SHARE: return CV_TYPE_BOOLEAN;
  case CV_CONTROL_FACET_SHARE: return CV_TYPE_BITFIELD;
  case CV_CONTROL_FACET_POINT_TOL:
  case CV_CONTROL_FACET_SURF_TOL: return CV_TYPE_DOUBLE;
  case CV_CONTROL_FACET_BUDGET: return CV_TYPE_NAT32;
  default: return CV_TYPE_NULL;
  }
}

CtStatus fa_control_set(CtControl id, CtData *value) {
  if (!fa_state || !value) return CV_STATUS_ERROR_ARGUMENT;
  CtDataType type = control_type(id);
  if (type == CV_TYPE_NULL || value->type != type) return CV_STATUS_ERROR_ARGUMENT;
  switch (id) {
  case CV_CONTROL_FACET_REFINEMENT:
    return set_default_refinement(static_cast<FaRefinement *>(value->value.ptr));
  case CV_CONTROL_FACET_VIEW_DEPEND: fa_state->world_space = !CvDataGetBoolean(value); return 0;
  case CV_CONTROL_FACET_RETAIN_SHARE:
    fa_state->retain_share = CvDataGetBoolean(value) ? CV_TRUE : CV_FALSE;
    return 0;
  case CV_CONTROL_FACET_SHARE: fa_state->share = CvDataGetBitfield(value); return 0;
  case CV_CONTROL_FACET_POINT_TOL: return set_tolerance(0, CvDataGetDouble(value));
  case CV_CONTROL_FACET_BUDGET: {
    const CtNat32 budget = CvDataGetNat32(value);
    if (!budget) return CV_STATUS_ERROR_ARGUMENT; /* no run could make its corners */
    fa_state->budget = budget;
    return 0;
  }
  default: return set_tolerance(1, CvDataGetDouble(value));
  }
}

CtStatus fa_control_get(CtControl id, CtData *out) {
  if (!fa_state || !out) return CV_STATUS_ERROR_ARGUMENT;
  switch (id) {
  case CV_CONTROL_FACET_REFINEMENT:
    CvDataSetGenericPtr(out, fa_state->default_refinement);
    return 0;
  case CV_CONTROL_FACET_VIEW_DEPEND:
    CvDataSetBoolean(out, fa_state->world_space ? CV_FALSE : CV_TRUE);
    return 0;
  case CV_CONTROL_FACET_RETAIN_SHARE: CvDataSetBoolean(out, fa_state->retain_share); return 0;
  case CV_CONTROL_FACET_SHARE: CvDataSetBitfield(out, fa_state->share); return 0;
  case CV_CONTROL_FACET_POINT_TOL: CvDataSetDouble(out, fa_state->tolerance[0]); return 0;
  case CV_CONTROL_FACET_SURF_TOL: CvDataSetDouble(out, fa_state->tolerance[1]); return 0;
  case CV_CONTROL_FACET_BUDGET: CvDataSetNat32(out, fa_state->budget); return 0;
  default: return CV_STATUS_ERROR_ARGUMENT;
  }
}

/* Function lookup: other modules fetch the making and destruction of
 * facets and generator curves here. Nothing may be replaced. */
CtStatus fa_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  if (set || !fn) return CV_STATUS_ERROR_ARGUMENT;
  switch (id) {
  case CV_CALL_FACET_CREATE: *fn = (CtFunction)CvPrimitiveCreateFacets; return 0;
  case CV_CALL_FACET_DESTROY: *fn = (CtFunction)fa_destroy_facets_callback; return 0;
  case CV_CALL_FACET_CREATE_GENERATORS: *fn = (CtFunction)CvPrimitiveCreateGenerators; return 0;
  case CV_CALL_FACET_DESTROY_GENERATORS: *fn = (CtFunction)CvPrimitiveDestroyGenerators; return 0;
  default: return CV_STATUS_ERROR_ARGUMENT;
  }
}

const SsModuleEntry fa_entry = {
    CV_MODULE_FACET, "cvfacet",      fa_initialise, fa_terminate, nullptr, fa_purge, /* no update */
    fa_control_set,  fa_control_get, nullptr,       fa_callback, /* no execute */
    nullptr,
};

} // namespace

CtStatus fa_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&fa_entry, 0x31ed5c45u, code, answer);
}
