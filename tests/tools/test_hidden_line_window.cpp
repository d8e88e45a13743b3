// The hidden-line render of a picture far larger than the memory image it
// is drawn into: the kernel's own sphere, so large in the picture that
// faceting all of it to the picture's pixels would take millions of
// facets, seen where its outline crosses the image at the picture's top
// left corner. The image shows the outline where it projects (within two
// pixels), what a view of the image's own size over the same ground draws
// (within a pixel), within an allocation budget that the image's few
// facets need and the whole sphere's would not: a render that faceted the
// whole sphere would leave it out and draw nothing.
#include <random>

#include "core/mm_alloc.h"
#include "coverage_fixture.h"

namespace cvtest {
namespace {

// Four times the allocations the image's facets and lines take (fewer
// than 5 000), far fewer than faceting the whole sphere to the picture's
// pixels does.
constexpr long kAllocationBudget = 20000;

// The current orthographic view's pixels as world x and y on z = 0:
// pixel position (px, py) = (x0 + x / size, y0 - y / size), pixel (0, 0)
// being the picture's top left one.
struct Ground {
  double x0, y0, size;
  double px(double x) const { return (x - x0) / size; }
  double py(double y) const { return (y0 - y) / size; }
  double x(double px) const { return x0 + px * size; }
  double y(double py) const { return y0 - py * size; }
};

class HiddenLineWindowTest : public CoverageTest {
 protected:
  // The ground of the current view, through its projection.
  static Ground ground() {
    CtNat32 w, h;
    CtDouble aspect;
    CvViewGetResolution(CvViewGet(), &w, &h, &aspect);
    auto pixel = [&](double x, double y, double *px, double *py) {
      CtPoint p{(float)x, (float)y, 0};
      CtHPoint s;
      CvViewProjectWorldToScreen(&p, &s);
      *px = s.x / s.w * w;
      *py = s.y / s.w * h;
    };
    double ax, ay, bx, by;
    pixel(0, 0, &ax, &ay);
    pixel(1, -1, &bx, &by);
    const double size = 1 / (bx - ax);
    EXPECT_NEAR((by - ay) * size, 1, 1e-3) << "square pixels, rows downwards";
    return {-ax * size, ay * size, size};
  }
};

// Whether every drawn pixel of `a` has a drawn pixel of `b` within
// `reach` pixels (either way).
bool near_all(const std::vector<bool> &a, const std::vector<bool> &b, int reach) {
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      if (!a[y * kWidth + x]) continue;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; dy++)
        for (int dx = -reach; dx <= reach && !found; dx++) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < kWidth && v < kHeight && b[v * kWidth + u];
        }
      if (!found) return false;
    }
  return true;
}

TEST_F(HiddenLineWindowTest, AHugeViewIntoASmallImageDrawsWhatTheImagesOwnViewDraws) {
  std::mt19937 random(96);
  std::uniform_real_distribution<double> inside(0.2, 0.8);
  const int zooms[] = {1000, 3000, 10000};
  for (int round = 0; round < 6; round++) {
    const int zoom = zooms[round % 3];
    // The huge view: the fixture's, with zoom times the pixels. The
    // outline passes through a seeded point well inside the image.
    ASSERT_EQ(CvViewSetResolution(view_, kWidth * zoom, kHeight * zoom, 1.0), 0u);
    const Ground g = ground();
    const double ox = g.x(kWidth * inside(random)), oy = g.y(kHeight * inside(random));
    const double radius = std::hypot(ox, oy);
    SCOPED_TRACE("zoom " + std::to_string(zoom) + " radius " + std::to_string(radius));
    const CtDouble centre[3] = {0, 0, 0};
    set_scene({CvPrimitiveCreateSphere(centre, radius)});
    mm_fail_after(kAllocationBudget);
    const CtStatus status = render(CV_EXECUTE_REN_HIDDEN_LINE);
    mm_fail_after(-1);
    ASSERT_EQ(status, 0u) << "the image's part of the sphere alone is built";
    const std::vector<bool> huge = picture();
    // Every drawn pixel lies on the outline, and the outline is drawn
    // wherever it crosses the image.
    int drawn_count = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        if (!huge[y * kWidth + x]) continue;
        drawn_count++;
        const double off = std::hypot(g.x(x + 0.5), g.y(y + 0.5)) - radius;
        EXPECT_LT(std::fabs(off) / g.size, 2) << x << "," << y;
      }
    EXPECT_GT(drawn_count, kHeight / 2);
    const double a = std::atan2(oy, ox), reach = (kWidth + kHeight) * g.size / radius;
    for (int k = -500; k <= 500; k++) {
      const double angle = a + k * reach / 500;
      const double px = g.px(radius * std::cos(angle)), py = g.py(radius * std::sin(angle));
      if (px < 2 || py < 2 || px > kWidth - 2 || py > kHeight - 2) continue;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; dy++)
        for (int dx = -2; dx <= 2 && !found; dx++) {
          const int u = (int)px + dx, v = (int)py + dy;
          found = u >= 0 && v >= 0 && u < kWidth && v < kHeight && huge[v * kWidth + u];
        }
      EXPECT_TRUE(found) << "outline at pixel " << px << "," << py;
    }

    // The image's own view: the same ground on 48 x 32 pixels.
    CtPoint from{(float)g.x(kWidth / 2.0), (float)g.y(kHeight / 2.0), 10};
    CtPoint to{from.x, from.y, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetResolution(view_, kWidth, kHeight, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(view_, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 12.0f / zoom), 0u);
    const Ground own_ground = ground();
    ASSERT_NEAR(own_ground.size / g.size, 1, 1e-3);
    ASSERT_NEAR(own_ground.px(g.x(0)), 0, 0.25); // the views round in single precision
    ASSERT_NEAR(own_ground.py(g.y(0)), 0, 0.25);
    ASSERT_EQ(render(CV_EXECUTE_REN_HIDDEN_LINE), 0u);
    const std::vector<bool> own = picture();
    EXPECT_TRUE(near_all(huge, own, 1));
    EXPECT_TRUE(near_all(own, huge, 1));
    CtPoint eye{0, 0, 10}, origin{0, 0, 0};
    ASSERT_EQ(CvViewSetPinhole(view_, &eye, &origin, &up, CV_PROJ_ORTHOGRAPHIC, 12), 0u);
  }
}

} // namespace
} // namespace cvtest
