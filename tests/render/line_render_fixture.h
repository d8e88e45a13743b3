// What the line renderers' tests share: a kernel started with the modules a
// renderer needs, the current driver's slots pointed at a test's capturing
// functions, a camera looking down -z at the origin at 90 degrees on a
// 100 x 100 image, and the unit cube about the origin as six outward-facing
// quads. The primitives a test keeps are destroyed with the kernel.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "cv.h"
#include "image/id_driver.h"

namespace linetest {

inline const CtPoint kCorners[8] = {
    {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, 0.5f}};

class LineRenderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    for (CtPrim p : prims_) CvPrimitiveDestroy(p);
    ss_system_close();
  }
  // Starts the kernel with the modules, registered in their order.
  static void start(std::initializer_list<CtEntryQuery> modules) {
    ASSERT_EQ(ss_system_open(), 0u);
    for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
  }
  static void put(CtNat32 code, CtFunction f) {
    ASSERT_EQ(id_current_driver_slot(1, code, &f), 0u);
  }
  static void look_from(CtPoint from) {
    CtPoint to{0, 0, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetResolution(nullptr, 100, 100, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90), 0u);
    ASSERT_EQ(CvViewSetClipping(nullptr, 1, 100), 0u);
  }
  // The cube of kCorners as a mesh of six outward-facing quads.
  static CtPrim cube_mesh() {
    CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
    CtNat32 indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)kCorners);
    return CvPrimitiveCreateMeshOld(6, nverts, indices, 1, props, values);
  }
  void scene(std::vector<CtPrim> prims) {
    CtPref list = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CvPrimitiveListSet(list), 0u);
  }

  std::vector<CtPrim> prims_;
};

} // namespace linetest
