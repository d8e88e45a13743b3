// Materials: the default material, slots and references, the average
// colour and its staleness, controls, primitive properties.
#include "shading_fixture.h"

using namespace shtest;

namespace {

// Asks CvShaderEnquire for the name alone by passing null for the other outputs. A null shader, or
// one that yields no name, gives "(none)", which differs from "none", the name of a shader these
// tests expect in some slots, so an empty slot cannot pass for that shader.
CtString user_name(CtShader s) {
  CtString name = nullptr;
  if (s) CvShaderEnquire(s, nullptr, &name, nullptr, nullptr);
  return name ? name : "(none)";
}

} // namespace

TEST_F(ShadingTest, MaterialsDefaultToPlainMatteNoneNone) {
  CtMaterial m = CvMaterialCreate();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_COLOUR)), "plain");
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE)), "matte");
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE_USE)), "matte");
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY)), "none");
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_DISPLACEMENT)), "none");
  // The copy has its own shaders; its reflectance fills both reflectance slots.
  CtMaterial d = si_default_material();
  EXPECT_NE(CvMaterialGetShader(m, CV_SHADER_CLASS_COLOUR), CvMaterialGetShader(d, CV_SHADER_CLASS_COLOUR));
  EXPECT_EQ(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE),
            CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE_USE));
  // One instance sits in two slots and each slot counts: 1 + 1 = 2.
  EXPECT_EQ(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE)->references, 2u);
  EXPECT_TRUE(shader_numbers().empty());
  EXPECT_EQ(CvMaterialDestroy(m), 0u);
}

TEST_F(ShadingTest, ControlsChooseTheDefaultMaterialsShaders) {
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEFAULT_COLOUR, &v), 0u);
  EXPECT_STREQ(v.value.str, "plain");
  // Kept from before the change, so the pointer comparison below can show that the default
  // material is altered in place and not replaced.
  CtMaterial d = si_default_material();
  CtData base = string_data("base");
  EXPECT_EQ(CvControlSet(CV_CONTROL_DEFAULT_COLOUR, &base), 0u);
  EXPECT_EQ(si_default_material(), d); // the same object, a new shader
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEFAULT_COLOUR, &v), 0u);
  EXPECT_STREQ(v.value.str, "base");
  // An unknown name keeps the old shader; the control still succeeds.
  CtData bad = string_data("no such shader");
  EXPECT_EQ(CvControlSet(CV_CONTROL_DEFAULT_REFLECTANCE, &bad), 0u);
  // With a status of 0, the diagnostic number is the only sign that the name was not found, so
  // both are checked.
  EXPECT_EQ(shader_numbers(), std::vector<CtInt32>{242});
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEFAULT_REFLECTANCE, &v), 0u);
  EXPECT_STREQ(v.value.str, "matte");
  // The other controls.
  ASSERT_EQ(CvControlGet(CV_CONTROL_SHADOWS, &v), 0u);
  EXPECT_EQ(v.type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(v.value.i32, CV_TRUE);
  CtData bits;
  // The value must come back with its bitfield type as well as its number, so the type is checked
  // before n32 is read.
  CvDataSetBitfield(&bits, 5);
  EXPECT_EQ(CvControlSet(CV_CONTROL_TRANSPARENT_SHADOW, &bits), 0u);
  ASSERT_EQ(CvControlGet(CV_CONTROL_TRANSPARENT_SHADOW, &v), 0u);
  EXPECT_EQ(v.type, CV_TYPE_BITFIELD);
  EXPECT_EQ(v.value.n32, 5u);
  EXPECT_EQ(CvControlGet(0x50008u, &v), 0x20000012u);
}

TEST_F(ShadingTest, MaterialSlotsCountReferences) {
  CtMaterial a = CvMaterialCreate(), b = CvMaterialCreate();
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  EXPECT_EQ(CvMaterialSetShader(a, s), 0u);
  EXPECT_EQ(CvMaterialSetShader(b, s), 0u);
  // Read after both slots are filled, so that only the repeated set below can move it.
  CtInt32 counter = si_state->change_counter;
  EXPECT_EQ(CvMaterialSetShader(a, s), 0u); // already there: nothing at all
  EXPECT_EQ(si_state->change_counter, counter);
  // One reference from the creator, one from the slot in a and one from the slot in b; the
  // repeated set added none.
  EXPECT_EQ(s->references, 3u);
  CvShaderDestroy(s); // the creator's reference
  CvMaterialDestroy(a);
  // Two of the three references are gone by now, the creator's and a's. The slot in b still holds
  // the last one, so release happens only when b is destroyed.
  EXPECT_EQ(probe_counts().released, 0);
  CvMaterialDestroy(b);
  EXPECT_EQ(probe_counts().released, 1);

  // A separate reflectance-use shader; a class materials do not hold.
  CtMaterial m = CvMaterialCreate();
  CtShader r = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE_USE, "probe");
  EXPECT_EQ(CvMaterialSetShader(m, r), 0u);
  EXPECT_EQ(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE_USE), r);
  // Filling the reflectance-use slot replaces that slot alone; the plain reflectance slot keeps
  // the shader it was created with.
  EXPECT_STREQ(user_name(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE)), "matte");
  CtShader bg = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "probe");
  // Drops earlier messages, so the list checked at the end holds just those of the five refused
  // calls that follow.
  diags().clear();
  EXPECT_EQ(CvMaterialSetShader(m, bg), 0x20000012u);
  EXPECT_EQ(CvMaterialSetShader(m, nullptr), 0x20000012u);
  EXPECT_EQ(CvMaterialSetShader(nullptr, r), 0x20000012u);
  EXPECT_EQ(CvMaterialGetShader(m, CV_SHADER_CLASS_LIGHT), nullptr);
  EXPECT_EQ(CvMaterialDestroy(nullptr), 0x20000012u);
  // In call order: 240 for the background shader, 240 for the null shader, 238 for the null
  // material, 241 for asking for a light slot and 237 for destroying null.
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{240, 240, 238, 241, 237}));
  CvShaderDestroy(r);
  CvShaderDestroy(bg);
  CvMaterialDestroy(m);
}

TEST_F(ShadingTest, AverageColourIsEvaluatedOnceUntilSomethingChanges) {
  CtMaterial m = CvMaterialCreate();
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_COLOUR, "probe");
  EXPECT_EQ(CvMaterialSetColour(m, {0.2f, 0.4f, 0.6f}), 0u);
  CtColour c;
  EXPECT_EQ(CvMaterialGetAverageColour(m, &c), 0u);
  EXPECT_EQ(probe_counts().evaluate, 1);
  EXPECT_EQ(probe_counts().changed, 1);
  EXPECT_FLOAT_EQ(c.red, 0.2f);
  EXPECT_FLOAT_EQ(c.green, 0.4f);
  EXPECT_FLOAT_EQ(c.blue, 0.6f);
  CvMaterialGetAverageColour(m, &c);
  // The second query is answered from the stored colour, so the count stays at 1.
  EXPECT_EQ(probe_counts().evaluate, 1);
  // Any argument change anywhere makes every material stale.
  CtShader other = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  CtData v = colour_data(0, 0, 0);
  CvShaderSetArg(other, "colour", &v);
  CvMaterialGetAverageColour(m, &c);
  EXPECT_EQ(probe_counts().evaluate, 2);
  // The evaluation happened inside a push and pop: the globals are as before.
  EXPECT_EQ(G()->saved, nullptr);
  CvShaderDestroy(other);
  CvMaterialDestroy(m);
  // Starts away from zero, so a red of 0 proves that the failing call still wrote to its output.
  CtColour z = {9, 9, 9};
  EXPECT_EQ(CvMaterialGetAverageColour(nullptr, &z), 0x20000012u);
  EXPECT_EQ(z.red, 0.0f);
}

TEST_F(ShadingTest, PrimitivesCarryMaterialAndTextureSpace) {
  const CtPoint pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CtPrim prim = CvPrimitiveCreate(CvContentsGetDefault(), CV_PRIM_TYPE_POLY);
  ASSERT_NE(prim, nullptr);
  (void)pts;
  EXPECT_EQ(CvPrimitiveGetMaterial(prim), si_default_material());
  EXPECT_EQ(CvPrimitiveGetTextureSpace(prim), nullptr);
  CtMaterial m = CvMaterialCreate();
  CtShader ts = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "quarter");
  EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
  EXPECT_EQ(CvPrimitiveSetTextureSpace(prim, ts), 0u);
  EXPECT_EQ(CvPrimitiveGetMaterial(prim), m);
  EXPECT_EQ(CvPrimitiveGetTextureSpace(prim), ts);
  EXPECT_EQ(ts->references, 1u); // primitives take no references
  // A null primitive gives status 0, unlike the null material that CvMaterialSetShader refuses
  // with an error status.
  EXPECT_EQ(CvPrimitiveSetMaterial(nullptr, m), 0u);
  // The primitive goes first because it holds uncounted pointers to the shader and the material
  // destroyed after it.
  CvPrimitiveDestroy(prim);
  CvShaderDestroy(ts);
  CvMaterialDestroy(m);
}

TEST_F(ShadingTest, AMaterialSetOnAGroupReachesEveryMemberRecursively) {
  auto tri = [] {
    const CtPoint pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    // The points are handed over as a flat run of floats, three per vertex.
    CvDataSetFloatPtr(&values[0], (CtFloat *)pts);
    return CvPrimitiveCreatePolygon(3, 1, props, values);
  };
  CtPrim a = tri(), b = tri(), c = tri();
  // Puts c two levels below outer, while a and b are direct members; a setter that stopped at the
  // first level would miss c.
  CtPrim inner = CvPrimitiveCreateGroup(CvPrimitiveReferenceCreate(c));
  ASSERT_NE(inner, nullptr);
  CtPrim members[] = {a, b, inner};
  CtPrim outer = CvPrimitiveCreateGroup(CvPrimitiveListCreate(3, members));
  ASSERT_NE(outer, nullptr);
  CtMaterial m = CvMaterialCreate();
  EXPECT_EQ(CvPrimitiveSetMaterial(outer, m), 0u);
  for (CtPrim p : {a, b, c}) EXPECT_EQ(CvPrimitiveGetMaterial(p), m);
  // Only the outer group is destroyed by hand; its members get no destroy call of their own here.
  CvPrimitiveDestroy(outer);
  CvMaterialDestroy(m);
}

TEST_F(ShadingTest, VertexShadingBakesColoursIntoTheScene) {
  const CtPoint pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts);
  CtPrim prim = CvPrimitiveCreatePolygon(3, 1, props, values);
  CtMaterial own = CvMaterialCreate();
  CvMaterialSetShaderByPrototype(own, CV_SHADER_CLASS_COLOUR, "probe");
  CvMaterialSetShaderByPrototype(own, CV_SHADER_CLASS_REFLECTANCE, "constant"); // unlit
  CvMaterialSetColour(own, {0.2f, 0.4f, 0.6f});
  CvPrimitiveSetMaterial(prim, own);
  // CvApplyVertexShading takes no primitive, so the triangle has to be in the scene's list before
  // the call.
  CvPrimitiveListSet(CvPrimitiveReferenceCreate(prim));
  CtMaterial result = CvApplyVertexShading(0.5);
  EXPECT_EQ(result, CvPrimitiveGetMaterial(prim));
  CtMaterial baked = CvPrimitiveGetMaterial(prim);
  // Stops the test if no new material was made; going on would destroy the same material twice at
  // the end.
  ASSERT_NE(baked, own);
  CtString name = nullptr;
  CvShaderEnquire(CvMaterialGetShader(baked, CV_SHADER_CLASS_COLOUR), nullptr, &name, nullptr, nullptr);
  EXPECT_STREQ(name, "base");
  // Every vertex holds the probe's colour, halved.
  CtData d;
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d);
  CtVert first = *(CtVert *)d.value.ptr, v = first;
  int n = 0;
  // The vertices form a ring, so v equals first at the start and the test must come after the
  // body. The limit of 10 ends the walk if the ring never closes, and the count of 3 then fails.
  do {
    CvVertexGetProperty(prim, v, CV_PROP_VERT_COLOUR, &d);
    const CtFloat *c = (const CtFloat *)d.value.ptr;
    // The factor 0.5 passed above scales each channel: 0.2, 0.4, 0.6 become 0.1, 0.2, 0.3.
    EXPECT_FLOAT_EQ(c[0], 0.1f);
    EXPECT_FLOAT_EQ(c[1], 0.2f);
    EXPECT_FLOAT_EQ(c[2], 0.3f);
    CvVertexGetProperty(prim, v, CV_PROP_VERT_NEXT, &d);
    v = *(CtVert *)d.value.ptr;
    n++;
  } while (v && v != first && n < 10);
  EXPECT_EQ(n, 3);
  // Empties the scene's list before the primitive in it is destroyed.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveDestroy(prim);
  CvMaterialDestroy(own);
  // The baked material is separate from own, and the test destroys both once the primitive that
  // used them is gone.
  CvMaterialDestroy(baked);
}
