// The radiosity tests' kernel: the renderer tests' modules with the
// radiosity shaders, the ray tracer, the A-buffer renderer and the solver
// started too; helpers for rooms of quadrilaterals, lights and controls,
// and for reading the solution back.
#pragma once

#include <vector>

#include "radiosity/rp_internal.h"
#include "render_fixture.h"

namespace radtest {

using rtest::V3;

class RadiosityTest : public rtest::RenderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A one-sided quadrilateral (normal by the right-hand rule), with a
  // matte material of diffuse factor kd when kd >= 0, else none.
  static CtPrim quad(V3 a, V3 b, V3 c, V3 d, float kd = -1);
  // The six inward-facing walls of the box [0, s]^3, each of diffuse kd.
  static std::vector<CtPrim> room(float s, float kd);
  // The same six walls as one mesh primitive (no material).
  static CtPrim room_mesh(float s);
  static CtShader point_light(V3 at, float power);
  static CtShader area_light(CtPrim geometry, float unshot);

  static void set_nat(CtControl id, CtNat32 v);
  static void set_float(CtControl id, float v);
  static CtNat32 get_nat(CtControl id);
  static float get_float(CtControl id);
  // Keep the counts a test sets from being recomputed from the quality.
  static void fix_counts(CtNat32 patches, CtNat32 sources, CtNat32 elements);

  // The colour of the solution's vertex at p (within 1e-5); black with a
  // failure when there is none.
  static CtColour colour_at(V3 p);
  // The numbers posted by the radiosity module, in order.
  static std::vector<CtInt32> radiosity_numbers();

  static inline std::vector<CtMaterial> materials_;
};

} // namespace radtest
