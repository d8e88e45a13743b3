// A kernel with the geometry, transform, view, faceting, surface and
// implicit-surface modules, and surfaces of the implicit classes with their
// properties set by hand.
#pragma once

#include <gtest/gtest.h>

#include "cv.h"
#include "surface/im_vars.h"
#include "surface/sf_vars.h"

namespace cvtest {

class SurfaceFacetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A surface primitive of class c on the unit axis frame at the origin,
  // over the rectangle given, with the surface flags given.
  CtPrim surface(ImClass c, std::initializer_list<double> params, const double rect[4],
                 CtNat32 flags, CtSurfClass cls = nullptr);
  // The unit sphere: u one turn (closed), v pole to pole, poles at v = 0, 1.
  CtPrim sphere(CtSurfClass cls = nullptr);
  // The evaluated surface of a primitive after its surface data update.
  SfEvaluatedSurface *evaluated(CtPrim prim);
  // An orthographic view down -z, 4 units wide, 200 x 200.
  void top_view();
};

} // namespace cvtest
