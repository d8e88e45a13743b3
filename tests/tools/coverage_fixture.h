// Every renderer of the fully started kernel drawing into one small memory
// image of 48 x 32 pixels: an orthographic view 12 units wide looking down
// -z from (0, 0, 10), a white point light at the eye, one white matte
// material for the scene. A render reports which pixels differ from the
// backdrop (the colour most pixels have).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "full_start_fixture.h"

namespace cvtest {

constexpr int kWidth = 48, kHeight = 32;
constexpr CtNat8 kUntouched = 77; // the buffer before a render
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Box {
  int x0, x1, y0, y1;
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class CoverageTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    image_ = memory_target(pixels_, kWidth, kHeight, kUntouched);
    ASSERT_NE(image_, nullptr);
    CtData d;
    view_ = CvViewCreate();
    CtPoint from{0, 0, 10}, to{0, 0, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSet(view_), 0u);
    ASSERT_EQ(CvViewSetResolution(view_, kWidth, kHeight, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(view_, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 12), 0u);
    ASSERT_EQ(CvViewSetClipping(view_, 1, 30), 0u);
    // A white point light at the eye.
    lamp_ = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    ASSERT_NE(lamp_, nullptr);
    CvDataSetPoint(&d, &from);
    ASSERT_EQ(CvShaderSetArg(lamp_, (CtString) "location", &d), 0u);
    lights_ = CvShaderListCreate(1, &lamp_);
    ASSERT_EQ(CvLightListSet(lights_), 0u);
    material_ = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(material_, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    ASSERT_EQ(CvMaterialSetColour(material_, CtColour{1, 1, 1}), 0u);
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    CvLightListSet(nullptr);
    if (lights_) CvShaderReferenceDestroy(lights_, CV_TRUE);
    if (material_) CvMaterialDestroy(material_);
    CvViewSet(nullptr);
    if (view_) CvViewDestroy(view_);
    if (image_) CvImageDestroy(image_);
    FullStartTest::TearDown();
  }
  void set_scene(std::vector<CtPrim> prims) {
    CvPrimitiveListSet(nullptr);
    if (scene_) CvPrimitiveReferenceDestroy(scene_, CV_TRUE);
    for (CtPrim p : prims) {
      ASSERT_NE(p, nullptr);
      CvPrimitiveSetMaterial(p, material_);
    }
    scene_ = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
    ASSERT_EQ(CvPrimitiveListSet(scene_), 0u);
  }
  // Renders into a fresh buffer; answers the render's status. The colour
  // most pixels have is the backdrop (the scenes cover less than half).
  CtStatus render(CtExecute id) {
    std::fill(pixels_.begin(), pixels_.end(), kUntouched);
    const CtStatus status = CvExecute(id);
    std::map<std::array<CtNat8, 3>, int> counts;
    for (size_t i = 0; i < pixels_.size(); i += 3)
      counts[{pixels_[i], pixels_[i + 1], pixels_[i + 2]}]++;
    backdrop_ = std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                  return a.second < b.second;
                })->first;
    return status;
  }
  // A pixel the render drew.
  bool drawn(int x, int y) const {
    const CtNat8 *p = &pixels_[(y * kWidth + x) * 3];
    return p[0] != backdrop_[0] || p[1] != backdrop_[1] || p[2] != backdrop_[2];
  }
  // The drawn pixels of the last render.
  std::vector<bool> picture() const {
    std::vector<bool> out(kWidth * kHeight);
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) out[y * kWidth + x] = drawn(x, y);
    return out;
  }
  // How many pixels the render drew.
  int covered() const {
    int n = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) n += drawn(x, y);
    return n;
  }
  // The pixel box of world points, a pixel wider on each side.
  static Box box_of(std::initializer_list<CtPoint> points) {
    Box b{kWidth, -1, kHeight, -1};
    for (CtPoint p : points) {
      CtInt32 px[2];
      CvViewProjectWorldToImage(&p, px);
      b = {std::min(b.x0, px[0] - 1), std::max(b.x1, px[0] + 1), std::min(b.y0, px[1] - 1),
           std::max(b.y1, px[1] + 1)};
    }
    return b;
  }
  std::vector<CtNat8> pixels_;
  std::array<CtNat8, 3> backdrop_{};
  CtImage image_ = nullptr;
  CtView view_ = nullptr;
  CtShader lamp_ = nullptr;
  CtPref lights_ = nullptr, scene_ = nullptr;
  CtMaterial material_ = nullptr;
};

inline CtPrim polygon(const std::vector<float> &xyz,
                      CtPrim (*make)(CtNat32, CtNat32, CtProp *, CtData *)) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)xyz.data());
  return make((CtNat32)(xyz.size() / 3), 1, props, values);
}

inline bool line_renderer(CtExecute id) {
  return id == CV_EXECUTE_REN_WIREFRAME || id == CV_EXECUTE_REN_HIDDEN_LINE;
}

} // namespace cvtest
