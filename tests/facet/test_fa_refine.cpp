// The faceting module's controls, refinement objects and the criteria of
// one run.
#include <cmath>
#include <random>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fa_refine.h"
#include "support/kernel_fixture.h"

namespace {

using cvtest::KernelTest;

// Starts the kernel with the geometry and faceting modules for each test, and wraps values in
// CtData so tests can pass plain numbers. The void setters use ASSERT, which returns from the
// helper alone: after a refused setting the test is marked failed but carries on with its next
// line.
class FacetTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    // Faceting declares primitive properties: it starts after geometry.
    start_modules({pg_module_query, fa_module_query});
  }
  // Checks the type tag before the value is read as a double. It uses EXPECT because ASSERT cannot
  // stand in a function that returns a value.
  static CtDouble get_double(CtControl id) {
    CtData d;
    EXPECT_EQ(CvControlGet(id, &d), 0u);
    EXPECT_EQ(d.type, CV_TYPE_DOUBLE);
    return CvDataGetDouble(&d);
  }
  // Hands back the status instead of asserting on it, since the range test needs to see refusals.
  static CtStatus set_double(CtControl id, CtDouble v) {
    CtData d;
    CvDataSetDouble(&d, v);
    return CvControlSet(id, &d);
  }
  static void set_criterion(CtFacetRefinement r, CtFacetCriterion c, CtDouble v) {
    CtData d;
    CvDataSetDouble(&d, v);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, c, &d), 0u);
  }
  // The level criteria hold a Nat32 where the others hold a double. The tag has to match, because
  // SetCriterion refuses data of the wrong type.
  static void set_level(CtFacetRefinement r, CtFacetCriterion c, CtNat32 v) {
    CtData d;
    CvDataSetNat32(&d, v);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, c, &d), 0u);
  }
  static void set_view_depend(bool on) {
    CtData d;
    CvDataSetBoolean(&d, on ? CV_TRUE : CV_FALSE);
    ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
  }
};

// The rows run in order on the same two controls, so a row's result can depend on the row before
// it. There are two kinds of refusal. A finite value out of range gives an error and stores the
// nearest bound: 1e-6 for the point tolerance leaves 1e-5, and 0.01 leaves 0.001. NaN or an
// infinity gives a warning and leaves the slot as it was, which is why some rows first set a known
// value such as 0.0005.
TEST_F(FacetTest, ToleranceControlsKeepTheirRange) {
  struct Case {
    CtControl id;
    CtDouble value;
    CtStatus status;
    CtDouble result;
  } cases[] = {
      {CV_CONTROL_FACET_POINT_TOL, 1e-6, CV_STATUS_ERROR_ARGUMENT, 1e-5},
      {CV_CONTROL_FACET_POINT_TOL, 0.0005, 0, 0.0005},
      {CV_CONTROL_FACET_POINT_TOL, 0.01, CV_STATUS_ERROR_ARGUMENT, 0.001},
      {CV_CONTROL_FACET_POINT_TOL, 1e-5, 0, 1e-5},
      {CV_CONTROL_FACET_SURF_TOL, 1e-11, CV_STATUS_ERROR_ARGUMENT, 1e-10},
      {CV_CONTROL_FACET_SURF_TOL, 1e-6, 0, 1e-6},
      // Not a number and the infinities are refused (as every control
      // refuses them) and change nothing; negative values are below the
      // minimum.
      {CV_CONTROL_FACET_SURF_TOL, NAN, CV_STATUS_WARNING_ARGUMENT, 1e-6},
      {CV_CONTROL_FACET_POINT_TOL, 0.0005, 0, 0.0005},
      {CV_CONTROL_FACET_POINT_TOL, NAN, CV_STATUS_WARNING_ARGUMENT, 0.0005},
      {CV_CONTROL_FACET_POINT_TOL, -NAN, CV_STATUS_WARNING_ARGUMENT, 0.0005},
      {CV_CONTROL_FACET_POINT_TOL, INFINITY, CV_STATUS_WARNING_ARGUMENT, 0.0005},
      {CV_CONTROL_FACET_POINT_TOL, -1, CV_STATUS_ERROR_ARGUMENT, 1e-5},
      {CV_CONTROL_FACET_SURF_TOL, -INFINITY, CV_STATUS_WARNING_ARGUMENT, 1e-6},
      // Both bounds are in the range: a slot holds only values it takes.
      {CV_CONTROL_FACET_POINT_TOL, 0.001, 0, 0.001},
      {CV_CONTROL_FACET_SURF_TOL, 0.001, 0, 0.001},
      {CV_CONTROL_FACET_SURF_TOL, 0.0011, CV_STATUS_ERROR_ARGUMENT, 0.001},
  };
  // Read before any row has run, these are the defaults. Each equals the lower bound of its
  // control.
  EXPECT_EQ(get_double(CV_CONTROL_FACET_POINT_TOL), 1e-5);
  EXPECT_EQ(get_double(CV_CONTROL_FACET_SURF_TOL), 1e-10);
  for (const Case &c : cases) {
    EXPECT_EQ(set_double(c.id, c.value), c.status) << c.value;
    EXPECT_EQ(get_double(c.id), c.result) << c.value;
  }
}

TEST_F(FacetTest, SwitchesAndShareBitsRoundTripAndRefuseOtherTypes) {
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_BOOLEAN);
  EXPECT_TRUE(CvDataGetBoolean(&d));
  set_view_depend(false);
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
  EXPECT_FALSE(CvDataGetBoolean(&d));

  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_SHARE, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_BITFIELD);
  EXPECT_EQ(CvDataGetBitfield(&d), CV_FACET_SHARE_NONE);
  CvDataSetBitfield(&d, CV_FACET_SHARE_ALL);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_SHARE, &d), 0u);
  // A number under the wrong tag. The read that follows must still find CV_FACET_SHARE_ALL, which
  // shows that the refusal stored nothing.
  CvDataSetNat32(&d, 5);
  EXPECT_NE(CvControlSet(CV_CONTROL_FACET_SHARE, &d), 0u);
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_SHARE, &d), 0u);
  EXPECT_EQ(CvDataGetBitfield(&d), CV_FACET_SHARE_ALL);

  // The handler itself refuses a wrong tag and an unknown id.
  CtData q;
  // Fetching the set handler through the module query and calling it directly goes round
  // CvControlSet, so a refusal here comes from the handler's own checks.
  ASSERT_EQ(fa_module_query(CV_QUERY_CONTROL_SET, &q), 0u);
  auto set = reinterpret_cast<CtControlSetHandler>(q.value.fn);
  CvDataSetNat32(&d, 1);
  EXPECT_EQ(set(CV_CONTROL_FACET_VIEW_DEPEND, &d), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(set(0xd0007, &d), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(FacetTest, NewRefinementCopiesTheImageSpaceDefaults) {
  CtFacetRefinement r = CvFacetRefinementCreate();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, 0x241);
  EXPECT_EQ(r->references, 1);
  CtData d;
  ASSERT_EQ(CvFacetRefinementGetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_DOUBLE);
  EXPECT_EQ(CvDataGetDouble(&d), 0.5);
  ASSERT_EQ(CvFacetRefinementGetCriterion(r, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_NAT32);
  EXPECT_EQ(CvDataGetNat32(&d), 10u);

  // Wrong type, unknown criterion, null data are refused unchanged.
  CvDataSetNat32(&d, 3);
  EXPECT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MAX_ANGLE, &d),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvFacetRefinementSetCriterion(r, static_cast<CtFacetCriterion>(9), &d),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, nullptr),
            CV_STATUS_ERROR_ARGUMENT);
  // The flags must equal those of the fresh object: a refused call may not mark its criterion as
  // given.
  EXPECT_EQ(r->flags, 0x241);

  EXPECT_EQ(CvFacetRefinementDestroy(r), 0u);
}

TEST_F(FacetTest, DestroyedRefinementIsRefusedAndSecondDestroyFails) {
  CtFacetRefinement keep = CvFacetRefinementCreate();
  CtFacetRefinement r = CvFacetRefinementCreate();
  // The second reference keeps the record allocated after Destroy drops the maker's one (2 to 1).
  // Without it, the reads of r below would touch freed memory.
  fa_refinement_retain(r); // as a primitive holding it would
  EXPECT_EQ(CvFacetRefinementDestroy(r), 0u);
  // The second Destroy must fail without taking a reference. If it did, the count would reach 0
  // while the other holder still uses the record.
  EXPECT_EQ(CvFacetRefinementDestroy(r), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(r->references, 1);
  EXPECT_EQ(CvFacetRefinementCopy(r), nullptr);
  CtData d;
  EXPECT_EQ(CvFacetRefinementGetCriterion(r, CV_FACET_CRIT_MAX_ANGLE, &d),
            CV_STATUS_ERROR_ARGUMENT);
  // This gives up the last reference, so r may not be used after it.
  fa_refinement_release(r);
  EXPECT_EQ(CvFacetRefinementDestroy(nullptr), 0u);
  CtFacetRefinement copy = CvFacetRefinementCopy(keep);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->references, 1);
  CvFacetRefinementDestroy(copy);
  CvFacetRefinementDestroy(keep);
}

// A refinement that is no longer live, or a live object of another kind,
// is refused by every call that takes a refinement, with 484 posted once.
TEST_F(FacetTest, CallsRefuseWhatIsNoLiveRefinement) {
  cvtest::install_recorder();
  CtFacetRefinement dead = CvFacetRefinementCreate();
  ASSERT_EQ(CvFacetRefinementDestroy(dead), 0u);
  CtPrim prim = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtData d;
  CvDataSetNat32(&d, 2);
  // Each entry turns its call's own sign of failure, a nonzero status or a null result, into true,
  // so that one loop can check them all. A new call that takes a refinement belongs in this table.
  const std::pair<const char *, std::function<bool(CtFacetRefinement)>> calls[] = {
      {"SetCriterion",
       [&](CtFacetRefinement r) {
         return CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, &d) != 0;
       }},
      {"GetCriterion",
       [&](CtFacetRefinement r) {
         return CvFacetRefinementGetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, &d) != 0;
       }},
      {"Copy", [](CtFacetRefinement r) { return CvFacetRefinementCopy(r) == nullptr; }},
      {"Debug", [](CtFacetRefinement r) { return CvFacetRefinementDebug(r) != 0; }},
      {"a primitive's refinement",
       [&](CtFacetRefinement r) { return CvPrimitiveSetFacetRefinement(prim, r) != 0; }},
  };
  for (CtFacetRefinement r : {dead, (CtFacetRefinement)prim})
    for (const auto &call : calls) {
      SCOPED_TRACE(std::string(call.first) + (r == dead ? ", destroyed" : ", a primitive"));
      // Cleared before each call, so that the comparison below proves exactly one 484 for that
      // call and not a total.
      cvtest::clear_log();
      EXPECT_TRUE(call.second(r));
      EXPECT_EQ(cvtest::numbers(), std::vector<CtInt32>{484});
    }
  // The refused handles must not have been stored in the primitive.
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(prim), nullptr);
  CvPrimitiveDestroy(prim);
}

TEST_F(FacetTest, DefaultRefinementHoldsAReference) {
  CtFacetRefinement r = CvFacetRefinementCreate();
  set_criterion(r, CV_FACET_CRIT_MAX_ANGLE, 15.0);
  CtData d;
  CvDataSetGenericPtr(&d, r);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_REFINEMENT, &d), 0u);
  // One reference belongs to the maker and one to the control.
  EXPECT_EQ(r->references, 2);
  // The maker lets go; the default still holds valid criteria.
  EXPECT_EQ(CvFacetRefinementDestroy(r), 0u);
  FaRefinement run;
  // With a null refinement the run takes its criteria from the default. The angle is held as 1 -
  // cos(angle), so 15 degrees becomes about 0.0341.
  fa_effective_criteria(nullptr, &run);
  EXPECT_NEAR(run.values[CV_FACET_CRIT_MAX_ANGLE], 1.0 - std::cos(15.0 * M_PI / 180.0), 1e-15);
  // A destroyed refinement cannot become the default.
  CtFacetRefinement gone = CvFacetRefinementCreate();
  // The copy has to be made while the source is live, because copying a destroyed refinement
  // returns null.
  CtFacetRefinement held = CvFacetRefinementCopy(gone);
  // Keeps the record allocated so that the control can be offered a destroyed refinement that
  // still exists in memory.
  fa_refinement_retain(gone);
  CvFacetRefinementDestroy(gone);
  CvDataSetGenericPtr(&d, gone);
  EXPECT_NE(CvControlSet(CV_CONTROL_FACET_REFINEMENT, &d), 0u);
  fa_refinement_release(gone);
  // Replacing it releases the old one; terminate releases the last.
  CvDataSetGenericPtr(&d, held);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_REFINEMENT, &d), 0u);
  EXPECT_EQ(held->references, 2);
  // Leaves the control as the only holder, so closing the system has to release the record.
  CvFacetRefinementDestroy(held);
  EXPECT_EQ(ss_system_close(), 0u); // leaks nothing under the sanitizers
}

TEST_F(FacetTest, NewRefinementCopiesTheDefault) {
  CtFacetRefinement r = CvFacetRefinementCreate();
  set_criterion(r, CV_FACET_CRIT_WORLD_FLATNESS, 0.25);
  CtData d;
  CvDataSetGenericPtr(&d, r);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_REFINEMENT, &d), 0u);
  CtFacetRefinement n = CvFacetRefinementCreate();
  EXPECT_EQ(n->values[CV_FACET_CRIT_WORLD_FLATNESS], 0.25);
  // The copy starts its own count at 1, although the default it was copied from is held twice.
  EXPECT_EQ(n->references, 1);
  CvFacetRefinementDestroy(n);
  CvFacetRefinementDestroy(r);
}

TEST_F(FacetTest, EffectiveCriteria) {
  FaRefinement run;
  // No refinement at all: the templates, transformed.
  fa_effective_criteria(nullptr, &run);
  EXPECT_EQ(run.flags, 0x241);
  // Flatness is squared for the run: the default 0.5 becomes 0.25.
  EXPECT_EQ(run.values[CV_FACET_CRIT_IMAGE_FLATNESS], 0.25);
  EXPECT_EQ(run.values[CV_FACET_CRIT_ASPECT_RATIO], 2.0);
  set_view_depend(false);
  fa_effective_criteria(nullptr, &run);
  // With view dependence off, a different template applies. It brings a maximum angle of 20
  // degrees, held as 1 - cos(20), about 0.0603.
  EXPECT_EQ(run.flags, 0x250 | FA_WORLD_SPACE);
  EXPECT_NEAR(run.values[CV_FACET_CRIT_MAX_ANGLE], 1.0 - std::cos(20.0 * M_PI / 180.0), 1e-15);
  set_view_depend(true);

  CtFacetRefinement r = CvFacetRefinementCreate();
  set_criterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, 1.0);
  set_criterion(r, CV_FACET_CRIT_SILHO_FLATNESS, 2.0);
  fa_effective_criteria(r, &run);
  EXPECT_EQ(run.values[CV_FACET_CRIT_IMAGE_FLATNESS], 1.0);
  // A silhouette flatness looser than the image flatness is lowered to it, so 2.0 becomes 1.0
  // here. The refinement itself is changed too, as the next check shows.
  EXPECT_EQ(run.values[CV_FACET_CRIT_SILHO_FLATNESS], 1.0);
  EXPECT_EQ(r->values[CV_FACET_CRIT_SILHO_FLATNESS], 1.0); // written back
  EXPECT_EQ(r->flags & FA_STALE, 0);

  struct Angle {
    CtDouble degrees, compared;
  } angles[] = {{120.0, 1.0}, {30.0, 0.1339746}, {90.0, 1.0}};
  for (const Angle &a : angles) {
    set_criterion(r, CV_FACET_CRIT_MAX_ANGLE, a.degrees);
    fa_effective_criteria(r, &run);
    EXPECT_NEAR(run.values[CV_FACET_CRIT_MAX_ANGLE], a.compared, 1e-7) << a.degrees;
  }

  struct Levels {
    CtNat32 min, max, run_min, run_max;
  } levels[] = {{0, 300, 0, 255}, {12, 10, 10, 10}, {3, 0, 3, 255}};
  for (const Levels &l : levels) {
    set_level(r, CV_FACET_CRIT_MIN_LEVEL, l.min);
    set_level(r, CV_FACET_CRIT_MAX_LEVEL, l.max);
    fa_effective_criteria(r, &run);
    EXPECT_EQ(run.min_level, l.run_min) << l.max;
    EXPECT_EQ(run.max_level, l.run_max) << l.max;
    // Holds for the row with maximum 0 as well: a run has a level limit even when the refinement
    // gives none.
    EXPECT_TRUE(run.flags & FA_HAS_MAX_LEVEL);
  }
  CvFacetRefinementDestroy(r);
}

TEST_F(FacetTest, WorldSpaceRunsAddAngleUnlessWorldFlatnessIsGiven) {
  set_view_depend(false);
  CtFacetRefinement world = CvFacetRefinementCreate();
  // Setting 0 clears the criteria that the new refinement copied from the defaults, leaving world
  // flatness as the one under test.
  set_criterion(world, CV_FACET_CRIT_IMAGE_FLATNESS, 0.0);
  set_criterion(world, CV_FACET_CRIT_ASPECT_RATIO, 0.0);
  set_level(world, CV_FACET_CRIT_MAX_LEVEL, 0);
  set_criterion(world, CV_FACET_CRIT_WORLD_FLATNESS, 0.1);
  FaRefinement run;
  fa_effective_criteria(world, &run);
  EXPECT_EQ(run.flags & FA_HAS_MAX_ANGLE, 0);
  EXPECT_TRUE(run.flags & FA_WORLD_SPACE);
  // World flatness is squared like image flatness: 0.1 becomes 0.01.
  EXPECT_NEAR(run.values[CV_FACET_CRIT_WORLD_FLATNESS], 0.01, 1e-15);

  CtFacetRefinement plain = CvFacetRefinementCreate();
  set_criterion(plain, CV_FACET_CRIT_ASPECT_RATIO, 3.0);
  fa_effective_criteria(plain, &run);
  // No world flatness is given here, so the run adds the angle criterion by itself.
  EXPECT_TRUE(run.flags & FA_HAS_MAX_ANGLE);
  EXPECT_EQ(run.max_level, 10);
  CvFacetRefinementDestroy(world);
  CvFacetRefinementDestroy(plain);
}

// A criterion set below the threshold from which a value counts is kept
// but counts as not given: the call says so with a warning and diagnostic
// 614, where 0 (the way to clear a criterion) passes quietly.
TEST_F(FacetTest, ACriterionTooSmallToCountIsReported) {
  cvtest::install_recorder();
  CtFacetRefinement r = CvFacetRefinementCreate();
  CtData d;
  CvDataSetDouble(&d, 0.0);
  EXPECT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
  // The threshold itself still counts as given, so 1e-10 passes without a message.
  CvDataSetDouble(&d, 1e-10);
  EXPECT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
  EXPECT_TRUE(cvtest::numbers().empty());
  // One value just below the threshold and one negative value of smaller size than it. The
  // negative one gets the warning too, not the error that larger negative values get.
  for (CtDouble x : {9.9e-11, -5e-11}) {
    CvDataSetDouble(&d, x);
    EXPECT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d),
              CV_STATUS_WARNING_ARGUMENT);
  }
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{614, 614}));
  CtData out;
  EXPECT_EQ(CvFacetRefinementGetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &out), 0u);
  // The last value is stored despite its warning, unlike a value refused with an error.
  EXPECT_EQ(CvDataGetDouble(&out), -5e-11);
  CvFacetRefinementDestroy(r);
}

// A criterion that is no number, infinite, negative (beyond what counts
// as not given) or too large to square, is refused with diagnostic 618 and
// an error, and the criterion keeps its value; any other value is taken.
// Seeded values of every size and sign, each criterion.
TEST_F(FacetTest, ACriterionOutOfRangeIsRefusedAndSaysSo) {
  cvtest::install_recorder();
  std::mt19937 rng(9604);
  // Sizes start at 1e-9, above the 1e-10 threshold, so no drawn value sets off the too-small
  // warning. They end at 1e307, which a double still holds.
  std::uniform_real_distribution<double> exponent(-9, 307);
  CtFacetRefinement r = CvFacetRefinementCreate();
  CtData d;
  // Relies on the criteria between these two being consecutive and all taking a double.
  for (int criterion = CV_FACET_CRIT_IMAGE_FLATNESS; criterion <= CV_FACET_CRIT_ASPECT_RATIO;
       criterion++) {
    const auto c = static_cast<CtFacetCriterion>(criterion);
    for (int trial = 0; trial < 40; trial++) {
      const double size = std::pow(10.0, exponent(rng));
      // The first three trials are NaN and the two infinities. After them, odd trials are negative
      // and even ones positive.
      const double x = trial == 0   ? std::nan("")
                       : trial == 1 ? HUGE_VAL
                       : trial == 2 ? -HUGE_VAL
                       : trial % 2  ? -size
                                    : size;
      // The test's own statement of the rule. The square of the upper limit, 1e300, still fits in
      // a double. NaN and the infinities fail the first condition.
      const bool good = std::isfinite(x) && x >= 0 && x <= 1e150;
      // Differs from trial to trial (7.25 in trial 7), so a value left over from an earlier trial
      // cannot pass as the one that was kept.
      const double kept = 0.25 + trial;
      CvDataSetDouble(&d, kept);
      ASSERT_EQ(CvFacetRefinementSetCriterion(r, c, &d), 0u);
      // The log is not cleared between trials; this count marks where the messages of the next
      // call begin.
      const size_t before = cvtest::numbers().size();
      CvDataSetDouble(&d, x);
      const CtStatus status = CvFacetRefinementSetCriterion(r, c, &d);
      CtData out;
      ASSERT_EQ(CvFacetRefinementGetCriterion(r, c, &out), 0u);
      const std::vector<CtInt32> n = cvtest::numbers();
      const std::vector<CtInt32> said(n.begin() + static_cast<long>(before), n.end());
      if (good) {
        EXPECT_EQ(status, 0u) << criterion << ": " << x;
        // The value comes back exactly as set, even an angle far above 90 degrees, because such
        // caps are applied when a run's criteria are worked out and not here.
        EXPECT_EQ(CvDataGetDouble(&out), x);
        EXPECT_TRUE(said.empty()) << criterion << ": " << x;
      } else {
        EXPECT_EQ(status, CV_STATUS_ERROR_ARGUMENT) << criterion << ": " << x;
        EXPECT_EQ(CvDataGetDouble(&out), kept) << criterion << ": " << x;
        EXPECT_EQ(said, std::vector<CtInt32>{618}) << criterion << ": " << x;
      }
    }
  }
  CvFacetRefinementDestroy(r);
}

TEST_F(FacetTest, DebugPostsTheRecord) {
  cvtest::install_recorder();
  CtFacetRefinement r = CvFacetRefinementCreate();
  EXPECT_EQ(CvFacetRefinementDebug(r), 0u);
  EXPECT_EQ(CvFacetRefinementDebug(nullptr), 0u);
  // A live refinement posts five diagnostics, 387 to 391. A null one posts 387 alone and still
  // returns success.
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{387, 388, 389, 390, 391, 387}));
  for (const auto &p : cvtest::log().diagnostics) EXPECT_EQ(p.status, CV_SEVERITY_DEBUG);
  CvFacetRefinementDestroy(r);
}

} // namespace
