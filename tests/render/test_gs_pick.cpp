// Picking through the ray tracer: the primitives under a pixel, nearest
// first, on the fixture's orthographic view that looks down -z at the
// square [0, w] x [0, h] of the plane z = 0 (world (x, y) at pixel
// (x, h - y)).
#include "rt_test_fixture.h"
#include "cv_select.h"

namespace rtest {
namespace {

class Pick : public RayTrace {
 protected:
  void SetUp() override {
    RayTrace::SetUp();
    ASSERT_EQ(ss_module_register(gs_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    set_view(20, 20);
  }
  static std::vector<CtPrim> items(CtPref first) {
    std::vector<CtPrim> out;
    if (!first) return out;
    CtPref node = first;
    do {
      out.push_back((CtPrim)CvGenericReferenceGetItem(node));
      node = CvGenericReferenceGetNext(node);
    } while (node != first);
    return out;
  }
  static std::vector<CtPrim> pick(CtNat32 x, CtNat32 y) {
    CtPref ring = CvPrimitivePick(x, y);
    std::vector<CtPrim> out = items(ring);
    if (ring) CvPrimitiveReferenceDestroy(ring, CV_FALSE);
    return out;
  }
};

TEST_F(Pick, NearerOfTwoOverlappingPolygonsComesFirst) {
  CtPrim far = rect_z(2, 12, 2, 12, 1, nullptr);
  CtPrim near = rect_z(8, 18, 8, 18, 3, nullptr);
  set_scene({far, near});
  CtPref before = CvPrimitiveListGet();
  // Pixel (10, 9) sees world (10.5, 10.5): both squares, the one at z = 3
  // nearer the eye at z = 10.
  EXPECT_EQ(pick(10, 9), (std::vector<CtPrim>{near, far}));
  EXPECT_EQ(pick(4, 15), (std::vector<CtPrim>{far}));  // world (4.5, 4.5)
  EXPECT_EQ(pick(16, 2), (std::vector<CtPrim>{near})); // world (16.5, 17.5)
  EXPECT_TRUE(pick(0, 19).empty());                    // world (0.5, 0.5): nothing
  EXPECT_EQ(CvPrimitiveListGet(), before);
}

TEST_F(Pick, AHitOnAnExpansionReportsItsSource) {
  CtPrim inner = rect_z(2, 12, 2, 12, 1, nullptr);
  CtPrim near = rect_z(8, 18, 8, 18, 3, nullptr);
  CtPref members = CvPrimitiveReferenceCreate(inner);
  ASSERT_NE(members, nullptr);
  CtPrim group = CvPrimitiveCreateGroup(members);
  ASSERT_NE(group, nullptr);
  set_scene({group, near});
  CtPref before = CvPrimitiveListGet();
  EXPECT_EQ(pick(10, 9), (std::vector<CtPrim>{near, group}));
  EXPECT_EQ(CvPrimitiveListGet(), before);
  // The expansion made for the pick is gone: picking again gives the same.
  EXPECT_EQ(pick(4, 15), (std::vector<CtPrim>{group}));
}

TEST_F(Pick, NothingToPickAnswersNull) {
  EXPECT_EQ(CvPrimitivePick(5, 5), nullptr); // empty scene
  set_scene({rect_z(2, 12, 2, 12, 1, nullptr)});
  EXPECT_EQ(CvPrimitivePick(20, 5), nullptr); // outside the image
}

} // namespace
} // namespace rtest
