// The shading pipeline: binding, loading a point, the order of the
// material's shaders, the alpha rule, clamping, sides; and one point shaded
// end to end.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>

#include "polygon_walk.h"
#include "shading_fixture.h"
#include "si_bind.h"
#include "image/id_image.h"

using namespace shtest;

namespace {

struct Vertex {
  CtPoint world;
  CtVector normal;
};

// A triangle in the plane z = 0 facing +z; normals optional.
CtPrim triangle(const CtPoint (&pts)[3], const CtVector *normal = nullptr) {
  CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
  CtData values[2];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts);
  CtVector normals[3];
  if (normal) {
    for (CtVector &n : normals) n = *normal;
    CvDataSetFloatPtr(&values[1], (CtFloat *)normals);
  }
  return CvPrimitiveCreatePolygon(3, normal ? 2 : 1, props, values);
}

// The vertex whose world position is p.
CtVert vertex_at(CtPrim prim, CtPoint p) {
  CtData d;
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d);
  CtVert first = *(CtVert *)d.value.ptr, v = first;
  do {
    CvVertexGetProperty(prim, v, CV_PROP_VERT_WORLD, &d);
    const CtFloat *w = (const CtFloat *)d.value.ptr;
    if (w[0] == p.x && w[1] == p.y && w[2] == p.z) return v;
    CvVertexGetProperty(prim, v, CV_PROP_VERT_NEXT, &d);
    v = *(CtVert *)d.value.ptr;
  } while (v && v != first);
  return nullptr;
}

struct Scene {
  CtPrim prim = nullptr;
  CtMaterial material = nullptr;
  CtShader colour = nullptr;
  ~Scene() {
    if (prim) CvPrimitiveDestroy(prim);
    if (material) CvMaterialDestroy(material);
  }
};

// A material of probe shaders on a triangle through (2, 3, 0).
void probe_scene(Scene &s) {
  const CtPoint pts[3] = {{2, 3, 0}, {6, 3, 0}, {2, 7, 0}};
  s.prim = triangle(pts);
  ASSERT_NE(s.prim, nullptr);
  s.material = CvMaterialCreate();
  CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_COLOUR, "probe");
  CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_REFLECTANCE, "probe");
  CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_TRANSPARENCY, "probe");
  CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_DISPLACEMENT, "probe");
  s.colour = CvMaterialGetShader(s.material, CV_SHADER_CLASS_COLOUR);
  CvPrimitiveSetMaterial(s.prim, s.material);
}

} // namespace

TEST_F(ShadingTest, PipelineRunsShadersInItsFixedOrder) {
  Scene s;
  probe_scene(s);
  CtShader ts = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  CtShader fg = CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "probe");
  CvPrimitiveSetTextureSpace(s.prim, ts);
  CvForegroundSet(fg);
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  calls().clear();
  si_shade_vertex(s.prim, vertex_at(s.prim, {2, 3, 0}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"texture space", "displacement", "transparency",
                                               "colour", "reflectance", "foreground"}));
  EXPECT_FLOAT_EQ(G()->s, 0.5f); // the texture space ran: 2 / 4
  EXPECT_FLOAT_EQ(G()->t, 0.75f);
  // Preview and full modes bind the same shaders here; mode 1 runs only the
  // reflectance over the average colour.
  si_shade_set_render_mode(1);
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  calls().clear();
  si_shade_vertex(s.prim, vertex_at(s.prim, {2, 3, 0}));
  EXPECT_EQ(calls(), std::vector<std::string>{"reflectance"});
  CvForegroundSet(nullptr);
  CvShaderDestroy(fg);
  CvShaderDestroy(ts);
}

TEST_F(ShadingTest, AlphaDecidesWhetherColourRunsAndScalesTheResult) {
  struct Case {
    CtFloat alpha;
    CtColour to_in;
    bool colour_runs;
    CtColour co, to;
  };
  const Case cases[] = {
      {0.0f, {0.5f, 0.5f, 0.5f}, false, {0, 0, 0}, {0, 0, 0}},
      {-1.0f, {0.5f, 0.5f, 0.5f}, false, {0, 0, 0}, {0, 0, 0}},
      {0.5f, {0.5f, 0.5f, 0.5f}, true, {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}},
      {1.0f, {0.5f, 0.25f, 0.0f}, true, {1, 1, 1}, {0.5f, 0.25f, 0.0f}},
  };
  Scene s;
  probe_scene(s);
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  for (const Case &c : cases) {
    probe_transparency() = {c.alpha, c.to_in};
    calls().clear();
    si_shade_vertex(s.prim, vertex_at(s.prim, {2, 3, 0}));
    bool ran = std::find(calls().begin(), calls().end(), "colour") != calls().end();
    EXPECT_EQ(ran, c.colour_runs) << c.alpha;
    EXPECT_FLOAT_EQ(G()->Co.red, c.co.red) << c.alpha;
    EXPECT_FLOAT_EQ(G()->To.red, c.to.red) << c.alpha;
    EXPECT_FLOAT_EQ(G()->To.green, c.to.green) << c.alpha;
  }
  // Without a transparency binding alpha is 1 and nothing is transmitted.
  s.material->transparency_on = 0;
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  probe_transparency() = {0.0f, {1, 1, 1}};
  si_shade_vertex(s.prim, vertex_at(s.prim, {2, 3, 0}));
  EXPECT_EQ(G()->alpha, 1.0f);
  EXPECT_EQ(G()->To.red + G()->To.green + G()->To.blue, 0.0f);
  EXPECT_EQ(G()->Ti->red, 0.0f);
  EXPECT_FLOAT_EQ(G()->Co.green, 1.0f);
}

TEST_F(ShadingTest, ColourIsClampedIntoTheUnitRange) {
  Scene s;
  probe_scene(s);
  CtData c = colour_data(1.5f, -0.2f, 0.25f);
  ASSERT_EQ(CvShaderSetArg(s.colour, "colour", &c), 0u);
  // A colour with a NaN part is refused where it is set: the one before
  // stays.
  CtData bad = colour_data(0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(CvShaderSetArg(s.colour, "colour", &bad), CV_STATUS_WARNING_ARGUMENT);
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  si_shade_vertex(s.prim, vertex_at(s.prim, {2, 3, 0}));
  EXPECT_EQ(G()->Co.red, 1.0f);
  EXPECT_EQ(G()->Co.green, 0.0f);
  EXPECT_EQ(G()->Co.blue, 0.25f);
}

TEST_F(ShadingTest, LoadingAPointWithoutTextureCoordinates) {
  const CtPoint pts[3] = {{2, 3, 0}, {6, 3, 0}, {2, 7, 0}};
  CtPrim prim = triangle(pts);
  SiViewInfo view = si_state->view;
  view.eye = {2, 3, -5};
  view.perspective = CV_TRUE;
  si_shade_set_view(&view);
  // The constant reflectance leaves the colour unlit.
  CtData constant = string_data("constant");
  ASSERT_EQ(CvControlSet(CV_CONTROL_DEFAULT_REFLECTANCE, &constant), 0u);
  si_shade_bind_polygon(prim, first_poly(prim));
  si_shade_vertex(prim, vertex_at(prim, {2, 3, 0}));
  CtShaderGlobals g = G();
  EXPECT_EQ(g->s, 2.0f);
  EXPECT_EQ(g->t, -3.0f);
  EXPECT_EQ(g->ds, 1.0f);
  EXPECT_EQ(g->dt, 1.0f);
  EXPECT_EQ(g->dPds->x, 1.0f);
  EXPECT_EQ(g->dPdt->y, -1.0f);
  EXPECT_EQ(g->u, 0.0f);
  EXPECT_EQ(g->du, 1.0f);
  EXPECT_EQ(g->P, g->Pw); // no transform
  EXPECT_FLOAT_EQ(g->modI, 5.0f);
  EXPECT_FLOAT_EQ(g->unitI.z, 1.0f);
  // The plane of the triangle is the geometric normal; without vertex
  // normals N is Ng; plain white from the default material.
  EXPECT_FLOAT_EQ(g->Ng.z, 1.0f);
  EXPECT_FLOAT_EQ(g->N->z, 1.0f);
  EXPECT_FLOAT_EQ(g->Co.red, 1.0f);
  EXPECT_EQ(g->xs, -1.0f);
  // Parallel projection: modI is the depth along the view direction.
  view.perspective = CV_FALSE;
  view.direction = {0, 0, 1};
  si_shade_set_view(&view);
  si_shade_vertex(prim, vertex_at(prim, {6, 3, 0}));
  EXPECT_FLOAT_EQ(g->modI, 5.0f);
  EXPECT_EQ(g->s, 6.0f);
  CvPrimitiveDestroy(prim);
}

TEST_F(ShadingTest, ADoubleSidedPolygonSeenFromBehindIsReversed) {
  const CtPoint pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const CtVector n = {0, 0.6f, 0.8f};
  CtPrim prim = triangle(pts, &n);
  CvPrimitiveSetSidedness(prim, CV_TRUE);
  struct Case {
    double centre[4];
    int reverse;
  };
  // The plane (0, 0, 1, 0) evaluated at the centre of projection.
  const Case cases[] = {{{0, 0, -5, 1}, 0}, {{0, 0, 5, 1}, 1}, {{0, 0, 0, 1}, 1}};
  for (const Case &c : cases) {
    SiViewInfo view = si_state->view;
    for (int k = 0; k < 4; k++) view.centre[k] = c.centre[k];
    si_shade_set_view(&view);
    si_shade_bind_polygon(prim, first_poly(prim));
    si_shade_vertex(prim, vertex_at(prim, {1, 0, 0}));
    const float sign = c.reverse ? -1.0f : 1.0f;
    EXPECT_EQ(G()->reverse, c.reverse) << c.centre[2];
    EXPECT_FLOAT_EQ(G()->Ng.z, sign) << c.centre[2];
    // The plain colour turns N towards Ng, which keeps the reversal.
    EXPECT_FLOAT_EQ(G()->N->y, sign * 0.6f) << c.centre[2];
    EXPECT_FLOAT_EQ(G()->N->z, sign * 0.8f) << c.centre[2];
  }
  // One-sided: never reversed.
  CvPrimitiveSetSidedness(prim, CV_FALSE);
  si_shade_bind_polygon(prim, first_poly(prim));
  EXPECT_EQ(G()->reverse, 0);
  CvPrimitiveDestroy(prim);
}

// A renderer looks a polygon up once and binds from that record again and
// again, with other polygons bound and points shaded in between. Each such
// bind must leave the globals exactly as a fresh bind would, reading the
// view, render mode, foreground and material afresh.
TEST_F(ShadingTest, ABindFromAnEarlierLookupEqualsAFreshBind) {
  Scene s;
  probe_scene(s);
  CvPrimitiveSetSidedness(s.prim, CV_TRUE);
  CtShader ts = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  CvPrimitiveSetTextureSpace(s.prim, ts);
  const CtPoly poly = first_poly(s.prim);
  SiPolyLookup lookup;
  si_shade_lookup_polygon(s.prim, poly, &lookup);
  ASSERT_EQ(si_shade_bind_lookup(&lookup), 0u);
  EXPECT_EQ(G()->bound[CV_BOUND_DISPLACEMENT] != nullptr, true);
  EXPECT_EQ(G()->bound[CV_BOUND_FOREGROUND], nullptr);

  // Another polygon (normals, one-sided, default material) bound and shaded.
  const CtPoint pts[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  const CtVector n = {0, 0, 1};
  CtPrim other = triangle(pts, &n);
  si_shade_bind_polygon(other, first_poly(other));
  si_shade_vertex(other, vertex_at(other, {1, 0, 1}));
  G()->xs = G()->ys = 5;
  G()->phong_power = 7;
  G()->specular_power = 3;
  // What the bind reads from the shading module changes in between: the
  // centre of projection moves behind the plane z = 0, displacement is
  // switched off on the material, a foreground is set.
  SiViewInfo view = si_state->view;
  const double behind[4] = {0, 0, 5, 1};
  for (int k = 0; k < 4; k++) view.centre[k] = behind[k];
  si_shade_set_view(&view);
  s.material->displacement_on = 0;
  CtShader fg = CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "probe");
  CvForegroundSet(fg);

  ASSERT_EQ(si_shade_bind_lookup(&lookup), 0u);
  CtShaderGlobalsRecord after_lookup;
  memcpy(&after_lookup, G(), sizeof after_lookup);
  // Worked out by hand: seen from behind, Ng = -(0, 0, 1); no vertex
  // normals, so N is Ng; the pixel position and powers are cleared.
  const CtShaderGlobals g = G();
  EXPECT_EQ(g->prim, s.prim);
  EXPECT_EQ(g->poly, poly);
  EXPECT_EQ(g->reverse, 1);
  EXPECT_EQ(g->Ng.z, -1.0f);
  EXPECT_EQ(g->N, &g->Ng);
  EXPECT_EQ(g->double_sided, 1);
  EXPECT_EQ(g->xs, -1.0f);
  EXPECT_EQ(g->ys, -1.0f);
  EXPECT_EQ(g->phong_power, 0);
  EXPECT_EQ(g->specular_power, 0);
  EXPECT_EQ(g->vertex_offset[CV_VOFF_NORMAL], -1);
  EXPECT_EQ(g->material, s.material);
  EXPECT_EQ(g->texture_space, ts);
  EXPECT_EQ(g->bound[CV_BOUND_DISPLACEMENT], nullptr);
  EXPECT_NE(g->bound[CV_BOUND_FOREGROUND], nullptr);
  EXPECT_EQ(g->foreground, fg);

  // And the whole record equals what a fresh bind leaves.
  si_shade_bind_polygon(s.prim, poly);
  EXPECT_EQ(memcmp(&after_lookup, G(), sizeof after_lookup), 0);

  CvForegroundSet(nullptr);
  CvShaderDestroy(fg);
  CvPrimitiveDestroy(other);
  CvShaderDestroy(ts);
}

TEST_F(ShadingTest, OnePointShadedEndToEnd) {
  // A 4 x 4 texture of (60 x, 60 y, 0) on a polygon whose texture space maps
  // (x, y) to (x / 4, y / 4); half-transparent through "alpha_plain".
  CtImage im = CvImageCreate();
  im->width = im->height = 4;
  im->bits_per_pixel = 24;
  ASSERT_EQ(id_image_alloc_pixels(im), 0u);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      CtNat8 *p = im->pixels + y * im->stride + x * 3;
      p[0] = (CtNat8)(60 * x);
      p[1] = (CtNat8)(60 * y);
      p[2] = 0;
    }
  CtTexture texture = CvTextureCreate(im, 3);
  CvImageDestroy(im);

  const CtPoint pts[3] = {{1.2f, 2.6f, 0}, {5, 2.6f, 0}, {5, 6, 0}};
  CtPrim prim = triangle(pts);
  CtMaterial m = CvMaterialCreate();
  CtShader colour = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "wrapped image");
  CtData t = pointer_data(texture);
  ASSERT_EQ(CvShaderSetArg(colour, "texture", &t), 0u);
  CvMaterialSetShader(m, colour);
  CvShaderDestroy(colour);
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "alpha_plain");
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "constant"); // unlit
  CtData half = colour_data(0.5f, 0.5f, 0.5f);
  CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY), "colour", &half);
  CtShader ts = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  CvPrimitiveSetMaterial(prim, m);
  CvPrimitiveSetTextureSpace(prim, ts);

  si_shade_bind_polygon(prim, first_poly(prim));
  si_shade_vertex(prim, vertex_at(prim, {1.2f, 2.6f, 0}));
  // s = 0.3, t = 0.65: texel column 1, row 2 = (60, 120, 0); coverage
  // 0.5 scales it, and the transmission 1 - 0.5 = 0.5 as well.
  EXPECT_FLOAT_EQ(G()->s, 0.3f);
  EXPECT_FLOAT_EQ(G()->t, 0.65f);
  EXPECT_FLOAT_EQ(G()->alpha, 0.5f);
  EXPECT_NEAR(G()->Co.red, 0.5 * 60 / 255.0, 1e-6);
  EXPECT_NEAR(G()->Co.green, 0.5 * 120 / 255.0, 1e-6);
  EXPECT_NEAR(G()->Co.blue, 0.0, 1e-6);
  EXPECT_NEAR(G()->To.red, 0.25, 1e-6);

  CvPrimitiveDestroy(prim);
  CvMaterialDestroy(m);
  CvShaderDestroy(ts);
  CvTextureDestroy(texture);
}

TEST_F(ShadingTest, TheFramesViewComesFromTheCurrentCamera) {
  CtView view = CvViewGet();
  ASSERT_NE(view, nullptr);
  CtPoint from = {0, 0, 5}, to = {0, 0, 0};
  CtVector up = {0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 45.0), 0u);
  ASSERT_EQ(CvViewSetResolution(view, 64, 48, 1.0), 0u);
  ASSERT_EQ(si_shade_begin_view(), 0u);
  EXPECT_EQ(G()->E.z, 5.0f);
  EXPECT_TRUE(si_state->view.perspective);
  EXPECT_FLOAT_EQ(si_state->view.direction.z, -1.0f);
  EXPECT_EQ(si_state->view.resolution[0], 64.0f);

  // A double-sided triangle facing the camera is seen from its front; the
  // same triangle turned round is seen from its back.
  struct Case {
    CtPoint pts[3];
    int reverse;
  };
  const Case cases[] = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0}, {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 1}};
  for (const Case &c : cases) {
    CtPrim prim = triangle(c.pts);
    CvPrimitiveSetSidedness(prim, CV_TRUE);
    si_shade_bind_polygon(prim, first_poly(prim));
    EXPECT_EQ(G()->reverse, c.reverse);
    // Either way the geometric normal ends up facing the eye.
    EXPECT_GT(G()->Ng.z, 0.0f);
    si_shade_vertex(prim, vertex_at(prim, {1, 0, 0}));
    EXPECT_FLOAT_EQ(G()->modI, std::sqrt(26.0f)); // |(1, 0, 0) - (0, 0, 5)|
    CvPrimitiveDestroy(prim);
  }
}

TEST_F(ShadingTest, AnObjectTransformGivesPointsInTheObjectsOwnSpace) {
  const CtPoint pts[3] = {{12, 3, 0}, {16, 3, 0}, {12, 7, 0}};
  CtPrim prim = triangle(pts);
  CtTransform t = CvTransformCreate();
  CtDoubleVector shift = {10, 0, 0};
  CvTransformTranslate(t, &shift);
  ASSERT_EQ(CvPrimitiveSetTransform(prim, t), 0u);
  si_shade_bind_polygon(prim, first_poly(prim));
  EXPECT_EQ(G()->transform, (CtPointer)t);
  si_shade_vertex(prim, vertex_at(prim, {12, 3, 0}));
  EXPECT_FLOAT_EQ(G()->Pw->x, 12.0f);
  EXPECT_FLOAT_EQ(G()->P->x, 2.0f);
  EXPECT_FLOAT_EQ(G()->s, 2.0f); // texture coordinates follow the object
  // An identity transform binds nothing.
  CtTransform identity = CvTransformCreate();
  CvPrimitiveSetTransform(prim, identity);
  si_shade_bind_polygon(prim, first_poly(prim));
  EXPECT_EQ(G()->transform, nullptr);
  CvPrimitiveDestroy(prim);
  CvTransformDestroy(t);
  CvTransformDestroy(identity);
}

// The directions in which s and t grow start each point as (1, 0, 0) and
// (0, -1, 0); a bound texture space and the object transform change the
// point's own copies, never the module's defaults, so every point starts
// afresh and the directions of the parametric derivatives stay put.
TEST_F(ShadingTest, TextureSpaceDirectionsAreMappedPerPointWithoutTouchingTheDefaults) {
  Scene s;
  probe_scene(s);
  CtTransform t = CvTransformCreate();
  ASSERT_EQ(CvTransformScale(t, 2, 3, 1), 0u);
  ASSERT_EQ(CvPrimitiveSetTransform(s.prim, t), 0u);
  CtShader ts = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  CvPrimitiveSetTextureSpace(s.prim, ts);
  si_shade_bind_polygon(s.prim, first_poly(s.prim));
  ASSERT_NE(G()->transform, nullptr);
  // Scaling by (2, 3, 1) maps (1, 0, 0) to (2, 0, 0) and (0, -1, 0) to
  // (0, -3, 0), the same at every point.
  const CtPoint corners[] = {{2, 3, 0}, {6, 3, 0}, {2, 7, 0}};
  for (const CtPoint &p : corners) {
    calls().clear();
    si_shade_vertex(s.prim, vertex_at(s.prim, p));
    ASSERT_EQ(calls().front(), "texture space") << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(G()->dPds->x, 2.0f) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(G()->dPds->y, 0.0f);
    EXPECT_FLOAT_EQ(G()->dPdt->x, 0.0f);
    EXPECT_FLOAT_EQ(G()->dPdt->y, -3.0f) << p.x << "," << p.y;
    // No parametric derivatives on this triangle: the defaults, unchanged.
    EXPECT_FLOAT_EQ(G()->dPdu->x, 1.0f);
    EXPECT_FLOAT_EQ(G()->dPdv->y, 1.0f);
  }
  CvPrimitiveDestroy(s.prim);
  s.prim = nullptr;
  CvShaderDestroy(ts);
  CvTransformDestroy(t);
}

// Binding a polygon again from its lookup binds what a full bind would:
// after a shader of its material changes, in another render mode, with
// another foreground, and with the per-bind values reset.
TEST_F(ShadingTest, BindingFromALookupAgainFollowsChanges) {
  Scene s;
  probe_scene(s);
  SiPolyLookup lookup;
  si_shade_lookup_polygon(s.prim, first_poly(s.prim), &lookup);
  // What a full bind leaves in the bound slots, for comparison.
  auto full_bind = [&s]() {
    si_shade_bind_polygon(s.prim, first_poly(s.prim));
    return std::vector<void *>(G()->bound_data, G()->bound_data + 6);
  };
  auto bound_from_lookup = [&lookup]() {
    si_shade_bind_lookup(&lookup);
    return std::vector<void *>(G()->bound_data, G()->bound_data + 6);
  };
  EXPECT_EQ(bound_from_lookup(), full_bind());
  G()->phong_power = 7;
  G()->xs = 3;
  si_shade_bind_lookup(&lookup);
  EXPECT_EQ(G()->phong_power, 0);
  EXPECT_EQ(G()->xs, -1.0f);

  // Another reflectance shader: the material's slot holds a new instance.
  ASSERT_EQ(CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
  EXPECT_EQ(bound_from_lookup(), full_bind());
  // Render mode 1 binds no colour shader.
  si_shade_set_render_mode(1);
  EXPECT_EQ(bound_from_lookup(), full_bind());
  EXPECT_EQ(G()->bound[CV_BOUND_COLOUR], nullptr);
  si_shade_set_render_mode(3);
  // A foreground shader joins.
  CtShader fg = CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "probe");
  CvForegroundSet(fg);
  EXPECT_EQ(bound_from_lookup(), full_bind());
  EXPECT_NE(G()->bound[CV_BOUND_FOREGROUND], nullptr);
  CvForegroundSet(nullptr);
  CvShaderDestroy(fg);
}
