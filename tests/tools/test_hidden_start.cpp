// The hidden-line renderer on the full start: the faceting module is
// there, so a frame shares facet vertices while it prepares the scene and
// sets the share bits back afterwards.
#include <vector>

#include "core/pg_services.h"
#include "full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

CtBitfield g_share_seen = 0;
int g_expansions = 0;

// A procedural primitive that draws nothing and notes the share bits the
// faceting module holds when the renderer expands it.
CtPref note_share(CtPrim, void *, CtContents, CtExpand) {
  CtData v;
  EXPECT_EQ(CvControlGet(CV_CONTROL_FACET_SHARE, &v), 0u);
  g_share_seen = v.value.n32;
  g_expansions++;
  return nullptr;
}

TEST_F(FullStartTest, HiddenLineFramesShareFacetVerticesWhilePreparing) {
  ASSERT_EQ(full_start(), 0u);
  CtProcClass procclass = pg_procclass_create();
  ASSERT_NE(procclass, nullptr);
  ASSERT_EQ(pg_procclass_set(procclass, PG_PROC_HOOK_EXPAND, (CtFunction)note_share), 0u);
  CtPrim prim = pg_prim_create_procedural(procclass, nullptr);
  ASSERT_NE(prim, nullptr);
  CtBounds box = {-1, 1, -1, 1, -1, 1};
  CtData d;
  CvDataSetGenericPtr(&d, &box);
  ASSERT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_BOUNDS, &d), 0u);
  ASSERT_EQ(CvPrimitiveListSet(CvPrimitiveListCreate(1, &prim)), 0u);
  CtPoint from{0, 0, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 90), 0u);

  CtData share;
  CvDataSetBitfield(&share, CV_FACET_SHARE_V_MIN);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_SHARE, &share), 0u);
  EXPECT_EQ(CvExecute(CV_EXECUTE_REN_HIDDEN_LINE), 0u);
  EXPECT_EQ(g_expansions, 1);
  EXPECT_EQ(g_share_seen, CV_FACET_SHARE_ALL);
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_SHARE, &share), 0u);
  EXPECT_EQ(share.value.n32, CV_FACET_SHARE_V_MIN);
  CvPrimitiveListSet(nullptr);
  CvPrimitiveDestroy(prim);
}

} // namespace
