// Camera conversion: the kernel image is enlarged until the camera's
// viewport is a sub-image of it, rendered at the draw context's size.
// Expectations are worked by hand from the viewport rectangle; the framing
// of a view angle camera is checked against what the interactive renderer
// draws through the same camera.
#include <algorithm>
#include <cmath>
#include <string>

#include "front_fixture.h"

using namespace fronttest;

namespace {

class CameraTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front());
    renderer_ = new_renderer();
    record_ = q3_private_of_renderer(renderer_);
    ASSERT_NE(record_, nullptr);
  }
  TQ3RendererObject renderer_ = nullptr;
  Q3RendererPrivate *record_ = nullptr;
};

const TQ3CameraPlacement kPlacement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};

} // namespace

TEST_F(CameraTest, ViewportsBecomeSubImagesOfAnEnlargedImage) {
  const float pi = 3.1415927410125732f;
  struct Case {
    const char *what;
    TQ3ObjectType type;
    TQ3CameraViewPort viewport;
    float a, b, c, d; // fov; or left, top, right, bottom; or distance, half width, half height
    CtNat32 width, height;
    CtNat32 resolution[2];
    CtNat32 sub_image[4];
    CtProj projection;
    double angle;
    float pixel_aspect;
  };
  const Case cases[] = {
      {"full view angle",
       kQ3CameraTypeViewAngleAspect,
       {{-1, 1}, 2, 2},
       pi / 3,
       0,
       0,
       0,
       640,
       480,
       {640, 480},
       {0, 639, 0, 479},
       CV_PROJ_PERSPECTIVE,
       60,
       1},
      {"top-right quarter",
       kQ3CameraTypeViewAngleAspect,
       {{0, 1}, 1, 1},
       pi / 3,
       0,
       0,
       0,
       640,
       480,
       {1280, 960},
       {640, 1279, 0, 479},
       CV_PROJ_PERSPECTIVE,
       60,
       1},
      // Viewport (-1, 0) 1 x 1, the bottom-left quarter: the same enlarged
      // square, entered at its lower left.
      {"bottom-left quarter",
       kQ3CameraTypeViewAngleAspect,
       {{-1, 0}, 1, 1},
       pi / 2,
       0,
       0,
       0,
       100,
       50,
       {200, 100},
       {0, 99, 50, 99},
       CV_PROJ_PERSPECTIVE,
       90,
       1},
      {"orthographic",
       kQ3CameraTypeOrthographic,
       {{-1, 1}, 2, 2},
       -2,
       1.5f,
       2,
       -1.5f,
       640,
       480,
       {640, 480},
       {0, 639, 0, 479},
       CV_PROJ_ORTHOGRAPHIC,
       3,
       1},
      // A view plane at distance 1 with half sizes 1: the window is the
      // square itself; angle 2 atan(1) = 90; pixels 0.75 as wide as high.
      {"view plane",
       kQ3CameraTypeViewPlane,
       {{-1, 1}, 2, 2},
       1,
       1,
       1,
       0,
       640,
       480,
       {640, 480},
       {0, 639, 0, 479},
       CV_PROJ_PERSPECTIVE,
       90,
       0.75f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TQ3CameraData common = {kPlacement, {1, 100}, c.viewport};
    TQ3CameraObject cam = nullptr;
    if (c.type == kQ3CameraTypeViewAngleAspect) {
      TQ3ViewAngleAspectCameraData data = {common, c.a, 1};
      cam = keep(Q3ViewAngleAspectCamera_New(&data));
    } else if (c.type == kQ3CameraTypeOrthographic) {
      TQ3OrthographicCameraData data = {common, c.a, c.b, c.c, c.d};
      cam = keep(Q3OrthographicCamera_New(&data));
    } else {
      TQ3ViewPlaneCameraData data = {common, c.a, c.b, c.c, 0, 0};
      cam = keep(Q3ViewPlaneCamera_New(&data));
    }
    record_->camera_state->image_width = c.width;
    record_->camera_state->image_height = c.height;
    ASSERT_EQ(q3_convert_camera(record_, cam), kQ3Success);
    // What the current kernel view now holds.
    CtNat32 w = 0, h = 0, window[4] = {};
    CtDouble aspect = 0, angle = 0, hither = 0, yon = 0;
    CtPoint from, to;
    CtVector up;
    CtProj projection = 0;
    ASSERT_EQ(CvViewGetResolution(nullptr, &w, &h, &aspect), 0u);
    ASSERT_EQ(CvViewGetSubImage(nullptr, window), 0u);
    ASSERT_EQ(CvViewGetPinhole(nullptr, &from, &to, &up, &projection, &angle), 0u);
    ASSERT_EQ(CvViewGetClipping(nullptr, &hither, &yon), 0u);
    EXPECT_EQ(w, c.resolution[0]);
    EXPECT_EQ(h, c.resolution[1]);
    for (int k = 0; k < 4; k++) EXPECT_EQ(window[k], c.sub_image[k]) << k;
    EXPECT_EQ(projection, c.projection);
    EXPECT_NEAR(angle, c.angle, 1e-4);
    EXPECT_NEAR(aspect, c.pixel_aspect, 1e-6);
    EXPECT_EQ(hither, 1.0);
    EXPECT_EQ(yon, 100.0);
    EXPECT_EQ(from.z, 10.0f);
    EXPECT_EQ(up.y, 1.0f);
  }
}

TEST_F(CameraTest, CamerasThatCannotBeConvertedPostTheCameraError) {
  record_->camera_state->image_width = 640;
  record_->camera_state->image_height = 480;
  // Viewports too small to fit: the enlarged image would need more than
  // 2^32 pixels across (the 3D system refuses empty ones itself).
  TQ3CameraData thin = {kPlacement, {1, 100}, {{-1, 1}, 1e-30f, 2}};
  TQ3CameraData flat = {kPlacement, {1, 100}, {{-1, 1}, 2, 1e-30f}};
  TQ3CameraData full = {kPlacement, {1, 100}, {{-1, 1}, 2, 2}};
  TQ3ViewAngleAspectCameraData angle = {thin, 1, 1};
  TQ3OrthographicCameraData ortho = {flat, -1, 1, 1, -1};
  TQ3ViewPlaneCameraData plane = {full, 1, 1e-30f, 1, 0, 0};
  TQ3PointData point = {{0, 0, 0}, nullptr};
  struct Case {
    const char *what;
    TQ3Object object;
  };
  const Case cases[] = {{"thin view angle", keep(Q3ViewAngleAspectCamera_New(&angle))},
                        {"flat orthographic", keep(Q3OrthographicCamera_New(&ortho))},
                        {"thin view plane", keep(Q3ViewPlaneCamera_New(&plane))},
                        {"not a camera", keep(Q3Point_New(&point))}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Q3Error_Get(nullptr);
    EXPECT_EQ(q3_convert_camera(record_, c.object), kQ3Failure);
    EXPECT_EQ(Q3Error_Get(nullptr), -28392);
  }
}

TEST_F(CameraTest, AViewAngleCameraFramesAsTheInteractiveRendererDraws) {
  // A view angle aspect camera as every 3D view makes one: field of view
  // 1 radian, aspect = width / height. A square of side 4 at the origin,
  // unlit, drawn by the interactive renderer; its corners projected through
  // the kernel view the camera converts to land on the drawn square's edges.
  const std::uint32_t sizes[][2] = {{400, 300}, {300, 400}, {300, 300}};
  for (const auto &size : sizes) {
    const std::uint32_t w = size[0], h = size[1];
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    TQ3ViewAngleAspectCameraData data = {};
    data.cameraData.placement = kPlacement;
    data.cameraData.range = {1, 100};
    data.cameraData.viewPort = {{-1, 1}, 2, 2};
    data.fov = 1.0f;
    data.aspectRatioXToY = float(w) / float(h);
    TQ3CameraObject cam = keep(Q3ViewAngleAspectCamera_New(&data));

    Pixmap &drawn = pixmap(w, h, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v =
        view(keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive)), cam, drawn.context);
    TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());
    TQ3Vertex3D corners[4] = {
        {{-2, -2, 0}, nullptr}, {{2, -2, 0}, nullptr}, {{2, 2, 0}, nullptr}, {{-2, 2, 0}, nullptr}};
    TQ3PolygonData square = {4, corners, nullptr};
    TQ3GeometryObject polygon = keep(Q3Polygon_New(&square));
    ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
    do {
      Q3Object_Submit(unlit, v);
      Q3Object_Submit(polygon, v);
    } while (Q3View_EndRendering(v) == kQ3ViewStatusRetraverse);
    int left = int(w), top = int(h), right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < h; y++)
      for (std::uint32_t x = 0; x < w; x++)
        if (drawn.word(x, y) >> 24 != 0) {
          left = std::min(left, int(x));
          top = std::min(top, int(y));
          right = std::max(right, int(x) + 1);
          bottom = std::max(bottom, int(y) + 1);
        }
    ASSERT_GT(right - left, 10);

    record_->camera_state->image_width = w;
    record_->camera_state->image_height = h;
    ASSERT_EQ(q3_convert_camera(record_, cam), kQ3Success);
    CtPoint low = {-2, -2, 0}, high = {2, 2, 0};
    CtInt32 a[2] = {}, b[2] = {};
    ASSERT_EQ(CvViewProjectWorldToImage(&low, a), 0u);
    ASSERT_EQ(CvViewProjectWorldToImage(&high, b), 0u);
    // The kernel's pixels; its rows may run either way.
    EXPECT_NEAR(std::min(a[0], b[0]), left, 2);
    EXPECT_NEAR(std::max(a[0], b[0]) + 1, right, 2);
    EXPECT_NEAR(std::min(a[1], b[1]), top, 2);
    EXPECT_NEAR(std::max(a[1], b[1]) + 1, bottom, 2);
    // Centred: the same margins on both sides.
    EXPECT_NEAR(left, int(w) - right, 1);
    EXPECT_NEAR(top, int(h) - bottom, 1);
  }
}
