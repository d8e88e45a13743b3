// Every renderer on scenes at the edges of what the numbers hold, each
// picture compared with the scene's own outline projected through the view
// (or with the picture of the same view set up the ordinary way), never
// with another renderer's picture:
//
// - A camera on its look-at point, or nearer to it than 0.001, is turned
//   to look down -x from its eye: every renderer draws exactly the picture
//   of the camera set to look down -x, at any distance down to zero.
// - A square before a sphere so large (radius 1e18, 1e20) that the ray
//   tracer's octree is 1e18 across: drawn where it projects.
// - A NaN or infinite light location, light intensity or material colour
//   is refused where it is set (676), so every renderer draws the lit
//   picture it drew before.
// - A picture larger than the memory image it is drawn into fills the
//   image with the very pixels the whole picture has there.
#include <random>

#include "coverage_fixture.h"

namespace cvtest {
namespace {

class AgreementTest : public CoverageTest {
 protected:
  // Checks the last render against a shape whose pixel box (a pixel wider
  // on each side) is `box`: nothing drawn outside it, and inside it, all
  // but its border for the filling renderers, a line's worth for the line
  // renderers.
  void expect_within(const RenderExecute &e, const Box &box) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (drawn(x, y)) (box.holds(x, y) ? inside : outside)++;
    EXPECT_EQ(outside, 0) << e.name;
    const int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
    const int least = line_renderer(e.id) ? w + h : (w - 4) * (h - 4);
    EXPECT_GE(inside, least) << e.name << ": the shape is drawn";
  }
};

// A 4 x 4 square in the plane x = -6 facing +x, seen from the origin.
TEST_F(AgreementTest, ACameraOnItsLookAtPointLooksDownMinusX) {
  set_scene({polygon({-6, -2, -2, -6, 2, -2, -6, 2, 2, -6, -2, 2}, CvPrimitiveCreatePolygon)});
  CtPoint eye{0, 0, 0}, down_x{-1, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(view_, &eye, &down_x, &up, CV_PROJ_ORTHOGRAPHIC, 12), 0u);
  const Box square = box_of({{-6, -2, -2}, {-6, 2, 2}});
  std::vector<std::vector<bool>> expected;
  for (const RenderExecute &e : kRenderExecutes) {
    ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u) << e.name;
    expect_within(e, square);
    expected.push_back(picture());
  }
  // Look-at points at 0 and at seeded random distances from 1e-38 to
  // 0.0009 in random directions.
  std::mt19937 random(86);
  std::uniform_real_distribution<double> exponent(-38, -3.05), unit(-1, 1);
  for (int k = 0; k < 6; k++) {
    double d[3] = {unit(random), unit(random), unit(random)};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double distance = k == 0 ? 0 : std::pow(10.0, exponent(random));
    CtPoint to{float(d[0] / length * distance), float(d[1] / length * distance),
               float(d[2] / length * distance)};
    ASSERT_EQ(CvViewSetPinhole(view_, &eye, &to, &up, CV_PROJ_ORTHOGRAPHIC, 12), 0u);
    for (size_t i = 0; i < std::size(kRenderExecutes); i++) {
      const RenderExecute &e = kRenderExecutes[i];
      SCOPED_TRACE(std::string(e.name) + " look-at " + std::to_string(to.x) + " " +
                   std::to_string(to.y) + " " + std::to_string(to.z));
      ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      EXPECT_TRUE(picture() == expected[i]);
    }
  }
}

// The square x -5..-1, y -2..2 on z = 0 with a sphere touching z = -5
// behind it, far past the far clipping plane but its top: every renderer
// draws the square.
TEST_F(AgreementTest, ASquareBeforeAHugeSphereIsDrawn) {
  const Box square = box_of({{-5, -2, 0}, {-1, 2, 0}});
  for (double radius : {1e18, 1e20}) {
    const CtDouble centre[3] = {0, 0, -radius - 5};
    set_scene({polygon({-5, -2, 0, -1, -2, 0, -1, 2, 0, -5, 2, 0}, CvPrimitiveCreatePolygon),
               CvPrimitiveCreateSphere(centre, radius)});
    for (const RenderExecute &e : kRenderExecutes) {
      SCOPED_TRACE(std::string(e.name) + " radius " + std::to_string(radius));
      ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
      expect_within(e, square);
    }
  }
}

// A square facing the eye, lit by the point light at the eye; the lamp's
// location and intensity and the material's colour are each set to values
// with a NaN or infinite part.
TEST_F(AgreementTest, NonFiniteLightsAndColoursAreRefusedWhereTheyAreSet) {
  set_scene({polygon({-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0}, CvPrimitiveCreatePolygon)});
  const Box square = box_of({{-3, -3, 0}, {3, 3, 0}});
  std::vector<std::vector<CtNat8>> lit;
  for (const RenderExecute &e : kRenderExecutes) {
    ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u) << e.name;
    expect_within(e, square);
    lit.push_back(pixels_);
  }
  const float bad_values[] = {kNaN, -kNaN, kInf, -kInf};
  for (float bad : bad_values)
    for (int what = 0; what < 3; what++) {
      SCOPED_TRACE("value " + std::to_string(bad) + " setting " + std::to_string(what));
      clear_log();
      CtData d;
      CtStatus status = 0;
      if (what == 0) {
        CtPoint at{0, bad, 10};
        CvDataSetPoint(&d, &at);
        status = CvShaderSetArg(lamp_, (CtString) "location", &d);
      } else if (what == 1) {
        CvDataSetFloat(&d, bad);
        status = CvShaderSetArg(lamp_, (CtString) "intensity", &d);
      } else {
        status = CvMaterialSetColour(material_, CtColour{bad, 0.5f, 0.5f});
      }
      EXPECT_EQ(status, CV_STATUS_WARNING_ARGUMENT);
      EXPECT_EQ(numbers(), std::vector<CtInt32>{676});
      for (size_t i = 0; i < std::size(kRenderExecutes); i++) {
        ASSERT_EQ(render(kRenderExecutes[i].id) & CV_STATUS_FAILED, 0u);
        EXPECT_TRUE(pixels_ == lit[i]) << kRenderExecutes[i].name;
      }
    }
}

// The 96 x 64 picture of a square about the middle, into the fixture's
// 48 x 32 image (its top left quarter) and into an image of its own size.
// The shades may differ a little, as for any sub-image: the flat and
// Gouraud renderers shade a polygon clipped to the window from its clipped
// corners (by up to 19 levels of 255 here).
TEST_F(AgreementTest, APictureLargerThanItsImageFillsItWithItsOwnPixels) {
  set_scene({polygon({-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0}, CvPrimitiveCreatePolygon)});
  ASSERT_EQ(CvViewSetResolution(view_, 2 * kWidth, 2 * kHeight, 1.0), 0u);
  std::vector<CtNat8> whole(4 * kWidth * kHeight * 3);
  CtImage big = CvImageCreate();
  ASSERT_NE(big, nullptr);
  big->width = 2 * kWidth, big->height = 2 * kHeight, big->pixels = whole.data();
  big->stride = 2 * kWidth * 3;
  big->x0 = 0, big->x1 = 2 * kWidth - 1, big->y0 = 0, big->y1 = 2 * kHeight - 1;
  CtData d;
  for (const RenderExecute &e : kRenderExecutes) {
    SCOPED_TRACE(e.name);
    CvDataSetGenericPtr(&d, big);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_IMAGE, &d), 0u);
    std::fill(whole.begin(), whole.end(), kUntouched);
    ASSERT_EQ(CvExecute(e.id) & CV_STATUS_FAILED, 0u);
    CvDataSetGenericPtr(&d, image_);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_IMAGE, &d), 0u);
    ASSERT_EQ(render(e.id) & CV_STATUS_FAILED, 0u);
    int differ = 0, square = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        const CtNat8 *p = &pixels_[(y * kWidth + x) * 3], *q = &whole[(y * 2 * kWidth + x) * 3];
        for (int c = 0; c < 3; c++) differ += std::abs(p[c] - q[c]) > 24;
        square += drawn(x, y);
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(square, line_renderer(e.id) ? 10 : 100) << "the square's corner is drawn";
  }
  CvImageDestroy(big);
}

} // namespace
} // namespace cvtest
