// Picking through the ray tracer: the primitives under a pixel, nearest
// first, on the fixture's orthographic view that looks down -z at the
// square [0, w] x [0, h] of the plane z = 0 (world (x, y) at pixel
// (x, h - y)).
#include "core/mm_alloc.h"
#include "core/ss_query.h"
#include "cv_select.h"
#include "facet_stand_in.h"
#include "rt_test_fixture.h"

namespace rtest {
namespace {

class Pick : public RayTrace {
 protected:
  void SetUp() override {
    RayTrace::SetUp();
    ASSERT_EQ(ss_module_register(gs_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    set_view(20, 20);
    facetstandin::reset();
  }
  // A mesh of one square, [x0, x1] x [y0, y1] at height z, facing +z.
  static CtPrim square_mesh(float x0, float x1, float y0, float y1, float z) {
    const V3 p[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    CtNat32 nverts[1] = {4}, indices[4] = {0, 1, 2, 3};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)p);
    CtPrim prim = CvPrimitiveCreateMesh(1, nullptr, nverts, indices, 1, props, values);
    EXPECT_NE(prim, nullptr);
    return prim;
  }
  static CtPrim group_of(CtPrim member) {
    CtPref members = CvPrimitiveReferenceCreate(member);
    EXPECT_NE(members, nullptr);
    CtPrim group = CvPrimitiveCreateGroup(members);
    EXPECT_NE(group, nullptr);
    return group;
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

// A pick leaves the scene's primitives as it found them: a group's members
// are not tied to the group once the pick is over.
TEST_F(Pick, AGroupsMemberAnswersForItselfOutsideTheGroup) {
  CtPrim mesh = square_mesh(2, 12, 2, 12, 1);
  CtContents contents = CvPrimitiveGetContents(mesh);
  CtPrimFlag flags = CvPrimitiveGetFlags(mesh);
  CtPrim group = group_of(mesh);
  set_scene({group});
  EXPECT_EQ(pick(5, 15), (std::vector<CtPrim>{group})); // world (5.5, 4.5)
  EXPECT_EQ(CvPrimitiveGetContents(mesh), contents);
  EXPECT_EQ(CvPrimitiveGetFlags(mesh), flags);

  set_scene({mesh});
  EXPECT_EQ(pick(5, 15), (std::vector<CtPrim>{mesh}));
  ASSERT_EQ(CvPrimitiveDestroy(group), 0u);
  EXPECT_EQ(pick(5, 15), (std::vector<CtPrim>{mesh}));
}

// A perspective view from (0, 0, 10) down -z at 90 degrees over 20 x 20
// pixels: the centre of pixel (x, y) looks along (u - 0.5, 0.5 - v, -0.5)
// with u = (x + 0.5) / 20, v = (y + 0.5) / 20, so at height z it meets
// (20 (u - 0.5), 20 (0.5 - v)) (10 - z) / 10.
TEST_F(Pick, PerspectiveRaysLeaveTheEye) {
  CtPoint from{0, 0, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90), 0u);
  CtPrim far = rect_z(1, 6, 1, 6, 0, nullptr);
  CtPrim near = rect_z(1, 1.5f, 1, 1.5f, 5, nullptr);
  set_scene({far, near});
  struct Case {
    CtNat32 x, y;
    std::vector<CtPrim> hits;
  } cases[] = {
      {12, 7, {near, far}}, // (1.25, 1.25) at z = 5, (2.5, 2.5) at z = 0
      {11, 8, {far}},       // (0.75, 0.75) at z = 5 misses, (1.5, 1.5) at z = 0
      {13, 6, {far}},       // (1.75, 1.75) misses, (3.5, 3.5)
      {8, 11, {}},          // (-1.5, -1.5) at z = 0: nothing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(pick(c.x, c.y), c.hits);
  }
}

// The view-dependent faceting is off while the pick expands the scene and
// back on afterwards; what the pick made for itself is gone, pick after
// pick, and the answer stays the same.
TEST_F(Pick, RepeatedPicksRestoreTheFacetingAndKeepNothing) {
  ASSERT_EQ(ss_module_register(facetstandin::query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  CtPrim triangle = facetstandin::procedural(); // (0, 0) (2, 0) (0, 2) at z = 0
  ASSERT_NE(triangle, nullptr);
  CtPrim square = rect_z(0, 10, 0, 10, -1, nullptr);
  set_scene({triangle, square});
  CtPref before = CvPrimitiveListGet();
  // Pixel (0, 19) sees world (0.5, 0.5): the triangle, then the square.
  EXPECT_EQ(pick(0, 19), (std::vector<CtPrim>{triangle, square}));
  size_t blocks = mm_blocks_in_use();
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(pick(0, 19), (std::vector<CtPrim>{triangle, square}));
    EXPECT_EQ(mm_blocks_in_use(), blocks);
  }
  EXPECT_EQ(facetstandin::state().seen_while_expanding, std::vector<CtBoolean>(4, CV_FALSE));
  EXPECT_EQ(facetstandin::state().sets,
            (std::vector<CtBoolean>{CV_FALSE, CV_TRUE, CV_FALSE, CV_TRUE, CV_FALSE, CV_TRUE,
                                    CV_FALSE, CV_TRUE}));
  EXPECT_EQ(facetstandin::state().view_depend, CV_TRUE);
  EXPECT_EQ(CvPrimitiveListGet(), before);
}

// An interrupt while the scene is expanded, or while the ray is traced,
// answers nothing and leaves the scene and the heap as they were.
TEST_F(Pick, AnInterruptAnswersNothing) {
  CtPrim triangle = facetstandin::procedural();
  ASSERT_NE(triangle, nullptr);
  set_scene({triangle});
  CtPref before = CvPrimitiveListGet();
  EXPECT_EQ(pick(0, 19), (std::vector<CtPrim>{triangle}));
  size_t blocks = mm_blocks_in_use();
  // The first poll follows the triangle's expansion, the second its hit.
  for (int at : {1, 2}) {
    SCOPED_TRACE(at);
    recorded().checks = 0;
    recorded().interrupt_at = at;
    EXPECT_EQ(CvPrimitivePick(0, 19), nullptr);
    EXPECT_EQ(recorded().checks, at);
    EXPECT_EQ(CvPrimitiveListGet(), before);
    EXPECT_EQ(mm_blocks_in_use(), blocks);
  }
  recorded().interrupt_at = -1;
  EXPECT_EQ(pick(0, 19), (std::vector<CtPrim>{triangle}));
}

TEST_F(Pick, NothingToPickAnswersNull) {
  EXPECT_EQ(CvPrimitivePick(5, 5), nullptr); // empty scene
  set_scene({rect_z(2, 12, 2, 12, 1, nullptr)});
  EXPECT_EQ(CvPrimitivePick(20, 5), nullptr); // outside the image
}

} // namespace
} // namespace rtest

namespace rtest {
namespace {

// Without the ray tracer nothing can be picked, and the scene stays.
class PickWithoutRayTracer : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(ss_module_register(gs_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    set_view(20, 20);
  }
};

TEST_F(PickWithoutRayTracer, AnswersNull) {
  const V3 p[3] = {{0, 0, 1}, {20, 0, 1}, {0, 20, 1}};
  set_scene({triangle(p, CtColour{1, 1, 1})});
  CtPref before = CvPrimitiveListGet();
  EXPECT_EQ(CvPrimitivePick(2, 17), nullptr);
  EXPECT_EQ(CvPrimitiveListGet(), before);
}

} // namespace
} // namespace rtest
