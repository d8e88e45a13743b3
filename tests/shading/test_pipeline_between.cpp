// Shading points between two vertices of a bound polygon: the globals come
// out exactly as shading the vertex that generic interpolation forms there,
// point after point, while what depends only on the polygon is loaded once;
// shaders that rewrite that part and properties that interpolate their own
// way are still honoured.
#include <vector>

#include "polygon_walk.h"
#include "shading_fixture.h"
#include "si_bind.h"

using namespace shtest;

namespace {

struct Corner {
  CtPoint world;
  CtVector normal;
  CtFloat st[2];
  CtColour colour;
};

// A triangle whose corners carry the given properties (world always).
CtPrim triangle(const Corner (&c)[3], bool normals, bool texcoords, bool colours) {
  CtPoint world[3];
  CtVector normal[3];
  CtFloat st[6];
  CtColour colour[3];
  for (int k = 0; k < 3; k++) {
    world[k] = c[k].world;
    normal[k] = c[k].normal;
    st[2 * k] = c[k].st[0], st[2 * k + 1] = c[k].st[1];
    colour[k] = c[k].colour;
  }
  CtProp props[4];
  CtData values[4];
  CtNat32 n = 0;
  props[n] = CV_PROP_VERT_WORLD, CvDataSetFloatPtr(&values[n++], (CtFloat *)world);
  if (normals) props[n] = CV_PROP_VERT_NORMAL, CvDataSetFloatPtr(&values[n++], (CtFloat *)normal);
  if (texcoords) props[n] = CV_PROP_VERT_TEXCOORDS, CvDataSetFloatPtr(&values[n++], st);
  if (colours) props[n] = CV_PROP_VERT_COLOUR, CvDataSetFloatPtr(&values[n++], (CtFloat *)colour);
  return CvPrimitiveCreatePolygon(3, n, props, values);
}

const Corner kCorners[3] = {
    {{0, 0, 0}, {0, 0, 1}, {0, 0}, {1, 0, 0}},
    {{4, 0, -1}, {0.6f, 0, 0.8f}, {1, 0}, {0, 1, 0}},
    {{0, 4, -2}, {0, -0.6f, 0.8f}, {0, 1}, {0, 0, 1}},
};

// Every global that loading a point writes, and the colour.
std::vector<CtFloat> snapshot(CtShaderGlobals g) {
  std::vector<CtFloat> v;
  auto add = [&v](const CtFloat *f, int n) { v.insert(v.end(), f, f + n); };
  add(&g->Co.red, 3), add(&g->N->x, 3), add(&g->P->x, 3), add(&g->Pw->x, 3);
  add(&g->I.x, 3), add(&g->modI, 1), add(&g->unitI.x, 3);
  add(&g->s, 1), add(&g->t, 1), add(&g->ds, 1), add(&g->dt, 1);
  add(&g->u, 1), add(&g->v, 1), add(&g->du, 1), add(&g->dv, 1);
  add(&g->Ci->red, 3), add(&g->Ti->red, 3);
  add(&g->dPds->x, 3), add(&g->dPdt->x, 3), add(&g->dPdu->x, 3), add(&g->dPdv->x, 3);
  return v;
}

// The perspective-correct parameter of screen parameter t.
CtFloat perspective(CtFloat wa, CtFloat wb, CtFloat t) {
  CtFloat den = wb - (wb - wa) * t;
  return den != 0.0f ? t * wa / den : t;
}

void perspective_view() {
  SiViewInfo view{};
  view.eye = {1, 1, 10};
  view.perspective = CV_TRUE;
  view.direction = {0, 0, -1};
  view.centre[0] = 1, view.centre[1] = 1, view.centre[2] = 10, view.centre[3] = 1;
  si_shade_set_view(&view);
}

struct Segment {
  int a, b;
  CtFloat wa, wb;
};
const Segment kSegments[] = {{0, 1, 1.5f, 4.0f}, {1, 2, 2.0f, 2.0f}, {2, 0, 5.0f, 1.0f}};
const CtFloat kTs[] = {0.0f, 0.3f, 0.5f, 0.77f, 1.0f};

// Shades every point of every segment, the polygon bound once per segment:
// through generic interpolation and si_shade_vertex, or si_shade_between.
std::vector<std::vector<CtFloat>> shade_segments(CtPrim prim, bool between) {
  std::vector<CtVert> v = vertices(prim);
  CtVert scratch = CvVertexCreate(prim);
  SiPolyLookup lookup;
  si_shade_lookup_polygon(prim, first_poly(prim), &lookup);
  std::vector<std::vector<CtFloat>> out;
  for (const Segment &seg : kSegments) {
    si_shade_bind_lookup(&lookup);
    for (CtFloat t : kTs) {
      if (between) {
        si_shade_between(&lookup, v[seg.a], v[seg.b], seg.wa, seg.wb, t, scratch);
      } else {
        CtFloat s = perspective(seg.wa, seg.wb, t);
        CtVert ends[2] = {v[seg.a], v[seg.b]};
        CtFloat w[2] = {1.0f - s, s};
        CvVertexInterpolate(prim, nullptr, 2, ends, w, scratch);
        si_shade_vertex(prim, scratch);
      }
      out.push_back(snapshot(CvShaderGetGlobals()));
    }
  }
  CvVertexDestroy(prim, scratch);
  return out;
}

struct Scene {
  CtPrim prim = nullptr;
  CtMaterial material = nullptr;
  ~Scene() {
    if (prim) CvPrimitiveDestroy(prim);
    if (material) CvMaterialDestroy(material);
  }
};

} // namespace

TEST_F(ShadingTest, ShadingBetweenVerticesEqualsShadingTheirInterpolation) {
  perspective_view();
  // Every property the pipeline reads, and none of the optional ones.
  for (bool all : {true, false}) {
    SCOPED_TRACE(all ? "normals, texture coordinates, colours" : "world positions only");
    Scene s;
    s.prim = triangle(kCorners, all, all, all);
    ASSERT_NE(s.prim, nullptr);
    s.material = CvMaterialCreate();
    // "base" reads the vertex colour and turns the normal to face forward.
    ASSERT_EQ(CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_COLOUR, "base"), 0u);
    ASSERT_EQ(CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_REFLECTANCE, "probe"), 0u);
    CvPrimitiveSetMaterial(s.prim, s.material);
    std::vector<std::vector<CtFloat>> expected = shade_segments(s.prim, false);
    std::vector<std::vector<CtFloat>> got = shade_segments(s.prim, true);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++) EXPECT_EQ(got[k], expected[k]) << "point " << k;
  }
}

TEST_F(ShadingTest, ShadingBetweenVerticesReloadsWhatAShaderRewrote) {
  // "bend" overwrites dPds, ds and the normal at every point, "tilt" the
  // normal alone: the next point must find them as loading a point sets
  // them (the normal is the geometric one: the corners carry none).
  for (const char *displacement : {"bend", "tilt"}) {
    SCOPED_TRACE(displacement);
    Scene s;
    s.prim = triangle(kCorners, false, false, false);
    s.material = CvMaterialCreate();
    ASSERT_EQ(
        CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_DISPLACEMENT, displacement), 0u);
    CvPrimitiveSetMaterial(s.prim, s.material);
    bend_seen().clear();
    std::vector<std::vector<CtFloat>> expected = shade_segments(s.prim, false);
    const size_t points = bend_seen().size();
    bend_seen().clear();
    std::vector<std::vector<CtFloat>> got = shade_segments(s.prim, true);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(bend_seen().size(), points);
    const CtVector ng = CvShaderGetGlobals()->Ng;
    for (const BendSeen &b : bend_seen()) {
      EXPECT_EQ(b.N.x, ng.x);
      EXPECT_EQ(b.N.y, ng.y);
      EXPECT_EQ(b.N.z, ng.z);
      if (displacement[0] == 't') continue;
      EXPECT_EQ(b.dPds.x, 1.0f);
      EXPECT_EQ(b.dPds.y, 0.0f);
      EXPECT_EQ(b.ds, 1.0f); // no texture coordinates
    }
  }
}

namespace {
// Texture coordinates that interpolate to (42, 43) whatever the weights.
void fixed_texcoords(CtPrim prim, CtNat32, CtVert[], CtFloat[], CtVert out) {
  CtInt32 off = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_VERT_TEXCOORDS);
  CtFloat *st = (CtFloat *)((unsigned char *)out + off);
  st[0] = 42, st[1] = 43;
}
} // namespace

TEST_F(ShadingTest, ShadingBetweenVerticesHonoursAPropertysOwnInterpolation) {
  ASSERT_EQ(CvPropertySetCallBack(CV_PROP_VERT_TEXCOORDS, CV_PROP_CALL_VERT_INTERPOLATE,
                                  (CtFunction)fixed_texcoords),
            0u);
  Scene s;
  s.prim = triangle(kCorners, true, true, true);
  s.material = CvMaterialCreate();
  CvPrimitiveSetMaterial(s.prim, s.material);
  std::vector<std::vector<CtFloat>> expected = shade_segments(s.prim, false);
  std::vector<std::vector<CtFloat>> got = shade_segments(s.prim, true);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(CvShaderGetGlobals()->s, 42.0f);
  EXPECT_EQ(CvShaderGetGlobals()->t, 43.0f);
  CvPropertySetCallBack(CV_PROP_VERT_TEXCOORDS, CV_PROP_CALL_VERT_INTERPOLATE, nullptr);
}

namespace {

// The unit cube as a mesh of six quads, world positions only.
CtPrim cube() {
  static const CtPoint corners[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
  CtNat32 indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)corners);
  return CvPrimitiveCreateMeshOld(6, nverts, indices, 1, props, values);
}

std::vector<CtPoly> polygons(CtPrim prim) {
  std::vector<CtPoly> out;
  CtPoly first = first_poly(prim), p = first;
  CtData d;
  do {
    out.push_back(p);
    CvPolygonGetProperty(prim, p, CV_PROP_POLY_NEXT, &d);
    p = *(CtPoly *)d.value.ptr;
  } while (p && p != first);
  return out;
}

// What a bind leaves for shading: the point's globals and the polygon's.
std::vector<CtFloat> bound_point(CtPrim prim, SiPolyLookup *lookup, CtVert scratch) {
  std::vector<CtVert> v = vertices(prim);
  si_shade_between(lookup, v[0], v[1], 1.5f, 3.0f, 0.4f, scratch);
  CtShaderGlobals g = CvShaderGetGlobals();
  std::vector<CtFloat> out = snapshot(g);
  out.insert(out.end(), {g->Ng.x, g->Ng.y, g->Ng.z, (CtFloat)g->reverse, (CtFloat)g->xs,
                         (CtFloat)(g->poly == lookup->poly), (CtFloat)(g->prim == prim)});
  return out;
}

} // namespace

TEST_F(ShadingTest, APolygonBoundAfterAnotherOfItsPrimitiveShadesAsAFreshBindDoes) {
  perspective_view();
  for (bool sided : {false, true}) {
    SCOPED_TRACE(sided ? "double-sided" : "one-sided");
    Scene s, other;
    s.prim = cube();
    other.prim = triangle(kCorners, false, false, false);
    ASSERT_NE(s.prim, nullptr);
    if (sided) {
      CtPrimFlag flags = CvPrimitiveGetFlags(s.prim) | CV_PRIM_FLAG_SIDED;
      CtData d;
      CvDataSetGenericPtr(&d, &flags);
      ASSERT_EQ(CvPrimitiveSetProperty(s.prim, CV_PROP_PRIM_FLAGS, &d), 0u);
    }
    s.material = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(s.material, CV_SHADER_CLASS_REFLECTANCE, "probe"), 0u);
    CvPrimitiveSetMaterial(s.prim, s.material);
    std::vector<CtPoly> polys = polygons(s.prim);
    ASSERT_EQ(polys.size(), 6u);
    CtVert scratch = CvVertexCreate(s.prim);
    std::vector<SiPolyLookup> lookups(polys.size());
    for (size_t k = 0; k < polys.size(); k++)
      si_shade_lookup_polygon(s.prim, polys[k], &lookups[k]);
    for (SiPolyLookup &l : lookups) si_shade_bind_lookup(&l); // each binding made once
    // Each face bound right after the one before it (only its own part
    // rebound), against the same face bound after another primitive.
    for (size_t k = 0; k < polys.size(); k++) {
      si_shade_bind_lookup(&lookups[k == 0 ? polys.size() - 1 : k - 1]);
      si_shade_bind_lookup(&lookups[k]);
      std::vector<CtFloat> after_neighbour = bound_point(s.prim, &lookups[k], scratch);
      si_shade_bind_polygon(other.prim, first_poly(other.prim));
      SiPolyLookup fresh;
      si_shade_lookup_polygon(s.prim, polys[k], &fresh);
      si_shade_bind_lookup(&fresh);
      EXPECT_EQ(after_neighbour, bound_point(s.prim, &fresh, scratch)) << "face " << k;
    }
    CvVertexDestroy(s.prim, scratch);
  }
}
