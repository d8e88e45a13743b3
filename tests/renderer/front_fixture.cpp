// Test support for the renderer front end (front_fixture.h).
#include "front_fixture.h"

#include <cstring>

namespace fronttest {

// The function-local static is one clock for the whole process, so the step or time a test sets
// here is what the kernel reads through read_test_clock.
TestClock &test_clock() {
  static TestClock clock;
  return clock;
}

// Answers the time before moving it on: with now 10000 and step 500, two reads give 10000 and
// 10500. With step 0 the time stands still.
static CtNat32 read_test_clock() {
  TestClock &c = test_clock();
  CtNat32 now = c.now;
  c.now += c.step;
  return now;
}

Progress &progress() {
  static Progress p;
  return p;
}

static TQ3Status record_progress(TQ3ViewObject, const void *, TQ3Uns32 current,
                                 TQ3Uns32 completed) {
  Progress &p = progress();
  p.calls.push_back({current, completed});
  // The call is already recorded, so the size is its index plus one: cancel_at 0 fails the first
  // call (1 > 0), cancel_at 2 lets two pass. A negative value never cancels.
  return p.cancel_at >= 0 && (int)p.calls.size() > p.cancel_at ? kQ3Failure : kQ3Success;
}

CtNat32 Pixmap::word(TQ3Uns32 x, TQ3Uns32 y) const {
  CtNat32 w;
  // Holds only for 32-bit pixels inside the pixmap; neither is checked. Copying the bytes avoids
  // any demand on their alignment.
  std::memcpy(&w, bytes.data() + (size_t)y * row_bytes + (size_t)x * 4, 4);
  return w;
}

void FrontTest::SetUp() {
  ASSERT_EQ(Q3Initialize(), kQ3Success);
  Q3Testing_SetVersion(1, 5);
  test_clock() = TestClock();
  ss_clock_set_source(read_test_clock);
  ss_rand_seed(1);
  progress() = Progress();
  Q3Error_Get(nullptr);
}

void FrontTest::TearDown() {
  // Newest first, so a view goes before the camera and context it was given. The pixmaps follow,
  // because their contexts point into their bytes.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) Q3Object_Dispose(*it);
  for (Pixmap *p : pixmaps_) delete p;
  q3_unregister_class();
  Q3Testing_SetVersion(1, 5);
  Q3Exit();
  ss_clock_set_source(nullptr);
}

bool FrontTest::register_front(const char *material_class) {
  return q3_register_class(kClassName, kNickname, kNickname, material_class) == 1;
}

TQ3RendererObject FrontTest::new_renderer() {
  return keep(Q3Renderer_NewFromType(Q3Corvane_BR_GetRendererType()));
}

Pixmap &FrontTest::pixmap(TQ3Uns32 width, TQ3Uns32 height, TQ3PixelType type, bool clear,
                          TQ3ColorARGB argb, CtNat8 fill) {
  // Allocated singly so that the returned reference stays valid while pixmaps_ grows. The bytes
  // must not be resized once the context below has their address.
  Pixmap *p = new Pixmap;
  pixmaps_.push_back(p);
  p->width = width;
  p->height = height;
  p->pixel_size = type == kQ3PixelTypeRGB24                                 ? 24
                  : type == kQ3PixelTypeRGB32 || type == kQ3PixelTypeARGB32 ? 32
                                                                            : 16;
  p->row_bytes = width * p->pixel_size / 8;
  p->bytes.assign((size_t)p->row_bytes * height, fill);
  TQ3PixmapDrawContextData data = {};
  data.drawContextData.clearImageMethod = clear ? kQ3ClearMethodWithColor : kQ3ClearMethodNone;
  data.drawContextData.clearImageColor = argb;
  data.pixmap = {p->bytes.data(), width, height,          p->row_bytes,
                 p->pixel_size,   type,  kQ3EndianLittle, kQ3EndianLittle};
  p->context = keep(Q3PixmapDrawContext_New(&data));
  return *p;
}

TQ3CameraObject FrontTest::camera(float fov, TQ3CameraViewPort viewport, float aspect) {
  TQ3ViewAngleAspectCameraData data = {};
  data.cameraData.placement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
  data.cameraData.range = {1, 100};
  data.cameraData.viewPort = viewport;
  data.fov = fov;
  data.aspectRatioXToY = aspect;
  return keep(Q3ViewAngleAspectCamera_New(&data));
}

TQ3ViewObject FrontTest::view(TQ3RendererObject renderer, TQ3CameraObject camera,
                              TQ3DrawContextObject context) {
  TQ3ViewObject v = keep(Q3View_New());
  Q3View_SetRenderer(v, renderer);
  Q3View_SetCamera(v, camera);
  Q3View_SetDrawContext(v, context);
  Q3View_SetIdleProgressMethod(v, record_progress, nullptr);
  return v;
}

TQ3Object FrontTest::keep(TQ3Object object) {
  EXPECT_NE(object, nullptr);
  // A null fails the test but does not stop it, and is left out so that TearDown disposes only
  // real objects. A kept object must not be disposed by the test as well.
  if (object) objects_.push_back(object);
  return object;
}

} // namespace fronttest
