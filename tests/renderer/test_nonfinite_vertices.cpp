// Shapes with one NaN or infinite vertex, through the kernel renderer: the
// pass ends done and draws exactly what the same shapes draw without the
// segments, triangles and faces that use the bad vertex.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "front_fixture.h"

namespace fronttest {
namespace {

struct P2 {
  float x, y;
};

enum class Kind { Line, Polyline, Triangle, Polygon, TriMeshUnused, TriMeshUsed, Mesh, TriGrid };
const char *kind_name(Kind k) {
  static const char *names[] = {"line",           "polyline",     "triangle", "polygon",
                                "trimesh-unused", "trimesh-used", "mesh",     "trigrid"};
  return names[(int)k];
}

enum Where { First, Middle, Last };

class NonFiniteTest : public FrontTest {
 protected:
  TQ3Point3D bad_{0, 0, 0};

  TQ3Vertex3D vtx(P2 p) { return {{p.x, p.y, 0}, nullptr}; }
  TQ3Vertex3D bad() { return {bad_, nullptr}; }

  TQ3GeometryObject polyline(const std::vector<TQ3Vertex3D> &v) {
    std::vector<TQ3Vertex3D> copy = v;
    TQ3PolyLineData d = {(TQ3Uns32)copy.size(), copy.data(), nullptr, nullptr};
    return keep(Q3PolyLine_New(&d));
  }
  TQ3GeometryObject triangle(TQ3Vertex3D a, TQ3Vertex3D b, TQ3Vertex3D c) {
    TQ3TriangleData d = {{a, b, c}, nullptr};
    return keep(Q3Triangle_New(&d));
  }
  TQ3GeometryObject trimesh(const std::vector<TQ3Point3D> &points,
                            const std::vector<TQ3TriMeshTriangleData> &tris) {
    std::vector<TQ3Point3D> p = points;
    std::vector<TQ3TriMeshTriangleData> t = tris;
    TQ3TriMeshData d = {};
    d.numTriangles = (TQ3Uns32)t.size();
    d.triangles = t.data();
    d.numPoints = (TQ3Uns32)p.size();
    d.points = p.data();
    d.bBox = {{-4, -3, 0}, {4, 3, 0}, kQ3False};
    return keep(Q3TriMesh_New(&d));
  }
  // faces index into vertices, made in their order.
  TQ3GeometryObject mesh(const std::vector<TQ3Vertex3D> &vertices,
                         const std::vector<std::vector<int>> &faces) {
    TQ3GeometryObject m = keep(Q3Mesh_New());
    std::vector<TQ3MeshVertex> made;
    for (const TQ3Vertex3D &v : vertices) made.push_back(Q3Mesh_VertexNew(m, &v));
    for (const std::vector<int> &f : faces) {
      std::vector<TQ3MeshVertex> corners;
      for (int k : f) corners.push_back(made[k]);
      Q3Mesh_FaceNew(m, (TQ3Uns32)corners.size(), corners.data(), nullptr);
    }
    return m;
  }

  // The shape of a kind with the bad vertex at where, or (bad = false) the
  // shapes that draw what its valid parts should.
  std::vector<TQ3GeometryObject> shape(Kind kind, Where where, bool with_bad) {
    switch (kind) {
    case Kind::Line:
    case Kind::Polyline: {
      std::vector<P2> zigzag = {{-4, -2}, {-2, 2}, {0, -2}, {2, 2}, {4, -2}};
      if (kind == Kind::Line) zigzag = {{-3, -1}, {3, 1}};
      size_t at = where == First ? 0 : where == Last ? zigzag.size() : zigzag.size() / 2;
      if (kind == Kind::Line && where == Middle) at = 1;
      std::vector<TQ3Vertex3D> before, after;
      for (size_t k = 0; k < zigzag.size(); k++)
        (k < at ? before : after).push_back(vtx(zigzag[k]));
      if (with_bad) {
        std::vector<TQ3Vertex3D> all = before;
        if (kind == Kind::Line) {
          // A line has two ends: the bad one takes the place of one.
          all = where == First ? std::vector<TQ3Vertex3D>{bad(), vtx(zigzag[1])}
                               : std::vector<TQ3Vertex3D>{vtx(zigzag[0]), bad()};
          TQ3LineData d = {{all[0], all[1]}, nullptr};
          return {keep(Q3Line_New(&d))};
        }
        all.push_back(bad());
        all.insert(all.end(), after.begin(), after.end());
        return {polyline(all)};
      }
      if (kind == Kind::Line) return {};
      std::vector<TQ3GeometryObject> out;
      if (before.size() >= 2) out.push_back(polyline(before));
      if (after.size() >= 2) out.push_back(polyline(after));
      return out;
    }
    case Kind::Triangle:
    case Kind::Polygon: {
      std::vector<TQ3Vertex3D> v = {vtx({-3, -2}), vtx({3, -2}), vtx({0, 3})};
      if (!with_bad) return {};
      v[where] = bad();
      if (kind == Kind::Triangle) return {triangle(v[0], v[1], v[2])};
      TQ3PolygonData d = {3, v.data(), nullptr};
      return {keep(Q3Polygon_New(&d))};
    }
    case Kind::TriMeshUnused:
    case Kind::TriMeshUsed: {
      // Two triangles; with the bad point, a third triangle uses it (or
      // none does).
      std::vector<TQ3Point3D> points = {{-3, -2, 0}, {0, -2, 0}, {-3, 2, 0}, {0, 2, 0}, {3, 0, 0}};
      std::vector<TQ3TriMeshTriangleData> tris = {{{0, 1, 2}}, {{1, 4, 3}}};
      if (!with_bad) return {trimesh(points, tris)};
      size_t at = where == First ? 0 : where == Last ? points.size() : 2;
      points.insert(points.begin() + at, bad_);
      for (TQ3TriMeshTriangleData &t : tris)
        for (TQ3Uns32 &i : t.pointIndices) i += i >= at;
      if (kind == Kind::TriMeshUsed) {
        const TQ3Uns32 p3 = 3 + (3 >= at), p2 = 2 + (2 >= at);
        tris.push_back({{p2, p3, (TQ3Uns32)at}});
      }
      return {trimesh(points, tris)};
    }
    case Kind::Mesh: {
      // Two squares; with the bad vertex, the right one holds it as a fifth
      // corner.
      std::vector<TQ3Vertex3D> v = {vtx({-3, -2}), vtx({0, -2}), vtx({0, 2}),
                                    vtx({-3, 2}),  vtx({3, -2}), vtx({3, 2})};
      std::vector<std::vector<int>> faces = {{0, 1, 2, 3}};
      if (!with_bad) return {mesh(v, faces)};
      int at = where == First ? 0 : where == Last ? (int)v.size() : 3;
      v.insert(v.begin() + at, bad());
      for (int &k : faces[0]) k += k >= at;
      auto moved = [&](int k) { return k + (k >= at); };
      faces.push_back({moved(1), moved(4), at, moved(5), moved(2)});
      return {mesh(v, faces)};
    }
    case Kind::TriGrid: {
      // 3 x 3 vertices, the bad one at a corner, the centre or the end.
      std::vector<TQ3Vertex3D> v;
      for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) v.push_back(vtx({-3.0f + 3 * c, -2.0f + 2 * r}));
      const int at = where == First ? 0 : where == Last ? 8 : 4;
      if (with_bad) {
        v[at] = bad();
        TQ3TriGridData d = {3, 3, v.data(), nullptr, nullptr};
        return {keep(Q3TriGrid_New(&d))};
      }
      // The grid's triangles that leave the bad vertex out.
      std::vector<TQ3GeometryObject> out;
      for (int r = 0; r < 2; r++)
        for (int c = 0; c < 2; c++) {
          const int a = 3 * r + c, b = a + 1, cc = a + 3, dd = a + 4;
          if (a != at && b != at && cc != at) out.push_back(triangle(v[a], v[b], v[cc]));
          if (b != at && dd != at && cc != at) out.push_back(triangle(v[b], v[dd], v[cc]));
        }
      return out;
    }
    }
    return {};
  }

  // Pixels a pass of these shapes leaves lit, or -1 when it does not end
  // done or reports an error.
  long drawn(const std::vector<TQ3GeometryObject> &shapes, TQ3Uns32 flags) {
    TQ3RendererObject renderer = new_renderer();
    if (Q3Corvane_BR_SetConfigureFlags(renderer, flags) != kQ3Success) return -1;
    Pixmap &pm = pixmap(64, 48, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v = view(renderer, camera(1.0f), pm.context);
    Q3Error_Get(nullptr);
    if (Q3View_StartRendering(v) != kQ3Success) return -1;
    TQ3ViewStatus status;
    do {
      Q3Object_Submit(unlit_, v);
      for (TQ3GeometryObject g : shapes) Q3Object_Submit(g, v);
      status = Q3View_EndRendering(v);
    } while (status == kQ3ViewStatusRetraverse);
    if (status != kQ3ViewStatusDone || Q3Error_Get(nullptr) != kQ3ErrorNone) return -1;
    long lit = 0;
    for (TQ3Uns32 y = 0; y < 48; y++)
      for (TQ3Uns32 x = 0; x < 64; x++) lit += (pm.word(x, y) & 0xFFFFFF) != 0;
    return lit;
  }

  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front());
    unlit_ = keep(Q3NULLIllumination_New());
  }
  TQ3ShaderObject unlit_ = nullptr;
};

const Kind kKinds[] = {Kind::Line,          Kind::Polyline,    Kind::Triangle, Kind::Polygon,
                       Kind::TriMeshUnused, Kind::TriMeshUsed, Kind::Mesh,     Kind::TriGrid};

TEST_F(NonFiniteTest, OnlyThePartsThatUseABadVertexAreLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (Kind kind : kKinds)
    for (Where where : {First, Middle, Last}) {
      if (kind == Kind::Line && where == Middle) continue;
      const std::vector<TQ3GeometryObject> valid = shape(kind, where, false);
      const long expected = drawn(valid, 0);
      EXPECT_EQ(expected > 0, !valid.empty()) << kind_name(kind);
      for (int axis = 0; axis < 3; axis++)
        for (float value : {nan, inf, -inf}) {
          SCOPED_TRACE(std::string(kind_name(kind)) + " vertex " + std::to_string((int)where) +
                       " axis " + std::to_string(axis) + " value " + std::to_string(value));
          float p[3] = {0.5f, 0.5f, 0};
          p[axis] = value;
          bad_ = {p[0], p[1], p[2]};
          EXPECT_EQ(drawn(shape(kind, where, true), 0), expected);
        }
    }
}

// The crash of a polyline whose first vertex has a NaN x hung on neither
// the shape nor the renderer's flags: every flag, every kind.
TEST_F(NonFiniteTest, EveryConfigureFlagDrawsTheValidParts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (TQ3Uns32 flags = 1; flags < 8; flags++)
    for (Kind kind : kKinds) {
      SCOPED_TRACE(std::string(kind_name(kind)) + " flags " + std::to_string(flags));
      const long expected = drawn(shape(kind, First, false), flags);
      bad_ = {nan, 0, 0};
      EXPECT_EQ(drawn(shape(kind, First, true), flags), expected);
    }
}

} // namespace
} // namespace fronttest
