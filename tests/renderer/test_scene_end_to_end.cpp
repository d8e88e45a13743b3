// A 3D-system scene through the kernel renderer, as the filter renders it:
// an ARGB32 pixmap cleared to transparent black; the picture checked
// against hand-computed values, and its framing against the interactive
// renderer's picture of the same scene in landscape, portrait and square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "q3_scene.h"

namespace {

using q3scene::Picture;

constexpr std::uint32_t kWidth = 200, kHeight = 150;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    ASSERT_EQ(q3_register_class("CorvaneBrisa:Renderer", "Corvane Brisa", "Corvane Brisa", nullptr),
              1);
    ASSERT_EQ(Q3Corvane_BR_Initialise(), kQ3Success);
  }
  void TearDown() override {
    EXPECT_EQ(q3_unregister_class(), kQ3Success);
    EXPECT_EQ(Q3Exit(), kQ3Success);
  }
  static Picture render(TQ3Uns32 flags) {
    Picture p;
    EXPECT_TRUE(q3scene::render(kWidth, kHeight, flags, &p));
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
    return p;
  }
  static void pixel_of(const TQ3Point3D &point, std::uint32_t *x, std::uint32_t *y) {
    float fx, fy;
    q3scene::project(point, kWidth, kHeight, &fx, &fy);
    *x = (std::uint32_t)std::lround(fx);
    *y = (std::uint32_t)std::lround(fy);
  }
  // The channels of a pixel against a colour 0..1, within levels.
  static void expect_colour(std::uint32_t pixel, const TQ3ColorRGB &c, int levels,
                            const char *what) {
    const int channel[3] = {int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
    const float want[3] = {c.r, c.g, c.b};
    EXPECT_EQ(pixel >> 24, 255u) << what;
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(channel[k], want[k] * 255, levels) << what << " channel " << k;
  }
  // The floor's unshadowed colour at the floor point a pixel shows.
  static TQ3ColorRGB floor_at(std::uint32_t x, std::uint32_t y) {
    return q3scene::floor_colour(q3scene::floor_point(x, y, kWidth, kHeight));
  }
};

TEST_F(SceneTest, ThePictureShowsTheSceneAsComputedByHand) {
  Picture p = render(7);
  // Above the floor's far edge nothing is drawn.
  EXPECT_EQ(p.at(0, 0), 0x00000000u);
  EXPECT_EQ(p.at(kWidth - 1, 0), 0x00000000u);
  // Premultiplied: no channel above its alpha.
  size_t over = 0;
  for (std::uint32_t px : p.pixels) {
    std::uint32_t a = px >> 24;
    over += (px >> 16 & 255) > a || (px >> 8 & 255) > a || (px & 255) > a;
  }
  EXPECT_EQ(over, 0u);
  std::uint32_t x, y;
  // The unlit frame shows its diffuse colour exactly.
  pixel_of(q3scene::kFrameBar, &x, &y);
  EXPECT_EQ(p.at(x, y), 0xFFFF7F3Fu) << x << "," << y;
  // Through the hole's centre: the floor behind.
  pixel_of(q3scene::kHoleCentre, &x, &y);
  expect_colour(p.at(x, y), floor_at(x, y), 2, "hole");
  // A lit floor point away from every shadow.
  pixel_of({3, 0, 2}, &x, &y);
  expect_colour(p.at(x, y), floor_at(x, y), 2, "floor");
  // The line's pixels carry its colour: green over the grey floor.
  pixel_of({0, 0.01f, 3}, &x, &y);
  bool green = false;
  for (std::uint32_t row = y - 1; row <= y + 1; row++) {
    std::uint32_t px = p.at(x, row);
    int r = px >> 16 & 255, g = px >> 8 & 255, b = px & 255;
    green = green || (r == b && g > r + 16);
  }
  EXPECT_TRUE(green) << std::hex << p.at(x, y - 1) << " " << p.at(x, y) << " " << p.at(x, y + 1);
  // Anti-aliased edges against the background have partial coverage.
  size_t partial = 0;
  for (std::uint32_t px : p.pixels) partial += (px >> 24) > 0 && (px >> 24) < 255;
  EXPECT_GT(partial, 0u);
}

TEST_F(SceneTest, WithoutAntiAliasingEveryPixelIsCoveredOrNot) {
  Picture p = render(5);
  size_t partial = 0;
  for (std::uint32_t px : p.pixels) partial += (px >> 24) > 0 && (px >> 24) < 255;
  EXPECT_EQ(partial, 0u);
  // The line's pixels are its own colour, lit: green only.
  std::uint32_t x, y;
  pixel_of({0, 0.01f, 3}, &x, &y);
  bool green = false;
  for (std::uint32_t row = y - 1; row <= y + 1; row++) {
    std::uint32_t px = p.at(x, row);
    green = green || (px >> 24 == 255 && (px >> 8 & 255) > 0 && (px & 0xFF00FF) == 0);
  }
  EXPECT_TRUE(green) << std::hex << p.at(x, y - 1) << " " << p.at(x, y) << " " << p.at(x, y + 1);
}

// The box's shadow from the point light, worked from the geometry: a
// floor point is shadowed when the segment from it to the light passes
// through the box (x -2..-1, y 0..1, z -0.5..0.5).
bool box_shades(const TQ3Point3D &p) {
  const double lo[3] = {-2, 0, -0.5}, hi[3] = {-1, 1, 0.5};
  const double o[3] = {p.x, p.y, p.z};
  const double d[3] = {q3scene::kPointLight.x - p.x, q3scene::kPointLight.y - p.y,
                       q3scene::kPointLight.z - p.z};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; k++) {
    if (d[k] == 0) {
      if (o[k] < lo[k] || o[k] > hi[k]) return false;
      continue;
    }
    double a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  return t0 < t1;
}

// The floor at 640 x 480 with shadow maps, as the renderer's callers draw
// it: every floor pixel the box, the frame and the line leave in view,
// more than 5 pixels from a shadow edge the geometry puts there (the
// maps' filter softens an edge over a few pixels), shows
// the hand-worked colour (lit, or ambient and directional only) within
// 2 levels; on the lit floor the difference from the hand-worked colour
// changes by less than 2 levels from row to row (a surface does not
// shadow itself in stripes).
TEST_F(SceneTest, ShadowMapsShadeTheFloorWhereTheGeometryDoes) {
  constexpr std::uint32_t w = 640, h = 480;
  Picture p;
  ASSERT_TRUE(q3scene::render(w, h, 7, &p));
  auto on_floor = [&](std::uint32_t x, std::uint32_t y, TQ3Point3D *f) {
    // The pixel and its neighbours show the floor's inside, not its edge.
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        *f = q3scene::floor_point(x + dx, y + dy, w, h);
        if (f->x < -6 || f->x > 6 || f->z < -14 || f->z > 4) return false;
      }
    *f = q3scene::floor_point(x, y, w, h);
    // The eye's ray to the floor point passes clear of the box's and the
    // frame's boxes and of the line (with a margin of a few pixels).
    const double e[3] = {q3scene::kEye.x, q3scene::kEye.y, q3scene::kEye.z};
    for (double t = 0; t <= 1; t += 1.0 / 512) {
      double q[3] = {e[0] + t * (f->x - e[0]), e[1] + t * (f->y - e[1]), e[2] + t * (f->z - e[2])};
      if (q[0] > -2.1 && q[0] < -0.9 && q[1] < 1.1 && q[2] > -0.6 && q[2] < 0.6) return false;
      if (q[0] > 0.9 && q[0] < 3.1 && q[1] < 2.1 && q[2] > -2.1 && q[2] < -1.9) return false;
    }
    // The frame stands edge-on to the light (both at z = -2) and the line
    // lies on the floor along z = 3.
    return std::fabs(f->z + 2) > 0.1 && std::fabs(f->z - 3) > 0.1;
  };
  const float rest = q3scene::kAmbient + q3scene::kDirectional;
  size_t compared = 0, shadowed = 0, rows = 0;
  std::vector<float> lit_off(w * h, -1e6f);
  for (std::uint32_t y = 6; y + 6 < h; y++) {
    for (std::uint32_t x = 6; x + 6 < w; x++) {
      TQ3Point3D f;
      if (!on_floor(x, y, &f)) continue;
      bool shade = box_shades(f), edge = false;
      for (int dy = -5; dy <= 5 && !edge; dy++)
        for (int dx = -5; dx <= 5 && !edge; dx++)
          edge = box_shades(q3scene::floor_point(x + dx, y + dy, w, h)) != shade;
      if (edge) continue;
      TQ3ColorRGB want = q3scene::floor_colour(f);
      if (shade)
        want = {q3scene::kFloorColour.r * rest, q3scene::kFloorColour.g * rest,
                q3scene::kFloorColour.b * rest};
      std::uint32_t px = p.at(x, y);
      int got = int(px & 255);
      EXPECT_NEAR(got, want.b * 255, 2) << x << "," << y << (shade ? " shadowed" : " lit");
      compared++;
      shadowed += shade;
      if (!shade) {
        // What the picture adds to the hand-worked colour changes by less
        // than 2 levels from a row to the next.
        float off = got - want.b * 255;
        lit_off[y * w + x] = off;
        float above = lit_off[(y - 1) * w + x];
        if (above > -1000) {
          EXPECT_LT(std::fabs(off - above), 2) << x << "," << y;
          rows++;
        }
      }
    }
  }
  // The comparison covers the floor, the box's shadow and its rows.
  EXPECT_GT(compared, 40000u);
  EXPECT_GT(shadowed, 500u);
  EXPECT_GT(rows, 30000u);
}

TEST_F(SceneTest, TheBoxShadesTheFloorOnlyWithShadowsOn) {
  std::uint32_t x, y;
  pixel_of(q3scene::kInShadow, &x, &y);
  Picture off = render(6), on = render(7);
  expect_colour(off.at(x, y), floor_at(x, y), 2, "unshadowed");
  // Without the point light: ambient and the directional light only.
  const float rest = q3scene::kAmbient + q3scene::kDirectional;
  const TQ3ColorRGB shaded = {q3scene::kFloorColour.r * rest, q3scene::kFloorColour.g * rest,
                              q3scene::kFloorColour.b * rest};
  expect_colour(on.at(x, y), shaded, 2, "shadowed");
  EXPECT_LT(on.at(x, y) & 255, off.at(x, y) & 255);
}

// The pixels showing the unlit frame's colour (1, 0.5, 0.25): their bounds,
// right and bottom exclusive; all 0 when none.
struct Bounds {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Bounds frame_bounds(const Picture &p) {
  Bounds b{int(p.width), int(p.height), 0, 0};
  for (std::uint32_t y = 0; y < p.height; y++)
    for (std::uint32_t x = 0; x < p.width; x++) {
      const std::uint32_t px = p.at(x, y);
      const int r = px >> 16 & 255, g = px >> 8 & 255, bl = px & 255;
      if (px >> 24 != 255 || r < 250 || std::abs(g - 128) > 3 || std::abs(bl - 64) > 3) continue;
      b.left = std::min(b.left, int(x));
      b.top = std::min(b.top, int(y));
      b.right = std::max(b.right, int(x) + 1);
      b.bottom = std::max(b.bottom, int(y) + 1);
    }
  return b.right > 0 ? b : Bounds{};
}

TEST_F(SceneTest, TheInteractiveAndTheKernelRendererFrameTheSceneAlike) {
  // The frame's outer square, x 1..3, y 0..2 at z = -2, projected by the
  // pinhole camera whose field of view spans the smaller side.
  const TQ3Point3D corners[4] = {{1, 0, -2}, {3, 0, -2}, {3, 2, -2}, {1, 2, -2}};
  const std::uint32_t sizes[][2] = {{400, 300}, {300, 400}, {300, 300}};
  for (const auto &size : sizes) {
    const std::uint32_t w = size[0], h = size[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Picture kernel, interactive;
    ASSERT_TRUE(q3scene::render(w, h, 5, &kernel));
    ASSERT_TRUE(q3scene::render_interactive(w, h, &interactive));
    ASSERT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const TQ3Point3D &c : corners) {
      float x, y;
      q3scene::project(c, w, h, &x, &y);
      left = std::min(left, x + 0.5f);
      right = std::max(right, x + 0.5f);
      top = std::min(top, y + 0.5f);
      bottom = std::max(bottom, y + 0.5f);
    }
    const Bounds k = frame_bounds(kernel), i = frame_bounds(interactive);
    ASSERT_GT(k.right - k.left, 20);
    ASSERT_GT(i.right - i.left, 20);
    const int pairs[4][2] = {
        {k.left, i.left}, {k.top, i.top}, {k.right, i.right}, {k.bottom, i.bottom}};
    const float analytic[4] = {left, top, right, bottom};
    for (int e = 0; e < 4; e++) {
      EXPECT_NEAR(pairs[e][0], pairs[e][1], 2) << "edge " << e << ": kernel against interactive";
      EXPECT_NEAR(pairs[e][0], analytic[e], 2) << "edge " << e << ": kernel against the pinhole";
    }
  }
}

} // namespace
