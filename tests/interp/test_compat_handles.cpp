// The compatibility layer's delete of a primitive that a group made
// through the kernel API holds: the group lets it go, and a render of the
// group draws nothing of it rather than reading freed memory.
#include <gtest/gtest.h>

#include "cv.h"
#include "cv_compat.h"
#include "cv_expand.h"

namespace {

CtInt32 no_interrupt() { return 0; }

TEST(CompatHandles, ADeletedPrimitiveLeavesAKernelGroupThatHeldIt) {
  CtApplicationHooks hooks{};
  hooks.query = no_interrupt;
  CvApplicationHooksSet(&hooks);
  ASSERT_EQ(CvInitialise(), 0u);
  CtFloat pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  CtInt32 token = CV_PROP_VERT_WORLD;
  CtFloat *array = pts;
  CtPrim prim = CvCreatePolygon(3, 1, &token, &array);
  ASSERT_NE(prim, nullptr);
  CtPref members = CvPrimitiveReferenceCreate(prim);
  CtPrim group = CvPrimitiveCreateGroup(members);
  ASSERT_NE(group, nullptr);
  CtPref scene = CvPrimitiveReferenceCreate(group);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);

  EXPECT_EQ(CvDeletePrimitive(prim), 0u);
  EXPECT_EQ(CvPrimitiveReferenceGetPrim(members), nullptr);
  EXPECT_EQ(CvPrimitiveExpand(group, nullptr, 0), nullptr);
  EXPECT_EQ(CvRenderImage(1) & CV_STATUS_BAD_ARGUMENT, 0u);
  EXPECT_EQ(CvDeletePrimitive(prim), CV_STATUS_WARNING_ARGUMENT);

  EXPECT_EQ(CvPrimitiveListSet(nullptr), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_FALSE), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(members, CV_FALSE), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(group), 0u);
  CvTerminate();
  CvApplicationHooksSet(nullptr);
}

} // namespace
