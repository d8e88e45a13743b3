// The exported settings functions: version, a renderer's flags, the
// render each flag set runs, and the CastShadows attribute on geometry,
// groups and sets.
#include "front_fixture.h"

using namespace fronttest;

// Settings are written and read back on a renderer of the registered class, then the same calls
// are tried on an interactive renderer, which has to be refused. Registration comes first because
// new_renderer needs the class.
TEST_F(FrontTest, RendererSettingsReachTheRecordOfThisClassOnly) {
  ASSERT_TRUE(register_front());
  TQ3Uns32 major = 0, minor = 0;
  EXPECT_EQ(Q3Corvane_BR_GetVersion(&major, &minor), kQ3Success);
  EXPECT_EQ(major, 1u);
  EXPECT_EQ(minor, 48u);

  TQ3RendererObject r = new_renderer();
  TQ3Uns32 flags = 0;
  EXPECT_EQ(Q3Corvane_BR_GetConfigureFlags(r, &flags), kQ3Success);
  // A new renderer starts with all three low flag bits set.
  EXPECT_EQ(flags, 7u);
  EXPECT_EQ(Q3Corvane_BR_SetConfigureFlags(r, 0x105), kQ3Success);
  Q3Corvane_BR_GetConfigureFlags(r, &flags);
  // 0x105 is 0x100 + 5, so a bit above the low three has to survive the round trip.
  EXPECT_EQ(flags, 0x105u); // the whole word
  EXPECT_EQ(Q3Corvane_BR_StackLimitWasReached(r), kQ3False);
  struct Alpha {
    TQ3Int32 set;
    TQ3Boolean read;
  };
  // Only 1 reads back as true. 2 is accepted by the setter yet reads as false, so a nonzero value
  // is not enough.
  for (Alpha a : {Alpha{1, kQ3True}, Alpha{2, kQ3False}, Alpha{0, kQ3False}}) {
    EXPECT_EQ(Q3Corvane_BR_SetTransparencyAffectsAlpha(r, a.set), kQ3Success);
    EXPECT_EQ(Q3Corvane_BR_GetTransparencyAffectsAlpha(r), a.read) << a.set;
  }

  // Another class's renderer: an error and failure from each.
  TQ3RendererObject other = keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive));
  Q3Error_Get(nullptr);
  // A sentinel: the refused getter must leave the caller's variable as it was.
  flags = 99;
  EXPECT_EQ(Q3Corvane_BR_GetConfigureFlags(other, &flags), kQ3Failure);
  EXPECT_EQ(flags, 99u);
  EXPECT_EQ(Q3Error_Get(nullptr), -28474);
  EXPECT_EQ(Q3Corvane_BR_SetConfigureFlags(other, 1), kQ3Failure);
  EXPECT_EQ(Q3Error_Get(nullptr), -28474);
  EXPECT_EQ(Q3Corvane_BR_SetTransparencyAffectsAlpha(other, kQ3True), kQ3Failure);
  // These two getters return the setting itself, so a refusal looks like "off" and only the posted
  // error tells them apart.
  EXPECT_EQ(Q3Corvane_BR_GetTransparencyAffectsAlpha(other), kQ3False);
  EXPECT_EQ(Q3Corvane_BR_StackLimitWasReached(other), kQ3False);
  EXPECT_EQ(Q3Error_Get(nullptr), -28474);
}

TEST_F(FrontTest, ConfigureFlagsChooseTheRender) {
  ASSERT_TRUE(register_front());
  TQ3RendererObject r = new_renderer();
  TQ3CameraObject cam = camera(1.0f);
  Pixmap &p = pixmap(8, 6, kQ3PixelTypeRGB32, true, {1, 1, 1, 1});
  TQ3ViewObject v = view(r, cam, p.context);
  struct Case {
    TQ3Uns32 flags;
    CtExecute render;
  };
  // The bit of value 2 decides: 7 (4+2+1) and 2 have it and run the full render, 5 (4+1) and 0
  // lack it and run the preview.
  for (Case c : {Case{5, CV_EXECUTE_REN_PREVIEW}, Case{7, CV_EXECUTE_REN_FULL},
                 Case{2, CV_EXECUTE_REN_FULL}, Case{0, CV_EXECUTE_REN_PREVIEW}}) {
    // One renderer and view serve all cases, so new flags must take effect at the next start of
    // rendering.
    Q3Corvane_BR_SetConfigureFlags(r, c.flags);
    ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
    EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
    EXPECT_EQ(q3_private_of_renderer(r)->last_render, c.render) << c.flags;
    // Nothing is submitted, so the pixel keeps the white clear colour. The mask drops the top
    // byte, which holds no colour in RGB32.
    EXPECT_EQ(p.word(3, 3) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(FrontTest, CastShadowsLivesInAttributeSetsAndReadsTrueWhenMissing) {
  ASSERT_TRUE(register_front());
  TQ3TriangleData triangle = {};
  triangle.vertices[1].point.x = 1;
  triangle.vertices[2].point.y = 1;
  TQ3GeometryObject geometry = keep(Q3Triangle_New(&triangle));
  TQ3GroupObject group = keep(Q3Group_New());
  TQ3AttributeSet set = keep(Q3AttributeSet_New());

  // A bare geometry: failure, and the value says "casts".
  TQ3Boolean value = kQ3False;
  // The value went in as kQ3False, so the getter writes the default even when it reports failure.
  EXPECT_EQ(Q3Corvane_BR_GetCastShadows(geometry, &value), kQ3Failure);
  EXPECT_EQ(value, kQ3True);

  // A group has no attribute set: the attribute goes into its own set,
  // made for it.
  TQ3SetObject group_set = nullptr;
  Q3Shape_GetSet(group, &group_set);
  EXPECT_EQ(group_set, nullptr);
  EXPECT_EQ(Q3Corvane_BR_SetCastShadows(group, kQ3False), kQ3Success);
  Q3Shape_GetSet(group, &group_set);
  ASSERT_NE(group_set, nullptr);
  EXPECT_TRUE(Q3Set_Contains(group_set, Q3Corvane_BR_GetCastShadowsType()));
  // Q3Shape_GetSet handed out a reference of its own, which is released here while the group keeps
  // its set.
  Q3Object_Dispose(group_set);

  for (TQ3Object object : {geometry, group, set}) {
    EXPECT_EQ(Q3Corvane_BR_SetCastShadows(object, kQ3False), kQ3Success);
    // Preset to the opposite, so that kQ3False can only come from the getter.
    value = kQ3True;
    EXPECT_EQ(Q3Corvane_BR_GetCastShadows(object, &value), kQ3Success);
    EXPECT_EQ(value, kQ3False);
  }
  TQ3AttributeSet geometry_set = nullptr;
  Q3Geometry_GetAttributeSet(geometry, &geometry_set);
  // The triangle was created without an attribute set, so the setter must have made this one.
  ASSERT_NE(geometry_set, nullptr);
  Q3Object_Dispose(geometry_set);

  // Without a material class the material functions change nothing.
  EXPECT_EQ(Q3Corvane_BR_GetMaterialType(), 0);
  EXPECT_EQ(Q3Corvane_BR_SetMaterial(geometry, (CtMaterial)&value), kQ3Success);
  // Starts non-null to show that the getter clears it.
  CtMaterial material = (CtMaterial)&value;
  EXPECT_EQ(Q3Corvane_BR_GetMaterial(geometry, &material), kQ3Success);
  EXPECT_EQ(material, nullptr);
  // Objects that are neither shapes nor sets take no attributes.
  TQ3ViewObject v = keep(Q3View_New());
  EXPECT_EQ(Q3Corvane_BR_SetCastShadows(v, kQ3True), kQ3Failure);
}
