#include "facet_scene.h"

#include "surface/sf_vars.h"

namespace facetscene {

bool start_kernel() {
  const CtEntryQuery modules[] = {
      mm_module_query, id_module_query, vc_module_query, pg_module_query, xf_module_query,
      pi_module_query, si_module_query, st_module_query, ba_module_query, sr_module_query,
      ar_module_query, go_module_query, sf_module_query, fa_module_query, im_module_query};
  if (ss_system_open()) return false;
  for (CtEntryQuery q : modules)
    if (ss_module_register(q)) return false;
  return ss_modules_initialise() == 0;
}

namespace {

template <typename T>
bool set(CtPrim prim, CtProp prop, const T &value) {
  CtData d;
  CvDataSetGenericPtr(&d, const_cast<T *>(&value));
  return CvPrimitiveSetProperty(prim, prop, &d) == 0;
}

} // namespace

CtPrim implicit(ImClass c, const CtDouble o[3], const CtDouble w[3], const CtDouble param[3],
                const CtDouble rect[4], CtSurfFlag flags) {
  ImInstance *in = im_instance_create(c, o, w, param);
  CtSurfClass cls = im_class(c);
  CtPrim prim = in ? CvPrimitiveCreateSurface(cls, in) : nullptr;
  if (!prim) return nullptr;
  struct {
    CtDouble r[4];
  } range = {{rect[0], rect[1], rect[2], rect[3]}};
  struct {
    CtFloat b[6];
  } box = {};
  auto bounds = (CtSurfBoundsFunc)cls->slot[CV_SURF_CLASS_FUNC_BOUNDS];
  const CtDouble u_period = rect[1] - rect[0], v_period = rect[3] - rect[2];
  bool ok = set(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, range) && bounds &&
            bounds(in, rect, box.b) == 0 && set(prim, CV_PROP_PRIM_BOUNDS, box) &&
            (!(flags & CV_SURF_FLAG_U_CLOSED) || set(prim, CV_PROP_PRIM_U_PERIOD, u_period)) &&
            (!(flags & CV_SURF_FLAG_V_CLOSED) || set(prim, CV_PROP_PRIM_V_PERIOD, v_period)) &&
            CvPrimitiveSetSurfaceFlags(prim, flags, 0xffffffu) == 0;
  if (!ok) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  return prim;
}

CtPrim sphere(const CtDouble centre[3], CtDouble radius) {
  const CtDouble w[3] = {0, 0, 1}, param[3] = {radius, 0, 0}, rect[4] = {0, 1, 0, 1};
  return implicit(IM_SPHERE, centre, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_UV_PLANAR | CV_SURF_FLAG_V_MIN_SINGULARITY |
                      CV_SURF_FLAG_V_MAX_SINGULARITY);
}

CtPrim cylinder(const CtDouble base[3], CtDouble radius, CtDouble height) {
  const CtDouble w[3] = {0, 1, 0}, param[3] = {radius, 0, 0}, rect[4] = {0, 1, 0, height};
  return implicit(IM_CYLINDER, base, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR);
}

CtPrim torus(const CtDouble centre[3], CtDouble major, CtDouble tube) {
  const CtDouble w[3] = {0, 0.6, 0.8}, param[3] = {tube, major, 0}, rect[4] = {0, 1, 0, 1};
  return implicit(IM_TORUS, centre, w, param, rect,
                  CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_CLOSED | CV_SURF_FLAG_UV_PLANAR);
}

bool refine(CtPrim prim, CtFacetCriterion criterion, CtDouble value) {
  CtFacetRefinement r = CvFacetRefinementCreate();
  if (!r) return false;
  CtData d, none;
  CvDataSetDouble(&d, value);
  CvDataSetDouble(&none, 0.0); /* a new refinement starts with an image flatness */
  bool ok = CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &none) == 0 &&
            CvFacetRefinementSetCriterion(r, criterion, &d) == 0 &&
            CvPrimitiveSetFacetRefinement(prim, r) == 0;
  CvFacetRefinementDestroy(r); /* the primitive holds its own reference */
  return ok;
}

} // namespace facetscene
