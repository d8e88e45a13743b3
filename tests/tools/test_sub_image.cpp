// Sub-image windows at and past the picture's edges, through every
// renderer of the fully started kernel: a window wholly past the picture
// (a negative number cast to an unsigned bound is one) is refused with
// 0x20000012 before the driver begins an image or a buffer is sized by it;
// one that reaches past the picture is cut to it, on both of its bounds,
// plain and oversampled. The sanitizer build stops at any write outside a
// row buffer.
#include <string>

#include <win32/win_headless.h>

#include "full_start_fixture.h"
#include "core/ss_modules.h"
#include "image/id_driver.h"

namespace cvtest {
namespace {

struct Begin {
  CtInt32 x0, x1, y0, y1;
};
int g_begins = 0;
Begin g_last{};
CtDriverImageBeginFunc g_saved = nullptr;
CtStatus record_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  g_begins++;
  g_last = {x0, x1, y0, y1};
  return g_saved ? g_saved(x0, x1, y0, y1) : 0;
}

class SubImageTest : public FullStartTest {
 protected:
  void SetUp() override {
    w32::headless::Reset();
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    driver_ = CvDriverFindFromName("cvdrvwin");
    ASSERT_NE(driver_, nullptr);
    ASSERT_EQ(CvDriverSet(driver_), 0u);
    ASSERT_EQ(CvDriverDisplayBegin(driver_), 0u);
    CtFunction saved = nullptr, begin = (CtFunction)record_begin;
    ASSERT_EQ(id_driver_slot(driver_, 0, ID_FUNC_IMAGE_BEGIN, &saved), 0u);
    g_saved = (CtDriverImageBeginFunc)saved;
    ASSERT_EQ(id_driver_slot(driver_, 1, ID_FUNC_IMAGE_BEGIN, &begin), 0u);
    ss_modules_update(); // the renderers fetch the slots anew
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    scene_ = square_scene();
    ASSERT_NE(scene_, nullptr);
  }
  void TearDown() override {
    CtFunction saved = (CtFunction)g_saved;
    if (driver_ && saved) id_driver_slot(driver_, 1, ID_FUNC_IMAGE_BEGIN, &saved);
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    FullStartTest::TearDown();
    w32::headless::Reset();
  }
  void set_scale(CtNat32 k) {
    CtData d;
    CvDataSetNat32(&d, k);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_IMAGE_SCALE, &d), 0u);
  }
  CtDriver driver_ = nullptr;
  CtView view_ = nullptr;
  CtPref scene_ = nullptr;
};

// On the 32 x 24 view.
constexpr CtNat32 kMinus16 = 0xFFFFFFF0u, kMinus1 = 0xFFFFFFFFu;

TEST_F(SubImageTest, AWindowWhollyPastThePictureIsRefusedByEveryRenderer) {
  const CtNat32 windows[][4] = {
      {kMinus16, kMinus1, 0, 23},        // x: -16 .. -1 as unsigned numbers
      {0, 31, kMinus16, kMinus1},        // y likewise
      {40, 50, 30, 40},                  // right of and below the picture
      {0x7FFFFFFFu, 0x80000001u, 0, 23}, // about the signed limit
      {32, 32, 0, 23},                   // one past the last column
  };
  for (CtNat32 scale : {1u, 2u}) {
    set_scale(scale);
    for (const auto &w : windows) {
      CtNat32 window[4] = {w[0], w[1], w[2], w[3]};
      ASSERT_EQ(CvViewSetSubImage(view_, window), 0u);
      for (const RenderExecute &e : kRenderExecutes) {
        SCOPED_TRACE(std::string(e.name) + " scale " + std::to_string(scale) + " window " +
                     std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                     std::to_string(w[2]) + " " + std::to_string(w[3]));
        g_begins = 0;
        EXPECT_EQ(CvExecute(e.id), CV_STATUS_WARNING_ARGUMENT);
        EXPECT_EQ(g_begins, 0);
      }
    }
  }
}

TEST_F(SubImageTest, AWindowReachingPastThePictureIsCutToIt) {
  struct Case {
    CtNat32 window[4];
    Begin expected;
  };
  const Case cases[] = {
      {{kMinus16, 10, 0, 23}, {10, 31, 0, 23}}, // the bounds swapped, then cut
      {{5, kMinus1, 20, 100}, {5, 31, 20, 23}},
      {{31, 31, 23, 23}, {31, 31, 23, 23}}, // the last pixel alone
  };
  for (CtNat32 scale : {1u, 2u}) {
    set_scale(scale);
    for (const Case &c : cases) {
      CtNat32 window[4] = {c.window[0], c.window[1], c.window[2], c.window[3]};
      ASSERT_EQ(CvViewSetSubImage(view_, window), 0u);
      for (const RenderExecute &e : kRenderExecutes) {
        SCOPED_TRACE(std::string(e.name) + " scale " + std::to_string(scale) + " window " +
                     std::to_string(c.window[0]) + " " + std::to_string(c.window[1]));
        g_begins = 0;
        EXPECT_EQ(CvExecute(e.id) & (CV_STATUS_FAILED | CV_STATUS_WARNING_ARGUMENT), 0u);
        ASSERT_EQ(g_begins, 1);
        EXPECT_EQ(g_last.x0, c.expected.x0);
        EXPECT_EQ(g_last.x1, c.expected.x1);
        EXPECT_EQ(g_last.y0, c.expected.y0);
        EXPECT_EQ(g_last.y1, c.expected.y1);
      }
    }
  }
}

} // namespace
} // namespace cvtest
