// A stand-in for the faceting module in the ray tracer's and the picking
// tests: its view-dependence control (0xd0002) alone, recording every
// value set, and a procedural primitive that expands into one triangle,
// noting what the control read at that moment.
#pragma once

#include <vector>

#include "core/pg_services.h"
#include "core/ss_query.h"
#include "cv.h"

namespace facetstandin {

struct State {
  CtBoolean view_depend = CV_TRUE;
  std::vector<CtBoolean> sets;                 // every value set, in order
  std::vector<CtBoolean> seen_while_expanding; // the control at each expansion
};

inline State &state() {
  static State s;
  return s;
}

inline CtStatus init(void) { return 0; }
inline CtStatus set(CtControl id, CtData *v) {
  if (id != 0xd0002u) return CV_STATUS_UNHANDLED;
  state().view_depend = v->value.i32;
  state().sets.push_back(state().view_depend);
  return 0;
}
inline CtStatus get(CtControl id, CtData *v) {
  if (id != 0xd0002u) return CV_STATUS_UNHANDLED;
  CvDataSetBoolean(v, state().view_depend);
  return 0;
}
inline CtStatus query(CtNat32 code, CtData *answer) {
  static const SsModuleEntry entry = {CV_MODULE_FACET, "cvfacet", init,   nullptr,
                                      nullptr,         nullptr,   set,    get,
                                      nullptr,         nullptr,   nullptr};
  return ss_query_answer(&entry, code, answer);
}

// The triangle (0, 0, 0) (2, 0, 0) (0, 2, 0), made temporary as every
// expansion's own results are.
inline CtPref expand_to_triangle(CtPrim, void *, CtContents, CtExpand) {
  CtData d;
  if (CvModuleIsInitialised(CV_MODULE_FACET, CV_FALSE) == 0 && CvControlGet(0xd0002u, &d) == 0)
    state().seen_while_expanding.push_back(d.value.i32);
  static const CtPoint p[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)p);
  CtPrim t = CvPrimitiveCreatePolygon(3, 1, props, values);
  if (t) pg_set_flags(t, CvPrimitiveGetFlags(t) | CV_PRIM_FLAG_TEMPORARY);
  return CvPrimitiveReferenceCreate(t);
}

// A procedural primitive expanding into the triangle (0, 0, 0) (2, 0, 0)
// (0, 2, 0); its expansion is temporary.
inline CtPrim procedural() {
  CtProcClass cls = pg_procclass_create();
  if (!cls) return nullptr;
  pg_procclass_set(cls, PG_PROC_HOOK_EXPAND, (CtFunction)expand_to_triangle);
  return pg_prim_create_procedural(cls, nullptr);
}

inline void reset() { state() = State(); }

} // namespace facetstandin
