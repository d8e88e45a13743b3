// The geometry module's expansion services and view words in a kernel
// without transform and view modules: they start and stop with the
// geometry module itself.
#include "geom_fixture.h"
#include "pg_vars.h"
#include "core/ss_modules.h"
#include "core/pg_services.h"

namespace {

using geomtest::GeomTest;

class PgServices : public GeomTest {
 protected:
  // Blocks the pool of procedural classes holds, from its memory report;
  // -1 when the pool holds none or no longer exists.
  static int class_pool_blocks() {
    diags().clear();
    CvMemoryDiagnostic(0x20006u);
    for (const geomtest::Diag &d : diags())
      if (d.number == 293 && d.args[1].value.i32 == 6) return d.args[4].value.i32;
    return -1;
  }
  static CtModuleHandler handler(CtNat32 code) {
    CtData d;
    CvDataSetNull(&d);
    pg_module_query(code, &d);
    return (CtModuleHandler)d.value.ptr;
  }
};

// Groups and procedural classes work without a transform module; stopping
// the geometry module drops the class pool, and a new start gives working
// services again.
TEST_F(PgServices, ExpansionLivesAndDiesWithTheGeometryModule) {
  CtPrim a = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  CtPref members = CvPrimitiveReferenceCreate(a);
  CtPrim g = CvPrimitiveCreateGroup(members);
  ASSERT_NE(g, nullptr);
  CtPref list = CvPrimitiveExpand(g, nullptr, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->item, a);
  CvPrimitiveReferenceRelease(list);
  ASSERT_NE(pg_procclass_create(), nullptr);
  EXPECT_GE(class_pool_blocks(), 1);
  CvPrimitiveDestroy(g);
  CvPrimitiveReferenceDestroy(members, CV_TRUE);

  CtModuleHandler stop = handler(CV_QUERY_TERMINATE), start = handler(CV_QUERY_INITIALISE);
  ASSERT_NE(stop, nullptr);
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(stop(), 0u);
  EXPECT_EQ(class_pool_blocks(), -1);
  EXPECT_EQ(pg_procclass_create(), nullptr);
  EXPECT_EQ(CvPrimitiveCreateGroup(nullptr), nullptr);

  ASSERT_EQ(start(), 0u);
  EXPECT_EQ(class_pool_blocks(), -1);  // nothing carried over from the last start
  CtProcClass c = pg_procclass_create();
  ASSERT_NE(c, nullptr);
  EXPECT_GE(class_pool_blocks(), 1);
  CtPrim empty = CvPrimitiveCreateGroup(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(empty) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_GROUP);
  CvPrimitiveDestroy(empty);
}

// Without a view module the view words stay null, and a polyline, which
// has no screen to lay quads in, does not expand (and is left unchanged).
TEST_F(PgServices, NoViewModuleMeansNoLineQuads) {
  ASSERT_NE(pg_state, nullptr);
  EXPECT_EQ(ss_modules_update(), 0u);
  EXPECT_EQ(pg_state->view_xres, nullptr);
  EXPECT_EQ(pg_state->view_yres, nullptr);
  CtPrim line = polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_NE(line, nullptr);
  const CtContents before = CvPrimitiveGetContents(line);
  EXPECT_EQ(CvPrimitiveExpand(line, nullptr, CV_EXPAND_POLYGONS), nullptr);
  EXPECT_EQ(CvPrimitiveGetContents(line), before);
  CvPrimitiveDestroy(line);
}

}  // namespace
