// The ray tracer's tests: the render fixture's kernel with the advanced
// shader library, the ray tracer and the A-buffer renderer started as
// well, and helpers for polygons with materials of their own.
#pragma once

#include <vector>

#include "render/rt_internal.h"
#include "render_fixture.h"

namespace rtest {

class RayTrace : public RenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static inline std::vector<CtMaterial> materials_;
  static inline std::vector<CtShader> shaders_;

  // A material of the colour with the named reflectance.
  static CtMaterial material(CtColour colour, const char *reflectance);
  // One polygon of n vertices with the material (null: none).
  static CtPrim polygon(const V3 *p, CtNat32 n, CtMaterial m);
  // An axis-aligned rectangle in the plane z = z (normal +z, or -z when
  // down).
  static CtPrim rect_z(float x0, float x1, float y0, float y1, float z, CtMaterial m,
                       bool down = false);
  static CtShader keep(CtShader shader);
  static void set_float_control(CtControl id, float value);
  static void set_nat_control(CtControl id, CtNat32 value);
  static CtNat32 nat_control(CtControl id);
};

} // namespace rtest
