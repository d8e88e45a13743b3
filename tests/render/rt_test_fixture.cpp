/*
 * Extends the base fixture's running kernel with three more modules and keeps the materials and
 * shaders that ray tracing tests make. The helpers build polygons and set controls, and what
 * material and keep record is destroyed in TearDown. The base SetUp must run first and the base
 * TearDown last, since they open and close the kernel.
 */
#include "rt_test_fixture.h"

namespace rtest {

void RayTrace::SetUp() {
  RenderTest::SetUp();
  ASSERT_EQ(ss_module_register(ba_module_query), 0u);
  ASSERT_EQ(ss_module_register(rt_module_query), 0u);
  ASSERT_EQ(ss_module_register(ar_module_query), 0u);
  // A second initialise call, for the modules registered after the base fixture's own.
  ASSERT_EQ(ss_modules_initialise(), 0u);
  posted().clear();
}

void RayTrace::TearDown() {
  // Background and scene are unset before the shaders and materials they may use are destroyed.
  CvBackgroundSet(nullptr);
  CvPrimitiveListSet(nullptr);
  for (CtShader s : shaders_) CvShaderDestroy(s);
  shaders_.clear();
  for (CtMaterial m : materials_) CvMaterialDestroy(m);
  materials_.clear();
  RenderTest::TearDown();
}

CtMaterial RayTrace::material(CtColour colour, const char *reflectance) {
  CtMaterial m = CvMaterialCreate();
  EXPECT_NE(m, nullptr);
  materials_.push_back(m);
  EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, reflectance), 0u);
  EXPECT_EQ(CvMaterialSetColour(m, colour), 0u);
  return m;
}

CtPrim RayTrace::polygon(const V3 *p, CtNat32 n, CtMaterial m) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)p);
  CtPrim prim = CvPrimitiveCreatePolygon(n, 1, props, values);
  EXPECT_NE(prim, nullptr);
  if (m) {
    EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
  }
  return prim;
}

CtPrim RayTrace::rect_z(float x0, float x1, float y0, float y1, float z, CtMaterial m, bool down) {
  V3 up[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  // Same corners in the opposite winding, which turns the normal to -z, given x0 < x1 and y0 < y1.
  V3 dn[4] = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
  return polygon(down ? dn : up, 4, m);
}

CtShader RayTrace::keep(CtShader shader) {
  EXPECT_NE(shader, nullptr);
  // Lights passed to set_lights must not come through here too, or both TearDowns would destroy
  // them.
  if (shader) shaders_.push_back(shader);
  return shader;
}

void RayTrace::set_float_control(CtControl id, float value) {
  CtData d;
  CvDataSetFloat(&d, value);
  ASSERT_EQ(CvControlSet(id, &d), 0u);
}

void RayTrace::set_nat_control(CtControl id, CtNat32 value) {
  CtData d;
  CvDataSetNat32(&d, value);
  ASSERT_EQ(CvControlSet(id, &d), 0u);
}

CtNat32 RayTrace::nat_control(CtControl id) {
  CtData d;
  EXPECT_EQ(CvControlGet(id, &d), 0u);
  return d.value.n32;
}

} // namespace rtest
