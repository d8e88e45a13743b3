/*
 * Starts and stops the whole kernel around a test and supplies small things to render: a view, a
 * one-square scene and an image in memory. SetUp only closes the system and clears the log; the
 * test, or a derived fixture, calls full_start when it wants the kernel running. The builders
 * answer null on failure after undoing what they made, and otherwise leave the result to the
 * caller to destroy.
 */
#include "full_start_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "interp/ci_interp.h"

namespace cvtest {

void FullStartTest::SetUp() {
  ss_system_close();
  clear_log();
}

void FullStartTest::TearDown() { in_kernel_stop(); }

// The recorder goes in between opening and starting, so messages from the start itself are caught.
CtStatus FullStartTest::full_start() {
  EXPECT_EQ(ss_system_open(), 0u);
  install_recorder();
  start_status = in_kernel_start();
  return start_status;
}

void InterpreterTest::SetUp() {
  FullStartTest::SetUp();
  ASSERT_EQ(full_start(), 0u);
  ASSERT_EQ(CvDriverSet(CvDriverRegister(cn_driver_query)), 0u);
  // Drops the start-up messages, leaving the log to the test.
  clear_log();
}

CtStatus InterpreterTest::process(const std::string &path, std::string *printed) {
  FILE *f = fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return CV_STATUS_FAILED;
  // Capturing begins only after the file is known to be open, so the early return cannot leave it
  // running.
  if (printed) testing::internal::CaptureStdout();
  const CtStatus status = ci_process_file(path.c_str(), f);
  if (printed) *printed = testing::internal::GetCapturedStdout();
  fclose(f);
  return status;
}

CtView FullStartTest::small_view() {
  CtView view = CvViewCreate();
  if (!view) return nullptr;
  CtPoint from{0, 0, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  // Any non-zero status ends the chain and leads to the clean-up.
  if (CvViewSet(view) || CvViewSetResolution(view, 32, 24, 1.0) ||
      CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40) ||
      CvViewSetClipping(view, 1, 30)) {
    CvViewSet(nullptr);
    CvViewDestroy(view);
    return nullptr;
  }
  return view;
}

CtPref FullStartTest::square_scene() {
  static const float square[12] = {-3, -3, 0, 3, -3, 0, 3, 3, 0, -3, 3, 0};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)square);
  CtPrim floor = CvPrimitiveCreatePolygon(4, 1, props, values);
  if (!floor) return nullptr;
  CtPref scene = CvPrimitiveListCreate(1, &floor);
  if (!scene || CvPrimitiveListSet(scene)) {
    // Once the list exists, destroying it with CV_TRUE takes the square along; before that the
    // square must be destroyed by itself.
    if (scene)
      CvPrimitiveReferenceDestroy(scene, CV_TRUE);
    else
      CvPrimitiveDestroy(floor);
    return nullptr;
  }
  return scene;
}

CtImage FullStartTest::memory_target(std::vector<CtNat8> &pixels, int width, int height,
                                     CtNat8 fill) {
  // The image points into this vector, which must not be resized or destroyed while the image is
  // in use.
  pixels.assign((size_t)width * (size_t)height * 3, fill);
  CtImage image = CvImageCreate();
  if (!image) return nullptr;
  image->width = (CtNat32)width, image->height = (CtNat32)height, image->pixels = pixels.data();
  image->stride = width * 3;
  image->x0 = 0, image->x1 = width - 1, image->y0 = 0, image->y1 = height - 1;
  CtData d;
  CvDataSetGenericPtr(&d, image);
  if (CvDriverSet(CvDriverFindFromName("cvdrvimg")) || CvControlSet(CV_CONTROL_DRIVER_IMAGE, &d)) {
    CvImageDestroy(image);
    return nullptr;
  }
  return image;
}

const RenderExecute kRenderExecutes[9] = {
    {"preview", CV_EXECUTE_REN_PREVIEW},
    {"full", CV_EXECUTE_REN_FULL},
    {"flat", CV_EXECUTE_REN_FLAT},
    {"gouraud", CV_EXECUTE_REN_GOURAUD},
    {"phong", CV_EXECUTE_REN_PHONG},
    {"ray-traced preview", CV_EXECUTE_REN_RTPREVIEW},
    {"ray-traced full", CV_EXECUTE_REN_RTFULL},
    {"wireframe", CV_EXECUTE_REN_WIREFRAME},
    {"hidden line", CV_EXECUTE_REN_HIDDEN_LINE},
};

// had_ tells a variable that was unset from one set to empty. The old value is copied before
// setenv can invalidate it; a null value unsets the variable.
ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name) {
  const char *old = getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

} // namespace cvtest
