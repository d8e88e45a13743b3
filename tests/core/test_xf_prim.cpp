// Transforms held by primitives: shared references, the destroy protocol
// of the renderer front end, copies, and groups.
#include <vector>

#include "geom_fixture.h"
#include "xv_fixture.h"

namespace {

using geomtest::GeomTest;
using xvtest::KernelFixture;

class XfPrim : public KernelFixture {
 protected:
  // Transform records in use, as the memory report of their pool says.
  static int transforms_in_use() {
    clear_posted();
    CvMemoryDiagnostic(CV_POOL_TRANSFORM);
    for (const xvtest::Posted &p : posted())
      if (p.number == 293) return p.args[3].value.i32;  // name, index, size, in use, blocks
    return -1;
  }
  static CtTransform shift(float x, float y, float z) {
    CtTransform t = CvTransformCreate();
    const CtDoubleVector v = {x, y, z};
    CvTransformTranslate(t, &v);
    return t;
  }
};

// The front end's protocol: define, set on every primitive, then per
// primitive get and destroy before destroying the primitive. The first
// destroy drops the maker's reference, later ones are refused, and the
// record goes back to its pool with the last primitive.
TEST_F(XfPrim, SharedTransformLivesWhilePrimitivesHoldIt) {
  CtPrim a = GeomTest::polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  CtPrim b = GeomTest::polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  CtTransform t = shift(1, 2, 3);
  ASSERT_EQ(transforms_in_use(), 1);
  ASSERT_EQ(CvPrimitiveSetTransform(a, t), 0u);
  ASSERT_EQ(CvPrimitiveSetTransform(b, t), 0u);
  ASSERT_EQ(CvPrimitiveSetTransform(b, t), 0u);  // the same again adds nothing
  EXPECT_TRUE(CvPrimitiveGetFlags(a) & CV_PRIM_FLAG_TRANSFORM);

  EXPECT_EQ(CvTransformDestroy(CvPrimitiveGetTransform(a)), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(a), 0u);
  EXPECT_EQ(transforms_in_use(), 1);
  EXPECT_EQ(CvTransformDestroy(CvPrimitiveGetTransform(b)), CV_STATUS_ERROR_ARGUMENT);
  CtPoint p = {0, 0, 0}, q;
  ASSERT_EQ(CvTransformPoint(&q, &p, CvPrimitiveGetTransform(b)), 0u);
  EXPECT_EQ(q.y, 2.0f);
  EXPECT_EQ(CvPrimitiveDestroy(b), 0u);
  EXPECT_EQ(transforms_in_use(), 0);
}

// One transform under a whole mesh of primitives: its count of holders
// must not run over, or the record would go back to its pool while
// primitives still use it.
TEST_F(XfPrim, ManyPrimitivesShareOneTransform) {
  const int count = 70000; // more holders than a 16-bit count could keep
  CtTransform t = shift(0, 0, 1);
  std::vector<CtPrim> prims;
  prims.reserve(count);
  for (int k = 0; k < count; k++) {
    CtPrim p = GeomTest::polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(CvPrimitiveSetTransform(p, t), 0u);
    prims.push_back(p);
  }
  EXPECT_EQ(CvTransformDestroy(t), 0u);
  for (int k = 0; k < count - 1; k++) ASSERT_EQ(CvPrimitiveDestroy(prims[k]), 0u);
  EXPECT_EQ(transforms_in_use(), 1); // the last primitive still holds it
  CtPoint p = {0, 0, 0}, q;
  ASSERT_EQ(CvTransformPoint(&q, &p, CvPrimitiveGetTransform(prims.back())), 0u);
  EXPECT_EQ(q.z, 1.0f);
  EXPECT_EQ(CvPrimitiveDestroy(prims.back()), 0u);
  EXPECT_EQ(transforms_in_use(), 0);
}

// Replacing or clearing a primitive's transform releases the old one; a
// copied primitive shares its source's transform.
TEST_F(XfPrim, ReplaceClearAndCopy) {
  CtPrim a = GeomTest::polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  CtTransform t = shift(1, 0, 0), u = shift(0, 1, 0);
  CvPrimitiveSetTransform(a, t);
  CvTransformDestroy(t);  // a holds the only reference now
  ASSERT_EQ(CvPrimitiveSetTransform(a, u), 0u);
  EXPECT_EQ(transforms_in_use(), 1);  // t went back, u remains
  CtPrim c = CvPrimitiveCopy(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CvPrimitiveGetTransform(c), u);
  EXPECT_TRUE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_TRANSFORM);
  CvTransformDestroy(u);
  CvPrimitiveDestroy(a);
  EXPECT_EQ(transforms_in_use(), 1);  // the copy still holds u
  ASSERT_EQ(CvPrimitiveSetTransform(c, nullptr), 0u);
  EXPECT_FALSE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_TRANSFORM);
  EXPECT_EQ(CvPrimitiveGetTransform(c), nullptr);
  EXPECT_EQ(transforms_in_use(), 0);
  CvPrimitiveDestroy(c);
  EXPECT_EQ(CvPrimitiveSetTransform(nullptr, nullptr), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveGetTransform(nullptr), nullptr);
}

// The transform module answers its entries by callback id; setting one is
// refused.
TEST_F(XfPrim, CallbacksReachTheOperations) {
  EXPECT_EQ(CvCallBackGet(CV_CALL_XF_POINT), (CtFunction)CvTransformPoint);
  EXPECT_EQ(CvCallBackGet(CV_CALL_XF_SET_PRIM), (CtFunction)CvPrimitiveSetTransform);
  EXPECT_EQ(CvCallBackGet(CV_CALL_XF_NORMAL), (CtFunction)CvTransformNormal);
  EXPECT_NE(CvCallBackSet(CV_CALL_XF_POINT, (CtFunction)CvTransformBounds), 0u);
  EXPECT_EQ(CvCallBackGet(0xf000c), nullptr);
}

// The module's entry answers: id, name, interface, build stamp; it has no
// controls, and a null transform is of the identity type.
TEST_F(XfPrim, ModuleEntry) {
  CtData d;
  xf_module_query(CV_QUERY_ID, &d);
  EXPECT_EQ(d.value.n32, 15u);
  xf_module_query(CV_QUERY_NAME, &d);
  EXPECT_STREQ(d.value.str, "cvxform");
  xf_module_query(CV_QUERY_INTERFACE, &d);
  EXPECT_EQ(d.value.i32, 4);
  xf_module_query(CV_QUERY_BUILD_TIME, &d);
  EXPECT_EQ(d.value.n32, 0x31ed5df9u);
  xf_module_query(99, &d);
  EXPECT_EQ(d.type, CV_TYPE_NULL);
  CvDataSetNat32(&d, 1);
  EXPECT_NE(CvControlSet(0xf0001u, &d), 0u);
  EXPECT_EQ(CvTransformGetType(nullptr), CV_TRANSFORM_TYPE_IDENTITY | CV_TRANSFORM_TYPE_RIGID);
  EXPECT_EQ(CvTransformIsRigid(nullptr), CV_TRUE);
  EXPECT_EQ(CvTransformIsReflective(nullptr), CV_FALSE);
  CtMatrix m;
  EXPECT_EQ(CvTransformGetMatrix(nullptr, m), CV_STATUS_ERROR_ARGUMENT);
}

}  // namespace
