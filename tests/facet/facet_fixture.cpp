#include "facet_fixture.h"

#include "core/ss_modules.h"
#include "surface/sf_prim.h"
#include "surface/sf_props.h"

namespace cvtest {

void SurfaceFacetTest::SetUp() {
  ss_system_close();
  ASSERT_EQ(ss_system_open(), 0u);
  CtEntryQuery modules[] = {mm_module_query, pg_module_query, xf_module_query, vc_module_query,
                            fa_module_query, sf_module_query, im_module_query};
  for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  top_view();
}

void SurfaceFacetTest::TearDown() { ss_system_close(); }

void SurfaceFacetTest::top_view() {
  CtPoint from{0, 0, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetResolution(nullptr, 200, 200, 1.0), 0u);
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 4.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
}

CtPrim SurfaceFacetTest::surface(ImClass c, std::initializer_list<double> params,
                                 const double rect[4], CtNat32 flags, CtSurfClass cls) {
  const CtDouble o[3] = {0, 0, 0}, w[3] = {0, 0, 1};
  CtDouble p[3] = {};
  int k = 0;
  for (double v : params) p[k++] = v;
  ImInstance *in = im_instance_create(c, o, w, p);
  EXPECT_NE(in, nullptr);
  CtPrim prim = CvPrimitiveCreateSurface(cls ? cls : im_class(c), in);
  EXPECT_NE(prim, nullptr);
  CtDouble r[4] = {rect[0], rect[1], rect[2], rect[3]};
  CtData d;
  CvDataSetGenericPtr(&d, r);
  EXPECT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &d), 0u);
  EXPECT_EQ(CvPrimitiveSetSurfaceFlags(prim, flags, 0xffffff & ~0x3f7000u), 0u);
  if (flags & CV_SURF_FLAG_U_CLOSED) {
    CtDouble period = rect[1] - rect[0];
    CvDataSetGenericPtr(&d, &period);
    EXPECT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_U_PERIOD, &d), 0u);
  }
  return prim;
}

CtPrim SurfaceFacetTest::sphere(CtSurfClass cls) {
  const double rect[4] = {0, 1, 0, 1};
  return surface(
      IM_SPHERE, {1.0}, rect,
      CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_MIN_SINGULARITY | CV_SURF_FLAG_V_MAX_SINGULARITY, cls);
}

SfEvaluatedSurface *SurfaceFacetTest::evaluated(CtPrim prim) {
  EXPECT_EQ(sf_update_surface_data(prim), 0u);
  SfFace *face = nullptr;
  EXPECT_EQ(sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face), 0u);
  return face ? face->surface : nullptr;
}

} // namespace cvtest
