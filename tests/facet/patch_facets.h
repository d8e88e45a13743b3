// Patch primitives faceted through the main path: a kernel with the
// patch module, world flatness set on a primitive, and the facets' points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "cv_implicit.h"
#include "cv_patch.h"
#include "facet_fixture.h"
#include "support/kernel_fixture.h"

namespace cvtest {

class PatchFacets : public ::testing::Test {
 protected:
  void SetUp() override {
    ss_system_close();
    ASSERT_EQ(ss_system_open(), 0u);
    CtEntryQuery modules[] = {mm_module_query, id_module_query, pg_module_query, xf_module_query,
                              vc_module_query, go_module_query, fa_module_query, sf_module_query,
                              pt_module_query, im_module_query};
    for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtData d;
    CvDataSetBoolean(&d, CV_FALSE);
    ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
  }
  void TearDown() override {
    mm_fail_after(-1);
    for (CtPrim p : made) CvPrimitiveDestroy(p);
    if (refinement) CvFacetRefinementDestroy(refinement);
    ss_system_close();
  }
  CtPrim keep(CtPrim p) {
    if (p) made.push_back(p);
    return p;
  }
  // World flatness f.
  void refine(CtPrim prim, double f) {
    if (!refinement) {
      refinement = CvFacetRefinementCreate();
      CtData d;
      CvDataSetDouble(&d, 0.0);
      CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_IMAGE_FLATNESS, &d);
      CvDataSetDouble(&d, f);
      CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_WORLD_FLATNESS, &d);
    }
    ASSERT_EQ(CvPrimitiveSetFacetRefinement(prim, refinement), 0u);
  }
  static CtPrim facets_of(CtPrim prim) {
    return static_cast<CtPrim>(cvtest::prim_ptr(prim, CV_PROP_PRIM_FACETS));
  }
  // Every facet vertex's world point.
  static std::vector<std::array<float, 3>> points(CtPrim facets) {
    std::vector<std::array<float, 3>> out;
    const CtVert first = static_cast<CtVert>(cvtest::prim_ptr(facets, CV_PROP_PRIM_VERTS));
    CtVert v = first;
    do {
      const CtFloat *p = cvtest::field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
      out.push_back({p[0], p[1], p[2]});
      v = *cvtest::field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
    } while (v != first && out.size() < 1000000);
    return out;
  }
  std::vector<CtPrim> made;
  CtFacetRefinement refinement = nullptr;
};

// The farthest a facet primitive's facets lie from a surface, at the middle
// of every facet and of every facet side, by the distance given (of a world
// point); and the number of facets.
struct Farthest {
  double middle = 0, side = 0;
  size_t facets = 0;
};
template <typename Distance>
Farthest farthest(CtPrim facets, Distance distance) {
  Farthest out;
  const auto rings = polygons_of(facets);
  out.facets = rings.size();
  for (const auto &ring : rings) {
    double c[3] = {0, 0, 0};
    for (size_t q = 0; q < ring.size(); q++) {
      const CtFloat *w = field<CtFloat>(facets, ring[q], CV_PROP_VERT_WORLD);
      const CtFloat *x = field<CtFloat>(facets, ring[(q + 1) % ring.size()], CV_PROP_VERT_WORLD);
      double m[3];
      for (int k = 0; k < 3; k++) {
        c[k] += w[k] / static_cast<double>(ring.size());
        m[k] = (double(w[k]) + x[k]) / 2;
      }
      out.side = std::max(out.side, distance(m));
    }
    out.middle = std::max(out.middle, distance(c));
  }
  return out;
}

} // namespace cvtest
