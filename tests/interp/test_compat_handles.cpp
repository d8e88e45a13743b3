// The compatibility layer's delete of a primitive that a group made
// through the kernel API holds: the group lets it go, and a render of the
// group draws nothing of it rather than reading freed memory.
#include <gtest/gtest.h>

#include <vector>

#include "cv.h"
#include "cv_compat.h"
#include "cv_expand.h"
#include "interp/co_vars.h"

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

std::vector<CtInt32> g_numbers;
CtStatus record(CtStatus, CtInt32 number, CtInt32, CtInt32, CtData *) {
  g_numbers.push_back(number);
  return 0;
}

// The layer's scene list, destroyed by a program that got it from the
// kernel, leaves the layer: setting the layer's list again neither reads
// the dead ring (484) nor destroys the program's new ring that may stand
// at its address.
TEST(CompatHandles, AListTheLayerSetIsNotDestroyedTwice) {
  CtApplicationHooks hooks{};
  hooks.query = no_interrupt;
  CvApplicationHooksSet(&hooks);
  ASSERT_EQ(CvInitialise(), 0u);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record);
  g_numbers.clear();
  CtFloat pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  CtInt32 token = CV_PROP_VERT_WORLD;
  CtFloat *array = pts;
  CtPrim prim = CvCreatePolygon(3, 1, &token, &array);
  ASSERT_NE(prim, nullptr);
  ASSERT_EQ(CvSetPrimitiveList(1, &prim), 0u);
  CtPref layers = CvPrimitiveListGet();
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(CvPrimitiveListSet(nullptr), 0u);
  ASSERT_EQ(CvPrimitiveReferenceDestroy(layers, CV_FALSE), 0u);
  EXPECT_EQ(co_state->prim_list, nullptr);
  CtPref mine = CvPrimitiveReferenceCreate(prim);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(CvSetPrimitiveList(1, &prim), 0u);
  EXPECT_EQ(CvPrimitiveReferenceGetPrim(mine), prim);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(mine, CV_FALSE), 0u);
  for (CtInt32 n : g_numbers) EXPECT_NE(n, 484) << "the layer named a dead ring";
  CvTerminate();
  CvApplicationHooksSet(nullptr);
}

} // namespace
