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

// A driver whose file fills up: the row numbered g_failing_row (counted
// from 1, 0 for none) and every later one fail, and so does the image end
// when g_end_fails.
int g_rows = 0, g_failing_row = 0;
bool g_end_fails = false;
CtStatus accept_image(CtInt32, CtInt32, CtInt32, CtInt32) {
  g_begins++;
  return 0;
}
CtStatus write_row_until_full(CtInt32, const CtNat8 *) {
  ++g_rows;
  return g_failing_row && g_rows >= g_failing_row ? CV_STATUS_FAILED : 0;
}
CtStatus end_image_maybe_failing(void) {
  g_ends++;
  return g_end_fails ? CV_STATUS_ERROR_FAILED : 0;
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
    scene_ = square_scene();
    ASSERT_NE(scene_, nullptr);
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

// A row the driver cannot write stops the frame, which still ends its image
// (so that a file driver can empty its file) and answers the failure; an
// image end that fails is the render's answer though every row was written.
// The line renderers write no rows: their failure is the image end's.
TEST_F(RefusedImageTest, EveryRendererAnswersARowOrAnImageEndTheDriverFails) {
  ASSERT_EQ(CvDriverDisplayBegin(driver_), 0u);
  const CtNat32 codes[3] = {ID_FUNC_IMAGE_BEGIN, ID_FUNC_IMAGE_END, ID_FUNC_WRITE_ROW};
  CtFunction saved[3] = {},
             faulty[3] = {(CtFunction)accept_image, (CtFunction)end_image_maybe_failing,
                          (CtFunction)write_row_until_full};
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(id_driver_slot(driver_, 0, codes[i], &saved[i]), 0u);
    ASSERT_EQ(id_driver_slot(driver_, 1, codes[i], &faulty[i]), 0u);
  }
  ss_modules_update();
  const int kHeight = 24; // small_view's rows
  struct Fault {
    const char *name;
    int failing_row;
    bool end_fails;
  };
  const Fault faults[] = {{"none", 0, false}, {"third row", 3, false}, {"image end", 0, true}};
  for (const RenderExecute &e : kRenderExecutes) {
    const bool rows = e.id != CV_EXECUTE_REN_WIREFRAME && e.id != CV_EXECUTE_REN_HIDDEN_LINE;
    for (const Fault &f : faults) {
      if (!rows && f.failing_row) continue;
      SCOPED_TRACE(std::string(e.name) + ", failing: " + f.name);
      g_begins = g_ends = g_rows = 0;
      g_failing_row = f.failing_row;
      g_end_fails = f.end_fails;
      const CtStatus status = CvExecute(e.id);
      EXPECT_EQ(g_begins, 1);
      EXPECT_EQ(g_ends, 1);
      if (rows) {
        EXPECT_EQ(g_rows, f.failing_row ? f.failing_row : kHeight);
      }
      if (f.end_fails)
        EXPECT_EQ(status & CV_STATUS_ERROR_FAILED, CV_STATUS_ERROR_FAILED) << std::hex << status;
      else if (f.failing_row)
        EXPECT_NE(status & CV_STATUS_FAILED, 0u) << std::hex << status;
      else
        EXPECT_EQ(status & CV_STATUS_FAILED, 0u) << std::hex << status;
    }
  }
  for (int i = 0; i < 3; i++) id_driver_slot(driver_, 1, codes[i], &saved[i]);
}

} // namespace
} // namespace cvtest
