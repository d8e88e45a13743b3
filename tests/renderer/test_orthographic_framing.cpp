// An orthographic camera frames the picture alike in the kernel renderer,
// the interactive renderer and picking: the camera box's shorter side
// spans the picture's shorter side at one scale both ways (a box of
// -2..2 x -2..2 at 160 x 120: 30 pixels a unit, so a square of -1..1 is
// 60 x 60 pixels, centred).
#include <algorithm>
#include <string>

#include "front_fixture.h"

using namespace fronttest;

namespace {

class OrthographicFraming : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front());
  }
  TQ3CameraObject box_camera(float half) {
    TQ3OrthographicCameraData data = {};
    data.cameraData.placement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
    data.cameraData.range = {1, 100};
    data.cameraData.viewPort = {{-1, 1}, 2, 2};
    data.left = -half, data.right = half, data.top = half, data.bottom = -half;
    return keep(Q3OrthographicCamera_New(&data));
  }
  // The unlit square -1..1 at z = 0, submitted to the view.
  void submit_square(TQ3ViewObject v) {
    if (!unlit_) {
      unlit_ = keep(Q3NULLIllumination_New());
      TQ3Vertex3D corners[4] = {{{-1, -1, 0}, nullptr},
                                {{1, -1, 0}, nullptr},
                                {{1, 1, 0}, nullptr},
                                {{-1, 1, 0}, nullptr}};
      TQ3PolygonData square = {4, corners, nullptr};
      square_ = keep(Q3Polygon_New(&square));
    }
    Q3Object_Submit(unlit_, v);
    Q3Object_Submit(square_, v);
  }
  // Which pixels the renderer covers (alpha at least half).
  std::vector<bool> coverage(TQ3RendererObject renderer, TQ3CameraObject cam, TQ3Uns32 w,
                             TQ3Uns32 h) {
    Pixmap &p = pixmap(w, h, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v = view(renderer, cam, p.context);
    EXPECT_EQ(Q3View_StartRendering(v), kQ3Success);
    do {
      submit_square(v);
    } while (Q3View_EndRendering(v) == kQ3ViewStatusRetraverse);
    std::vector<bool> covered(w * h);
    for (TQ3Uns32 y = 0; y < h; y++)
      for (TQ3Uns32 x = 0; x < w; x++) covered[y * w + x] = (p.word(x, y) >> 24) >= 128;
    return covered;
  }
  TQ3ShaderObject unlit_ = nullptr;
  TQ3GeometryObject square_ = nullptr;
};

struct Box {
  int left, top, right, bottom; // right and bottom exclusive
};

Box bounds(const std::vector<bool> &covered, int w, int h) {
  Box b = {w, h, 0, 0};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (covered[y * w + x]) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

} // namespace

TEST_F(OrthographicFraming, BothRenderersAndPicksShowTheSquareAlike) {
  const TQ3Uns32 sizes[][2] = {{160, 120}, {120, 160}, {100, 100}};
  for (const auto &size : sizes) {
    const int w = (int)size[0], h = (int)size[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    TQ3CameraObject cam = box_camera(2);
    // Pixels a unit: the shorter side over the box's 4 units.
    const int side = std::min(w, h) / 2;
    const Box want = {(w - side) / 2, (h - side) / 2, (w + side) / 2, (h + side) / 2};
    const std::vector<bool> kernel = coverage(new_renderer(), cam, w, h);
    const std::vector<bool> interactive =
        coverage(keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive)), cam, w, h);
    for (const auto *pic : {&kernel, &interactive}) {
      SCOPED_TRACE(pic == &kernel ? "kernel" : "interactive");
      const Box b = bounds(*pic, w, h);
      EXPECT_NEAR(b.left, want.left, 1);
      EXPECT_NEAR(b.top, want.top, 1);
      EXPECT_NEAR(b.right, want.right, 1);
      EXPECT_NEAR(b.bottom, want.bottom, 1);
    }
    // Picks at pixel centres of a grid, away from the square's edges,
    // hit where the kernel drew the square.
    Pixmap &p = pixmap(w, h, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v =
        view(keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive)), cam, p.context);
    int picked = 0, disagree = 0;
    for (int y = 2; y < h; y += 7)
      for (int x = 3; x < w; x += 7) {
        const bool near_edge = std::abs(x - want.left) < 2 || std::abs(x + 1 - want.right) < 2 ||
                               std::abs(y - want.top) < 2 || std::abs(y + 1 - want.bottom) < 2;
        if (near_edge) continue;
        TQ3WindowPointPickData data{{kQ3PickSortNone, 0x3F, 0}, {x + 0.5f, y + 0.5f}, 0.0f, 0.0f};
        TQ3PickObject pick = Q3WindowPointPick_New(&data);
        ASSERT_EQ(Q3View_StartPicking(v, pick), kQ3Success);
        do {
          submit_square(v);
        } while (Q3View_EndPicking(v) == kQ3ViewStatusRetraverse);
        TQ3Uns32 hits = 0;
        EXPECT_EQ(Q3Pick_GetNumHits(pick, &hits), kQ3Success);
        Q3Object_Dispose(pick);
        picked += hits > 0;
        disagree += (hits > 0) != kernel[y * w + x];
      }
    EXPECT_GT(picked, 10);
    EXPECT_EQ(disagree, 0);
  }
}
