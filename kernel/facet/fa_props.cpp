/* fa_props.cpp - the properties unit: the six primitive properties the
 * faceting module keeps on surface primitives, declared once per kernel
 * life as "cvfacet:<short name>:<number>", with their callbacks. */
#include "core/pg_services.h"
#include "fa_api.h"
#include "fa_generators.h"
#include "fa_refine.h"

namespace {

CtPointer const kNullPointer = nullptr;
const CtNat32 kTwo = 2;
const CtDouble kEmptyRange[4] = {0, -1, 0, -1};

constexpr auto default_null = pg_default_constant<CV_TYPE_POINTER, kNullPointer>;
constexpr auto default_two = pg_default_constant<CV_TYPE_NAT32_PTR, kTwo>;
constexpr auto default_range = pg_default_constant<CV_TYPE_DOUBLE_PTR, kEmptyRange>;

CtStatus write(CtPrim prim, CtProp prop, const void *value) {
  CtData d;
  CvDataSetGenericPtr(&d, const_cast<void *>(value));
  return pg_prim_set_property(prim, prop, &d);
}

FaRefinement *held_refinement(CtPrim prim) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_FACET_REFINEMENT, &d) || !d.value.ptr)
    return nullptr;
  return *static_cast<FaRefinement *const *>(d.value.ptr);
}

CtStatus create_two(CtPrim prim, CtProp prop) { return write(prim, prop, &kTwo); }
CtStatus create_nu(CtPrim prim) { return create_two(prim, CV_PROP_PRIM_NU); }
CtStatus create_nv(CtPrim prim) { return create_two(prim, CV_PROP_PRIM_NV); }
CtStatus create_range(CtPrim prim) { return write(prim, CV_PROP_PRIM_UV_BOUNDS, kEmptyRange); }

/* The primitive's reference to its refinement goes with it. */
CtStatus destroy_refinement(CtPrim prim) {
  FaRefinement *r = held_refinement(prim);
  if (!r) return 0;
  FaRefinement *none = nullptr;
  CtStatus status = write(prim, CV_PROP_PRIM_FACET_REFINEMENT, &none);
  if (fa_state) fa_refinement_release(r);
  return status;
}

/* A copy holds the same refinement, with its own reference. */
CtStatus copy_refinement(CtPrim source, CtPrim destination) {
  FaRefinement *r = held_refinement(source);
  if (r) fa_refinement_retain(r);
  return write(destination, CV_PROP_PRIM_FACET_REFINEMENT, &r);
}

/* Facets and generator curves belong to the primitive they were made for:
 * a copy starts without them and makes its own (sharing the pointer would
 * destroy the same primitive twice). */
template <CtProp Made>
CtStatus copy_nothing(CtPrim, CtPrim destination) {
  return write(destination, Made, &kNullPointer);
}

void debug_refinement(CtPrim prim) { CvFacetRefinementDebug(held_refinement(prim)); }

const PgPropSpec kProps[] = {
    {CV_PROP_PRIM_FACET_REFINEMENT, "facet_ref", CV_TYPE_POINTER, 1, nullptr, destroy_refinement,
     default_null, copy_refinement, debug_refinement},
    {CV_PROP_PRIM_FACETS, "facets", CV_TYPE_POINTER, 1, nullptr, fa_destroy_facets_callback,
     default_null, copy_nothing<CV_PROP_PRIM_FACETS>, nullptr},
    {CV_PROP_PRIM_GENERATORS, "generators", CV_TYPE_POINTER, 1, nullptr,
     fa_destroy_generators_callback, default_null, copy_nothing<CV_PROP_PRIM_GENERATORS>, nullptr},
    {CV_PROP_PRIM_NU, "nu", CV_TYPE_NAT32, 1, create_nu, nullptr, default_two, nullptr, nullptr},
    {CV_PROP_PRIM_NV, "nv", CV_TYPE_NAT32, 1, create_nv, nullptr, default_two, nullptr, nullptr},
    {CV_PROP_PRIM_UV_BOUNDS, "uv_bound", CV_TYPE_DOUBLE, 4, create_range, nullptr, default_range,
     nullptr, nullptr},
};

} // namespace

/* A later start of the kernel finds the properties declared and installs
 * the callbacks again. */
CtStatus fa_props_initialise(void) {
  if (!fa_state || fa_state->properties_ready) return CV_STATUS_ERROR_ARGUMENT;
  if (CtStatus status = pg_declare_props("cvfacet", kProps, sizeof kProps / sizeof *kProps))
    return status;
  fa_state->properties_ready = CV_TRUE;
  return 0;
}

CtStatus fa_props_terminate(void) {
  if (!fa_state || !fa_state->properties_ready) return CV_STATUS_ERROR_ARGUMENT;
  fa_state->properties_ready = CV_FALSE;
  return 0;
}
