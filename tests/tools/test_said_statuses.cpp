// Statuses that answer what was done: the ray tracer and the intersection
// controls refuse values they cannot work with (an octree budget below one
// node, float controls that are not finite) and a render whose octree does not fit its budget fails
// and says so, rather than give the background with success; and every
// line drawing the CVI driver writes reads back, the one with nothing in
// view included.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "full_start_fixture.h"

namespace cvtest {
namespace {

constexpr int kWidth = 32, kHeight = 24;
constexpr CtInt32 kBadBudget = 553, kOverBudget = 554, kNotFinite = 555;

int posts(CtInt32 number) {
  int n = 0;
  for (CtInt32 posted : numbers()) n += posted == number;
  return n;
}

class SaidStatusTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    scene_ = square_scene();
    ASSERT_NE(scene_, nullptr);
  }
  void TearDown() override {
    CvRayTraceTerminate();
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    if (image_) CvImageDestroy(image_);
    FullStartTest::TearDown();
  }
  // Renders into memory pixels of the view's size, cleared to 7 first.
  void use_memory_image() {
    image_ = memory_target(pixels_, kWidth, kHeight, 7);
    ASSERT_NE(image_, nullptr);
  }
  // How many pixels differ from the corner's (the background's).
  int pixels_unlike_the_corner() const {
    int n = 0;
    for (size_t i = 0; i < pixels_.size(); i += 3)
      n += pixels_[i] != pixels_[0] || pixels_[i + 1] != pixels_[1] || pixels_[i + 2] != pixels_[2];
    return n;
  }
  CtView view_ = nullptr;
  CtPref scene_ = nullptr;
  CtImage image_ = nullptr;
  std::vector<CtNat8> pixels_;
};

TEST_F(SaidStatusTest, AnOctreeBudgetBelowOneNodeIsRefused) {
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
  const CtNat32 before = v.value.n32;
  for (CtNat32 bytes : {0u, 1u, 35u}) {
    SCOPED_TRACE(bytes);
    clear_log();
    CvDataSetNat32(&v, bytes);
    EXPECT_NE(CvControlSet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
    EXPECT_EQ(posts(kBadBudget), 1);
    ASSERT_EQ(CvControlGet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
    EXPECT_EQ(v.value.n32, before) << "the budget is kept";
  }
  CvDataSetNat32(&v, 36);
  EXPECT_EQ(CvControlSet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
  CvDataSetNat32(&v, before);
  EXPECT_EQ(CvControlSet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
}

// A budget the control takes but the scene's octree does not fit in: both
// ray-traced renders fail and say so; the default budget traces the square.
TEST_F(SaidStatusTest, ARenderWhoseOctreeDoesNotFitItsBudgetFails) {
  use_memory_image();
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
  const CtNat32 fits = v.value.n32;
  for (CtExecute id : {CV_EXECUTE_REN_RTFULL, CV_EXECUTE_REN_RTPREVIEW}) {
    SCOPED_TRACE(id);
    CvDataSetNat32(&v, 100);
    ASSERT_EQ(CvControlSet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
    clear_log();
    const CtStatus failed = CvExecute(id);
    EXPECT_NE(failed & CV_SEVERITY_ERROR, 0u) << std::hex << failed;
    EXPECT_EQ(posts(kOverBudget), 1);
    CvRayTraceTerminate();
    CvDataSetNat32(&v, fits);
    ASSERT_EQ(CvControlSet(CV_CONTROL_OCTTREE_BYTES, &v), 0u);
    clear_log();
    pixels_.assign(pixels_.size(), 7);
    EXPECT_EQ(CvExecute(id), 0u);
    EXPECT_EQ(posts(kOverBudget), 0);
    EXPECT_GT(pixels_unlike_the_corner(), kWidth * kHeight / 8) << "the square is traced";
    CvRayTraceTerminate();
  }
}

TEST_F(SaidStatusTest, RayTracerFloatControlsRefuseValuesThatAreNotFinite) {
  const CtControl controls[] = {CV_CONTROL_MIN_PIXEL_CONTRIB,    CV_CONTROL_PIXEL_THRESHOLD,
                                CV_CONTROL_RAY_SHADOW_OFFSET,    CV_CONTROL_ISECT_EDGE_EPSILON,
                                CV_CONTROL_ISECT_GLOBAL_EPSILON, CV_CONTROL_ISECT_MIN_ANGLE};
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (CtControl control : controls) {
    CtData v;
    ASSERT_EQ(CvControlGet(control, &v), 0u);
    const CtFloat before = v.value.f32;
    for (float value : bad) {
      SCOPED_TRACE(std::to_string(control) + " " + std::to_string(value));
      clear_log();
      CvDataSetFloat(&v, value);
      EXPECT_NE(CvControlSet(control, &v), 0u);
      EXPECT_EQ(posts(kNotFinite), 1);
      ASSERT_EQ(CvControlGet(control, &v), 0u);
      EXPECT_EQ(v.value.f32, before) << "the value is kept";
    }
    CvDataSetFloat(&v, before);
    EXPECT_EQ(CvControlSet(control, &v), 0u);
  }
}

// Line drawings through the CVI driver, of the square and of nothing (the
// view turned away from it): each file reads back at the view's size.
TEST_F(SaidStatusTest, EveryLineDrawingTheCviDriverWritesReadsBack) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(tmp_path("said_statuses_cvi"));
  fs::create_directories(dir);
  for (bool in_view : {true, false}) {
    CtPoint from{0, 0, 10}, to{0, 0, in_view ? 0.0f : 20.0f};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetPinhole(view_, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40), 0u);
    for (CtExecute id : {CV_EXECUTE_REN_WIREFRAME, CV_EXECUTE_REN_HIDDEN_LINE}) {
      SCOPED_TRACE(std::string(in_view ? "the square" : "nothing") + " in view, execute " +
                   std::to_string(id));
      const std::string path =
          (dir / ("lines" + std::to_string(id) + (in_view ? "a" : "b") + ".cvi")).string();
      FILE *file = CvFileOpen(path.c_str(), CV_FILE_WRITE);
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvcvi")), 0u);
      CtData d;
      CvDataSetGenericPtr(&d, file);
      ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_FILE, &d), 0u);
      EXPECT_EQ(CvExecute(id), 0u);
      CvDataSetGenericPtr(&d, nullptr);
      CvControlSet(CV_CONTROL_DRIVER_FILE, &d);
      ASSERT_EQ(CvFileClose(file), 0u);
      clear_log();
      CtImage read = CvImageRead(path.c_str());
      ASSERT_NE(read, nullptr) << "read back";
      EXPECT_EQ(read->width, CtNat32(kWidth));
      EXPECT_EQ(read->height, CtNat32(kHeight));
      EXPECT_EQ(posts(518), 0);
      CvImageDestroy(read);
    }
  }
}

} // namespace
} // namespace cvtest
