// Reference rings and the scene list.
#include "geom_fixture.h"

using namespace geomtest;

namespace {

// Tests circular reference lists in which the handle is the tail node and the tail's next is the
// first item. One helper flattens a ring into a vector so that order can be compared, and two
// small callbacks record or alter items. The same scheme is then followed through the scene list
// of primitives and through vertex rings, with attention to who destroys the items.
class RefsTest : public GeomTest {};

// Steps before it reads, because the handle is the tail: its own item must come out last. The
// limit of 100 ends the walk on a ring that never leads back to the handle.
static std::vector<void *> items(CtGref list) {
  std::vector<void *> out;
  if (!list) return out;
  CtGref r = list;
  do {
    r = CvGenericReferenceGetNext(r);
    out.push_back(CvGenericReferenceGetItem(r));
  } while (r != list && out.size() < 100);
  return out;
}

// Only the addresses serve as items; the values are never read.
static int A, B, C, D;

TEST_F(RefsTest, AppendSplicesAfterTheTailAndRemoveTakesTheFirst) {
  CtGref a = CvGenericReferenceCreate(&A);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CvGenericReferenceGetNext(a), a);
  CtGref list = CvGenericReferenceAppend(a, CvGenericReferenceCreate(&B));
  CtGref cd = CvGenericReferenceAppend(CvGenericReferenceCreate(&C), CvGenericReferenceCreate(&D));
  // Append returns the second list's tail, here the node of D, so the walk from its next gives A,
  // B, C, D.
  list = CvGenericReferenceAppend(list, cd);
  EXPECT_EQ(items(list), (std::vector<void *>{&A, &B, &C, &D}));
  EXPECT_EQ(CvGenericReferenceAppend(list, nullptr), list);
  EXPECT_EQ(CvGenericReferenceAppend(nullptr, list), list);

  CtGref node = nullptr;
  // The node of A comes back as a ring of its own, no longer reached from rest, so it needs its
  // own destroy below.
  CtGref rest = CvGenericReferenceRemove(list, &node);
  EXPECT_EQ(rest, list); // the tail stays
  EXPECT_EQ(CvGenericReferenceGetItem(node), &A);
  EXPECT_EQ(CvGenericReferenceGetNext(node), node);
  EXPECT_EQ(items(rest), (std::vector<void *>{&B, &C, &D}));
  CvGenericReferenceDestroy(node, nullptr);
  // A one-node list: null rest, the node points at itself.
  CtGref one = CvGenericReferenceCreate(&A);
  EXPECT_EQ(CvGenericReferenceRemove(one, &node), nullptr);
  EXPECT_EQ(node, one);
  EXPECT_EQ(CvGenericReferenceGetNext(node), node);
  // node still holds one from the call above, so the null seen next proves that an empty list
  // clears it.
  EXPECT_EQ(CvGenericReferenceRemove(nullptr, &node), nullptr);
  EXPECT_EQ(node, nullptr);
  CvGenericReferenceDestroy(one, nullptr);
  CvGenericReferenceDestroy(rest, nullptr);
}

static std::vector<void *> g_seen;
static void seen(void *item) { g_seen.push_back(item); }
// Moves the address by one byte so a mapped item differs from its source; the result is only
// compared, never dereferenced.
static void *tagged(void *item) { return (char *)item + 1; }

TEST_F(RefsTest, CopyKeepsOrderAndDestroyVisitsNonNullItems) {
  void *arr[] = {&A, nullptr, &B, &C};
  // The null entry gets no node: four entries give three items.
  CtGref list = CvGenericReferenceFromArray(4, arr);
  EXPECT_EQ(items(list), (std::vector<void *>{&A, &B, &C}));
  EXPECT_EQ(CvGenericReferenceFromArray(0, arr), nullptr);
  CtGref copy = CvGenericReferenceCopy(list, nullptr);
  EXPECT_NE(copy, list);
  EXPECT_EQ(items(copy), (std::vector<void *>{&A, &B, &C}));
  CtGref mapped = CvGenericReferenceCopy(list, tagged);
  EXPECT_EQ(items(mapped), (std::vector<void *>{(char *)&A + 1, (char *)&B + 1, (char *)&C + 1}));
  EXPECT_EQ(CvGenericReferenceCopy(nullptr, nullptr), nullptr);
  g_seen.clear();
  CvGenericReferenceDestroy(list, seen);
  EXPECT_EQ(g_seen, (std::vector<void *>{&A, &B, &C}));
  // Null items call nothing.
  CtGref empty_items = CvGenericReferenceAppend(CvGenericReferenceCreate(nullptr),
                                                CvGenericReferenceCreate(nullptr));
  g_seen.clear();
  CvGenericReferenceDestroy(empty_items, seen);
  EXPECT_TRUE(g_seen.empty());
  CvGenericReferenceDestroy(copy, nullptr);
  CvGenericReferenceDestroy(mapped, nullptr);
}

TEST_F(RefsTest, SceneListAndReleaseOfTemporaries) {
  CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPrim q = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPrim arr[] = {p, nullptr, q};
  CtPref scene = CvPrimitiveListCreate(3, arr);
  EXPECT_EQ(items(scene), (std::vector<void *>{p, q}));
  EXPECT_EQ(CvPrimitiveListGet(), nullptr);
  EXPECT_EQ(CvPrimitiveListSet(scene), 0u);
  EXPECT_EQ(CvPrimitiveListGet(), scene);

  // Copy with items: new primitives in the same order.
  CtPref copies = CvPrimitiveReferenceCopy(scene, CV_TRUE);
  std::vector<void *> c = items(copies);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NE(c[0], (void *)p);
  EXPECT_EQ(CvPrimitiveGetFlags((CtPrim)c[1]), CV_PRIM_TYPE_POLY);

  // Release destroys temporaries only: mark the first copy temporary and
  // the second not; the second must survive.
  CtPrim keep = (CtPrim)c[1];
  CtPrimFlag f = CV_PRIM_TYPE_POLY | CV_PRIM_FLAG_TEMPORARY;
  CtData d;
  // The flags travel by address, so f must outlive the call that sets them.
  CvDataSetGenericPtr(&d, &f);
  CvPrimitiveSetProperty((CtPrim)c[0], CV_PROP_PRIM_FLAGS, &d);
  EXPECT_EQ(CvPrimitiveReferenceRelease(copies), 0u);
  EXPECT_EQ(CvPrimitiveGetFlags(keep), CV_PRIM_TYPE_POLY);
  EXPECT_EQ(CvPrimitiveDestroy(keep), 0u);

  // The kernel must let go of the ring before the next line frees it.
  CvPrimitiveListSet(nullptr);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_TRUE), 0u);
}

TEST_F(RefsTest, VertexReferenceDestroyCanTakeTheVerticesWithIt) {
  CtPrim p = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtVert a = CvVertexCreate(p), b = CvVertexCreate(p);
  CtVref ring = CvVertexReferenceAppend(CvVertexReferenceCreate(a), CvVertexReferenceCreate(b));
  // ring is the node of b, the tail, so its next holds a.
  EXPECT_EQ(CvVertexReferenceGetVert(CvVertexReferenceGetNext(ring)), a);
  EXPECT_EQ(CvVertexReferenceDestroy(p, ring, CV_TRUE), 0u);
  CvPrimitiveDestroy(p);
}

} // namespace
