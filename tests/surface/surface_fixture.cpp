#include "surface_fixture.h"

#include <cstring>

namespace cvtest {

// One object serves the module's functions and the tests alike. It outlives a single test, so
// SetUp has to reset it.
FacetStandIn &facet_stand_in() {
  static FacetStandIn s;
  return s;
}

namespace {

CtStatus stand_in_create(CtPrim prim, CtContents contents) {
  FacetStandIn &s = facet_stand_in();
  // Counted before the forced status is looked at, so a create made to fail is counted as well.
  s.creates++;
  if (s.create_status) return s.create_status;
  CtPrim facets = CvPrimitiveCreate(contents, CV_PRIM_TYPE_POLY);
  CtData d;
  CvDataSetGenericPtr(&d, &facets);
  return CvPrimitiveSetProperty(prim, CV_PROP_PRIM_FACETS, &d);
}

// Only counts the call; the primitive made by stand_in_create is not destroyed here.
CtStatus stand_in_destroy(CtPrim) {
  facet_stand_in().destroys++;
  return 0;
}

CtStatus stand_in_nothing(void) { return 0; }
CtStatus stand_in_control(CtControl, CtData *) { return CV_STATUS_UNHANDLED; }

CtStatus stand_in_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  // The functions can be asked for but not replaced.
  if (set || !fn) return CV_STATUS_ERROR_ARGUMENT;
  if (id == CV_CALL_FACET_CREATE) {
    *fn = (CtFunction)stand_in_create;
    return 0;
  }
  if (id == CV_CALL_FACET_DESTROY) {
    *fn = (CtFunction)stand_in_destroy;
    return 0;
  }
  return CV_STATUS_ERROR_ARGUMENT;
}

CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
  p[0] = uv[0];
  p[1] = uv[1];
  p[2] = 0;
  return 0;
}

CtStatus plane_derivs(CtPointer, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                      CtDouble pv[3]) {
  // plane_point ignores its data argument, so null will do here.
  plane_point(nullptr, uv, p);
  const CtDouble u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  memcpy(pu, u, sizeof u);
  memcpy(pv, v, sizeof v);
  return 0;
}

CtStatus plane_destroy(CtPointer data) {
  static_cast<PlaneData *>(data)->releases++;
  return 0;
}

// Returns the same instance, so a copied surface shares its counters with the first. One PlaneData
// can therefore see more than one release.
CtPointer plane_copy(CtPointer data) {
  static_cast<PlaneData *>(data)->copies++;
  return data;
}

} // namespace

CtStatus facet_stand_in_query(CtNat32 code, CtData *answer) {
  switch (code) {
  case CV_QUERY_CONTROL_SET: CvDataSetFunc(answer, (CtFunction)stand_in_control); return 0;
  case CV_QUERY_CONTROL_GET: CvDataSetFunc(answer, (CtFunction)stand_in_control); return 0;
  case CV_QUERY_INTERFACE: CvDataSetInt32(answer, CV_MODULE_INTERFACE); return 0;
  case CV_QUERY_ID: CvDataSetNat32(answer, CV_MODULE_FACET); return 0;
  case CV_QUERY_INITIALISE:
  case CV_QUERY_TERMINATE: CvDataSetFunc(answer, (CtFunction)stand_in_nothing); return 0;
  case CV_QUERY_NAME: CvDataSetString(answer, "cvfacet"); return 0;
  case CV_QUERY_CALLBACK: CvDataSetFunc(answer, (CtFunction)stand_in_callback); return 0;
  case CV_QUERY_VERSION: CvDataSetNat32(answer, CV_VERSION_KERNEL); return 0;
  // An unknown query is answered with null data and still succeeds.
  default: CvDataSetNull(answer); return 0;
  }
}

CtSurfClass plane_class(bool with_destroy) {
  CtSurfClass cls = CvSurfaceClassCreate();
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)plane_derivs);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_COPY, (CtPointer)plane_copy);
  if (with_destroy)
    CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_DESTROY, (CtPointer)plane_destroy);
  return cls;
}

void SurfaceTest::SetUp() {
  KernelTest::SetUp();
  start_kernel();
  facet_stand_in() = FacetStandIn{};
  ASSERT_EQ(ss_module_register(pg_module_query), 0u);
  ASSERT_EQ(ss_module_register(sf_module_query), 0u);
  ASSERT_EQ(ss_module_register(facet_stand_in_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  ASSERT_EQ(CvPrimitiveDeclareProperty("cvfacet:facets:286", CV_TYPE_POINTER, 1),
            CV_PROP_PRIM_FACETS);
  cls = plane_class();
  // Tests start with an empty log, whatever the start-up recorded.
  clear_log();
}

// The rectangle is ordered umin, umax, vmin, vmax. A failed assertion leaves only this function,
// and the caller carries on.
void set_rect(CtPrim prim, double umin, double umax, double vmin, double vmax) {
  CtDouble rect[4] = {umin, umax, vmin, vmax};
  CtData d;
  CvDataSetGenericPtr(&d, rect);
  ASSERT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &d), 0u);
}

CtPrim SurfaceTest::plane(PlaneData *data, bool with_bounds) {
  CtPrim prim = CvPrimitiveCreateSurface(cls, data);
  if (prim && with_bounds) set_rect(prim, 0, 1, 0, 1);
  return prim;
}

} // namespace cvtest
