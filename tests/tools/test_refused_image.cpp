// A picture the driver refuses is a failed render: every renderer answers
// the driver's refusal of its image instead of success, and ends no image
// it did not begin. The window driver refuses its first image of 100000 x
// 100000 and, on a display where no window of that size can be made,
// every later one; here its image begin is replaced by one that refuses
// (the headless stand-in makes the smaller windows).
#include <string>

#include <win32/win_headless.h>

#include "full_start_fixture.h"
#include "core/ss_modules.h"
#include "image/id_driver.h"

namespace cvtest {
namespace {

int g_begins = 0, g_ends = 0;
CtStatus refuse_image(CtInt32, CtInt32, CtInt32, CtInt32) {
  g_begins++;
  return CV_STATUS_FAILED;
}
CtStatus count_end(void) {
  g_ends++;
  return 0;
}

class RefusedImageTest : public FullStartTest {
 protected:
  void SetUp() override {
    w32::headless::Reset();
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    driver_ = CvDriverFindFromName("cvdrvwin");
    ASSERT_NE(driver_, nullptr);
    ASSERT_EQ(CvDriverSet(driver_), 0u);
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    const float square[12] = {-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)square);
    CtPrim floor = CvPrimitiveCreatePolygon(4, 1, props, values);
    ASSERT_NE(floor, nullptr);
    scene_ = CvPrimitiveListCreate(1, &floor);
    ASSERT_EQ(CvPrimitiveListSet(scene_), 0u);
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    FullStartTest::TearDown();
    w32::headless::Reset();
  }
  CtDriver driver_ = nullptr;
  CtView view_ = nullptr;
  CtPref scene_ = nullptr;
};

TEST_F(RefusedImageTest, EveryRendererDrawsAPictureTheDriverTakes) {
  ASSERT_EQ(CvDriverDisplayBegin(driver_), 0u);
  for (const RenderExecute &e : kRenderExecutes) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(CvExecute(e.id) & CV_STATUS_FAILED, 0u);
  }
}

TEST_F(RefusedImageTest, EveryRendererAnswersTheDriversRefusal) {
  ASSERT_EQ(CvDriverDisplayBegin(driver_), 0u);
  CtFunction begin = (CtFunction)refuse_image, end = (CtFunction)count_end;
  CtFunction saved_begin = nullptr, saved_end = nullptr;
  ASSERT_EQ(id_driver_slot(driver_, 0, ID_FUNC_IMAGE_BEGIN, &saved_begin), 0u);
  ASSERT_EQ(id_driver_slot(driver_, 0, ID_FUNC_IMAGE_END, &saved_end), 0u);
  ASSERT_EQ(id_driver_slot(driver_, 1, ID_FUNC_IMAGE_BEGIN, &begin), 0u);
  ASSERT_EQ(id_driver_slot(driver_, 1, ID_FUNC_IMAGE_END, &end), 0u);
  ss_modules_update(); // the renderers fetch the slots anew
  for (const RenderExecute &e : kRenderExecutes) {
    SCOPED_TRACE(e.name);
    g_begins = g_ends = 0;
    EXPECT_NE(CvExecute(e.id) & CV_STATUS_FAILED, 0u);
    EXPECT_EQ(g_begins, 1);
    EXPECT_EQ(g_ends, 0);
  }
  id_driver_slot(driver_, 1, ID_FUNC_IMAGE_BEGIN, &saved_begin);
  id_driver_slot(driver_, 1, ID_FUNC_IMAGE_END, &saved_end);
}

} // namespace
} // namespace cvtest
