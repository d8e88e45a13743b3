// Geometry of a pass as kernel primitives: vertex order and orientation,
// triangles turned to their normal, texture coordinates through the UV
// transform, normals present or not, the precedence of triangle-mesh
// attributes, mesh corners of their own, and what draws nothing.
#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "conversion_fixture.h"

namespace fronttest {
namespace {

using Loop = std::vector<V3>;

// Collects the world positions of each polygon in the kernel's own vertex order. Tests can then
// compare winding by position, whatever vertex handles the primitive uses.
std::vector<Loop> loops(CtPrim prim) {
  std::vector<Loop> out;
  for (CtPoly poly : ConversionTest::polys(prim)) {
    Loop loop;
    for (CtVert v : ConversionTest::poly_verts(prim, poly))
      loop.push_back(ConversionTest::vert3(prim, v, CV_PROP_VERT_WORLD));
    out.push_back(loop);
  }
  return out;
}

// b is a read backwards, starting anywhere.
bool reversed_cycle(const Loop &a, const Loop &b) {
  // Empty loops fail here, so a polygon that lost its vertices cannot pass as correctly reversed.
  if (a.size() != b.size() || a.empty()) return false;
  Loop r(b.rbegin(), b.rend());
  // The rotation comes before the comparison, so the last round tests the unshifted reversal. With
  // a = P0 P1 P2 and b = P0 P2 P1, r starts as P1 P2 P0 and equals a after two rotations.
  for (size_t shift = 0; shift < r.size(); shift++) {
    std::rotate(r.begin(), r.begin() + 1, r.end());
    if (r == a) return true;
  }
  return false;
}

// The set is held as a bare pointer, with no reference taken here, so the caller keeps it alive
// until the geometry is made.
TQ3Vertex3D vtx(float x, float y, float z, TQ3AttributeSet set = nullptr) {
  return {{x, y, z}, set};
}

// Builds the small shapes the tests submit. All of them lie in the plane z = 0, and their faces
// run counter-clockwise seen from +z. The expected normals and windings below rest on that.
class GeometryTest : public ConversionTest {
 protected:
  // The set belongs to the triangle as a whole; its three vertices carry no attributes.
  TQ3GeometryObject triangle(TQ3AttributeSet set = nullptr) {
    TQ3TriangleData d = {{vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0)}, set};
    return keep(Q3Triangle_New(&d));
  }
  TQ3GeometryObject polyline() {
    TQ3Vertex3D v[] = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(1, 1, 0)};
    TQ3PolyLineData d = {3, v, nullptr, nullptr};
    return keep(Q3PolyLine_New(&d));
  }
  // A unit square cut along the diagonal from (1, 0) to (0, 1), both halves counter-clockwise. The
  // arrays in vertex_types need four entries each, one per point.
  TQ3GeometryObject trimesh(TQ3TriMeshAttributeData *vertex_types = nullptr,
                            TQ3Uns32 vertex_count = 0) {
    static TQ3Point3D points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    static TQ3TriMeshTriangleData tris[] = {{{0, 1, 2}}, {{1, 3, 2}}};
    // Zeroing leaves the edge and triangle attribute counts at 0 and their pointers null, so only
    // the fields set below describe the mesh.
    TQ3TriMeshData d = {};
    d.numTriangles = 2;
    d.triangles = tris;
    d.numPoints = 4;
    d.points = points;
    d.numVertexAttributeTypes = vertex_count;
    d.vertexAttributeTypes = vertex_types;
    // The box is written by hand and has to follow the points if they change.
    d.bBox = {{0, 0, 0}, {1, 1, 0}, kQ3False};
    return keep(Q3TriMesh_New(&d));
  }
  // Two squares side by side sharing the edge x = 1.
  TQ3GeometryObject mesh(TQ3AttributeSet corner = nullptr) {
    TQ3GeometryObject m = keep(Q3Mesh_New());
    TQ3MeshVertex v[6];
    // Entries 1 and 2 are the ends of the shared edge, 0 and 3 finish the left square, 4 and 5 the
    // right one.
    const float xy[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
    for (int k = 0; k < 6; k++) {
      TQ3Vertex3D vertex = vtx(xy[k][0], xy[k][1], 0);
      v[k] = Q3Mesh_VertexNew(m, &vertex);
    }
    // Both faces use v[1] and v[2], so six mesh vertices serve eight corners.
    TQ3MeshVertex left[] = {v[0], v[1], v[2], v[3]}, right[] = {v[1], v[4], v[5], v[2]};
    Q3Mesh_FaceNew(m, 4, left, nullptr);
    TQ3MeshFace f = Q3Mesh_FaceNew(m, 4, right, nullptr);
    // A corner is a vertex paired with a face: the set applies to (1, 0) as the right square uses
    // it, while the left square's corner there stays without attributes.
    if (corner) Q3Mesh_SetCornerAttributeSet(m, v[1], f, corner);
    return m;
  }
};

TEST_F(GeometryTest, ClockwiseOrientationReversesTheVertexOrderOfEveryPrimitive) {
  std::vector<TQ3GeometryObject> shapes = {triangle(), polyline(), trimesh(), mesh()};
  start();
  // The first round runs before any orientation style is submitted and gives the reference order.
  // The second follows the clockwise style, which affects only what is submitted after it.
  for (TQ3GeometryObject g : shapes) Q3Object_Submit(g, view_);
  TQ3StyleObject clockwise = keep(Q3OrientationStyle_New(kQ3OrientationStyleClockwise));
  Q3Object_Submit(clockwise, view_);
  for (TQ3GeometryObject g : shapes) Q3Object_Submit(g, view_);
  std::vector<CtPrim> all = prims();
  // One primitive per shape and round, eight in all. This is what lets all[k] be paired with all[k
  // + 4] below.
  ASSERT_EQ(all.size(), 2 * shapes.size());
  for (size_t k = 0; k < shapes.size(); k++) {
    std::vector<Loop> a = loops(all[k]), b = loops(all[k + shapes.size()]);
    ASSERT_EQ(a.size(), b.size()) << k;
    for (size_t p = 0; p < a.size(); p++)
      EXPECT_TRUE(reversed_cycle(a[p], b[p])) << "shape " << k << " polygon " << p;
  }
  // A counter-clockwise triangle faces +z, the clockwise one -z.
  EXPECT_GT(plane_normal(all[0], polys(all[0])[0])[2], 0.0f);
  // Index 4 is the triangle again, the first shape of the second round.
  EXPECT_LT(plane_normal(all[4], polys(all[4])[0])[2], 0.0f);
}

// The triangle is built facing +z, so it must flip only when its attribute normal points to the
// other side. (0.6, 0, -0.8) gives a dot product of -0.8 and flips; (1, 0, 0) gives 0 and keeps
// the built order.
TEST_F(GeometryTest, ATriangleTurnsToFaceItsNormalAttribute) {
  struct Case {
    TQ3Vector3D normal;
    float expected_z;
  } cases[] = {{{0, 0, -1}, -1}, {{0, 0, 1}, 1}, {{0.6f, 0, -0.8f}, -1}, {{1, 0, 0}, 1}};
  start();
  for (const Case &c : cases) {
    TQ3AttributeSet set = new_set(objects_);
    Q3AttributeSet_Add(set, kQ3AttributeTypeNormal, &c.normal);
    Q3Object_Submit(triangle(set), view_);
  }
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 4u);
  for (size_t k = 0; k < all.size(); k++) {
    V3 n = plane_normal(all[k], polys(all[k])[0]);
    // The triangle lies in z = 0, so its unit normal is exactly +z or -z however far the attribute
    // normal leans.
    EXPECT_FLOAT_EQ(n[2], cases[k].expected_z) << k;
    // Plane normal . attribute normal >= 0.
    EXPECT_GE(n[0] * cases[k].normal.x + n[1] * cases[k].normal.y + n[2] * cases[k].normal.z, 0.0f)
        << k;
  }
}

TEST_F(GeometryTest, TextureCoordinatesGoThroughTheUVTransformAndAreStoredUpsideDown) {
  TQ3Uns32 pixels[4] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffffff};
  TQ3StorageObject storage = keep(Q3MemoryStorage_New((unsigned char *)pixels, sizeof pixels));
  // Two pixels of 4 bytes make the row of 8 bytes. The pixel values play no part in the checks,
  // which read coordinates only.
  TQ3StoragePixmap pm = {storage,        2, 2, 8, 32, kQ3PixelTypeARGB32, kQ3EndianLittle,
                         kQ3EndianLittle};
  TQ3TextureObject texture = keep(Q3PixmapTexture_New(&pm));
  TQ3ShaderObject shader = keep(Q3TextureShader_New(texture));
  // Points are row vectors multiplied from the left, so the translation sits in the third row.
  TQ3Matrix3x3 m = {{{2, 0, 0}, {0, 1, 0}, {0, 0.1f, 1}}}; // u' = 2u, v' = v + 0.1
  ASSERT_EQ(Q3Shader_SetUVTransform(shader, &m), kQ3Success);
  // For example (0.25, 0.5) becomes (0.5, 0.6) and is stored as (0.5, 0.4). (0, 1) becomes (0,
  // 1.1) and is stored as (0, -0.1), which shows that values outside 0 to 1 are not clamped.
  const TQ3Param2D uv[3] = {{0.25f, 0.5f}, {0.5f, 0}, {0, 1}};
  // Stored as (u', 1 - v').
  const float expected[3][2] = {{0.5f, 0.4f}, {1.0f, 0.9f}, {0, -0.1f}};
  // Each vertex needs a set of its own because each carries a different coordinate pair.
  TQ3Vertex3D v[3] = {vtx(0, 0, 0, new_set(objects_)), vtx(1, 0, 0, new_set(objects_)),
                      vtx(0, 1, 0, new_set(objects_))};
  for (int k = 0; k < 3; k++)
    Q3AttributeSet_Add(v[k].attributeSet, kQ3AttributeTypeSurfaceUV, &uv[k]);
  TQ3TriangleData d = {{v[0], v[1], v[2]}, nullptr};
  TQ3GeometryObject tri = keep(Q3Triangle_New(&d));
  start();
  Q3Object_Submit(tri, view_); // identity: stored as (u, 1 - v)
  Q3Object_Submit(shader, view_);
  Q3Object_Submit(tri, view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  for (int pass = 0; pass < 2; pass++) {
    CtPrim prim = all[pass];
    ASSERT_TRUE(has_prop(prim, CV_PROP_VERT_TEXCOORDS));
    for (CtVert vert : poly_verts(prim, polys(prim)[0])) {
      V3 w = vert3(prim, vert, CV_PROP_VERT_WORLD);
      // The source vertex is recognised by its position, so the check does not depend on the
      // kernel's vertex order.
      int k = w[0] == 1 ? 1 : w[1] == 1 ? 2 : 0;
      std::array<float, 2> st = vert_uv(prim, vert);
      float eu = pass ? expected[k][0] : uv[k].u, ev = pass ? expected[k][1] : 1 - uv[k].v;
      EXPECT_FLOAT_EQ(st[0], eu) << pass << " " << k;
      // A tolerance is needed because 0.1 has no exact float value and the sum and the flip both
      // round.
      EXPECT_NEAR(st[1], ev, 1e-6) << pass << " " << k;
    }
  }
}

TEST_F(GeometryTest, NormalsArePassedOnlyWhenAVertexHasOne) {
  TQ3Vector3D normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  // One flag per point: only point 2 uses its entry in normals, yet that is enough for the whole
  // primitive to get the normal property.
  char use[4] = {0, 0, 1, 0};
  TQ3TriMeshAttributeData one = {kQ3AttributeTypeNormal, normals, use};
  std::vector<TQ3GeometryObject> shapes = {trimesh(), trimesh(&one, 1)};
  start();
  for (TQ3GeometryObject g : shapes) Q3Object_Submit(g, view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(has_prop(all[0], CV_PROP_VERT_NORMAL));
  ASSERT_TRUE(has_prop(all[1], CV_PROP_VERT_NORMAL));
  // The points without a normal of their own take their face's.
  for (CtPoly poly : polys(all[1]))
    for (CtVert v : poly_verts(all[1], poly))
      EXPECT_EQ(vert3(all[1], v, CV_PROP_VERT_NORMAL), (V3{0, 0, 1}));
}

TEST_F(GeometryTest, TriangleMeshColoursComeFromThePointTheTriangleTheMeshThenTheView) {
  // Two separate triangles: points 0-2 and 3-5.
  TQ3Point3D points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
  TQ3TriMeshTriangleData tris[2] = {{{0, 1, 2}}, {{3, 4, 5}}};
  TQ3ColorRGB red[6] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  char red_use[6] = {1, 0, 0, 0, 0, 0}; // only point 0
  TQ3ColorRGB green[2] = {{0, 1, 0}, {0, 1, 0}};
  char green_use[2] = {1, 0}; // only triangle 0
  TQ3TriMeshAttributeData vertex_attr = {kQ3AttributeTypeDiffuseColor, red, red_use};
  TQ3TriMeshAttributeData triangle_attr = {kQ3AttributeTypeDiffuseColor, green, green_use};
  TQ3TriMeshData d = {};
  d.numTriangles = 2;
  d.triangles = tris;
  d.numTriangleAttributeTypes = 1;
  d.triangleAttributeTypes = &triangle_attr;
  d.numPoints = 6;
  d.points = points;
  d.numVertexAttributeTypes = 1;
  d.vertexAttributeTypes = &vertex_attr;
  d.bBox = {{0, 0, 0}, {3, 1, 0}, kQ3False};
  TQ3AttributeSet blue = new_set(objects_);
  TQ3ColorRGB b = {0, 0, 1}, yellow = {1, 1, 0};
  Q3AttributeSet_Add(blue, kQ3AttributeTypeDiffuseColor, &b);
  // The two meshes differ in this field alone, so any difference between their colours comes from
  // the mesh's own set.
  d.triMeshAttributeSet = blue;
  TQ3GeometryObject with_mesh_colour = keep(Q3TriMesh_New(&d));
  d.triMeshAttributeSet = nullptr;
  TQ3GeometryObject without = keep(Q3TriMesh_New(&d));
  TQ3AttributeSet current = new_set(objects_);
  Q3AttributeSet_Add(current, kQ3AttributeTypeDiffuseColor, &yellow);
  start();
  // Submitted ahead of both meshes, yellow becomes the view's current colour, the last one to fall
  // back on.
  Q3Object_Submit(current, view_);
  Q3Object_Submit(with_mesh_colour, view_);
  Q3Object_Submit(without, view_);
  std::vector<CtPrim> all = prims();
  ASSERT_EQ(all.size(), 2u);
  const V3 R = {1, 0, 0}, G = {0, 1, 0}, B = {0, 0, 1}, Y = {1, 1, 0};
  // Point 0 has its own red. Points 1 and 2 take green from triangle 0. Triangle 1 has its flag
  // off, so points 3 to 5 fall through to the mesh's blue or, without it, to the view's yellow.
  const V3 expected[2][6] = {{R, G, G, B, B, B}, {R, G, G, Y, Y, Y}};
  for (int m = 0; m < 2; m++) {
    // The keys are small whole numbers, exact as floats and distinct for the six points: (0, 1)
    // gives 1, (1, 0) gives 10 and (2, 1) gives 21.
    std::map<float, V3> by_x_y; // key: x * 10 + y
    for (CtPoly poly : polys(all[m]))
      for (CtVert v : poly_verts(all[m], poly)) {
        V3 w = vert3(all[m], v, CV_PROP_VERT_WORLD);
        by_x_y[w[0] * 10 + w[1]] = vert3(all[m], v, CV_PROP_VERT_COLOUR);
      }
    for (int p = 0; p < 6; p++)
      EXPECT_EQ(by_x_y[points[p].x * 10 + points[p].y], expected[m][p])
          << "mesh " << m << " point " << p;
  }
}

TEST_F(GeometryTest, AMeshCornerWithItsOwnUVGetsItsOwnVertex) {
  TQ3AttributeSet corner = new_set(objects_);
  TQ3Param2D uv = {0.5f, 0.25f};
  Q3AttributeSet_Add(corner, kQ3AttributeTypeSurfaceUV, &uv);
  start();
  Q3Object_Submit(mesh(corner), view_);
  CtPrim prim = only_prim();
  ASSERT_NE(prim, nullptr);
  // The checks below take faces[0] as the left square and faces[1] as the right one, the order in
  // which mesh() creates them.
  std::vector<CtPoly> faces = polys(prim);
  ASSERT_EQ(faces.size(), 2u);
  // The vertex at (1, 0) of each face.
  CtVert at[2] = {};
  std::array<float, 2> st[2];
  for (int f = 0; f < 2; f++)
    for (CtVert v : poly_verts(prim, faces[f]))
      if (vert3(prim, v, CV_PROP_VERT_WORLD) == V3{1, 0, 0}) {
        at[f] = v;
        st[f] = vert_uv(prim, v);
      }
  // Both vertices must be found first; otherwise one missing handle would be enough to make the
  // two differ.
  ASSERT_NE(at[0], nullptr);
  ASSERT_NE(at[1], nullptr);
  EXPECT_NE(at[0], at[1]);
  EXPECT_EQ(st[0], (std::array<float, 2>{0, 0})); // no coordinates: (0, 0)
  // The corner's (0.5, 0.25) with v flipped: 1 - 0.25 = 0.75.
  EXPECT_EQ(st[1], (std::array<float, 2>{0.5f, 0.75f}));
  // The other shared vertex, (1, 1), stays one kernel vertex.
  CtVert shared[2] = {};
  for (int f = 0; f < 2; f++)
    for (CtVert v : poly_verts(prim, faces[f]))
      if (vert3(prim, v, CV_PROP_VERT_WORLD) == V3{1, 1, 0}) shared[f] = v;
  EXPECT_EQ(shared[0], shared[1]);
  // Two handles that were never found would also compare equal, so this rules out a match of
  // nulls.
  EXPECT_NE(shared[0], nullptr);
}

TEST_F(GeometryTest, MeshFacesOfTheirOwnColourKeepItOnTheVerticesTheyShare) {
  TQ3GeometryObject m = mesh();
  TQ3ColorRGB colours[2] = {{1, 0, 0}, {0, 0, 1}};
  TQ3MeshIterator it;
  int k = 0;
  // Colour k goes to the k-th face the iterator yields, and the check below expects it on polygon
  // k, so both orders must agree.
  for (TQ3MeshFace f = Q3Mesh_FirstMeshFace(m, &it); f; f = Q3Mesh_NextMeshFace(&it), k++) {
    TQ3AttributeSet set = new_set(objects_);
    Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &colours[k]);
    Q3Mesh_SetFaceAttributeSet(m, f, set);
  }
  start();
  Q3Object_Submit(m, view_);
  CtPrim prim = only_prim();
  ASSERT_NE(prim, nullptr);
  std::vector<CtPoly> faces = polys(prim);
  ASSERT_EQ(faces.size(), 2u);
  // The vertices at (1, 0) and (1, 1) must read red through one face and blue through the other,
  // which a single kernel vertex with one colour could not give.
  for (int f = 0; f < 2; f++)
    for (CtVert v : poly_verts(prim, faces[f]))
      EXPECT_EQ(vert3(prim, v, CV_PROP_VERT_COLOUR), (V3{colours[f].r, colours[f].g, colours[f].b}))
          << "face " << f;
}

TEST_F(GeometryTest, AOneVertexPolylineAndPointsAreAcceptedAndMakeNothing) {
  start();
  // The geometry methods are called directly with the renderer's private data, inside a started
  // pass, so their return values can be checked.
  void *instance = Q3XObjectClass_GetPrivate(q3_globals.renderer_class, renderer_);
  TQ3Vertex3D one[1] = {vtx(0, 0, 0)};
  TQ3PolyLineData d = {1, one, nullptr, nullptr};
  auto polyline_method =
      (TQ3XRendererSubmitGeometryMethod)q3_geometry_methods(kQ3GeometryTypePolyLine);
  ASSERT_NE(polyline_method, nullptr);
  EXPECT_EQ(polyline_method(view_, instance, nullptr, &d), kQ3Success);
  for (TQ3ObjectType type :
       {kQ3GeometryTypePoint, kQ3GeometryTypeMarker, kQ3GeometryTypePixmapMarker}) {
    // These methods get null data as well as a null object, so they must succeed without reading
    // either.
    auto method = (TQ3XRendererSubmitGeometryMethod)q3_geometry_methods(type);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method(view_, instance, nullptr, nullptr), kQ3Success);
  }
  // A type without a method yields null, which differs from the types above that have a method
  // drawing nothing.
  EXPECT_EQ(q3_geometry_methods(kQ3GeometryTypeBox), nullptr);
  EXPECT_TRUE(prims().empty());
}

// A line with a NaN end point, alone and beside a line the picture shows,
// through the kernel renderer with every configure flag: the pass ends
// done with no error, the NaN lines draw nothing and the good one (green,
// unlit, across the middle of a 64 x 48 picture) shows. (A line with an end
// in the eye's plane draws its part in front of the near plane:
// test_line_near_plane.cpp.)
class BadLineTest : public FrontTest {};

TEST_F(BadLineTest, ALineWithANaNEndPointDrawsNothingAndTheFrameEnds) {
  ASSERT_TRUE(register_front());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN is in the first end point here and in the second one below, and in a different
  // coordinate, so both ends are covered.
  TQ3LineData bad = {{{{nan, 0, 0}, nullptr}, {{1, 1, 0}, nullptr}}, nullptr};
  TQ3LineData bad_end = {{{{1, 1, 0}, nullptr}, {{0, nan, 0}, nullptr}}, nullptr};
  TQ3AttributeSet green = new_set(objects_);
  const TQ3ColorRGB colour = {0, 1, 0};
  Q3AttributeSet_Add(green, kQ3AttributeTypeDiffuseColor, &colour);
  TQ3LineData good = {{{{-3, 0, 0}, nullptr}, {{3, 0, 0}, nullptr}}, green};
  TQ3GeometryObject lines[3] = {keep(Q3Line_New(&bad)), keep(Q3Line_New(&bad_end)),
                                keep(Q3Line_New(&good))};
  TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());
  // Values 0 to 7 run through every combination of three flag bits.
  for (TQ3Uns32 flags = 0; flags < 8; flags++) {
    for (bool with_good : {false, true}) {
      SCOPED_TRACE("flags " + std::to_string(flags) + (with_good ? " with a good line" : ""));
      TQ3RendererObject renderer = new_renderer();
      ASSERT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer, flags), kQ3Success);
      Pixmap &drawn = pixmap(64, 48, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
      TQ3ViewObject v = view(renderer, camera(1.0f), drawn.context);
      // Drops any error left from earlier, so the check after the pass sees only what this pass
      // posted.
      Q3Error_Get(nullptr);
      ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
      TQ3ViewStatus status;
      // The view may ask for another traversal, and each one must submit the whole scene again.
      do {
        Q3Object_Submit(unlit, v);
        // The good line is last in the array, so a count of 2 leaves just the NaN lines.
        for (int k = 0; k < (with_good ? 3 : 2); k++) Q3Object_Submit(lines[k], v);
        status = Q3View_EndRendering(v);
      } while (status == kQ3ViewStatusRetraverse);
      EXPECT_EQ(status, kQ3ViewStatusDone);
      EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
      // The NaN lines would be grey (the default diffuse colour).
      size_t coloured = 0, grey = 0, green_pixels = 0;
      for (TQ3Uns32 y = 0; y < 48; y++)
        for (TQ3Uns32 x = 0; x < 64; x++) {
          const CtNat32 px = drawn.word(x, y);
          coloured += (px & 0xFFFFFF) != 0;
          // The mask keeps red and blue, which the green line leaves at 0. A grey such as 0x808080
          // would give 0x800080 and be counted.
          grey += (px & 0xFF00FF) != 0;
          // The shift binds tighter than the mask, so this isolates the green byte; the threshold
          // passes over faint pixels.
          green_pixels += (px >> 8 & 255) > 32;
        }
      EXPECT_EQ(grey, 0u);
      if (with_good)
        EXPECT_GT(green_pixels, 20u); // across the picture's middle
      else
        EXPECT_EQ(coloured, 0u);
    }
  }
}

} // namespace
} // namespace fronttest
