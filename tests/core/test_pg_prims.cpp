// Primitives, polygons, edges and vertices: creation, flags, derived
// properties, destruction and vertex mixing.
#include <cmath>
#include <vector>

#include "geom_fixture.h"

using namespace geomtest;

namespace {

// Builds small primitives by hand or through the fixture's helpers, drives them with the Cv calls,
// and compares stored values, returned statuses and posted diagnostics. A value to be set travels
// as an address: the CtData points at a variable of the test, and the set copies the property's
// bytes from there. The contents record given at creation decides which properties a primitive
// stores, so tests pick one to fit the behaviour they check. Vertices and polygons become
// reachable from a primitive once they are linked into a ring and the ring's head is stored on the
// primitive.
class PrimTest : public GeomTest {};

TEST_F(PrimTest, CreateWithNullContentsUsesTheDefaultAndTheTypeAsFlags) {
  CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  ASSERT_NE(p, nullptr);
  // The type constant is also the initial flag word, and CV_PRIM_TYPE_POLY is 1, so a new
  // primitive carries no other bit.
  EXPECT_EQ(CvPrimitiveGetFlags(p), 1u);
  EXPECT_EQ(CvPrimitiveGetContents(p), CvContentsGetDefault());
  // contents and flags are answered from the record itself.
  EXPECT_EQ(*(CtContents *)prim_prop(p, CV_PROP_PRIM_CONTENTS), CvContentsGetDefault());
  EXPECT_EQ(*(CtPrimFlag *)prim_prop(p, CV_PROP_PRIM_FLAGS), 1u);
  // "id" is absent from the default contents; its default names the primitive.
  EXPECT_EQ(*(CtPrim *)prim_prop(p, CV_PROP_PRIM_ID), p);
  EXPECT_EQ(CvPrimitiveDestroy(p), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(nullptr), 0u);
}

TEST_F(PrimTest, FlagSettersAndGetters) {
  struct Case {
    CtStatus (*set)(CtPrim, CtBoolean);
    CtBoolean (*get)(CtPrim);
    CtBoolean value;
    // The shadow bits are inverted: 0x4000 and 0x8000 switch casting and receiving off. Passing
    // CV_FALSE therefore sets the bit, while sidedness and backdrop set theirs on CV_TRUE.
    CtPrimFlag bit_set; // the bit set afterwards, 0 for none
  } cases[] = {
      {CvPrimitiveSetSidedness, CvPrimitiveGetSidedness, CV_TRUE, 0x40},
      {CvPrimitiveSetSidedness, CvPrimitiveGetSidedness, CV_FALSE, 0},
      {CvPrimitiveSetShadowCast, CvPrimitiveGetShadowCast, CV_FALSE, 0x4000},
      {CvPrimitiveSetShadowCast, CvPrimitiveGetShadowCast, CV_TRUE, 0},
      {CvPrimitiveSetShadowReceive, CvPrimitiveGetShadowReceive, CV_FALSE, 0x8000},
      {CvPrimitiveSetShadowReceive, CvPrimitiveGetShadowReceive, CV_TRUE, 0},
      {CvPrimitiveSetBackDrop, CvPrimitiveGetBackDrop, CV_TRUE, 0x10000},
      {CvPrimitiveSetBackDrop, CvPrimitiveGetBackDrop, CV_FALSE, 0},
  };
  for (const Case &c : cases) {
    // A new primitive for each row keeps the rows independent of their order. The full flag word
    // is compared below, so a setter that disturbed a neighbouring bit would fail too.
    CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_MESH);
    c.set(p, c.value);
    EXPECT_EQ(c.get(p), c.value);
    EXPECT_EQ(CvPrimitiveGetFlags(p), CV_PRIM_TYPE_MESH | c.bit_set);
    CvPrimitiveDestroy(p);
  }
}

TEST_F(PrimTest, GroupFlagsGoToEveryMemberRecursively) {
  CtProp prefs = CV_PROP_PRIM_PREFS;
  CtContents gc = CvContentsMatch(1, &prefs);
  CtPrim a = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPrim b = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPrim inner = CvPrimitiveCreate(gc, CV_PRIM_TYPE_GROUP);
  CtPrim outer = CvPrimitiveCreate(gc, CV_PRIM_TYPE_GROUP);
  CtPrim ib[] = {b};
  CtPref inner_list = CvPrimitiveListCreate(1, ib);
  CtData d;
  // The property's value is itself a pointer, the head of the reference list, so the data holds
  // the address of the variable inner_list and not the list.
  CvDataSetGenericPtr(&d, &inner_list);
  ASSERT_EQ(CvPrimitiveSetProperty(inner, CV_PROP_PRIM_PREFS, &d), 0u);
  CtPrim ob[] = {a, nullptr, inner};
  CtPref outer_list = CvPrimitiveListCreate(3, ob);
  CvDataSetGenericPtr(&d, &outer_list);
  ASSERT_EQ(CvPrimitiveSetProperty(outer, CV_PROP_PRIM_PREFS, &d), 0u);
  // Three array entries give a count of 2, because the null in the middle is not counted as a
  // member.
  EXPECT_EQ(prim_count(outer, CV_PROP_PRIM_NPREFS), 2u);

  // The setters reach a directly and b through inner. Both end at 1 | 0x40 | 0x4000 = 0x4041,
  // while the two groups keep their bare type, which shows that the bits go to the leaves and are
  // not recorded on a group.
  CvPrimitiveSetSidedness(outer, CV_TRUE);
  CvPrimitiveSetShadowCast(outer, CV_FALSE);
  EXPECT_EQ(CvPrimitiveGetFlags(a), CV_PRIM_TYPE_POLY | 0x40u | 0x4000u);
  EXPECT_EQ(CvPrimitiveGetFlags(b), CV_PRIM_TYPE_POLY | 0x40u | 0x4000u);
  EXPECT_EQ(CvPrimitiveGetFlags(outer), CV_PRIM_TYPE_GROUP);
  EXPECT_EQ(CvPrimitiveGetFlags(inner), CV_PRIM_TYPE_GROUP);
  // Destroying a group frees its reference ring, not its members.
  CvPrimitiveDestroy(outer);
  CvPrimitiveDestroy(inner);
  EXPECT_TRUE(CvPrimitiveGetSidedness(a));
  CvPrimitiveDestroy(a);
  CvPrimitiveDestroy(b);
}

TEST_F(PrimTest, ProtectedPrimitiveIsRefusedWithWarning483) {
  CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  // Setting the flags property replaces the whole word, so the type bits have to be given again
  // beside the protected bit.
  CtPrimFlag f = CV_PRIM_TYPE_POLY | CV_PRIM_FLAG_PROTECTED;
  CtData d;
  CvDataSetGenericPtr(&d, &f);
  ASSERT_EQ(CvPrimitiveSetProperty(p, CV_PROP_PRIM_FLAGS, &d), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(p), 0x20000012u);
  ASSERT_EQ(diags().size(), 1u);
  EXPECT_EQ(diags()[0].number, 483);
  EXPECT_EQ(diags()[0].module, 2);
  ASSERT_EQ(diags()[0].args.size(), 1u);
  EXPECT_EQ(CvDataGetType(&diags()[0].args[0]), CV_TYPE_POINTER);
  EXPECT_EQ(diags()[0].args[0].value.ptr, (void *)p);
  // d still holds the address of f, so changing f is enough for the next set to store the
  // unprotected word. The refused destroy left p alive, and it can only be released after this.
  f = CV_PRIM_TYPE_POLY;
  CvPrimitiveSetProperty(p, CV_PROP_PRIM_FLAGS, &d);
  EXPECT_EQ(CvPrimitiveDestroy(p), 0u);
}

TEST_F(PrimTest, ControlsAndTheEnquireCallback) {
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_PLANE_TOL, &d), 0u);
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_DOUBLE);
  // An exact comparison is right here, since the control holds a double and nothing is computed
  // from it.
  EXPECT_EQ(CvDataGetDouble(&d), 1e-15);
  ASSERT_EQ(CvControlGet(CV_CONTROL_EXPAND_CONTENTS, &d), 0u);
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_POINTER);
  EXPECT_EQ(d.value.ptr, nullptr);
  EXPECT_EQ(CvCallBackGet(0x20001), (CtFunction)CvPropertyEnquire);
  EXPECT_EQ(CvCallBackGet(0x20002), nullptr);
  EXPECT_NE(CvControlGet(0x20003, &d), 0u);
}

// Vertices of a primitive built by hand: a ring of n vertices at pts.
static std::vector<CtVert> add_vertices(CtPrim p, const std::vector<P3> &pts) {
  // The points must not be empty, since vs[0] is taken as the ring's head. The primitive's
  // contents should already hold CV_PROP_PRIM_VERTS: a set of an absent property widens the
  // contents and moves the vertices, and the returned handles would then be stale.
  std::vector<CtVert> vs;
  CtData d;
  for (const P3 &q : pts) {
    CtVert v = CvVertexCreate(p);
    CvDataSetGenericPtr(&d, (void *)q.data());
    CvVertexSetProperty(p, v, CV_PROP_VERT_WORLD, &d);
    vs.push_back(v);
  }
  // Linking needs a second pass because a vertex can only point to one that exists. The modulo
  // closes the ring: with three vertices, k = 2 gives (2 + 1) % 3 = 0, and a single vertex would
  // point to itself.
  for (size_t k = 0; k < vs.size(); k++) {
    CtVert next = vs[(k + 1) % vs.size()];
    CvDataSetGenericPtr(&d, &next);
    CvVertexSetProperty(p, vs[k], CV_PROP_VERT_NEXT, &d);
  }
  CvDataSetGenericPtr(&d, &vs[0]);
  CvPrimitiveSetProperty(p, CV_PROP_PRIM_VERTS, &d);
  return vs;
}

TEST_F(PrimTest, DerivedPropertiesAreResetOnChangeAndRecomputedOnRead) {
  // CV_PROP_PRIM_VERTS has to stay first: q below is created from the first entry alone, which
  // gives it a vertex ring but no stored bounds.
  CtProp list[] = {CV_PROP_PRIM_VERTS, CV_PROP_PRIM_BOUNDS, CV_PROP_PRIM_NVERTS};
  CtPrim p = CvPrimitiveCreate(CvContentsMatch(3, list), CV_PRIM_TYPE_MESH);
  std::vector<CtVert> vs = add_vertices(p, {{{1, -2, 3}}, {{-4, 5, 0.5f}}, {{2, 2, -6}}});
  // Stored properties hold their create-time values until reset.
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NVERTS), 0u);
  const float *b = (const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS);
  EXPECT_EQ(b[0], 0.0f);
  CvPrimitiveResetProperty(p, CV_PROP_PRIM_NVERTS);
  CvPrimitiveResetProperty(p, CV_PROP_PRIM_BOUNDS);
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NVERTS), 3u);
  b = (const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS);
  // Bounds are minimum and maximum for each axis in turn. The x values 1, -4, 2 give -4 and 2, the
  // y values -2, 5, 2 give -2 and 5, and the z values 3, 0.5, -6 give -6 and 3.
  float want[6] = {-4, 2, -2, 5, -6, 3};
  for (int k = 0; k < 6; k++) EXPECT_EQ(b[k], want[k]) << k;
  // Move a vertex: the stored bounds stay until the next reset.
  float far[3] = {10, 0, 0};
  CtData d;
  CvDataSetGenericPtr(&d, far);
  CvVertexSetProperty(p, vs[0], CV_PROP_VERT_WORLD, &d);
  EXPECT_EQ(((const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS))[1], 2.0f);
  CvPrimitiveResetProperty(p, CV_PROP_PRIM_BOUNDS);
  EXPECT_EQ(((const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS))[1], 10.0f);
  // The moved vertex held the largest z, 3. With it at z = 0 the maximum falls to 0.5, from the
  // second vertex, so a reset must rebuild the box from all vertices and not merely grow the old
  // one.
  EXPECT_EQ(((const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS))[5], 0.5f);
  // A primitive whose contents lack bounds answers them freshly computed.
  CtPrim q = CvPrimitiveCreate(CvContentsMatch(1, list), CV_PRIM_TYPE_MESH);
  add_vertices(q, {{{1, 1, 1}}, {{3, -1, 2}}});
  CtData out;
  ASSERT_EQ(CvPrimitiveGetProperty(q, CV_PROP_PRIM_BOUNDS, &out), 0u);
  EXPECT_EQ(CvDataGetType(&out), CV_TYPE_FLOAT_PTR);
  float want_q[6] = {1, 3, -1, 1, 1, 2};
  for (int k = 0; k < 6; k++) EXPECT_EQ(CvDataGetFloatPtr(&out)[k], want_q[k]) << k;
  CvPrimitiveDestroy(p);
  CvPrimitiveDestroy(q);
}

// The callback is a plain function pointer and cannot capture anything, so the count lives at file
// scope. It must be zeroed before each destroy whose calls are to be counted.
static int g_poly_destroyed;
static CtStatus count_destroy(CtPrim, void *) {
  g_poly_destroyed++;
  return 0;
}

TEST_F(PrimTest, DestroyingWithANullBlockDestroysTheWholeRing) {
  CtProp tag = CvPolygonDeclareProperty("test tag", CV_TYPE_NAT32, 1);
  ASSERT_EQ(CvPropertySetCallBack(tag, CV_PROP_CALL_POLY_DESTROY, (CtFunction)count_destroy), 0u);
  // The tag must be in the contents, since the destroy callback is attached to that property and
  // the test counts polygons through it.
  CtProp list[] = {CV_PROP_PRIM_POLYS, CV_PROP_POLY_NEXT, tag};
  CtPrim p = CvPrimitiveCreate(CvContentsMatch(3, list), CV_PRIM_TYPE_MESH);
  CtPoly a = CvPolygonCreate(p), b = CvPolygonCreate(p), c = CvPolygonCreate(p);
  // A new polygon is a ring of one; link three.
  EXPECT_EQ(*(CtPoly *)poly_prop(p, a, CV_PROP_POLY_NEXT), a);
  CtData d;
  CvDataSetGenericPtr(&d, &b);
  CvPolygonSetProperty(p, a, CV_PROP_POLY_NEXT, &d);
  CvDataSetGenericPtr(&d, &c);
  CvPolygonSetProperty(p, b, CV_PROP_POLY_NEXT, &d);
  CvDataSetGenericPtr(&d, &a);
  CvPolygonSetProperty(p, c, CV_PROP_POLY_NEXT, &d);
  // d still holds the address of a from the last link, so this stores a as the head of the ring a,
  // b, c.
  CvPrimitiveSetProperty(p, CV_PROP_PRIM_POLYS, &d);
  EXPECT_EQ(polys(p).size(), 3u);
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NPOLYS), 3u); // counted through the default
  g_poly_destroyed = 0;
  EXPECT_EQ(CvPolygonDestroy(p, nullptr), 0u);
  EXPECT_EQ(g_poly_destroyed, 3);
  CvDataSetGenericPtr(&d, nullptr);
  d.value.ptr = nullptr;
  // Clearing the head means storing a null pointer, so the data needs the address of a variable
  // that is null. A null address would be refused and leave the old head in place. With the head
  // cleared, destroying the primitive finds no polygons and the count stays at 3.
  CtPoly none = nullptr;
  CvDataSetGenericPtr(&d, &none);
  CvPrimitiveSetProperty(p, CV_PROP_PRIM_POLYS, &d);
  CvPrimitiveDestroy(p);
  EXPECT_EQ(g_poly_destroyed, 3);
  // Through the primitive's destroy the polygons go too.
  p = polygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
  CtProp more[] = {tag};
  // The tag joins the contents after the polygon already exists, and the single callback counted
  // below shows that a polygon carried over into new contents is still covered.
  CvPrimitiveSetContents(p, CvContentsUnion(CvPrimitiveGetContents(p), 1, more));
  g_poly_destroyed = 0;
  CvPrimitiveDestroy(p);
  EXPECT_EQ(g_poly_destroyed, 1);
}

TEST_F(PrimTest, InterpolationAndIncrementFollowThePlan) {
  CtProp list[] = {CV_PROP_VERT_NORMAL, CV_PROP_VERT_COLOUR, CV_PROP_VERT_FLAGS};
  CtPrim p = CvPrimitiveCreate(CvContentsMatch(3, list), CV_PRIM_TYPE_MESH);
  CtVert a = CvVertexCreate(p), b = CvVertexCreate(p), out = CvVertexCreate(p);
  // A new vertex's normal is (0, 0, 1).
  const float *n0 = (const float *)vert_prop(p, a, CV_PROP_VERT_NORMAL);
  EXPECT_EQ(n0[2], 1.0f);
  auto set = [&](CtVert v, CtProp prop, const void *bytes) {
    CtData d;
    CvDataSetGenericPtr(&d, (void *)bytes);
    CvVertexSetProperty(p, v, prop, &d);
  };
  // Vertex a sits at the origin, so the mixed position is simply b's position times b's weight.
  float wa[3] = {0, 0, 0}, wb[3] = {4, 8, -4};
  float na[3] = {1, 0, 0}, nb[3] = {0, 1, 0};
  float ca[3] = {0.5f, 0.25f, 1}, cb[3] = {0.25f, 0.5f, 0};
  CtNat32 fa = 7, fb = 9;
  set(a, CV_PROP_VERT_WORLD, wa), set(b, CV_PROP_VERT_WORLD, wb);
  set(a, CV_PROP_VERT_NORMAL, na), set(b, CV_PROP_VERT_NORMAL, nb);
  set(a, CV_PROP_VERT_COLOUR, ca), set(b, CV_PROP_VERT_COLOUR, cb);
  set(a, CV_PROP_VERT_FLAGS, &fa), set(b, CV_PROP_VERT_FLAGS, &fb);

  struct Case {
    float wa, wb;
    CtNat32 flags;
  } cases[] = {{0.25f, 0.75f, 9}, {0.5f, 0.5f, 7}, {0.75f, 0.25f, 7}};
  for (const Case &c : cases) {
    CtVert vs[2] = {a, b};
    float w[2] = {c.wa, c.wb};
    ASSERT_EQ(CvVertexInterpolate(p, nullptr, 2, vs, w, out), 0u);
    P3 pos = world(p, out);
    EXPECT_FLOAT_EQ(pos[0], 4 * c.wb);
    EXPECT_FLOAT_EQ(pos[1], 8 * c.wb);
    EXPECT_FLOAT_EQ(pos[2], -4 * c.wb);
    const float *n = (const float *)vert_prop(p, out, CV_PROP_VERT_NORMAL);
    // The two normals are perpendicular unit vectors, so their mix is (wa, wb, 0) with length
    // hypot(wa, wb). Weights 0.25 and 0.75 give a length of about 0.791 and a normal of about
    // (0.316, 0.949, 0).
    double len = std::hypot(c.wa, c.wb);
    EXPECT_NEAR(n[0], c.wa / len, 1e-6);
    EXPECT_NEAR(n[1], c.wb / len, 1e-6);
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
    EXPECT_EQ(*(CtNat32 *)vert_prop(p, out, CV_PROP_VERT_FLAGS), c.flags);
  }
  // a += 2 b on the linear entries; flags untouched.
  ASSERT_EQ(CvVertexIncrement(p, a, 2.0, b), 0u);
  // The colour becomes 0.5 + 2 x 0.25 = 1, 0.25 + 2 x 0.5 = 1.25 and 1 + 2 x 0 = 1. The middle
  // value shows that an increment does not clamp to 1.
  const float *c = (const float *)vert_prop(p, a, CV_PROP_VERT_COLOUR);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 1.25f);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  EXPECT_EQ(*(CtNat32 *)vert_prop(p, a, CV_PROP_VERT_FLAGS), 7u);
  const float *n = (const float *)vert_prop(p, a, CV_PROP_VERT_NORMAL);
  EXPECT_NEAR(n[0], 1 / std::sqrt(5.0), 1e-6); // (1, 2, 0) normalised
  EXPECT_NEAR(n[1], 2 / std::sqrt(5.0), 1e-6);
  // Assign copies the whole block.
  CvVertexAssign(p, out, b);
  EXPECT_EQ(world(p, out), (P3{4, 8, -4}));
  EXPECT_EQ(*(CtNat32 *)vert_prop(p, out, CV_PROP_VERT_FLAGS), 9u);
  CvVertexDestroy(p, a), CvVertexDestroy(p, b), CvVertexDestroy(p, out);
  CvPrimitiveDestroy(p);
}

TEST_F(PrimTest, InterpolationFormsEveryLinearFloatByTheRoundingRule) {
  // A wide layout: linear properties on both sides of pointer and copied
  // ones, so the linear floats do not form one contiguous stretch.
  struct Lin {
    CtProp prop;
    int nfloats;
  } lin[] = {{CV_PROP_VERT_WORLD, 3},           {CV_PROP_VERT_SCREEN, 4},
             {CV_PROP_VERT_COLOUR, 3},          {CV_PROP_VERT_PARAMETRICCOORDS, 2},
             {CV_PROP_VERT_PARAMETRICDERIVS, 6}, {CV_PROP_VERT_TEXCOORDS, 2},
             {CV_PROP_VERT_TRANSPARENCY, 3}};
  CtProp list[] = {CV_PROP_VERT_SCREEN,           CV_PROP_VERT_COLOUR,
                   CV_PROP_VERT_CONVERT,          CV_PROP_VERT_NORMAL,
                   CV_PROP_VERT_PARAMETRICCOORDS, CV_PROP_VERT_PARAMETRICDERIVS,
                   CV_PROP_VERT_TEXCOORDS,        CV_PROP_VERT_TRANSPARENCY,
                   CV_PROP_VERT_FLAGS};
  CtPrim p = CvPrimitiveCreate(CvContentsMatch(9, list), CV_PRIM_TYPE_MESH);
  ASSERT_NE(p, nullptr);
  CtVert v[3] = {CvVertexCreate(p), CvVertexCreate(p), CvVertexCreate(p)};
  CtVert out = CvVertexCreate(p);
  // Distinct, non-dyadic values everywhere, so every rounding shows.
  for (int k = 0; k < 3; k++) {
    // The seeds are about 0.1, 0.47 and 0.84, and the property number adds an offset of its own. A
    // float taken from the wrong vertex, slot or property therefore changes the result.
    float seed = 0.1f + 0.37f * (float)k;
    for (const Lin &l : lin) {
      // Writing through the returned address works because these properties are in the contents,
      // so it points into the vertex's own block.
      float *f = (float *)vert_prop(p, v[k], l.prop);
      for (int i = 0; i < l.nfloats; i++) f[i] = seed * (float)(i + 1) + (float)l.prop * 1e-3f;
    }
    float *n = (float *)vert_prop(p, v[k], CV_PROP_VERT_NORMAL);
    n[0] = 0.3f + (float)k, n[1] = -0.7f, n[2] = 1.1f * (float)(k + 1);
    *(CtNat32 *)vert_prop(p, v[k], CV_PROP_VERT_FLAGS) = 100u + (CtNat32)k;
  }
  // The rule: first value times first weight stored as a float, then each
  // further product added in double and stored as a float again.
  auto mix = [&](int n, const float *w, CtProp prop, int i) {
    // Widening to double before multiplying matters, and so does rounding at each step: one sum
    // kept in double and rounded once at the end could differ in the last bit, and the checks
    // below are exact.
    float acc = (float)((double)((const float *)vert_prop(p, v[0], prop))[i] * w[0]);
    for (int k = 1; k < n; k++)
      acc = (float)((double)acc + (double)((const float *)vert_prop(p, v[k], prop))[i] * w[k]);
    return acc;
  };
  struct Case {
    int n;
    float w[3];
    CtNat32 flags;
  } cases[] = {{2, {0.3f, 0.7f, 0}, 101}, {2, {0.9f, 0.1f, 0}, 100}, {3, {0.2f, 0.5f, 0.3f}, 101}};
  for (const Case &c : cases) {
    std::vector<float> want;
    for (const Lin &l : lin)
      for (int i = 0; i < l.nfloats; i++) want.push_back(mix(c.n, c.w, l.prop, i));
    float nl[3] = {mix(c.n, c.w, CV_PROP_VERT_NORMAL, 0), mix(c.n, c.w, CV_PROP_VERT_NORMAL, 1),
                   mix(c.n, c.w, CV_PROP_VERT_NORMAL, 2)};
    // The length comes from the mixed components after they were rounded to float, but is itself
    // formed in double. Each component is divided by it and rounded once more when checked.
    double len = std::sqrt((double)nl[0] * nl[0] + (double)nl[1] * nl[1] + (double)nl[2] * nl[2]);
    // Into a separate vertex and, for two vertices, into the first input.
    for (bool in_place : {false, true}) {
      if (in_place && c.n != 2) continue;
      CtVert inputs[3] = {v[0], v[1], v[2]};
      CtVert target = out;
      if (in_place) {
        // The in-place run works on a copy of v[0], because the result overwrites its first input
        // and the later cases still need the original values.
        target = CvVertexCreate(p);
        CvVertexAssign(p, target, v[0]);
        inputs[0] = target;
      }
      float w[3] = {c.w[0], c.w[1], c.w[2]};
      ASSERT_EQ(CvVertexInterpolate(p, nullptr, (CtNat32)c.n, inputs, w, target), 0u);
      // This index walks the expected values in the order they were pushed, so both loops have to
      // visit lin and its floats in the same order.
      size_t at = 0;
      for (const Lin &l : lin) {
        const float *f = (const float *)vert_prop(p, target, l.prop);
        for (int i = 0; i < l.nfloats; i++, at++)
          EXPECT_EQ(f[i], want[at]) << "n " << c.n << " prop " << l.prop << " float " << i
                                    << (in_place ? " in place" : "");
      }
      const float *n = (const float *)vert_prop(p, target, CV_PROP_VERT_NORMAL);
      for (int i = 0; i < 3; i++) EXPECT_EQ(n[i], (float)(nl[i] / len)) << "normal " << i;
      EXPECT_EQ(*(CtNat32 *)vert_prop(p, target, CV_PROP_VERT_FLAGS), c.flags);
      if (in_place) CvVertexDestroy(p, target);
    }
  }
  for (CtVert x : v) CvVertexDestroy(p, x);
  CvVertexDestroy(p, out);
  CvPrimitiveDestroy(p);
}

TEST_F(PrimTest, SettingFromANullAddressIsRefusedAndChangesNothing) {
  // A set copies the property's bytes from the address the value holds;
  // with no address there is nothing to copy.
  CtPrim p = polygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
  ASSERT_NE(p, nullptr);
  CtPoly poly = polys(p)[0];
  CtVert v = verts(p)[1];
  CtContents before = CvPrimitiveGetContents(p);
  CtPrimFlag flags = CvPrimitiveGetFlags(p);
  CtData none;
  CvDataSetGenericPtr(&none, nullptr);
  // The sets run while this table is being initialised, from top to bottom, so every attempt has
  // been made before the first status is checked.
  struct Case {
    const char *what;
    CtStatus status;
  } cases[] = {
      {"prim flags", CvPrimitiveSetProperty(p, CV_PROP_PRIM_FLAGS, &none)},
      {"prim bounds", CvPrimitiveSetProperty(p, CV_PROP_PRIM_BOUNDS, &none)},
      {"prim absent", CvPrimitiveSetProperty(p, CV_PROP_PRIM_NPREFS, &none)},
      {"poly area", CvPolygonSetProperty(p, poly, CV_PROP_POLY_AREA, &none)},
      {"poly absent", CvPolygonSetProperty(p, poly, CV_PROP_POLY_CENTRE, &none)},
      {"vert world", CvVertexSetProperty(p, v, CV_PROP_VERT_WORLD, &none)},
      {"vert absent", CvVertexSetProperty(p, v, CV_PROP_VERT_COLOUR, &none)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.status, CV_STATUS_WARNING_ARGUMENT) << c.what;
  // Contents are shared records, so comparing addresses is enough. A set of an absent property,
  // such as the vertex colour, would have widened the contents and left a different record here.
  EXPECT_EQ(CvPrimitiveGetContents(p), before);
  EXPECT_EQ(CvPrimitiveGetFlags(p), flags);
  const P3 want = {{1, 0, 0}};
  EXPECT_EQ(world(p, verts(p)[1]), want);
  CvPrimitiveDestroy(p);
}

} // namespace
