// An interrupt signal during a render reaches the caller as the interrupted
// status, wherever the render polls: the fully started kernel with the null
// driver current and its SIGINT handler installed, a lit sphere (faceted
// for the raster renderers and the ray tracer) before a square. The signal
// is raised just before a chosen poll of the driver's interrupt check, so
// that every poll of a run, those inside faceting, expansion and the ray
// tracer's set-up included, is the one that sees it in some run.
#include <csignal>
#include <string>
#include <vector>

#include "full_start_fixture.h"
#include "image/id_driver.h"
#include "radiosity/rp_internal.h"

namespace cvtest {
namespace {

int g_polls = 0;
int g_signal_at = 0; // the poll (1-based) before which SIGINT is raised; 0 never

CtStatus counting_check(void) {
  if (++g_polls == g_signal_at) raise(SIGINT);
  return id_null_check_interrupt();
}

class RenderInterruptTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvnul")), 0u);
    CtData d;
    ASSERT_EQ(CvControlGet(CV_CONTROL_STATUS, &d), 0u);
    status_word_ = static_cast<CtStatus *>(d.value.ptr);
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    material_ = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(material_, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    CtColour red{1, 0, 0};
    ASSERT_EQ(CvMaterialSetColour(material_, red), 0u);
    const CtDouble centre[3] = {0, 0, 0};
    CtPrim ball = CvPrimitiveCreateSphere(centre, 1);
    ASSERT_NE(ball, nullptr);
    CvPrimitiveSetMaterial(ball, material_);
    const float square[12] = {-3, -3, -2, 3, -3, -2, 3, 3, -2, -3, 3, -2};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)square);
    CtPrim floor = CvPrimitiveCreatePolygon(4, 1, props, values);
    ASSERT_NE(floor, nullptr);
    CvPrimitiveSetMaterial(floor, material_);
    CtPrim prims[2] = {floor, ball};
    scene_ = CvPrimitiveListCreate(2, prims);
    ASSERT_EQ(CvPrimitiveListSet(scene_), 0u);
    lamp_ = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    CtData where;
    const CtPoint eye{0, 0, 10};
    CvDataSetPoint(&where, &eye);
    CvShaderSetArg(lamp_, "location", &where);
    lights_ = CvShaderListCreate(1, &lamp_);
    ASSERT_EQ(CvLightListSet(lights_), 0u);
    CtFunction check = (CtFunction)counting_check;
    ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);
    g_polls = g_signal_at = 0;
  }
  void TearDown() override {
    CtFunction check = (CtFunction)id_null_check_interrupt;
    id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check);
    CvLightListSet(nullptr);
    if (lights_) CvShaderReferenceDestroy(lights_, CV_TRUE);
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    if (material_) CvMaterialDestroy(material_);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    FullStartTest::TearDown();
  }
  // Runs the execute with SIGINT raised before poll `at` (0: never);
  // answers its status and counts the polls in `polls`.
  CtStatus run(CtExecute id, int at, int *polls) {
    g_polls = 0;
    g_signal_at = at;
    CtStatus status = CvExecute(id);
    *polls = g_polls;
    g_signal_at = 0;
    return status;
  }
  CtStatus *status_word_ = nullptr;
  CtView view_ = nullptr;
  CtMaterial material_ = nullptr;
  CtPref scene_ = nullptr;
  CtShader lamp_ = nullptr;
  CtSref lights_ = nullptr;
};

// The polls to raise the signal before: every one of a short run, a spread
// over a long one.
std::vector<int> signal_points(int polls) {
  std::vector<int> at;
  const int step = polls <= 120 ? 1 : polls / 60;
  for (int k = 1; k <= polls; k += step) at.push_back(k);
  if (at.back() != polls) at.push_back(polls);
  return at;
}

TEST_F(RenderInterruptTest, ASignalBeforeAnyPollOfARenderMakesItAnswerInterrupted) {
  for (const RenderExecute &e : kRenderExecutes) {
    SCOPED_TRACE(e.name);
    int polls = 0;
    ASSERT_EQ(run(e.id, 0, &polls), 0u);
    ASSERT_GT(polls, 0);
    const std::vector<int> points = signal_points(polls);
    for (int at : points) {
      SCOPED_TRACE("signal before poll " + std::to_string(at) + " of " + std::to_string(polls));
      int seen = 0;
      EXPECT_EQ(run(e.id, at, &seen), CV_STATUS_INTERRUPTED);
      EXPECT_NE(*status_word_ & CV_STATUS_INTERRUPTED, 0u);
      // Answered once: the next render runs to its end.
      EXPECT_EQ(run(e.id, 0, &seen), 0u);
    }
  }
}

TEST_F(RenderInterruptTest, ASignalPendingBeforeTheRayTracerStartsStopsItsSetUp) {
  raise(SIGINT);
  EXPECT_EQ(CvRayTraceInitialise(), CV_STATUS_INTERRUPTED);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
  // A set-up interrupted inside the sphere's faceting, the first poll.
  int polls = 0;
  g_polls = 0;
  g_signal_at = 1;
  EXPECT_EQ(CvRayTraceInitialise(), CV_STATUS_INTERRUPTED);
  polls = g_polls;
  g_signal_at = 0;
  EXPECT_GE(polls, 1);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
  // Uninterrupted, it starts.
  EXPECT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
}

// Radiosity refinement that no minimum area stops (the closed room of six
// inward quads as one mesh, a point light, accuracy 100) ends at a signal:
// its passes poll the interrupt as they split.
TEST_F(RenderInterruptTest, ASignalEndsARadiosityRefinementWithoutEnd) {
  static const CtPoint corners[8] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0},
                                     {0, 0, 4}, {4, 0, 4}, {0, 4, 4}, {4, 4, 4}};
  CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
  CtNat32 indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)corners);
  CtPrim room = CvPrimitiveCreateMeshOld(6, nverts, indices, 1, props, values);
  ASSERT_NE(room, nullptr);
  CtPref list = CvPrimitiveListCreate(1, &room);
  ASSERT_EQ(CvPrimitiveListSet(list), 0u);
  CtData v;
  const CtPoint inside{2, 1.8f, 2.5f};
  CvDataSetPoint(&v, &inside);
  CvShaderSetArg(lamp_, "location", &v);
  CvDataSetFloat(&v, 0);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RADIOS_MIN_AREA, &v), 0u);
  CvDataSetFloat(&v, 100);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RADIOS_MESH_ACCURACY, &v), 0u);
  CvDataSetNat32(&v, 3);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAD_ITERATIONS, &v), 0u);
  ASSERT_NE(rp_state, nullptr);
  rp_state->poll_every = 512; // a poll every few dozen splits
  int polls = 0;
  EXPECT_NE(run(CV_EXECUTE_RAD_SIMULATE_ITERATE, 3, &polls) & CV_STATUS_INTERRUPTED, 0u);
  EXPECT_GE(polls, 3);
  EXPECT_LT(rp_state->count.elements, 2000u);
  EXPECT_LE(CvExecute(CV_EXECUTE_RAD_RESET_ALL) & CV_SEVERITY_ERROR, 0u);
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
}

} // namespace
} // namespace cvtest
