// A kernel with the geometry and surface modules, a plane surface class
// and a stand-in faceting module that answers the create-facets and
// destroy-facets functions.
#pragma once

#include "support/kernel_fixture.h"

namespace cvtest {

// The stand-in faceting module (id 13): creating facets stores a polygon
// primitive on the contents asked for in the facets property; counts its
// calls.
struct FacetStandIn {
  int creates = 0, destroys = 0;
  CtStatus create_status = 0;
};
FacetStandIn &facet_stand_in();
CtStatus facet_stand_in_query(CtNat32 code, CtData *answer);

// P(u, v) = (u, v, 0) over instance data that counts its releases.
struct PlaneData {
  int releases = 0;
  int copies = 0;
};
CtSurfClass plane_class(bool with_destroy = true);

class SurfaceTest : public KernelTest {
 protected:
  void SetUp() override;
  // A surface primitive of the plane class over [0, 1] x [0, 1].
  CtPrim plane(PlaneData *data, bool with_bounds = true);
  CtSurfClass cls = nullptr;
};

void set_rect(CtPrim prim, double umin, double umax, double vmin, double vmax);

} // namespace cvtest
