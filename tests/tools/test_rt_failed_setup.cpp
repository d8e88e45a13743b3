// A scene whose set-up for ray tracing fails (a unit sphere under a 1e12
// scale: its faceting runs past the facet budget, which is lowered here so
// that the failure comes at once): the set-up is tried once a render, not
// once a ray, so a render posts the faceting's diagnostic once and ends in
// bounded time.
#include <string>
#include <vector>

#include "full_start_fixture.h"

namespace cvtest {
namespace {

constexpr int kWidth = 16, kHeight = 12;
constexpr CtInt32 kOverBudget = 610;

class FailedSetupTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    image_ = memory_target(pixels_, kWidth, kHeight, 0);
    ASSERT_NE(image_, nullptr);
    CtData d;
    CvDataSetNat32(&d, 2000);
    ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_BUDGET, &d), 0u);
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(CvViewSetResolution(view_, kWidth, kHeight, 1.0), 0u);
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    if (image_) CvImageDestroy(image_);
    FullStartTest::TearDown();
  }
  // The huge sphere, and with `square` a small square in front of it.
  void set_scene(bool square) {
    const CtDouble centre[3] = {0, 0, 0};
    std::vector<CtPrim> prims{CvPrimitiveCreateSphere(centre, 1.0)};
    CtTransform t = CvTransformCreate();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(CvTransformScale(t, 1e12, 1e12, 1e12), 0u);
    ASSERT_EQ(CvPrimitiveSetTransform(prims[0], t), 0u);
    if (square) {
      static const float corners[12] = {-1, -1, 2, 1, -1, 2, 1, 1, 2, -1, 1, 2};
      CtProp props[1] = {CV_PROP_VERT_WORLD};
      CtData values[1];
      CvDataSetGenericPtr(&values[0], (void *)corners);
      prims.push_back(CvPrimitiveCreatePolygon(4, 1, props, values));
      ASSERT_NE(prims.back(), nullptr);
    }
    scene_ = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
    ASSERT_EQ(CvPrimitiveListSet(scene_), 0u);
  }
  static int over_budget_posts() {
    int n = 0;
    for (CtInt32 number : numbers()) n += number == kOverBudget;
    return n;
  }
  std::vector<CtNat8> pixels_;
  CtImage image_ = nullptr;
  CtView view_ = nullptr;
  CtPref scene_ = nullptr;
};

// The sphere is left out (its faceting fails, and says so once a render),
// and the render answers that failure; alone it leaves nothing to trace
// and the rays answer the background, and beside a square the square is
// traced.
TEST_F(FailedSetupTest, EachRayTracedRenderTriesTheSetUpOnce) {
  for (bool square : {false, true}) {
    set_scene(square);
    for (CtExecute id : {CV_EXECUTE_REN_RTFULL, CV_EXECUTE_REN_RTPREVIEW}) {
      // Twice: the second render tries again (once).
      for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(std::string(square ? "with" : "without") + " the square, execute " +
                     std::to_string(id) + " round " + std::to_string(round));
        clear_log();
        EXPECT_EQ(CvExecute(id), CV_STATUS_ERROR_MEMORY);
        EXPECT_EQ(over_budget_posts(), 1);
      }
    }
    clear_log();
    const CtPoint eye{0, 0, 10};
    const CtVector down{0, 0, -1};
    EXPECT_EQ(CvRayTraceVisibility(&eye, &down, 0.01, 100, nullptr) != nullptr, square);
    EXPECT_EQ(over_budget_posts(), 1);
    CvRayTraceTerminate();
    CvPrimitiveListSet(nullptr);
    CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    scene_ = nullptr;
  }
}

// Rays traced one at a time (as radiosity and picking trace them): the
// failed set-up is not tried again until the ray-tracing data are
// released or a ray-tracing control changes.
TEST_F(FailedSetupTest, RaysAfterAFailedSetUpAnswerNothingUntilARelease) {
  set_scene(false);
  clear_log();
  const CtPoint origin{0, 0, 10};
  const CtVector down{0, 0, -1};
  for (int i = 0; i < 20; i++)
    EXPECT_EQ(CvRayTraceVisibility(&origin, &down, 0.01, 100, nullptr), nullptr);
  EXPECT_EQ(over_budget_posts(), 1);
  EXPECT_NE(CvRayTraceInitialise(), 0u) << "the failure is answered again";
  EXPECT_EQ(over_budget_posts(), 1);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
  EXPECT_EQ(CvRayTraceVisibility(&origin, &down, 0.01, 100, nullptr), nullptr);
  EXPECT_EQ(over_budget_posts(), 2);
  CtData d;
  CvDataSetNat32(&d, 4);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAYTRACE_LEVEL, &d), 0u);
  EXPECT_EQ(CvRayTraceVisibility(&origin, &down, 0.01, 100, nullptr), nullptr);
  EXPECT_EQ(over_budget_posts(), 3);
  CvRayTraceTerminate();
}

} // namespace
} // namespace cvtest
