// Test support for the renderer front end: a 3D system and a registered
// renderer class per test, a clock the test moves, an idle-progress method
// that records its calls and can cancel, and pixmap draw contexts, cameras
// and views to render with.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/ss_clock.h"
#include "core/ss_rand.h"
#include "q3_front.h"

namespace fronttest {

constexpr const char *kClassName = "CorvaneBrisa:Renderer";
constexpr const char *kNickname = "Corvane Brisa Renderer 1.48"; // 27 characters

// The kernel clock of the tests: answers now, then moves on by step.
struct TestClock {
  CtNat32 now = 10000;
  CtNat32 step = 0;
};
TestClock &test_clock();

// Calls of the view's idle-progress method; the call with index cancel_at
// (0 = the first) and every later one answer failure.
struct Progress {
  std::vector<std::pair<TQ3Uns32, TQ3Uns32>> calls;
  int cancel_at = -1;
};
Progress &progress();

// A pixmap and its pixels.
struct Pixmap {
  std::vector<CtNat8> bytes;
  TQ3Uns32 width = 0, height = 0, row_bytes = 0, pixel_size = 0;
  TQ3DrawContextObject context = nullptr;
  CtNat32 word(TQ3Uns32 x, TQ3Uns32 y) const; // a 32-bit pixel
};

class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers as the filter does, with an optional material class.
  bool register_front(const char *material_class = nullptr);
  TQ3RendererObject new_renderer();
  // A pixmap context; with clear, cleared to argb; bytes start as fill.
  Pixmap &pixmap(TQ3Uns32 width, TQ3Uns32 height, TQ3PixelType type, bool clear, TQ3ColorARGB argb,
                 CtNat8 fill = 0);
  // A view angle aspect camera 10 above the origin looking down -z, with
  // the given viewport and aspect.
  TQ3CameraObject camera(float fov, TQ3CameraViewPort viewport = {{-1, 1}, 2, 2},
                         float aspect = 4.0f / 3.0f);
  // A view with this renderer, camera and context and the recording
  // idle-progress method.
  TQ3ViewObject view(TQ3RendererObject renderer, TQ3CameraObject camera,
                     TQ3DrawContextObject context);
  // Keeps an object until the test ends.
  TQ3Object keep(TQ3Object object);

  std::vector<TQ3Object> objects_;
  std::vector<Pixmap *> pixmaps_;
};

} // namespace fronttest
