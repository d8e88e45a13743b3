// Bounds of primitives and of the scene, and the expansion of transformed
// polygons, groups, instances and procedural primitives.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geom_fixture.h"
#include "xv_fixture.h"
#include "core/pg_services.h"

namespace {

using geomtest::GeomTest;
using geomtest::P3;
using xvtest::KernelFixture;

class PgExpand : public KernelFixture {
 protected:
  static CtPrim triangle(float dx = 0) {
    return GeomTest::polygon({{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}});
  }
  static CtTransform shift(double x, double y, double z) {
    CtTransform t = CvTransformCreate();
    const CtDoubleVector v = {x, y, z};
    CvTransformTranslate(t, &v);
    return t;
  }
  static std::vector<CtPrim> items(CtPref list) {
    std::vector<CtPrim> out;
    if (!list) return out;
    CtPref node = list;
    do {
      node = node->next;
      out.push_back((CtPrim)node->item);
    } while (node != list);
    return out;
  }
  static std::vector<float> box(CtPrim prim) {
    const float *b = (const float *)GeomTest::prim_prop(prim, CV_PROP_PRIM_BOUNDS);
    return std::vector<float>(b, b + 6);
  }
  // The box of a group of the two primitives, checked to be the scene's box
  // too when they are the scene; both are then destroyed.
  static void expect_union(CtPrim first, CtPrim second, const std::vector<float> &want) {
    CtPrim prims[2] = {first, second};
    CtPref members = CvPrimitiveListCreate(2, prims);
    CtPrim g = CvPrimitiveCreateGroup(members);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(box(g), want);
    ASSERT_EQ(CvPrimitiveListSet(members), 0u);
    CtBounds got;
    ASSERT_EQ(CvBoundsGet(&got), 0u);
    EXPECT_EQ(std::vector<float>(&got.xmin, &got.xmin + 6), want);
    CvPrimitiveListSet(nullptr);
    CvPrimitiveDestroy(g);
    CvPrimitiveReferenceDestroy(members, CV_FALSE);
    CvPrimitiveDestroy(first);
    CvPrimitiveDestroy(second);
  }
  // Primitive records in use, from the memory report of their pool.
  static int prims_in_use() {
    clear_posted();
    CvMemoryDiagnostic(0x20001u);
    for (const xvtest::Posted &p : posted())
      if (p.number == 293) return p.args[3].value.i32;
    return -1;
  }
};

// Without a transform a polygon is already simple: null, or with FULL a
// one-element list naming the polygon itself, whose release keeps it.
TEST_F(PgExpand, SimplePolygonsDoNotExpand) {
  CtPrim p = triangle();
  EXPECT_EQ(CvPrimitiveExpand(p, nullptr, CV_EXPAND_POLYGONS), nullptr);
  CtPref list = CvPrimitiveExpand(p, nullptr, CV_EXPAND_FULL);
  EXPECT_EQ(items(list), std::vector<CtPrim>{p});
  const int before = prims_in_use();
  EXPECT_EQ(CvPrimitiveReferenceRelease(list), 0u);
  EXPECT_EQ(prims_in_use(), before);
  EXPECT_EQ(CvPrimitiveExpand(nullptr, nullptr, CV_EXPAND_FULL), nullptr);
}

// A translated triangle expands to a temporary world-space copy with moved
// vertices, bounds and plane; releasing the list destroys the copy.
TEST_F(PgExpand, TransformedPolygonBecomesAWorldCopy) {
  CtPrim p = triangle();
  CtTransform t = shift(1, 2, 3);
  CvPrimitiveSetTransform(p, t);
  CvTransformDestroy(t);
  const int before = prims_in_use();
  CtPref list = CvPrimitiveExpand(p, nullptr, 0);
  std::vector<CtPrim> got = items(list);
  ASSERT_EQ(got.size(), 1u);
  CtPrim c = got[0];
  ASSERT_NE(c, p);
  EXPECT_TRUE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_TEMPORARY);
  EXPECT_FALSE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_TRANSFORM);
  std::vector<P3> world;
  for (CtVert v : GeomTest::verts(c)) world.push_back(GeomTest::world(c, v));
  EXPECT_EQ(world, (std::vector<P3>{{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}));
  EXPECT_EQ(box(c), (std::vector<float>{1, 2, 2, 3, 3, 3}));
  const float *plane = (const float *)GeomTest::poly_prop(c, GeomTest::polys(c)[0], CV_PROP_POLY_PLANE);
  // z = 3 with the normal along +z: (0, 0, 1, -3), up to the plane's scale.
  EXPECT_NEAR(plane[3] / plane[2], -3.0f, 1e-6);
  EXPECT_EQ(GeomTest::world(p, GeomTest::verts(p)[1]), (P3{1, 0, 0}));  // source unchanged
  EXPECT_EQ(prims_in_use(), before + 1);
  CvPrimitiveReferenceRelease(list);
  EXPECT_EQ(prims_in_use(), before);
}

// Retained expansions stay on the source: later calls hand out new lists
// naming the same primitives, which are not temporary. The parent flag
// names the source on every result.
TEST_F(PgExpand, RetainAndParent) {
  CtPrim p = triangle();
  CtTransform t = shift(0, 0, 1);
  CvPrimitiveSetTransform(p, t);
  CvTransformDestroy(t);
  CtPref first = CvPrimitiveExpand(p, nullptr, CV_EXPAND_RETAIN | CV_EXPAND_PARENT);
  CtPref second = CvPrimitiveExpand(p, nullptr, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(items(first), items(second));
  EXPECT_TRUE(CvPrimitiveGetFlags(p) & CV_PRIM_FLAG_RETAINED);
  CtPrim c = items(first)[0];
  EXPECT_FALSE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_TEMPORARY);
  EXPECT_EQ(*(CtPrim *)GeomTest::prim_prop(c, CV_PROP_PRIM_PARENT), p);
  CvPrimitiveReferenceRelease(first);
  CvPrimitiveReferenceRelease(second);
  EXPECT_EQ(GeomTest::verts(c).size(), 3u);  // still alive: kept on the source
  const int before = prims_in_use();
  CvPrimitiveDestroy(p);
  EXPECT_EQ(prims_in_use(), before - 2);  // the source and its retained copy
}

// Scene bounds: the union of the members' world boxes, until fixed by the
// caller; a new scene list drops the fixed values.
TEST_F(PgExpand, SceneBounds) {
  CtPrim a = triangle(), b = triangle();
  CtTransform t = shift(5, 0, -2);
  CvPrimitiveSetTransform(b, t);
  CvTransformDestroy(t);
  CtPrim prims[2] = {a, b};
  CtPref scene = CvPrimitiveListCreate(2, prims);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  CtBounds got;
  ASSERT_EQ(CvBoundsGet(&got), 0u);
  EXPECT_EQ(std::vector<float>(&got.xmin, &got.xmin + 6), (std::vector<float>{0, 6, 0, 1, -2, 0}));
  CtBounds fixed = {-1, 1, -1, 1, -1, 1};
  CvBoundsSet(&fixed);
  CvBoundsGet(&got);
  EXPECT_EQ(got.xmax, 1.0f);
  CvPrimitiveListSet(scene);
  CvBoundsGet(&got);
  EXPECT_EQ(got.xmax, 6.0f);
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
}

// A group stands for its members: its box is their union, it expands to
// them (a fresh list each time), and a transform set on it goes to each
// member while the group's box is mapped.
TEST_F(PgExpand, Groups) {
  CtPrim a = triangle(), b = triangle(3);
  CtPrim prims[2] = {a, b};
  CtPref members = CvPrimitiveListCreate(2, prims);
  CtPrim g = CvPrimitiveCreateGroup(members);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(box(g), (std::vector<float>{0, 4, 0, 1, 0, 0}));
  CtPref x = CvPrimitiveExpand(g, nullptr, 0), y = CvPrimitiveExpand(g, nullptr, 0);
  EXPECT_EQ(items(x), (std::vector<CtPrim>{a, b}));
  EXPECT_EQ(items(y), (std::vector<CtPrim>{a, b}));
  CvPrimitiveReferenceRelease(x);
  CvPrimitiveReferenceRelease(y);
  CtTransform t = shift(0, 10, 0);
  ASSERT_EQ(CvPrimitiveSetTransform(g, t), 0u);
  EXPECT_EQ(CvPrimitiveGetTransform(a), t);
  EXPECT_EQ(CvPrimitiveGetTransform(b), t);
  EXPECT_EQ(CvPrimitiveGetTransform(g), nullptr);
  EXPECT_EQ(box(g), (std::vector<float>{0, 4, 10, 11, 0, 0}));
  CvTransformDestroy(t);
  // Fully expanded, the members are transformed copies.
  CtPref full = CvPrimitiveExpand(g, nullptr, CV_EXPAND_FULL);
  std::vector<CtPrim> got = items(full);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(GeomTest::world(got[1], GeomTest::verts(got[1])[0]), (P3{3, 10, 0}));
  CvPrimitiveReferenceRelease(full);
  CvPrimitiveDestroy(g);
  CvPrimitiveReferenceDestroy(members, CV_FALSE);
}

// A group whose member list has been made to name the group itself has no
// full expansion: the expand gives up (null) instead of running for ever,
// and leaves nothing behind.
TEST_F(PgExpand, AGroupContainingItselfDoesNotExpandForEver) {
  CtPrim a = triangle();
  CtPref members = CvPrimitiveReferenceCreate(a);
  CtPrim g = CvPrimitiveCreateGroup(members);
  ASSERT_NE(g, nullptr);
  CtPref *slot = (CtPref *)GeomTest::prim_prop(g, CV_PROP_PRIM_PREFS);
  ASSERT_NE(slot, nullptr);
  const CtPref tail = *slot, self = CvPrimitiveReferenceCreate(g);
  *slot = CvPrimitiveReferenceAppend(tail, self);
  const int before = prims_in_use();
  EXPECT_EQ(CvPrimitiveExpand(g, nullptr, CV_EXPAND_FULL), nullptr);
  EXPECT_EQ(prims_in_use(), before);
  // Undo the loop: the ring runs tail -> self -> head again.
  tail->next = self->next;
  self->next = self;
  *slot = tail;
  CvPrimitiveReferenceDestroy(self, CV_FALSE);
  CvPrimitiveDestroy(g);
  CvPrimitiveReferenceDestroy(members, CV_FALSE);
}

// An instance places temporary copies of its members: a member's own
// transform A comes first, then the instance's T. The member is unchanged.
TEST_F(PgExpand, InstancesComposeTransforms) {
  CtPrim plain = triangle(), placed = triangle();
  CtTransform A = CvTransformCreate();
  const CtDoublePoint origin = {0, 0, 0};
  const CtDoubleVector z = {0, 0, 1};
  CvTransformRotateAxis(A, &origin, &z, 90.0);
  CvPrimitiveSetTransform(placed, A);
  CvTransformDestroy(A);
  CtPrim prims[2] = {plain, placed};
  CtPref members = CvPrimitiveListCreate(2, prims);
  CtPrim inst = CvPrimitiveCreateInstance(members);
  CtTransform T = shift(10, 0, 0);
  CvPrimitiveSetTransform(inst, T);
  CvTransformDestroy(T);
  CtPref list = CvPrimitiveExpand(inst, nullptr, 0);
  std::vector<CtPrim> got = items(list);
  ASSERT_EQ(got.size(), 2u);
  CtPoint p = {1, 0, 0}, q;
  // The plain member: T alone.
  ASSERT_EQ(CvTransformPoint(&q, &p, CvPrimitiveGetTransform(got[0])), 0u);
  EXPECT_NEAR(q.x, 11, 1e-6);
  // The placed member: rotate (1, 0, 0) to (0, 1, 0), then move to (10, 1, 0).
  ASSERT_EQ(CvTransformPoint(&q, &p, CvPrimitiveGetTransform(got[1])), 0u);
  EXPECT_NEAR(q.x, 10, 1e-6);
  EXPECT_NEAR(q.y, 1, 1e-6);
  EXPECT_TRUE(CvPrimitiveGetFlags(got[1]) & CV_PRIM_FLAG_TEMPORARY);
  ASSERT_EQ(CvTransformPoint(&q, &p, CvPrimitiveGetTransform(placed)), 0u);
  EXPECT_NEAR(q.x, 0, 1e-6);  // the member keeps A alone
  const int before = prims_in_use();
  CvPrimitiveReferenceRelease(list);
  EXPECT_EQ(prims_in_use(), before - 2);
  CvPrimitiveDestroy(inst);
  CvPrimitiveReferenceDestroy(members, CV_FALSE);
}

struct ProcLog {
  int created = 0, released = 0, expanded = 0;
  void *data = nullptr;
  CtExpand flags = 0;
};
ProcLog g_proc;

CtStatus proc_create(CtPrim, void *data) {
  g_proc.created++;
  g_proc.data = data;
  return 0;
}
CtStatus proc_release(CtPrim, void *) {
  g_proc.released++;
  return 0;
}
CtPref proc_expand(CtPrim, void *data, CtContents, CtExpand flags) {
  g_proc.expanded++;
  g_proc.flags = flags;
  return CvPrimitiveReferenceCreate((CtPrim)data);
}

TEST_F(PgExpand, ProceduralPrimitives) {
  g_proc = ProcLog();
  CtPrim target = triangle();
  CtProcClass quiet = pg_procclass_create();
  ASSERT_NE(quiet, nullptr);
  pg_procclass_set(quiet, PG_PROC_HOOK_CREATE, (CtFunction)proc_create);
  pg_procclass_set(quiet, 7, (CtFunction)proc_expand);  // no such slot: nothing
  CtPrim q = pg_prim_create_procedural(quiet, target);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(g_proc.created, 1);
  EXPECT_EQ(g_proc.data, target);
  EXPECT_EQ(CvPrimitiveExpand(q, nullptr, CV_EXPAND_POLYGONS), nullptr);

  CtProcClass full = pg_procclass_create();
  pg_procclass_set(full, PG_PROC_HOOK_RELEASE, (CtFunction)proc_release);
  pg_procclass_set(full, PG_PROC_HOOK_EXPAND, (CtFunction)proc_expand);
  CtPrim p = pg_prim_create_procedural(full, target);
  CtPref list = CvPrimitiveExpand(p, nullptr, CV_EXPAND_POLYGONS | CV_EXPAND_RETAIN);
  EXPECT_EQ(items(list), std::vector<CtPrim>{target});
  EXPECT_EQ(g_proc.flags, CV_EXPAND_POLYGONS);  // the retain bit is the caller's
  CvPrimitiveReferenceDestroy(list, CV_FALSE);
  CvPrimitiveDestroy(q);
  EXPECT_EQ(g_proc.released, 0);
  EXPECT_EQ(pg_prim_create_procedural(nullptr, target), nullptr);
}

// A reference list expands element by element into a new list: what each
// primitive expands to, or the primitive itself. Copies of the translated
// triangle are temporary and moved by (10, 0, 0); the group gives its
// members, expanded again only with FULL (in the order they become final). Releasing the new list frees
// exactly the copies; the source list is left as it was.
TEST_F(PgExpand, ReferenceListsExpandElementByElement) {
  CtPrim p = triangle(), q = triangle(), a = triangle(3);
  CtTransform t = shift(10, 0, 0);
  CvPrimitiveSetTransform(q, t);
  CvTransformDestroy(t);
  CtPrim members[2] = {q, a};
  CtPref member_list = CvPrimitiveListCreate(2, members);
  CtPrim g = CvPrimitiveCreateGroup(member_list);
  CvPrimitiveReferenceDestroy(member_list, CV_FALSE);
  ASSERT_NE(g, nullptr);
  CtPref source = CvPrimitiveReferenceCreate(p);
  source = CvPrimitiveReferenceAppend(source, CvPrimitiveReferenceCreate(nullptr));
  source = CvPrimitiveReferenceAppend(source, CvPrimitiveReferenceCreate(q));
  source = CvPrimitiveReferenceAppend(source, CvPrimitiveReferenceCreate(g));
  const std::vector<CtPrim> source_items = {p, nullptr, q, g};
  ASSERT_EQ(items(source), source_items);

  CtPrim const kCopy = nullptr;  // stands for a moved copy of q
  struct Case {
    CtExpand flags;
    std::vector<CtPrim> expected;
  };
  const Case cases[] = {
      {0, {p, kCopy, q, a}},
      // The group's copy of q becomes final after a: q expanded once more.
      {CV_EXPAND_FULL, {p, kCopy, a, kCopy}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    const int before = prims_in_use();
    CtPref list = CvPrimitiveReferenceExpand(source, c.flags);
    std::vector<CtPrim> got = items(list);
    ASSERT_EQ(got.size(), c.expected.size());
    int copies = 0;
    for (size_t k = 0; k < got.size(); k++) {
      if (c.expected[k] != kCopy) {
        EXPECT_EQ(got[k], c.expected[k]) << k;
        continue;
      }
      copies++;
      EXPECT_NE(got[k], q);
      EXPECT_TRUE(CvPrimitiveGetFlags(got[k]) & CV_PRIM_FLAG_TEMPORARY);
      EXPECT_EQ(GeomTest::world(got[k], GeomTest::verts(got[k])[0]), (P3{10, 0, 0}));
    }
    EXPECT_EQ(prims_in_use(), before + copies);
    EXPECT_EQ(CvPrimitiveReferenceRelease(list), 0u);
    EXPECT_EQ(prims_in_use(), before);
    EXPECT_EQ(items(source), source_items);
  }
  EXPECT_EQ(CvPrimitiveReferenceExpand(nullptr, CV_EXPAND_FULL), nullptr);
  CvPrimitiveReferenceDestroy(source, CV_FALSE);
}

// With no scene and nothing set the scene bounds are the zeros of the
// start; fixed bounds survive an empty scene, as nothing can replace them.
TEST_F(PgExpand, SceneBoundsOfAnEmptyScene) {
  CtBounds got = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(CvBoundsGet(&got), 0u);
  EXPECT_EQ(std::vector<float>(&got.xmin, &got.xmin + 6), std::vector<float>(6, 0.0f));
  CtBounds fixed = {-1, 2, -3, 4, -5, 6};
  CvBoundsSet(&fixed);
  CvPrimitiveListSet(nullptr);
  CvBoundsGet(&got);
  EXPECT_EQ(std::vector<float>(&got.xmin, &got.xmin + 6), (std::vector<float>{-1, 2, -3, 4, -5, 6}));
}

// A NaN or infinite vertex, first, in the middle or last, on any axis, is
// left out of its primitive's box (so of a group's and the scene's): the box
// is that of the finite vertices, never the stale one a comparison with NaN
// would leave.
TEST_F(PgExpand, BoundsLeaveOutNonFiniteVertices) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<P3> good = {{-1, 2, 3}, {4, -5, 6}, {7, 8, -9}};
  const std::vector<float> want = {-1, 7, -5, 8, -9, 6};
  for (size_t at = 0; at <= good.size(); at++)
    for (int axis = 0; axis < 3; axis++)
      for (float value : {nan, inf, -inf}) {
        SCOPED_TRACE("at " + std::to_string(at) + " axis " + std::to_string(axis) + " value " +
                     std::to_string(value));
        std::vector<P3> pts = good;
        P3 bad = {0, 0, 0};
        bad[axis] = value;
        pts.insert(pts.begin() + (long)at, bad);
        CtPrim prim = GeomTest::polyline(pts);
        ASSERT_NE(prim, nullptr);
        CvPrimitiveResetProperty(prim, CV_PROP_PRIM_BOUNDS);
        EXPECT_EQ(box(prim), want);
        expect_union(prim, triangle(20), {-1, 21, -5, 8, -9, 6});
      }
}

// A member whose stored box holds NaN values passes them over: the group's
// and the scene's boxes are those of the finite values.
TEST_F(PgExpand, AMemberBoxWithNaNValuesDoesNotSpoilTheUnion) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int first : {0, 1}) {
    SCOPED_TRACE(first ? "the NaN box first" : "the NaN box second");
    CtPrim a = triangle(), b = triangle(3);
    float spoilt[6] = {nan, 2, nan, nan, 0, 0};
    CtData d;
    CvDataSetGenericPtr(&d, spoilt);
    ASSERT_EQ(CvPrimitiveSetProperty(a, CV_PROP_PRIM_BOUNDS, &d), 0u);
    if (first)
      expect_union(a, b, {3, 4, 0, 1, 0, 0});
    else
      expect_union(b, a, {3, 4, 0, 1, 0, 0});
  }
}

}  // namespace
