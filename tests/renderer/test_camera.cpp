// Camera conversion: the kernel image is enlarged until the camera's
// viewport is a sub-image of it, rendered at the draw context's size.
// Expectations are worked by hand from the viewport rectangle.
#include <cmath>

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
