// Scenes and views a caller gets wrong: polygons with infinite or NaN
// points are culled by the scanline and A-buffer renderers, which draw the
// rest and never convert a non-finite value to an integer (the sanitizer
// build stops at any such conversion); windows and sizes the renderers
// cannot address are refused before any buffer is sized by them.
#include <cmath>
#include <limits>

#include "cv_abuffer.h"
#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

class BadInput : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(ss_module_register(ar_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtData d;
    CvDataSetEnum(&d, CV_OUTPUT_RGBA_FLOAT_CLAMP);
    ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
    rtest::recorded().channels = 4;
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    RenderTest::TearDown();
  }
};

TEST_F(BadInput, PolygonsWithNonFinitePointsAreCulled) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const V3 good[3] = {{2, 2, 0}, {14, 2, 0}, {2, 14, 0}};
  for (float bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    for (CtExecute id :
         {CV_EXECUTE_REN_FLAT, CV_EXECUTE_REN_PHONG, CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
      SCOPED_TRACE(id);
      // One bad coordinate in each place a vertex can hold it.
      for (int k = 0; k <= 9; k++) { // 9: the triangle as drawn
        SCOPED_TRACE(k);
        set_view(32, 24);
        V3 broken[3] = {{20, 2, 0}, {30, 20, 0}, {20, 10, 0}};
        if (k < 9) (&broken[k / 3].x)[k % 3] = bad;
        set_scene({triangle(good, CtColour{1, 0, 0}), triangle(broken, CtColour{0, 1, 0})});
        ASSERT_EQ(render(id), 0u);
        EXPECT_EQ(pixelf(4, 20)[0], 1.0f);
        if (k == 9) {
          EXPECT_EQ(pixelf(21, 16)[1], 1.0f);
          continue;
        }
        for (int y = 0; y < 24; y++)
          for (int x = 0; x < 32; x++) ASSERT_EQ(pixelf(x, y)[1], 0.0f) << x << "," << y;
      }
    }
  }
}

// A sub-image past the picture's last row and column leaves nothing to
// render: refused before any buffer is sized by it.
TEST_F(BadInput, ASubImageOutsideThePictureIsRefused) {
  for (CtExecute id : {CV_EXECUTE_REN_FLAT, CV_EXECUTE_REN_PREVIEW, CV_EXECUTE_REN_FULL}) {
    SCOPED_TRACE(id);
    set_view(32, 24);
    CtNat32 window[4] = {100, 200, 50, 0xFFFFFFF0u};
    ASSERT_EQ(CvViewSetSubImage(nullptr, window), 0u);
    const V3 good[3] = {{2, 2, 0}, {14, 2, 0}, {2, 14, 0}};
    set_scene({triangle(good, CtColour{1, 0, 0})});
    EXPECT_EQ(render(id), CV_STATUS_WARNING_ARGUMENT);
  }
}

// An oversampled picture whose enlarged size the renderers cannot address
// is refused before anything is allocated for it.
TEST_F(BadInput, APictureTooLargeOnceOversampledIsRefused) {
  set_view(0x40000, 4);
  CtData d;
  CvDataSetNat32(&d, 16);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_IMAGE_SCALE, &d), 0u);
  CtNat32 window[4] = {0, 7, 0, 3};
  ASSERT_EQ(CvViewSetSubImage(nullptr, window), 0u);
  EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), CV_STATUS_WARNING_ARGUMENT);
}

} // namespace
