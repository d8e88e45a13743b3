// Surface classes and primitives, their properties and flags, the update
// before faceting and the expansion request.
#include <cmath>
#include <string>

#include "sf_class.h"
#include "sf_prim.h"
#include "sf_print.h"
#include "sf_props.h"
#include "surface_fixture.h"

namespace {

using cvtest::PlaneData;
using cvtest::SurfaceTest;

// Calls that return a pointer or flag bits can't return a status as well, so the tests fetch it
// here, right after the call in question.
CtStatus status_word() {
  CtData d;
  CvControlGet(CV_CONTROL_STATUS, &d);
  return *static_cast<CtStatus *>(d.value.ptr);
}

TEST_F(SurfaceTest, FreshSurfaceHasAnEmptyRectangleUntilBoundsAreSet) {
  PlaneData data;
  CtPrim prim = plane(&data, false);
  ASSERT_NE(prim, nullptr);
  SfRect rect;
  ASSERT_EQ(sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect), 0u);
  // The order is umin, umax, vmin, vmax. A maximum below its minimum marks the rectangle as empty,
  // and the update refuses it while umax < umin.
  EXPECT_EQ(rect.r[0], 0.0);
  EXPECT_EQ(rect.r[1], -1.0);
  EXPECT_EQ(rect.r[2], 0.0);
  EXPECT_EQ(rect.r[3], -1.0);
  SfBox box;
  ASSERT_EQ(sf_read(prim, CV_PROP_PRIM_SURF_BOUNDS, &box), 0u); // a default: not in the contents
  EXPECT_EQ(box.b[1], -1.0f);
  EXPECT_EQ(sf_update_surface_data(prim), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_ARGUMENT);
  cvtest::set_rect(prim, 0.5, 0.5, 0, -1); // umin = umax passes; v is not checked
  EXPECT_EQ(sf_update_surface_data(prim), 0u);
  SfFace *face;
  // The update builds the face and stores it as a property of the primitive, which holds the one
  // reference. The evaluated surface in it points back to the primitive and to the user's data,
  // and its available bits follow from the callbacks the class has.
  sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->references, 1);
  ASSERT_NE(face->surface, nullptr);
  EXPECT_EQ(face->surface->prim, prim);
  EXPECT_EQ(face->surface->data, &data);
  EXPECT_EQ(face->surface->available, (CtNat32)(SF_HAS_POINT | SF_HAS_DERIVS1));
  EXPECT_EQ(sf_update_surface_data(prim), 0u); // again, on the face it made
  EXPECT_EQ(CvPrimitiveDestroy(prim), 0u);
  EXPECT_EQ(data.releases, 1);
}

TEST_F(SurfaceTest, ClassSlotsRefuseNullFunctionsAndUnknownSlots) {
  CtSurfClass c = CvSurfaceClassCreate();
  ASSERT_NE(c, nullptr);
  // Any non-null address will do, as the callback is stored and compared but not called.
  auto fn = (CtPointer)&status_word;
  EXPECT_EQ(CvSurfaceClassSetCallBack(c, CV_SURF_CLASS_FUNC_POINT, fn), 0u);
  EXPECT_EQ(CvSurfaceClassSetCallBack(c, CV_SURF_CLASS_FUNC_POINT, nullptr),
            CV_STATUS_ERROR_ARGUMENT);
  // The refused null must leave the earlier function in place.
  EXPECT_EQ(c->slot[CV_SURF_CLASS_FUNC_POINT], (CtFunction)fn);
  EXPECT_EQ(CvSurfaceClassSetCallBack(c, (CtSurfCallBack)8, fn), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvSurfaceClassSetCallBack(nullptr, CV_SURF_CLASS_FUNC_POINT, fn),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveCreateSurface(c, nullptr), nullptr);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvSurfaceClassDestroy(c), 0u);
}

// A class lives until it has been destroyed and its last primitive is gone. Here the destroy comes
// first, with two primitives left: updates must still find the callbacks, and each primitive
// releases its own data, taking the count to 1 and then 2.
TEST_F(SurfaceTest, ClassOutlivesItsDestroyWhilePrimitivesNameIt) {
  PlaneData data;
  CtPrim prim = plane(&data);
  CtPrim copy = CvPrimitiveCopy(prim, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(data.copies, 1);
  EXPECT_EQ(CvSurfaceClassDestroy(cls), 0u);
  EXPECT_EQ(sf_update_surface_data(prim), 0u); // reads the class's callbacks
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(data.releases, 1);
  EXPECT_EQ(sf_update_surface_data(copy), 0u);
  CvPrimitiveDestroy(copy); // the last user frees the class
  EXPECT_EQ(data.releases, 2);
  // The old class went with its last user, so cls is pointed at a new one and must not be left
  // dangling.
  EXPECT_EQ(CvPrimitiveCreateSurface(cls = cvtest::plane_class(), &data) != nullptr, true);
}

TEST_F(SurfaceTest, ClassWithoutDestroyIsToleratedWithAWarning) {
  CtSurfClass bare = cvtest::plane_class(false);
  PlaneData data;
  CtPrim prim = CvPrimitiveCreateSurface(bare, &data);
  // The release reports the absent callback yet still clears the data property. The destroy below
  // therefore finds no data left, and the release count stays 0.
  EXPECT_EQ(sf_release_data(prim), SF_STATUS_NO_CALLBACK);
  CtPointer left;
  sf_read(prim, CV_PROP_PRIM_SURF_DATA, &left);
  EXPECT_EQ(left, nullptr);
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(data.releases, 0);
}

// A copy shares the face by reference count, 1 to 2, and destroying the original takes it back to
// 1. Facets are not shared in this way: they are given up with the primitive although the face
// lives on.
TEST_F(SurfaceTest, CopyAndDestroyShareOneFace) {
  PlaneData data;
  CtPrim prim = plane(&data);
  ASSERT_EQ(sf_update_surface_data(prim), 0u);
  CtPrim copy = CvPrimitiveCopy(prim, nullptr);
  SfFace *face, *copied;
  sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  sf_read(copy, CV_PROP_PRIM_FACE_LOOP, &copied);
  EXPECT_EQ(face, copied);
  EXPECT_EQ(face->references, 2);
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(copied->references, 1);
  EXPECT_EQ(cvtest::facet_stand_in().destroys, 1); // the facets went with the primitive
  CvPrimitiveDestroy(copy);
}

TEST_F(SurfaceTest, FlagsAreSetUnderAMaskAndRefusedOnOtherPrimitives) {
  PlaneData data;
  CtPrim prim = plane(&data);
  ASSERT_EQ(CvPrimitiveSetSurfaceFlags(prim, 0x2f, 0xff), 0u);
  // Bits outside the mask stay and those inside are replaced: 0x2f without 0x30 is 0x0f, and
  // adding U_CLOSED, 0x10, gives 0x1f.
  EXPECT_EQ(CvPrimitiveSetSurfaceFlags(prim, CV_SURF_FLAG_U_CLOSED, 0x30), 0u);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(prim, 0xff), 0x1fu);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(prim, 0xf), 0xfu);
  CtPrim poly = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  EXPECT_EQ(CvPrimitiveSetSurfaceFlags(poly, 1, 1), CV_STATUS_ERROR_ARGUMENT);
  // 0 is also a valid answer for a surface with no flags set, so the status is what tells the
  // refusal apart.
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(poly, 1), 0u);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(nullptr, 1), 0u);
  CvPrimitiveDestroy(poly);
  CvPrimitiveDestroy(prim);
}

// Reduces the log to the name and value of each flag line, kept in printing order, so that a whole
// print can be compared at once.
std::vector<std::pair<std::string, CtInt32>> flag_lines() {
  std::vector<std::pair<std::string, CtInt32>> lines;
  for (const auto &p : cvtest::log().diagnostics)
    if (p.number == 409) lines.push_back({p.strings[0], CvDataGetInt32(&p.args[1])});
  return lines;
}

TEST_F(SurfaceTest, PrintsFlagsAndDiscontinuities) {
  cvtest::install_recorder();
  // Fields that are zero print no line. The last value is 1 << 24 and prints as 1, so the
  // application bits are shifted down before printing. With no flags at all a single line stands
  // for the lot.
  sf_print_flags(CV_SURF_FLAG_U_CLOSED | CV_FACET_MODE_POLYGONS | 0x1000000);
  using Lines = std::vector<std::pair<std::string, CtInt32>>;
  EXPECT_EQ(flag_lines(), (Lines{{"U-Closed:", 1}, {"Facet-Mode:", 3}, {"Application:", 1}}));
  cvtest::clear_log();
  sf_print_flags(0);
  EXPECT_EQ(flag_lines(), (Lines{{"All-Flags:", 0}}));

  cvtest::clear_log();
  const CtDouble values[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  // Values go out three to a line under 408, and the rest gets a number by its size: 4 leave one,
  // printed under 406 with first and last index 3 and value 0.4, while 5 leave two, under 407.
  sf_print_discontinuities("U-Discs", 4, values);
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{405, 408, 406}));
  const auto &one = cvtest::log().diagnostics[2];
  EXPECT_EQ(CvDataGetInt32(&one.args[0]), 3);
  EXPECT_EQ(CvDataGetInt32(&one.args[1]), 3);
  EXPECT_EQ(CvDataGetDouble(&one.args[2]), 0.4);
  cvtest::clear_log();
  sf_print_discontinuities("Disc", 5, values);
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{405, 408, 407}));
}

TEST_F(SurfaceTest, EvaluatedSurfaceAnswersFromTheProperties) {
  PlaneData data;
  CtPrim prim = plane(&data);
  // Negative zero compares equal to 0 although its sign bit is set, so the surface must count as
  // not periodic. A test of the raw bits would get this wrong.
  CtDouble period = -0.0;
  sf_write(prim, CV_PROP_PRIM_U_PERIOD, period);
  CtDouble discs[2] = {0.25, 0.5};
  CtDouble *array = discs;
  // The count is set without its array. The evaluated surface passes on both as they are, 2 and a
  // null pointer, so a reader of discontinuities must check the pointer too.
  sf_write(prim, CV_PROP_PRIM_NUM_V_DISC, (CtNat32)2);
  CvPrimitiveSetSurfaceFlags(prim, CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR, 0xffffffff);
  // The flags and properties are written before the update, which makes the face whose evaluated
  // surface is asked below.
  ASSERT_EQ(sf_update_surface_data(prim), 0u);
  SfFace *face;
  sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  SfEvaluatedSurface *s = face->surface;
  EXPECT_EQ(s->cls->u.periodic(s), 0);
  EXPECT_EQ(s->cls->v.linear(s), 2);
  EXPECT_EQ(s->cls->u.linear(s), 0);
  EXPECT_EQ(s->cls->kind(s), SF_KIND_UV_PLANAR);
  CtDouble lo, hi;
  EXPECT_EQ(s->cls->v.range(s, &lo, &hi), 1);
  EXPECT_EQ(hi, 1.0);
  CtDouble *got = nullptr;
  EXPECT_EQ(s->cls->v.discontinuities(s, &got), 2u);
  EXPECT_EQ(got, nullptr); // the array property was never set
  (void)array;
  CtDouble uv[2] = {0.25, 0.75}, p[3];
  ASSERT_EQ(s->cls->point(s, uv, p), 0u);
  EXPECT_EQ(p[1], 0.75);
  CvPrimitiveDestroy(prim);
}

TEST_F(SurfaceTest, ExpansionThroughFaceting) {
  PlaneData data;
  CtPrim prim = plane(&data);
  CtFunction expand = CvCallBackGet(CV_CALL_PRIM_EXPAND_SURFACE);
  ASSERT_NE(expand, nullptr);
  // The callback is fetched as a plain function pointer and cast to its real signature here. It
  // returns a reference even when nothing was made, so failures show as a null item plus the
  // status, and the reference still has to be destroyed.
  auto call = [&](CtContents c, CtNat32 request) {
    return ((CtPref(*)(CtPrim, CtContents, CtNat32))expand)(prim, c, request);
  };
  // Nothing asked: an empty reference, status 0.
  CtPref none = call(nullptr, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->item, nullptr);
  EXPECT_EQ(status_word(), 0u);
  CvPrimitiveReferenceDestroy(none, CV_FALSE);
  // Facets win over generators; a fresh result is temporary.
  CtPref made = call(nullptr, 0x3);
  ASSERT_NE(made->item, nullptr);
  CtPrim facets = (CtPrim)made->item;
  EXPECT_EQ(cvtest::facet_stand_in().creates, 1);
  EXPECT_TRUE(CvPrimitiveGetFlags(facets) & CV_PRIM_FLAG_TEMPORARY);
  CvPrimitiveReferenceDestroy(made, CV_TRUE);

  // Facets kept on the primitive that cover the request come back as they are.
  CtProp normal = CV_PROP_VERT_NORMAL;
  CtContents with_normals = CvContentsUnion(nullptr, 1, &normal);
  // With RETAIN the new facets are not marked temporary, and the primitive keeps no pointer to
  // them: the caller owns the result.
  CtPref kept = call(with_normals, CV_EXPAND_POLYGONS | CV_EXPAND_RETAIN);
  CtPrim own = (CtPrim)kept->item;
  EXPECT_FALSE(CvPrimitiveGetFlags(own) & CV_PRIM_FLAG_TEMPORARY);
  CtPrim stored;
  sf_read(prim, CV_PROP_PRIM_FACETS, &stored);
  EXPECT_EQ(stored, nullptr); // taken out: the caller owns it
  CtData d;
  CvDataSetGenericPtr(&d, &own);
  CvPrimitiveSetProperty(prim, CV_PROP_PRIM_FACETS, &d); // as faceting keeps its facets
  // CV_FALSE destroys the reference and leaves the facets, which are needed again below; temporary
  // results are destroyed with CV_TRUE.
  CvPrimitiveReferenceDestroy(kept, CV_FALSE);
  // The count is noted first so that the next call can be shown to reuse the facets: own has the
  // normals asked for, and no new faceting may run.
  int creates = cvtest::facet_stand_in().creates;
  CtPref again = call(with_normals, CV_EXPAND_POLYGONS);
  EXPECT_EQ((CtPrim)again->item, own);
  EXPECT_EQ(cvtest::facet_stand_in().creates, creates);
  EXPECT_FALSE(CvPrimitiveGetFlags(own) & CV_PRIM_FLAG_TEMPORARY);
  CvPrimitiveReferenceDestroy(again, CV_FALSE);
  // More vertex properties: new temporary facets, the old ones stay.
  CtPref more = call(with_normals, CV_EXPAND_POLYGONS | CV_EXPAND_PARAMETRIC_COORDS);
  CtPrim fresh = (CtPrim)more->item;
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, own);
  EXPECT_TRUE(CvPrimitiveGetFlags(fresh) & CV_PRIM_FLAG_TEMPORARY);
  // An offset of 0 or more means that the contents include the property, here the one that own
  // lacked.
  EXPECT_GE(CvContentsFindOffset(CvPrimitiveGetContents(fresh), CV_PROP_VERT_PARAMETRICCOORDS), 0);
  sf_read(prim, CV_PROP_PRIM_FACETS, &stored);
  EXPECT_EQ(stored, own);
  CvPrimitiveReferenceDestroy(more, CV_TRUE);

  // A faceting failure keeps the old facets and reports through the status.
  cvtest::facet_stand_in().create_status = CV_STATUS_ERROR_MEMORY;
  CtPref failed = call(with_normals, CV_EXPAND_POLYGONS | CV_EXPAND_PARAMETRIC_DERIVS);
  EXPECT_EQ(failed->item, nullptr);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_MEMORY);
  sf_read(prim, CV_PROP_PRIM_FACETS, &stored);
  // The failed request needed derivatives that own doesn't have. The old facets may be replaced
  // only by a success, so they must still be there.
  EXPECT_EQ(stored, own);
  CvPrimitiveReferenceDestroy(failed, CV_FALSE);
  // Generators: no faceting function for them here.
  CtPref lines = call(nullptr, CV_EXPAND_LINES);
  EXPECT_EQ(lines->item, nullptr);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_ARGUMENT);
  CvPrimitiveReferenceDestroy(lines, CV_FALSE);
  // Not a surface.
  CtPrim poly = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPref bad = ((CtPref(*)(CtPrim, CtContents, CtNat32))expand)(poly, nullptr, 2);
  EXPECT_EQ(bad->item, nullptr);
  EXPECT_EQ(status_word(), CV_STATUS_ERROR_ARGUMENT);
  CvPrimitiveReferenceDestroy(bad, CV_FALSE);
  CvPrimitiveDestroy(poly);
  CvPrimitiveDestroy(own);
  CvPrimitiveDestroy(prim);
}

TEST_F(SurfaceTest, SceneCommandsVisitEverySurfaceOnce) {
  PlaneData data;
  CtPrim a = plane(&data), b = plane(&data);
  CtPrim poly = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  CtPrim one[1] = {a};
  CtPref single = CvPrimitiveListCreate(1, one);
  CvPrimitiveListSet(single);
  EXPECT_EQ(CvExecute(CV_EXECUTE_DESTROY_FACETS), 0u);
  EXPECT_EQ(cvtest::facet_stand_in().destroys, 1);
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(single, CV_FALSE);

  CtPrim three[3] = {a, poly, b};
  // The polygon sits between the two surfaces and must be passed over without stopping the walk:
  // two creates for three primitives.
  CtPref scene = CvPrimitiveListCreate(3, three);
  CvPrimitiveListSet(scene);
  EXPECT_EQ(CvExecute(CV_EXECUTE_CREATE_FACETS), 0u);
  EXPECT_EQ(cvtest::facet_stand_in().creates, 2);
  // Any status but success ends the walk and becomes the answer of the command. The count goes
  // from 2 to 3, so b was not reached.
  cvtest::facet_stand_in().create_status = CV_STATUS_INTERRUPTED;
  EXPECT_EQ(CvExecute(CV_EXECUTE_CREATE_FACETS), CV_STATUS_INTERRUPTED);
  EXPECT_EQ(cvtest::facet_stand_in().creates, 3); // stopped after the first
  EXPECT_EQ(CvExecute(CV_EXECUTE_CREATE_GENERATORS), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvExecute(0xe0005), CV_STATUS_ERROR_ARGUMENT);
  // The current list is unset before its reference is destroyed, so the kernel isn't left naming a
  // list that is gone.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  for (CtPrim p : three) {
    CtPrim facets;
    if (p != poly) {
      // The facets are read before the primitive goes, since its property is the way to find them,
      // and may be null.
      sf_read(p, CV_PROP_PRIM_FACETS, &facets);
      if (facets) CvPrimitiveDestroy(facets);
    }
    CvPrimitiveDestroy(p);
  }
}

} // namespace
