// Test support for the conversions of a pass (conversion_fixture.h).
#include "conversion_fixture.h"

#include <cstring>

namespace fronttest {

// The module is registered and initialised before new_renderer() runs. Each ASSERT returns from
// SetUp on failure, so later steps never run on a failed one. No pass is opened here; that is left
// to start().
void ConversionTest::SetUp() {
  FrontTest::SetUp();
  ASSERT_TRUE(register_front("CorvaneBrisa:Material"));
  ASSERT_EQ(Q3Corvane_BR_Initialise(), kQ3Success);
  renderer_ = new_renderer();
  Pixmap &p = pixmap(8, 6, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
  view_ = view(renderer_, camera(1.0f), p.context);
}

void ConversionTest::TearDown() {
  // A test that returns early from a failed ASSERT may leave its pass open, so it is ended here,
  // before the base class tears down.
  if (open_) end();
  FrontTest::TearDown();
}

void ConversionTest::start(TQ3GroupObject lights) {
  if (lights) Q3View_SetLightGroup(view_, lights);
  ASSERT_EQ(Q3View_StartRendering(view_), kQ3Success);
  // Reached only when the start succeeded, so TearDown never ends a pass that did not begin.
  open_ = true;
}

void ConversionTest::end() {
  open_ = false;
  EXPECT_EQ(Q3View_EndRendering(view_), kQ3ViewStatusDone);
}

Q3RendererPrivate *ConversionTest::record() const { return q3_private_of_renderer(renderer_); }

std::vector<CtPrim> ConversionTest::prims() const {
  std::vector<CtPrim> out;
  CtPref list = record()->material_state->primitives;
  if (!list) return out;
  // The list is a ring and the stored pointer is its last node. Stepping before reading gives
  // first-to-last order: with C stored in the ring A, B, C, the result is A, B, C.
  CtPref node = list;
  do {
    node = CvPrimitiveReferenceGetNext(node);
    out.push_back(CvPrimitiveReferenceGetPrim(node));
  } while (node != list);
  return out;
}

CtPrim ConversionTest::only_prim() const {
  std::vector<CtPrim> all = prims();
  EXPECT_EQ(all.size(), 1u);
  // EXPECT_EQ does not return, and back() on an empty vector is undefined, hence the null.
  return all.empty() ? nullptr : all.back();
}

// Taking d by reference matters: the property call in the first argument fills it before this body
// reads the pointer.
static void *prop(CtStatus status, const CtData &d) {
  EXPECT_EQ(status, 0u);
  return d.value.ptr;
}

std::vector<CtPoly> ConversionTest::polys(CtPrim prim) {
  std::vector<CtPoly> out;
  CtData d;
  CtPoly head = *(CtPoly *)prop(CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d), d);
  for (CtPoly p = head; p;) {
    out.push_back(p);
    p = *(CtPoly *)prop(CvPolygonGetProperty(prim, p, CV_PROP_POLY_NEXT, &d), d);
    // The walk ends on a null link or on return to the head; the size cap stops a ring that never
    // comes back to the head.
    if (p == head || out.size() > 100000) break;
  }
  return out;
}

std::vector<CtVert> ConversionTest::poly_verts(CtPrim prim, CtPoly poly) {
  std::vector<CtVert> out;
  CtData d;
  CtVref tail = *(CtVref *)prop(CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d), d);
  // Starts from the tail and steps first, so the tail's vertex comes out last.
  for (CtVref r = tail; r;) {
    r = CvVertexReferenceGetNext(r);
    out.push_back(CvVertexReferenceGetVert(r));
    if (r == tail || out.size() > 100000) break;
  }
  return out;
}

V3 ConversionTest::vert3(CtPrim prim, CtVert vert, CtProp p) {
  CtData d;
  const float *f = (const float *)prop(CvVertexGetProperty(prim, vert, p, &d), d);
  return f ? V3{f[0], f[1], f[2]} : V3{};
}

std::array<float, 2> ConversionTest::vert_uv(CtPrim prim, CtVert vert) {
  CtData d;
  const float *f =
      (const float *)prop(CvVertexGetProperty(prim, vert, CV_PROP_VERT_TEXCOORDS, &d), d);
  return f ? std::array<float, 2>{f[0], f[1]} : std::array<float, 2>{};
}

bool ConversionTest::has_prop(CtPrim prim, CtProp p) {
  // Offset 0 is a valid position, so only a negative result means absent.
  return CvContentsFindOffset(CvPrimitiveGetContents(prim), p) >= 0;
}

V3 ConversionTest::plane_normal(CtPrim prim, CtPoly poly) {
  CtData d;
  const float *f = (const float *)prop(CvPolygonGetProperty(prim, poly, CV_PROP_POLY_PLANE, &d), d);
  return f ? V3{f[0], f[1], f[2]} : V3{};
}

std::string ConversionTest::shader_name(CtMaterial material, CtShaderClass cls) {
  CtShader s = material ? CvMaterialGetShader(material, cls) : nullptr;
  CtString name = nullptr;
  // A null material, a missing shader, a failed enquiry and a null name all give the empty string.
  if (!s || CvShaderEnquire(s, nullptr, &name, nullptr, nullptr) != 0 || !name) return "";
  return name;
}

CtShader ConversionTest::shader(CtPrim prim, CtShaderClass cls) {
  CtMaterial m = prim ? CvPrimitiveGetMaterial(prim) : nullptr;
  return m ? CvMaterialGetShader(m, cls) : nullptr;
}

float ConversionTest::float_arg(CtShader s, const char *name) {
  CtData d;
  EXPECT_EQ(CvShaderGetArg(s, (CtString)name, &d), 0u) << name;
  return d.value.f32;
}

V3 ConversionTest::colour_arg(CtShader s, const char *name) {
  CtData d;
  EXPECT_EQ(CvShaderGetArg(s, (CtString)name, &d), 0u) << name;
  return {d.value.floats[0], d.value.floats[1], d.value.floats[2]};
}

CtNat32 ConversionTest::word_arg(CtShader s, const char *name) {
  CtData d;
  EXPECT_EQ(CvShaderGetArg(s, (CtString)name, &d), 0u) << name;
  return d.value.n32;
}

void *ConversionTest::pointer_arg(CtShader s, const char *name) {
  CtData d;
  EXPECT_EQ(CvShaderGetArg(s, (CtString)name, &d), 0u) << name;
  return d.value.ptr;
}

TQ3AttributeSet new_set(std::vector<TQ3Object> &keep) {
  TQ3AttributeSet set = Q3AttributeSet_New();
  // The handle is both stored and returned, with no extra reference taken.
  keep.push_back(set);
  return set;
}

} // namespace fronttest
