// A mesh's own attribute set reaches the faces that have none of their
// own, in the interactive renderer as in the kernel renderer: a mesh of
// two unlit squares with a red set, the left face with a blue set of its
// own and the right one without.
#include "front_fixture.h"

using namespace fronttest;

namespace {

class MeshAttributes : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front());
  }
};

TQ3AttributeSet colour_set(TQ3ColorRGB colour) {
  TQ3AttributeSet set = Q3AttributeSet_New();
  Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &colour);
  return set;
}

} // namespace

TEST_F(MeshAttributes, AFaceWithoutASetTakesTheMeshsSet) {
  TQ3GeometryObject mesh = keep(Q3Mesh_New());
  TQ3MeshVertex v[6];
  const TQ3Point3D points[6] = {{-2, -1, 0}, {0, -1, 0}, {2, -1, 0},
                                {2, 1, 0},   {0, 1, 0},  {-2, 1, 0}};
  for (int i = 0; i < 6; i++) {
    TQ3Vertex3D vertex = {points[i], nullptr};
    v[i] = Q3Mesh_VertexNew(mesh, &vertex);
  }
  TQ3MeshVertex left[4] = {v[0], v[1], v[4], v[5]}, right[4] = {v[1], v[2], v[3], v[4]};
  TQ3AttributeSet blue = colour_set({0, 0, 1}), red = colour_set({1, 0, 0});
  ASSERT_NE(Q3Mesh_FaceNew(mesh, 4, left, blue), nullptr);
  ASSERT_NE(Q3Mesh_FaceNew(mesh, 4, right, nullptr), nullptr);
  ASSERT_EQ(Q3Geometry_SetAttributeSet(mesh, red), kQ3Success);
  Q3Object_Dispose(blue);
  Q3Object_Dispose(red);
  TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());

  TQ3OrthographicCameraData data = {};
  data.cameraData.placement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
  data.cameraData.range = {1, 100};
  data.cameraData.viewPort = {{-1, 1}, 2, 2};
  data.left = -2.5f, data.right = 2.5f, data.top = 2.5f, data.bottom = -2.5f;
  TQ3CameraObject cam = keep(Q3OrthographicCamera_New(&data));
  const struct {
    const char *name;
    TQ3RendererObject renderer;
  } renderers[] = {{"kernel", new_renderer()},
                   {"interactive", keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive))}};
  for (const auto &r : renderers) {
    SCOPED_TRACE(r.name);
    // 100 x 100 over -2.5..2.5: 20 pixels a unit; the faces' centres at
    // x = -1 and 1, y = 0 lie at pixels (30, 50) and (70, 50).
    Pixmap &p = pixmap(100, 100, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v = view(r.renderer, cam, p.context);
    ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
    do {
      Q3Object_Submit(unlit, v);
      Q3Object_Submit(mesh, v);
    } while (Q3View_EndRendering(v) == kQ3ViewStatusRetraverse);
    EXPECT_EQ(p.word(30, 50), 0xFF0000FFu);
    EXPECT_EQ(p.word(70, 50), 0xFFFF0000u);
  }
}
