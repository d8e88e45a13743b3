// Materials of the kernel primitives: colour, transparency and reflectance
// shaders from the vertex colours, attributes and illumination; a material
// attribute's own shaders; the highlight set; the transform; textures.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "conversion_fixture.h"

namespace fronttest {
namespace {

// Corners lie in the plane z = 0; without a set they carry no attributes of their own.
TQ3Vertex3D vtx(float x, float y, TQ3AttributeSet set = nullptr) { return {{x, y, 0}, set}; }

class MaterialTest : public ConversionTest {
 protected:
  // A triangle with optional vertex colours and its own attribute set.
  TQ3GeometryObject triangle(const TQ3ColorRGB *colours = nullptr, TQ3AttributeSet set = nullptr) {
    TQ3Vertex3D v[3] = {vtx(0, 0), vtx(1, 0), vtx(0, 1)};
    // The loop does nothing when colours is null. Otherwise each corner gets a separate set, so
    // the three colours stay independent even when their values are equal.
    for (int k = 0; colours && k < 3; k++) {
      v[k].attributeSet = new_set(objects_);
      Q3AttributeSet_Add(v[k].attributeSet, kQ3AttributeTypeDiffuseColor, &colours[k]);
    }
    TQ3TriangleData d = {{v[0], v[1], v[2]}, set};
    return keep(Q3Triangle_New(&d));
  }
  TQ3AttributeSet colour_set(TQ3AttributeType type, TQ3ColorRGB c) {
    TQ3AttributeSet set = new_set(objects_);
    Q3AttributeSet_Add(set, type, &c);
    return set;
  }
  // A null primitive is passed on as a null material, so CvPrimitiveGetMaterial is called only
  // with a real one.
  std::string name(CtPrim prim, CtShaderClass cls) {
    return shader_name(prim ? CvPrimitiveGetMaterial(prim) : nullptr, cls);
  }
  // A texture shader over a 2 x 2 pixmap of the given pixel size.
  TQ3ShaderObject texture_shader(TQ3Uns32 pixel_size = 32) {
    static TQ3Uns32 pixels[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    TQ3StorageObject storage = keep(Q3MemoryStorage_New((unsigned char *)pixels, sizeof pixels));
    // The row is 8 bytes for either pixel size: two 32-bit pixels fill it, while two 16-bit pixels
    // use 4 bytes and leave the rest as padding. The 16 bytes of storage therefore suit both.
    TQ3StoragePixmap pm = {storage,
                           2,
                           2,
                           8,
                           pixel_size,
                           pixel_size == 32 ? kQ3PixelTypeARGB32 : kQ3PixelTypeRGB16,
                           kQ3EndianLittle,
                           kQ3EndianLittle};
    return keep(Q3TextureShader_New(keep(Q3PixmapTexture_New(&pm))));
  }
};

TEST_F(MaterialTest, EqualVertexColoursGivePlainAndDifferingOnesBase) {
  // Three equal colours can be held as one shader argument, so the first triangle needs no colours
  // at its vertices; the second has no single colour to stand for it.
  const TQ3ColorRGB same[3] = {{1, 0.5f, 0.25f}, {1, 0.5f, 0.25f}, {1, 0.5f, 0.25f}};
  const TQ3ColorRGB differ[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  start();
  Q3Object_Submit(triangle(same), view_);
  Q3Object_Submit(triangle(differ), view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(name(all[0], CV_SHADER_CLASS_COLOUR), "plain");
  EXPECT_EQ(colour_arg(shader(all[0], CV_SHADER_CLASS_COLOUR), "colour"), (V3{1, 0.5f, 0.25f}));
  EXPECT_EQ(name(all[1], CV_SHADER_CLASS_COLOUR), "base");
  // Only the "base" shader reads the vertex colours.
  EXPECT_FALSE(has_prop(all[0], CV_PROP_VERT_COLOUR));
  EXPECT_TRUE(has_prop(all[1], CV_PROP_VERT_COLOUR));
}

TEST_F(MaterialTest, ATransparencyColourGivesATransparencyShaderOfThatColour) {
  struct Case {
    bool affects_alpha;
    const char *expected;
  } cases[] = {{false, "plain"}, {true, "alpha_plain"}};
  for (const Case &c : cases) {
    // The setting belongs to the renderer and is changed between passes, before start(). Each case
    // runs a whole pass, and the record is read before end() closes it.
    Q3Corvane_BR_SetTransparencyAffectsAlpha(renderer_, c.affects_alpha);
    start();
    Q3Object_Submit(
        triangle(nullptr, colour_set(kQ3AttributeTypeTransparencyColor, {0.5f, 0.5f, 0.5f})),
        view_);
    CtPrim prim = prims().front();
    EXPECT_EQ(name(prim, CV_SHADER_CLASS_TRANSPARENCY), c.expected);
    EXPECT_EQ(colour_arg(shader(prim, CV_SHADER_CLASS_TRANSPARENCY), "colour"),
              (V3{0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(record()->material_state->transparent);
    end();
  }
}

TEST_F(MaterialTest, IlluminationChoosesTheReflectance) {
  TQ3ShaderObject lambert = keep(Q3LambertIllumination_New());
  TQ3ShaderObject phong = keep(Q3PhongIllumination_New());
  TQ3ShaderObject none = keep(Q3NULLIllumination_New());
  start();
  // A submitted illumination stays in force until the next one replaces it, so each triangle is
  // paired with the shader submitted just before it, and the primitives come out in the same
  // order.
  for (TQ3ShaderObject s : {lambert, phong, none}) {
    Q3Object_Submit(s, view_);
    Q3Object_Submit(triangle(), view_);
  }
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(name(all[0], CV_SHADER_CLASS_REFLECTANCE), "matte");
  EXPECT_FLOAT_EQ(float_arg(shader(all[0], CV_SHADER_CLASS_REFLECTANCE), "ambient factor"), 1.0f);
  EXPECT_EQ(name(all[1], CV_SHADER_CLASS_REFLECTANCE), "phong");
  CtShader p = shader(all[1], CV_SHADER_CLASS_REFLECTANCE);
  // Neither the triangle nor the test gives any specular values, so the exponent 4 and the grey of
  // 0.5 are what a geometry gets by default.
  EXPECT_FLOAT_EQ(float_arg(p, "exponent"), 4.0f);
  EXPECT_EQ(colour_arg(p, "specular colour"), (V3{0.5f, 0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(float_arg(p, "ambient factor"), 1.0f);
  EXPECT_EQ(name(all[2], CV_SHADER_CLASS_REFLECTANCE), "constant");
}

TEST_F(MaterialTest, AMaterialAttributeKeepsItsOwnShaders) {
  CtMaterial own = CvMaterialCreate();
  ASSERT_NE(own, nullptr);
  // Both choices go against what the inputs below would give: three equal vertex colours lead to
  // "plain" and Lambert illumination to "matte". Finding "base" and "phong" on the primitive
  // therefore shows that the attribute's material won.
  ASSERT_EQ(CvMaterialSetShaderByPrototype(own, CV_SHADER_CLASS_COLOUR, (CtString) "base"), 0u);
  ASSERT_EQ(CvMaterialSetShaderByPrototype(own, CV_SHADER_CLASS_REFLECTANCE, (CtString) "phong"),
            0u);
  TQ3AttributeSet set = new_set(objects_);
  ASSERT_EQ(Q3Corvane_BR_SetMaterial(set, own), kQ3Success);
  const TQ3ColorRGB same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  start();
  Q3Object_Submit(keep(Q3LambertIllumination_New()), view_);
  Q3Object_Submit(triangle(same, set), view_);
  CtPrim prim = only_prim();
  EXPECT_NE(CvPrimitiveGetMaterial(prim), own) << "the pass's own copy";
  EXPECT_EQ(name(prim, CV_SHADER_CLASS_COLOUR), "base");
  EXPECT_TRUE(has_prop(prim, CV_PROP_VERT_COLOUR)) << "its own \"base\" reads them";
  EXPECT_EQ(name(prim, CV_SHADER_CLASS_REFLECTANCE), "phong");
  end();
  // The pass worked on a copy, so this material still belongs to the test, which destroys it once
  // the pass has ended.
  CvMaterialDestroy(own);
}

TEST_F(MaterialTest, TheHighlightSetWinsWhileHighlightingIsOn) {
  // The highlight style carries red and both triangles carry green. Their sets differ only in the
  // highlight switch, so the switch alone decides: on gives red, off leaves green.
  TQ3AttributeSet highlight = colour_set(kQ3AttributeTypeDiffuseColor, {1, 0, 0});
  TQ3Switch on = kQ3On, off = kQ3Off;
  TQ3AttributeSet lit = colour_set(kQ3AttributeTypeDiffuseColor, {0, 1, 0});
  Q3AttributeSet_Add(lit, kQ3AttributeTypeHighlightState, &on);
  TQ3AttributeSet unlit = colour_set(kQ3AttributeTypeDiffuseColor, {0, 1, 0});
  Q3AttributeSet_Add(unlit, kQ3AttributeTypeHighlightState, &off);
  start();
  Q3Object_Submit(keep(Q3HighlightStyle_New(highlight)), view_);
  Q3Object_Submit(triangle(nullptr, lit), view_);
  Q3Object_Submit(triangle(nullptr, unlit), view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(colour_arg(shader(all[0], CV_SHADER_CLASS_COLOUR), "colour"), (V3{1, 0, 0}));
  EXPECT_EQ(colour_arg(shader(all[1], CV_SHADER_CLASS_COLOUR), "colour"), (V3{0, 1, 0}));
}

TEST_F(MaterialTest, OnlyAMatrixOtherThanTheIdentityMakesAKernelTransform) {
  TQ3Vector3D shift = {1, 2, 3};
  start();
  Q3Object_Submit(triangle(), view_);
  // The translation comes after the first triangle, which is therefore drawn under the identity
  // and has no transform at all instead of one holding an identity matrix.
  Q3TranslateTransform_Submit(&shift, view_);
  Q3Object_Submit(triangle(), view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(CvPrimitiveGetTransform(all[0]), nullptr);
  CtTransform t = CvPrimitiveGetTransform(all[1]);
  ASSERT_NE(t, nullptr);
  CtMatrix m;
  ASSERT_EQ(CvTransformGetMatrix(t, m), 0u);
  // The matrix is a flat array of 16 with the translation in its last row, elements 12 to 14, and
  // the shift of (1, 2, 3) must arrive there exactly.
  EXPECT_EQ(m[12], 1.0);
  EXPECT_EQ(m[13], 2.0);
  EXPECT_EQ(m[14], 3.0);
}

TEST_F(MaterialTest, SidednessAndShadowFlagsFollowTheStyles) {
  // The three flags are turned off by two routes: casting by an attribute in the triangle's own
  // set, sidedness and receiving by styles submitted to the view. The first triangle is submitted
  // before any of them and shows the defaults.
  TQ3AttributeSet no_cast = new_set(objects_);
  ASSERT_EQ(Q3Corvane_BR_SetCastShadows(no_cast, 0), kQ3Success);
  start();
  Q3Object_Submit(triangle(), view_);
  Q3Object_Submit(keep(Q3BackfacingStyle_New(kQ3BackfacingStyleRemove)), view_);
  Q3Object_Submit(keep(Q3ReceiveShadowsStyle_New(kQ3False)), view_);
  Q3Object_Submit(triangle(nullptr, no_cast), view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  // The flag is the two-sided one: set unless back faces are removed.
  EXPECT_TRUE(CvPrimitiveGetSidedness(all[0]));
  EXPECT_TRUE(CvPrimitiveGetShadowReceive(all[0]));
  EXPECT_TRUE(CvPrimitiveGetShadowCast(all[0]));
  EXPECT_FALSE(CvPrimitiveGetSidedness(all[1]));
  EXPECT_FALSE(CvPrimitiveGetShadowReceive(all[1]));
  EXPECT_FALSE(CvPrimitiveGetShadowCast(all[1]));
}

TEST_F(MaterialTest, GeometriesSharingATextureShaderShareOneTexturePerFrame) {
  TQ3ShaderObject shader32 = texture_shader();
  start();
  Q3Object_Submit(shader32, view_);
  Q3Object_Submit(triangle(), view_);
  Q3Object_Submit(triangle(), view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  // Two triangles under one texture shader must add one texture, not two. The pointers compared
  // below show that both materials really use that same texture.
  EXPECT_EQ(record()->material_state->texture_count, 1u);
  for (CtPrim p : all) {
    EXPECT_EQ(name(p, CV_SHADER_CLASS_COLOUR), "wrapped image");
    // Outside a clamped texture the vertex colour shows.
    EXPECT_TRUE(has_prop(p, CV_PROP_VERT_COLOUR));
  }
  void *texture = pointer_arg(shader(all[0], CV_SHADER_CLASS_COLOUR), "texture");
  EXPECT_NE(texture, nullptr);
  EXPECT_EQ(pointer_arg(shader(all[1], CV_SHADER_CLASS_COLOUR), "texture"), texture);
  end();
  // The textures belong to the pass: end() empties the list and resets its count, so a texture
  // pointer taken from a shader is good only until then.
  EXPECT_EQ(record()->material_state->texture_count, 0u);
  EXPECT_EQ(record()->material_state->textures, nullptr);
}

TEST_F(MaterialTest, ASixteenBitPixmapGivesWrappedImageNoTexture) {
  start();
  Q3Object_Submit(texture_shader(16), view_);
  Q3Object_Submit(triangle(), view_);
  CtPrim prim = only_prim();
  // The unsupported pixel size does not change the choice of shader. The material still gets
  // "wrapped image", but with a null texture argument, and nothing is added to the pass's
  // textures.
  EXPECT_EQ(name(prim, CV_SHADER_CLASS_COLOUR), "wrapped image");
  EXPECT_EQ(pointer_arg(shader(prim, CV_SHADER_CLASS_COLOUR), "texture"), nullptr);
  EXPECT_EQ(record()->material_state->texture_count, 0u);
}

// Diagnostics 690 posted, with their arguments.
std::vector<std::vector<CtNat32>> g_reduced;
CtStatus record_reduced(CtStatus, CtInt32 number, CtInt32, CtInt32 count, CtData *args) {
  // Other diagnostics are let through unrecorded. For number 690 the arguments are stored in their
  // posted order as one entry, so the size of g_reduced is the number of reductions.
  if (number != 690) return 0;
  std::vector<CtNat32> values;
  for (CtInt32 k = 0; k < count; k++) values.push_back(CvDataGetNat32(&args[k]));
  g_reduced.push_back(values);
  return 0;
}

// A pixmap wider or taller than a texture takes gives a texture, reduced
// to fit with its aspect kept, and the reduction is noted; one that fits
// is not.
TEST_F(MaterialTest, APixmapLargerThanATextureTakesIsReducedAndNoted) {
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record_reduced);
  struct Case {
    TQ3Uns32 width, height;
    // The five values are the width and height given, the width and height made, and the limit.
    // For 2049 x 3 the height becomes 3 * 2048 / 2049, about 2.999, and stays 3; for 2 x 4100 the
    // width becomes 2 * 2048 / 4100, about 0.999, and ends as 1, not 0.
    std::vector<CtNat32> noted;
  } cases[] = {
      {2049, 3, {2049, 3, 2048, 3, 2048}}, {2, 4100, {2, 4100, 1, 2048, 2048}}, {64, 2, {}}};
  for (const Case &c : cases) {
    // Rows are packed without padding, so the row length passed below is the width times 4 bytes.
    // The cast makes the product a size_t before it is used as a count.
    std::vector<TQ3Uns32> pixels(size_t(c.width) * c.height, 0xffff0000);
    TQ3StorageObject storage = keep(Q3MemoryStorage_New(
        reinterpret_cast<unsigned char *>(pixels.data()), TQ3Uns32(pixels.size() * 4)));
    TQ3StoragePixmap pm = {
        storage,         c.width,        c.height, c.width * 4, 32, kQ3PixelTypeARGB32,
        kQ3EndianLittle, kQ3EndianLittle};
    // Emptied for each case, so the single expected entry, or none for 64 x 2, comes from this
    // pass alone.
    g_reduced.clear();
    start();
    Q3Object_Submit(keep(Q3TextureShader_New(keep(Q3PixmapTexture_New(&pm)))), view_);
    Q3Object_Submit(triangle(), view_);
    CtPrim prim = only_prim();
    EXPECT_EQ(name(prim, CV_SHADER_CLASS_COLOUR), "wrapped image");
    EXPECT_NE(pointer_arg(shader(prim, CV_SHADER_CLASS_COLOUR), "texture"), nullptr)
        << c.width << " x " << c.height;
    end();
    if (c.noted.empty()) {
      EXPECT_TRUE(g_reduced.empty());
    } else {
      ASSERT_EQ(g_reduced.size(), 1u);
      EXPECT_EQ(g_reduced[0], c.noted);
    }
  }
}

TEST_F(MaterialTest, ClampAndWrapBoundariesReachTheWrappedImage) {
  struct Case {
    TQ3ShaderUVBoundary u, v;
    CtNat32 clamp_s, clamp_t;
  } cases[] = {{kQ3ShaderUVBoundaryClamp, kQ3ShaderUVBoundaryWrap, 1, 0},
               {kQ3ShaderUVBoundaryWrap, kQ3ShaderUVBoundaryClamp, 0, 1},
               {kQ3ShaderUVBoundaryWrap, kQ3ShaderUVBoundaryWrap, 0, 0}};
  start();
  for (const Case &c : cases) {
    // A fresh shader for each case, because the boundaries are set on the shader object and all
    // three cases share one pass. U must reach clamp_s and V clamp_t; the first two rows are
    // mirror images, so swapping them would be noticed.
    TQ3ShaderObject s = texture_shader();
    Q3Shader_SetUBoundary(s, c.u);
    Q3Shader_SetVBoundary(s, c.v);
    Q3Object_Submit(s, view_);
    Q3Object_Submit(triangle(), view_);
  }
  // Read after all the submits; the checks below rely on the primitives keeping the order of the
  // cases.
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 3u);
  for (size_t k = 0; k < 3; k++) {
    CtShader s = shader(all[k], CV_SHADER_CLASS_COLOUR);
    EXPECT_EQ(word_arg(s, "clamp_s"), cases[k].clamp_s) << k;
    EXPECT_EQ(word_arg(s, "clamp_t"), cases[k].clamp_t) << k;
  }
}

// The distinct materials of primitives.
size_t distinct_materials(const std::vector<CtPrim> &prims) {
  // Materials are compared by handle, not by content: two equal materials made separately count as
  // two, which is what lets the tests tell sharing from copying.
  std::vector<CtMaterial> seen;
  for (CtPrim p : prims) {
    CtMaterial m = CvPrimitiveGetMaterial(p);
    if (std::find(seen.begin(), seen.end(), m) == seen.end()) seen.push_back(m);
  }
  return seen.size();
}

// A polygon of n corners on the unit circle about (x, y), with an
// attribute set or none.
TQ3GeometryObject round_polygon(std::vector<TQ3Object> &keep, CtNat32 n, float x, float y,
                                TQ3AttributeSet set = nullptr,
                                const std::vector<TQ3ColorRGB> &colours = {}) {
  std::vector<TQ3Vertex3D> v(n);
  for (CtNat32 k = 0; k < n; k++) {
    // Corners go counter-clockwise from angle 0 in equal steps, so with n = 4 they lie at 0, 90,
    // 180 and 270 degrees. The closing corner at 360 degrees is not repeated.
    const double a = 2 * M_PI * k / n;
    v[k] = {{x + float(std::cos(a)), y + float(std::sin(a)), 0}, nullptr};
    // The colours repeat round the polygon: with three of them corner 3 takes the first again.
    // Neighbouring corners k and k + 1 therefore differ, and so do the colours in a triangle that
    // has such a side.
    if (!colours.empty()) {
      v[k].attributeSet = new_set(keep);
      Q3AttributeSet_Add(v[k].attributeSet, kQ3AttributeTypeDiffuseColor,
                         &colours[k % colours.size()]);
    }
  }
  TQ3PolygonData d = {n, v.data(), set};
  TQ3GeometryObject g = Q3Polygon_New(&d);
  // The list takes charge of the polygon along with the sets made for its corners, so a caller
  // uses the returned object but does not dispose of it.
  keep.push_back(g);
  return g;
}

// A polygon reaches the front end as triangles, one kernel primitive each;
// the triangles of one polygon share one material, however many there are,
// and each still shows its own colours: one colour on a "plain" shader,
// differing vertex colours through "base".
TEST_F(MaterialTest, TheTrianglesOfOneGeometryShareOneMaterial) {
  const TQ3ColorRGB orange = {1, 0.5f, 0.25f};
  const std::vector<TQ3ColorRGB> rainbow = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The sizes run from a polygon of two triangles to one of 62, so that sharing is shown not to
  // stop after some number of triangles.
  for (CtNat32 n : {4u, 17u, 64u})
    for (bool varying : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (varying ? " corners, varying colours" : " corners"));
      start();
      Q3Object_Submit(
          round_polygon(objects_, n, 0, 0,
                        varying ? nullptr : colour_set(kQ3AttributeTypeDiffuseColor, orange),
                        varying ? rainbow : std::vector<TQ3ColorRGB>{}),
          view_);
      std::vector<CtPrim> all = prims();
      // A polygon of n corners splits into n - 2 triangles: 2, 15 and 62 for the three sizes.
      ASSERT_EQ(all.size(), n - 2);
      EXPECT_EQ(distinct_materials(all), 1u);
      // A second view of the same rule: distinct_materials() sees only what the primitives hold,
      // while this count would also rise if a material were made and then not used.
      EXPECT_EQ(record()->material_state->made_count, 1u);
      for (CtPrim p : all)
        if (varying) {
          EXPECT_EQ(name(p, CV_SHADER_CLASS_COLOUR), "base");
          EXPECT_TRUE(has_prop(p, CV_PROP_VERT_COLOUR));
        } else {
          EXPECT_EQ(colour_arg(shader(p, CV_SHADER_CLASS_COLOUR), "colour"), (V3{1, 0.5f, 0.25f}));
        }
      end();
    }
}

// Triangles of one geometry whose inputs differ keep materials of their
// own: a grid whose facets alternate two colours gets two materials, each
// triangle the one of its facet's colour; with transparency on one facet
// in three, a third.
TEST_F(MaterialTest, TrianglesOfOneGeometryWithDifferentInputsKeepTheirOwnMaterials) {
  const TQ3ColorRGB red = {1, 0, 0}, blue = {0, 0, 1}, grey = {0.5f, 0.5f, 0.5f};
  const TQ3Uns32 columns = 7;
  std::vector<TQ3Vertex3D> v(2 * columns);
  for (TQ3Uns32 r = 0; r < 2; r++)
    for (TQ3Uns32 c = 0; c < columns; c++) v[r * columns + c] = vtx(float(c), float(r));
  // Two rows of 7 vertices make 6 squares, each split into two triangles: 12 facets, and so 12
  // entries in the facet sets.
  const TQ3Uns32 facets = 2 * (columns - 1);
  std::vector<TQ3AttributeSet> facet_sets(facets);
  for (TQ3Uns32 f = 0; f < facets; f++) {
    facet_sets[f] = colour_set(kQ3AttributeTypeDiffuseColor, f % 2 ? blue : red);
    // Colour changes with period 2 and transparency with period 3, so the pairings repeat every 6
    // facets: 0 is red and transparent, 3 blue and transparent, 2 and 4 plain red, 1 and 5 plain
    // blue. That makes four different inputs, and four materials.
    if (f % 3 == 0) Q3AttributeSet_Add(facet_sets[f], kQ3AttributeTypeTransparencyColor, &grey);
  }
  TQ3TriGridData d = {2, columns, v.data(), facet_sets.data(), nullptr};
  start();
  Q3Object_Submit(keep(Q3TriGrid_New(&d)), view_);
  std::vector<CtPrim> all = prims();
  // One primitive for each facet, in facet order; the loop below depends on that to match
  // primitive f with the colour and transparency given to facet f.
  ASSERT_EQ(all.size(), facets);
  EXPECT_EQ(distinct_materials(all), 4u) << "red and blue, each with and without transparency";
  for (TQ3Uns32 f = 0; f < facets; f++) {
    EXPECT_EQ(colour_arg(shader(all[f], CV_SHADER_CLASS_COLOUR), "colour"),
              (f % 2 ? V3{0, 0, 1} : V3{1, 0, 0}))
        << f;
    EXPECT_EQ(name(all[f], CV_SHADER_CLASS_TRANSPARENCY), f % 3 == 0 ? "plain" : "none") << f;
  }
}

// Each geometry takes its material as its inputs are when it is submitted,
// though a material attribute's material or the view's attributes change
// between geometries: the same polygon, drawn unlit four times at the
// corners of the picture, red and blue from one material whose colours
// change between the two, green and yellow from the view's diffuse colour.
// The camera (1 radian across 200 pixels, 10 from the plane) puts a world
// unit 100 / (10 tan 0.5) pixels from the centre.
TEST_F(MaterialTest, EachGeometryDrawsWithItsInputsAsTheyWereAtItsSubmit) {
  CtMaterial own = CvMaterialCreate();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(CvMaterialSetShaderByPrototype(own, CV_SHADER_CLASS_COLOUR, (CtString) "cubes"), 0u);
  // Changes the shared material in place. Both colours of "cubes" are set to the same value, so
  // the surface is uniform and a sampled pixel does not depend on which cube it falls in.
  auto paint = [&](TQ3ColorRGB c) {
    CtData value;
    CtColour colour = {c.r, c.g, c.b};
    CvDataSetColour(&value, &colour);
    CtShader s = CvMaterialGetShader(own, CV_SHADER_CLASS_COLOUR);
    EXPECT_EQ(CvShaderSetArg(s, (CtString) "odd colour", &value), 0u);
    EXPECT_EQ(CvShaderSetArg(s, (CtString) "even colour", &value), 0u);
  };
  TQ3AttributeSet with_own = new_set(objects_);
  ASSERT_EQ(Q3Corvane_BR_SetMaterial(with_own, own), kQ3Success);
  const TQ3Uns32 side = 200;
  Pixmap &drawn = pixmap(side, side, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
  TQ3ViewObject v = view(renderer_, camera(1.0f, {{-1, 1}, 2, 2}, 1.0f), drawn.context);
  TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());
  // 24 corners of radius 1 about the origin, moved to each quarter.
  TQ3GeometryObject owned = round_polygon(objects_, 24, 0, 0, with_own);
  TQ3GeometryObject plain = round_polygon(objects_, 24, 0, 0);
  const TQ3ColorRGB green = {0, 1, 0}, yellow = {1, 1, 0};
  struct Quarter {
    float x, y;
    CtNat32 rgb;
  } quarters[] = {{-2, 2, 0xFF0000}, {2, 2, 0x0000FF}, {-2, -2, 0x00FF00}, {2, -2, 0xFFFF00}};
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  // The painting is inside the loop because the material is left blue after a traversal. If the
  // renderer asks for another, the upper left polygon has to be painted red again before it is
  // submitted.
  do {
    Q3Object_Submit(unlit, v);
    for (const Quarter &q : quarters) {
      // Push and pop keep each quarter's translation and diffuse colour to itself. Without them
      // the translations would add up, and one quarter's colour would carry over into the next.
      Q3Push_Submit(v);
      TQ3Vector3D at = {q.x, q.y, 0};
      Q3TranslateTransform_Submit(&at, v);
      if (q.y > 0) {
        // Blue is painted while the red polygon is already submitted but the picture not yet
        // finished. A renderer that held on to this material and read it later would draw both
        // upper polygons blue.
        paint(q.x < 0 ? TQ3ColorRGB{1, 0, 0} : TQ3ColorRGB{0, 0, 1});
        Q3Object_Submit(owned, v);
      } else {
        // The plain polygon has no attributes of its own, so its colour comes from the view, where
        // this set replaces the diffuse colour until the pop.
        Q3AttributeSet_Submit(colour_set(kQ3AttributeTypeDiffuseColor, q.x < 0 ? green : yellow),
                              v);
        Q3Object_Submit(plain, v);
      }
      Q3Pop_Submit(v);
    }
  } while (Q3View_EndRendering(v) == kQ3ViewStatusRetraverse);
  const double scale = 100.0 / (10.0 * std::tan(0.5));
  for (const Quarter &q : quarters) {
    // The scale is about 18.3 pixels to a unit, so a centre at 2 falls 36.6 pixels from the
    // middle: column 137 on the right, 63 on the left. Rows are counted downwards, hence the minus
    // for y.
    const TQ3Uns32 x = TQ3Uns32(std::lround(100 + q.x * scale));
    const TQ3Uns32 y = TQ3Uns32(std::lround(100 - q.y * scale));
    // Nine samples, the furthest about 7 pixels from the centre of a polygon whose radius is about
    // 18, so none comes near a blended edge and the colours can be compared exactly.
    for (int dy = -5; dy <= 5; dy += 5)
      for (int dx = -5; dx <= 5; dx += 5)
        EXPECT_EQ(drawn.word(x + dx, y + dy) & 0xFFFFFFu, q.rgb)
            << "at (" << q.x << ", " << q.y << ") + (" << dx << ", " << dy << ")";
  }
  // The middle is 2.83 units from each polygon's centre, well beyond the radius of 1, so a polygon
  // drawn without its translation would show up here.
  EXPECT_EQ(drawn.word(100, 100) & 0xFFFFFFu, 0u) << "nothing between the four";
  CvMaterialDestroy(own);
}

// An unlit red triangle facing the camera, wound either way, under each
// backfacing style, through the kernel renderer and the interactive one at
// 200 x 200. The camera (1 radian across the square picture, 10 from the
// plane of the triangle) makes a world unit 100 / (10 tan 0.5) pixels, so
// the right triangle of legs 3 covers 4.5 square units of that scale. Back
// faces (clockwise as seen) are drawn except with the remove style.
class SidednessTest : public FrontTest {
 protected:
  size_t red_pixels(TQ3RendererObject renderer, TQ3BackfacingStyle style, bool clockwise) {
    // Camera, picture and view are built anew on each call, so the kernel and interactive
    // renderers get the same scene and no pixels remain from an earlier case.
    TQ3CameraObject cam = camera(1.0f, {{-1, 1}, 2, 2}, 1.0f);
    Pixmap &drawn = pixmap(kSide, kSide, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v = view(renderer, cam, drawn.context);
    TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());
    TQ3StyleObject backfacing = keep(Q3BackfacingStyle_New(style));
    TQ3AttributeSet red = new_set(objects_);
    const TQ3ColorRGB colour = {1, 0, 0};
    Q3AttributeSet_Add(red, kQ3AttributeTypeDiffuseColor, &colour);
    TQ3Vertex3D a = {{0, 0, 0}, nullptr}, b = {{3, 0, 0}, nullptr}, c = {{0, 3, 0}, nullptr};
    // Exchanging the last two corners reverses the winding but leaves the outline alone, so both
    // windings should cover the same pixels when they are drawn. In the order a, b, c the corners
    // run counter-clockwise as the camera sees them.
    TQ3TriangleData d = {{a, clockwise ? c : b, clockwise ? b : c}, red};
    TQ3GeometryObject triangle = keep(Q3Triangle_New(&d));
    EXPECT_EQ(Q3View_StartRendering(v), kQ3Success);
    do {
      Q3Object_Submit(unlit, v);
      // The style and the illumination are view state, so they are submitted before the triangle,
      // and again in each traversal.
      Q3Object_Submit(backfacing, v);
      Q3Object_Submit(triangle, v);
    } while (Q3View_EndRendering(v) == kQ3ViewStatusRetraverse);
    size_t count = 0;
    // Only pure red counts, with the top byte masked off. A pixel blended at an edge is left out,
    // which is one reason the area is compared with a tolerance.
    for (TQ3Uns32 y = 0; y < kSide; y++)
      for (TQ3Uns32 x = 0; x < kSide; x++) count += (drawn.word(x, y) & 0xFFFFFFu) == 0xFF0000u;
    return count;
  }
  static constexpr TQ3Uns32 kSide = 200;
};

TEST_F(SidednessTest, BackFacesAreDrawnUnlessTheStyleRemovesThem) {
  ASSERT_TRUE(register_front());
  const double scale = 100.0 / (10.0 * std::tan(0.5));
  // With about 18.3 pixels to a unit, the 4.5 square units come to roughly 1508 pixels, and the 5
  // percent allowed below to about 75.
  const double area = 4.5 * scale * scale;
  struct Case {
    TQ3BackfacingStyle style;
    bool clockwise, drawn;
  };
  // The remove style is tried with both windings, because a renderer that dropped every triangle,
  // or took the winding the wrong way round, would pass with one of them alone. The flip style is
  // given a back face, which it must keep.
  const Case cases[] = {{kQ3BackfacingStyleBoth, false, true},
                        {kQ3BackfacingStyleBoth, true, true},
                        {kQ3BackfacingStyleRemove, false, true},
                        {kQ3BackfacingStyleRemove, true, false},
                        {kQ3BackfacingStyleFlip, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("style ") + std::to_string(c.style) +
                 (c.clockwise ? " clockwise" : " counter-clockwise"));
    const size_t kernel = red_pixels(new_renderer(), c.style, c.clockwise);
    const size_t interactive =
        red_pixels(keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive)), c.style, c.clockwise);
    if (c.drawn) {
      EXPECT_NEAR(double(kernel), area, 0.05 * area);
      EXPECT_NEAR(double(interactive), area, 0.05 * area);
    } else {
      // A removed face must leave no red pixel at all, so this is an exact zero without the
      // tolerance used for drawn faces.
      EXPECT_EQ(kernel, 0u);
      EXPECT_EQ(interactive, 0u);
    }
  }
}

} // namespace
} // namespace fronttest
