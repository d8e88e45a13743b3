// Pinhole cameras beyond the default view: degenerate directions, the side
// the angle spans for wide, square and tall images, and the orthographic
// camera. Expected screen positions are worked by hand from the camera's
// geometry: at unit distance the extent s = 2 tan(angle / 2) (or the width
// for an orthographic camera) spans the smaller image dimension.
#include <cmath>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

class VcCamera : public KernelFixture {
 protected:
  static const CtFloat *param(CtViewParam p) {
    CtData d;
    EXPECT_EQ(CvViewParamGet(p, &d), 0u);
    return (const CtFloat *)d.value.ptr;
  }
  // Screen x, y, z after division by w, and w.
  static CtHPoint screen(CtPoint p) {
    CtHPoint h;
    EXPECT_EQ(CvViewProjectWorldToScreen(&p, &h), 0u);
    return {h.x / h.w, h.y / h.w, h.z / h.w, h.w};
  }
};

TEST_F(VcCamera, DegenerateDirectionsAreReplaced) {
  struct Case {
    CtPoint from, to;
    CtVector up;
    CtFloat direction[3], look_at[3], up_used[3];
  } cases[] = {
      // Eye on the look-at point: looking along -x, up kept.
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 0}, {0, 0, 1}},
      // Looking down -z with up along the view: up becomes +y.
      {{0, 0, 1}, {0, 0, 0}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 1, 0}},
      // Looking along +x with up along the view: up becomes +z.
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case &c : cases) {
    CtPoint from = c.from, to = c.to;
    CtVector up = c.up;
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90.0), 0u);
    ASSERT_EQ(CvViewEvaluate(nullptr), 0u);
    const CtFloat *d = param(CV_VIEW_PARAM_VIEW_DIRECTION), *t = param(CV_VIEW_PARAM_TO),
                  *u = param(CV_VIEW_PARAM_UP);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(d[k], c.direction[k], 1e-6) << k;
      EXPECT_NEAR(t[k], c.look_at[k], 1e-6) << k;
      EXPECT_NEAR(u[k], c.up_used[k], 1e-6) << k;
    }
    // A point one unit along the view direction lies at the image centre
    // with w = 1; one unit "up" from it lands half an extent above.
    CtPoint ahead = {c.from.x + c.direction[0], c.from.y + c.direction[1],
                     c.from.z + c.direction[2]};
    CtHPoint h = screen(ahead);
    EXPECT_NEAR(h.x, 0.5, 1e-6);
    EXPECT_NEAR(h.y, 0.5, 1e-6);
    EXPECT_NEAR(h.w, 1.0, 1e-5);
    CtPoint above = {ahead.x + 0.5f * c.up_used[0], ahead.y + 0.5f * c.up_used[1],
                     ahead.z + 0.5f * c.up_used[2]};
    EXPECT_NEAR(screen(above).y, 0.25, 1e-6); // s = 2 spans the height of 4:3
  }
}

// From the default eye (1, 0, 0) towards the origin at 90 degrees, s = 2.
// Screen x grows along +y and screen y along -z.
TEST_F(VcCamera, AngleSpansTheSmallerImageSide) {
  struct Case {
    CtNat32 xres, yres;
    CtFloat x_of_half_y, y_of_half_z; // screen of (0, 0.5, 0) and (0, 0, 0.5)
  } cases[] = {
      {768, 576, 0.5f + 0.5f / (2 * 4.0f / 3), 0.25f}, // wide: s is the height
      {100, 100, 0.75f, 0.25f},                         // square: s is the width
      {100, 200, 0.75f, 0.5f - 0.5f / 4},               // tall: s is the width
  };
  for (const Case &c : cases) {
    ASSERT_EQ(CvViewSetResolution(nullptr, c.xres, c.yres, 1.0), 0u);
    EXPECT_NEAR(screen({0, 0.5f, 0}).x, c.x_of_half_y, 1e-6) << c.xres << "x" << c.yres;
    EXPECT_NEAR(screen({0, 0, 0.5f}).y, c.y_of_half_z, 1e-6) << c.xres << "x" << c.yres;
    // The pixel angle divides the angle by the larger side.
    EXPECT_NEAR(*param(CV_VIEW_PARAM_PIXEL_ANGLE), (M_PI / 2) / std::max(c.xres, c.yres), 1e-7);
  }
}

// An orthographic camera of width 4 on 768 x 576: the width spans the
// height, w stays 1, depth runs from the near to the far distance and the
// pixel angle is 0.
TEST_F(VcCamera, OrthographicCamera) {
  CtPoint from = {1, 0, 0}, to = {0, 0, 0};
  CtVector up = {0, 0, 1};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 4.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 11.0), 0u);
  struct Case {
    CtPoint world;
    CtHPoint screen;
  } cases[] = {
      {{0, 0, 0}, {0.5f, 0.5f, 0, 1}},
      {{0, 0, 0.5f}, {0.5f, 0.375f, 0, 1}},
      {{0, 0.5f, 0}, {0.5f + 0.5f / (4 * 4.0f / 3), 0.5f, 0, 1}},
      {{-5, 2, -1}, {0.5f + 2 / (4 * 4.0f / 3), 0.75f, 0.5f, 1}},
      {{-10, 0, 0}, {0.5f, 0.5f, 1, 1}},
  };
  for (const Case &c : cases) {
    CtHPoint h = screen(c.world);
    EXPECT_NEAR(h.x, c.screen.x, 1e-6);
    EXPECT_NEAR(h.y, c.screen.y, 1e-6);
    EXPECT_NEAR(h.z, c.screen.z, 1e-6);
    EXPECT_NEAR(h.w, c.screen.w, 1e-6);
  }
  EXPECT_EQ(*param(CV_VIEW_PARAM_PIXEL_ANGLE), 0.0f);
  EXPECT_EQ(*param(CV_VIEW_PARAM_TAN_PIXEL_ANGLE), 0.0f);
  const CtFloat *axes = param(CV_VIEW_PARAM_SCREEN_AXES);
  EXPECT_NEAR(axes[1], 16.0 / 3.0, 1e-5); // x axis = AR x width along +y
  EXPECT_NEAR(axes[5], -4.0, 1e-6);       // y axis = width along -z
}

} // namespace
