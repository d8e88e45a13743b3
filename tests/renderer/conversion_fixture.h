// Test support for the conversions of a pass: a renderer drawing into a
// small pixmap, a pass held open so that the kernel primitives, materials
// and lights it made can be read before the pass ends, and readers of
// what the kernel holds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "front_fixture.h"

namespace fronttest {

using V3 = std::array<float, 3>;

class ConversionTest : public FrontTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a pass (lights: a light group or null).
  void start(TQ3GroupObject lights = nullptr);
  // Ends the open pass.
  void end();
  Q3RendererPrivate *record() const;
  // The primitives of the pass, oldest first.
  std::vector<CtPrim> prims() const;
  CtPrim only_prim() const; // the one primitive (a failure otherwise)

 public:
  // Kernel readers.
  static std::vector<CtPoly> polys(CtPrim prim);
  static std::vector<CtVert> poly_verts(CtPrim prim, CtPoly poly);
  static V3 vert3(CtPrim prim, CtVert vert, CtProp prop);
  static std::array<float, 2> vert_uv(CtPrim prim, CtVert vert);
  static bool has_prop(CtPrim prim, CtProp prop);
  static V3 plane_normal(CtPrim prim, CtPoly poly);
  // A material's shader of a class: its prototype name ("" when none).
  static std::string shader_name(CtMaterial material, CtShaderClass cls);
  static CtShader shader(CtPrim prim, CtShaderClass cls);
  static float float_arg(CtShader shader, const char *name);
  static V3 colour_arg(CtShader shader, const char *name);
  static CtNat32 word_arg(CtShader shader, const char *name);
  static void *pointer_arg(CtShader shader, const char *name);

 protected:
  TQ3RendererObject renderer_ = nullptr;
  TQ3ViewObject view_ = nullptr;
  bool open_ = false;
};

// Attribute sets made for a test and disposed with it.
TQ3AttributeSet new_set(std::vector<TQ3Object> &keep);

} // namespace fronttest
