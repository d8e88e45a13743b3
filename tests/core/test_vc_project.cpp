// Projection through the current view: the default camera's screen map,
// screen to pixel, pixel to ray, boxes to pixel rectangles, and a matrix
// camera built from the pinhole camera's own matrices.
#include <cmath>
#include <vector>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

class VcProject : public KernelFixture {};

// The default view: eye (1, 0, 0) looking at the origin, up +z, 90 degrees,
// 768 x 576, near 1, far 1000. Screen x grows along +y, screen y downwards
// along -z; w is the distance from the eye (tan 45 = 1).
TEST_F(VcProject, DefaultViewMapsTheWorld) {
  struct Case {
    CtPoint world;
    CtHPoint screen;  // after division by w, with w itself
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.5f, 0.5f, 0, 1}},
      {{0, 0, 0.5f}, {0.5f, 0.25f, 0, 1}},
      {{0, 0.5f, 0}, {0.6875f, 0.5f, 0, 1}},
      {{-999, 0, 0}, {0.5f, 0.5f, 1, 1000}},
      // Half-way in depth: distance d from the eye gives z = (d - 1) * 1000 / (999 d).
      {{-1, 0, 0}, {0.5f, 0.5f, 1000.0f / 1998.0f, 2}},
  };
  for (const Case &c : cases) {
    CtPoint p = c.world;
    CtHPoint h;
    ASSERT_EQ(CvViewProjectWorldToScreen(&p, &h), 0u);
    EXPECT_NEAR(h.w, c.screen.w, 1e-3);
    EXPECT_NEAR(h.x / h.w, c.screen.x, 1e-6);
    EXPECT_NEAR(h.y / h.w, c.screen.y, 1e-6);
    EXPECT_NEAR(h.z / h.w, c.screen.z, 1e-6);
    CtPoint back;
    ASSERT_EQ(CvViewProjectScreenToWorld(&h, &back), 0u);
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_NEAR(back.z, p.z, 1e-4);
  }
  CtFloat *axes;
  CtData d;
  CvViewParamGet(CV_VIEW_PARAM_SCREEN_AXES, &d);
  axes = (CtFloat *)d.value.ptr;
  // Vertical extent at unit distance 2 (AR 4/3 > 1), horizontal 8/3.
  EXPECT_NEAR(axes[1], 8.0 / 3.0, 1e-6);
  EXPECT_NEAR(axes[5], -2.0, 1e-6);
}

TEST_F(VcProject, ScreenToImage) {
  struct Case {
    CtHPoint h;
    CtInt32 column, row;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0, 1}, 384, 288},
      {{0.25f, 0.5f, 0, 0}, 192, 288},     // w = 0: taken as it is
      {{1.0f, 0.5f, 0, 2}, 384, 144},      // divided by w
      {{1.0f, 1.0f, 0, 1}, 767, 575},      // at the high edge: last pixel
      {{-0.1f, 2.0f, 0, 1}, 0, 575},       // beyond the edges
      {{0.999f, 0.001f, 0, 1}, 767, 0},
  };
  for (const Case &c : cases) {
    CtHPoint h = c.h;
    CtInt32 pixel[2];
    ASSERT_EQ(CvViewProjectScreenToImage(&h, pixel), 0u);
    EXPECT_EQ(pixel[0], c.column);
    EXPECT_EQ(pixel[1], c.row);
  }
}

// Pixel (0, 0) of the default view lies at (0.5 / 767, 0.5 / 575) of the
// image rectangle at unit distance: origin (0, -4/3, 1), x axis (0, 8/3, 0),
// y axis (0, 0, -2). The ray starts at the eye.
TEST_F(VcProject, ImageToWorld) {
  CtInt32 pixel[2] = {0, 0};
  CtPoint point;
  CtVector dir;
  ASSERT_EQ(CvViewProjectImageToWorld(pixel, &point, &dir), 0u);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  const double u = 0.5 / 767, v = 0.5 / 575;
  const double p[3] = {-1.0, -4.0 / 3 + 8.0 / 3 * u, 1 - 2 * v};  // P - eye
  const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  EXPECT_NEAR(dir.x, p[0] / len, 1e-6);
  EXPECT_NEAR(dir.y, p[1] / len, 1e-6);
  EXPECT_NEAR(dir.z, p[2] / len, 1e-6);
  // One pixel across: no division by zero.
  ASSERT_EQ(CvViewSetResolution(nullptr, 1, 1, 1.0), 0u);
  ASSERT_EQ(CvViewProjectImageToWorld(pixel, &point, &dir), 0u);
  EXPECT_TRUE(std::isfinite(dir.y) && std::isfinite(dir.z));
  // Orthographic: the point on the image plane, the view direction.
  CtPoint from = {1, 0, 0}, to = {0, 0, 0};
  CtVector up = {0, 0, 1};
  ASSERT_EQ(CvViewSetResolution(nullptr, 768, 576, 1.0), 0u);
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 3.0), 0u);
  ASSERT_EQ(CvViewProjectImageToWorld(pixel, &point, &dir), 0u);
  EXPECT_NEAR(dir.x, -1, 1e-6);
  EXPECT_NEAR(point.x, 0, 1e-6);
  EXPECT_NEAR(point.y, -2.0 + 4.0 * u, 1e-5);  // width 3 vertical, 4 across
  EXPECT_NEAR(point.z, 1.5 - 3.0 * v, 1e-5);
}

// Boxes against the default view. Columns 384 + 288 y / d, rows
// 288 - 288 z / d, d the distance from the eye (1 - x).
TEST_F(VcProject, BoundsToImage) {
  struct Case {
    const char *name;
    CtBounds box;
    CtClip clip;
    CtInt32 rect[4];
  };
  const Case cases[] = {
      {"inside", {-0.2f, -0.05f, -0.13f, 0.37f, -0.21f, 0.17f}, CV_CLIP_INSIDE, {348, 485, 241, 345}},
      {"behind the eye", {2, 3, -1, 1, -1, 1}, CV_CLIP_OUTSIDE, {0, 0, 0, 0}},
      {"straddles the eye", {-0.5f, 1.5f, -0.1f, 0.1f, -0.1f, 0.1f}, CV_CLIP_PARTIAL, {0, 767, 0, 575}},
      {"surrounds the frustum", {-10, -5, -100, 100, -100, 100}, CV_CLIP_PARTIAL, {0, 767, 0, 575}},
      {"all left", {-10, -5, -100, -50, -1, 1}, CV_CLIP_OUTSIDE, {0, 0, 0, 0}},
      // In front of the eye but nearer than the near plane: every corner near.
      {"before near", {0.2f, 0.5f, -0.1f, 0.1f, -0.1f, 0.1f}, CV_CLIP_OUTSIDE, {0, 0, 0, 0}},
      {"beyond far", {-2000, -1500, -1, 1, -1, 1}, CV_CLIP_OUTSIDE, {0, 0, 0, 0}},
      // From y = 0.1 at d = 3 (column 393.6) to beyond the right edge.
      {"cut right", {-2, -1, 0.1f, 10, -0.1f, 0.1f}, CV_CLIP_PARTIAL, {393, 767, 273, 302}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CtBounds b = c.box;
    CtInt32 rect[4] = {0, 0, 0, 0};
    EXPECT_EQ(CvViewProjectBoundsToImage(&b, rect), c.clip);
    if (c.clip != CV_CLIP_OUTSIDE) {
      EXPECT_EQ(std::vector<CtInt32>(rect, rect + 4), std::vector<CtInt32>(c.rect, c.rect + 4));
    }
  }
}

// A matrix camera given the pinhole camera's own matrices evaluates to the
// same eye, direction and projection of points; giving only one matrix
// computes the other.
TEST_F(VcProject, MatrixCameraFromPinholeMatrices) {
  CtPoint from = {3, 4, 5}, to = {0, 1, 0};
  CtVector up = {0, 0, 1};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 60.0), 0u);
  ASSERT_EQ(CvViewSetResolution(nullptr, 400, 300, 1.0), 0u);
  CvViewEvaluate(nullptr);
  CtData d;
  CvViewParamGet(CV_VIEW_PARAM_MATRICES, &d);
  CtMatrix w2s;
  for (int k = 0; k < 16; k++) w2s[k] = ((CtDouble *)d.value.ptr)[k];
  CtPoint probe = {0.5f, 1.5f, -0.25f};
  CtHPoint expected;
  CvViewProjectWorldToScreen(&probe, &expected);

  ASSERT_EQ(CvViewSetMatrices(nullptr, w2s, nullptr), 0u);
  EXPECT_EQ(CvViewEvaluate(nullptr), 0u);
  CtHPoint got;
  CvViewProjectWorldToScreen(&probe, &got);
  EXPECT_NEAR(got.x / got.w, expected.x / expected.w, 1e-6);
  EXPECT_NEAR(got.y / got.w, expected.y / expected.w, 1e-6);
  CvViewParamGet(CV_VIEW_PARAM_FROM, &d);
  CtFloat *eye = (CtFloat *)d.value.ptr;
  EXPECT_NEAR(eye[0], 3, 1e-4);
  EXPECT_NEAR(eye[1], 4, 1e-4);
  EXPECT_NEAR(eye[2], 5, 1e-4);
  CvViewParamGet(CV_VIEW_PARAM_VIEW_DIRECTION, &d);
  CtFloat *dir = (CtFloat *)d.value.ptr;
  const double len = std::sqrt(9.0 + 9.0 + 25.0);
  EXPECT_NEAR(dir[0], -3 / len, 1e-5);
  EXPECT_NEAR(dir[2], -5 / len, 1e-5);
  CvViewParamGet(CV_VIEW_PARAM_VIEW_ANGLE, &d);
  // 400 x 300 is wider than high: the angle spans the height, 60 degrees.
  EXPECT_NEAR(*(CtFloat *)d.value.ptr, M_PI / 3, 1e-5);
  CtMatrix both[2];
  ASSERT_EQ(CvViewGetMatrices(nullptr, both[0], both[1]), 0u);
  CtMatrix product;
  CvMatrixMultiply(product, both[0], both[1]);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(product[4 * i + j], i == j ? 1 : 0, 1e-9);
}

// A matrix camera whose image is square, on a 4:3 resolution, narrows the
// effective resolution to the camera's shape and warns with the new size.
TEST_F(VcProject, MatrixCameraReshapesTheImage) {
  CtMatrix s2w = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // orthographic, unit square
  ASSERT_EQ(CvViewSetMatrices(nullptr, nullptr, s2w), 0u);
  clear_posted();
  EXPECT_EQ(CvViewEvaluate(nullptr), CV_SEVERITY_WARNING);
  ASSERT_EQ(posted_numbers(), std::vector<CtInt32>{513});
  EXPECT_EQ(posted()[0].args[0].value.n32, 576u);
  EXPECT_EQ(posted()[0].args[1].value.n32, 576u);
  CtData d;
  CvViewParamGet(CV_VIEW_PARAM_PROJECTION, &d);
  EXPECT_EQ(*(CtEnum *)d.value.ptr, CV_PROJ_ORTHOGRAPHIC);
}

}  // namespace
