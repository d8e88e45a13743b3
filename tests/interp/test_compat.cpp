// The compatibility layer: its start, modes, implicit-surface defaults,
// refinement criteria and the unsupported-call diagnostic, and its image
// reader against hand-made and written files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ci_cvi.h"
#include "interp/co_vars.h"
#include "support/test_paths.h"
#include "surface/im_vars.h"

namespace {

// Message numbers the compatibility module posted, in posting order. It is a global because the
// diagnostic callback is a plain function with no pointer to the fixture; SetUp empties it for
// each test.
std::vector<CtInt32> g_posted;
// Keeps only numbers whose module is CV_MODULE_COMPAT, so a message another module posts during
// the same call cannot upset the tests that compare the whole list.
CtStatus record(CtStatus, CtInt32 number, CtInt32 module, CtInt32, CtData *) {
  if (module == CV_MODULE_COMPAT) g_posted.push_back(number);
  return 0;
}
CtInt32 no_interrupt() { return 0; }

class CompatTest : public ::testing::Test {
 protected:
  // The query hook goes in before CvInitialise and the diagnostic callback after it. The list is
  // cleared last, so a test sees only what its own calls post.
  void SetUp() override {
    CtApplicationHooks hooks{};
    hooks.query = no_interrupt;
    CvApplicationHooksSet(&hooks);
    ASSERT_EQ(CvInitialise(), 0u);
    CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record);
    g_posted.clear();
  }
  // The kernel is ended first, so the hooks stay in place for as long as it runs.
  void TearDown() override {
    CvTerminate();
    CvApplicationHooksSet(nullptr);
  }
  // The property's pointer addresses a pointer to the instance, not the instance itself, hence the
  // double indirection. The instance belongs to the primitive and is not freed here.
  static const ImInstance *instance(CtPrim prim) {
    CtData d;
    EXPECT_EQ(CvPrimitiveGetProperty(prim, CV_PROP_PRIM_SURF_DATA, &d), 0u);
    return *(const ImInstance *const *)d.value.ptr;
  }
  // The four bounds are copied out, so two results can be compared without depending on where the
  // property keeps its value. Entries 2 and 3 are the v range.
  static std::vector<CtDouble> uv_bounds(CtPrim prim) {
    CtData d;
    EXPECT_EQ(CvPrimitiveGetProperty(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &d), 0u);
    const CtDouble *r = (const CtDouble *)d.value.ptr;
    return {r[0], r[1], r[2], r[3]};
  }
  // memcpy reads the number without assuming anything about the type or alignment of the storage
  // behind the pointer.
  static CtNat32 nat_property(CtPrim prim, CtProp prop) {
    CtData d;
    EXPECT_EQ(CvPrimitiveGetProperty(prim, prop, &d), 0u);
    CtNat32 v = 0;
    memcpy(&v, d.value.ptr, sizeof v);
    return v;
  }
};

TEST_F(CompatTest, StartsTheKernelWithItsDriverCurrent) {
  EXPECT_EQ(CvModuleIsInitialised(CV_MODULE_COMPAT, CV_FALSE), 0u);
  EXPECT_EQ(CvModuleIsInitialised(CV_MODULE_TREE, CV_FALSE), 0u);
  EXPECT_EQ(CvDriverGet(), co_state->driver);
  EXPECT_NE(CvGetVersion(), nullptr);
}

// The mode is not simply stored and handed back: 2 selects the wireframe execute but reads as 0,
// while 7 selects the full render and reads as 7. The test therefore checks both the getter and
// co_state->execute.
TEST_F(CompatTest, RenderModesMapOntoExecutes) {
  CtInt32 mode = -1;
  ASSERT_EQ(CvSetRenderMode(2), 0u);
  ASSERT_EQ(CvGetRenderMode(&mode), 0u);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(co_state->execute, CV_EXECUTE_REN_WIREFRAME);
  CvSetRenderMode(4);
  CvSetRenderMode(7);
  CvGetRenderMode(&mode);
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(co_state->execute, CV_EXECUTE_REN_FULL);
  CvSetRenderMode(11);
  CvGetRenderMode(&mode);
  EXPECT_EQ(mode, 0);
  CvSetRenderMode(9);
  EXPECT_EQ(co_state->execute, CV_EXECUTE_REN_RTFULL);
}

TEST_F(CompatTest, RenderImageAnswersOneOrTheRendersFailure) {
  CtFloat pts[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
  CtInt32 token = CV_PROP_VERT_WORLD;
  CtFloat *array = pts;
  // Tokens and arrays run in parallel: one token says what the data is, and the array at the same
  // index holds three floats for each of the three vertices.
  CtPrim tri = CvCreatePolygon(3, 1, &token, &array);
  ASSERT_EQ(CvSetPrimitiveList(1, &tri), 0u);
  const CtFloat from[3] = {0, 0, 5}, to[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  ASSERT_EQ(CvSetView(from, to, up, CV_PROJ_PERSPECTIVE, 45), 0u);
  ASSERT_EQ(CvSetResolution(8, 8, 1, 1), 0u);
  CvSetRenderMode(3);
  // Success is 1 here, unlike the other calls of the layer in this test, which answer 0.
  EXPECT_EQ(CvRenderImage(1), 1u);
  // A render that fails is passed on, not answered as success.
  co_state->execute = 0x990001u; /* no module answers it */
  const CtStatus status = CvRenderImage(1);
  EXPECT_NE(status, 1u);
  // Being different from 1 is not enough, since 0 would pass as well; the failure bit must be set.
  EXPECT_TRUE(status & CV_STATUS_FAILED);
}

TEST_F(CompatTest, OutputModesMapOntoTheScanOutput) {
  CtInt32 mode = -1;
  ASSERT_EQ(CvSetOutputMode(2), 0u);
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 2);
  CvSetOutputMode(1); // no such mode: unchanged
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 2);
  CvSetOutputMode(3);
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 3);
  // The scan output is now changed through the kernel's control, behind the layer's back. The mode
  // read goes from 3 to 0, so the getter works from the control and not from the last mode set.
  CtData d;
  CvDataSetEnum(&d, CV_OUTPUT_RGBA_FLOAT_CLAMP);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 0);
}

TEST_F(CompatTest, ResolutionScaleIsAlwaysOne) {
  // The scale of 3.0 is accepted but reads back as 1, while the aspect of 1.5 is kept.
  ASSERT_EQ(CvSetResolution(64, 32, 1.5, 3.0), 0u);
  CtInt32 w = 0, h = 0;
  CtFloat aspect = 0, scale = 0;
  ASSERT_EQ(CvGetResolution(&w, &h, &aspect, &scale), 0u);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  EXPECT_FLOAT_EQ(aspect, 1.5f);
  EXPECT_FLOAT_EQ(scale, 1.0f);
}

// The aspect and the scale are numbers: NaN or an infinity in either is
// refused (the scale with 555), and the resolution keeps what it had.
TEST_F(CompatTest, ResolutionRefusesNaNAndInfinities) {
  // A good resolution is set first, so each refused call has known values to leave alone.
  ASSERT_EQ(CvSetResolution(64, 32, 1.5, 1.0), 0u);
  // which picks the argument that gets the bad number, 0 for the aspect and 1 for the scale; the
  // other stays finite. With three bad numbers each, that makes six cases.
  for (int which = 0; which < 2; which++)
    for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
      SCOPED_TRACE(std::to_string(which) + " " + std::to_string(x));
      // Cleared on each pass, so the comparison below demands exactly one 555 from this call.
      g_posted.clear();
      EXPECT_NE(CvSetResolution(16, 8, which == 0 ? x : 2.0, which == 1 ? x : 1.0), 0u);
      if (which == 1) {
        EXPECT_EQ(g_posted, std::vector<CtInt32>{555});
      }
      CtInt32 w = 0, h = 0;
      CtFloat aspect = 0, scale = 0;
      ASSERT_EQ(CvGetResolution(&w, &h, &aspect, &scale), 0u);
      // The refused call asked for 16 x 8, which is fine in itself: one bad argument must keep the
      // sizes from being taken too.
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 32);
      EXPECT_FLOAT_EQ(aspect, 1.5f);
    }
}

TEST_F(CompatTest, SphereAndDiskGetTheOldDefaults) {
  const CtFloat origin[3] = {0, 0, 0}, normal[3] = {0, 0, 5};
  CtPrim sphere = CvCreateSphere(origin, 2);
  ASSERT_NE(sphere, nullptr);
  const ImInstance *s = instance(sphere);
  EXPECT_NEAR(s->u[0], 0, 1e-12); // turned towards (0, -1, 0)
  EXPECT_NEAR(s->u[1], -1, 1e-12);
  EXPECT_NEAR(s->w[2], 1, 1e-12);
  // Latitudes -2 to 2 of radius 2: the v range of a whole sphere.
  const CtDouble whole[3] = {0, 0, 0};
  // The reference sphere comes from the kernel's own call. Only the v ranges are compared, as the
  // layer's sphere is turned and need not match in u.
  CtPrim reference = CvPrimitiveCreateSphere(whole, 2);
  const std::vector<CtDouble> a = uv_bounds(sphere), b = uv_bounds(reference);
  EXPECT_NEAR(a[2], b[2], 1e-12);
  EXPECT_NEAR(a[3], b[3], 1e-12);
  EXPECT_EQ(nat_property(sphere, CV_PROP_PRIM_NU), 8u);
  EXPECT_EQ(nat_property(sphere, CV_PROP_PRIM_NV), 8u);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(sphere, CV_FACET_MODE_MASK), CV_FACET_MODE_RECTANGLES);

  CtPrim disk = CvCreateDisk(origin, normal, 1);
  ASSERT_NE(disk, nullptr);
  const ImInstance *k = instance(disk);
  // The normal has length 5, yet u[1] must be -1 and not -5: the reference direction is
  // normalised.
  EXPECT_NEAR(k->u[1], -1, 1e-12); // reference centre + (0, -5, 0)
  EXPECT_EQ(nat_property(disk, CV_PROP_PRIM_NU), 0u);
  EXPECT_EQ(nat_property(disk, CV_PROP_PRIM_NV), 0u);

  const CtFloat p2[3] = {0, 0, 3};
  CtPrim cone = CvCreateCone(origin, p2, 1, 0.5);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(nat_property(cone, CV_PROP_PRIM_NU), 8u);
  EXPECT_EQ(nat_property(cone, CV_PROP_PRIM_NV), 2u);
  EXPECT_EQ(CvCreateSphere(origin, -1), nullptr);
}

TEST_F(CompatTest, BilinearMeshesGetGeneratorCountsByClosure) {
  std::vector<CtFloat> mesh;
  // Six points with u running fastest and z = u * v, so the last point is (2, 1, 2).
  for (int v = 0; v < 2; v++)
    for (int u = 0; u < 3; u++) mesh.insert(mesh.end(), {(CtFloat)u, (CtFloat)v, (CtFloat)(u * v)});
  CtPrim prim = CvCreateBilinearPatchMesh(0, 3, 0, 2, 1, mesh.data());
  ASSERT_NE(prim, nullptr);
  // The mesh has 3 points in u and 2 in v, but the counts read back are 4 and 2, so they are not
  // plain point counts.
  EXPECT_EQ(nat_property(prim, CV_PROP_PRIM_NU), 4u);
  EXPECT_EQ(nat_property(prim, CV_PROP_PRIM_NV), 2u);
  const CtFloat corners[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
  CtPrim patch = CvCreateBilinearPatch(0, corners);
  ASSERT_NE(patch, nullptr);
  CtFloat *u = nullptr, *v = nullptr;
  EXPECT_NE(CvGetBicubicPatchBases(patch, &u, &v) & CV_STATUS_FAILED, 0u); // not bi-cubic
  // The failed call must leave the caller's pointer as it was.
  EXPECT_EQ(u, nullptr);
  CvDeletePrimitive(prim);
  CvDeletePrimitive(patch);
}

TEST_F(CompatTest, PolygonsRefuseMoreItemsThanTheTablesHold) {
  CtFloat pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // One entry more than the limit, each pointing at the same good points. The three calls below
  // differ only in the count, so the count alone decides what is refused.
  std::vector<CtInt32> tokens(CV_COMPAT_TOKENS_MAX + 1, (CtInt32)CV_PROP_VERT_WORLD);
  std::vector<CtFloat *> arrays(tokens.size(), pts);
  EXPECT_NE(CvCreatePolygon(3, 1, tokens.data(), arrays.data()), nullptr);
  EXPECT_EQ(CvCreatePolygon(3, 0, tokens.data(), arrays.data()), nullptr);
  EXPECT_EQ(CvCreatePolygon(3, CV_COMPAT_TOKENS_MAX + 1, tokens.data(), arrays.data()), nullptr);
}

TEST_F(CompatTest, SceneListAndPicksAreTheLayersArrays) {
  CtFloat pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  CtInt32 token = CV_PROP_VERT_WORLD;
  CtFloat *array = pts;
  CtPrim prims[3] = {CvCreatePolygon(3, 1, &token, &array), nullptr,
                     CvCreatePolygon(3, 1, &token, &array)};
  ASSERT_EQ(CvSetPrimitiveList(3, prims), 0u);
  CtInt32 n = 0;
  CtPrim *list = nullptr;
  ASSERT_EQ(CvGetPrimitiveList(&n, &list), 0u);
  // Three entries went in and two come out: the later primitive moves up to index 1 and the order
  // is kept.
  ASSERT_EQ(n, 2); // the null entry skipped
  EXPECT_EQ(list[0], prims[0]);
  EXPECT_EQ(list[1], prims[2]);
}

TEST_F(CompatTest, RefinementCriteriaMapOntoFacetCriteria) {
  CtFacetRefinement r = CvCreateRefinement();
  ASSERT_NE(r, nullptr);
  const CtFloat angle = 12.5f;
  const CtInt32 level = 3;
  // The value travels as an untyped pointer, so the criterion decides how it is read: 4 takes a
  // float and 8 an integer. The getter hands back a pointer that must be cast the same way.
  ASSERT_EQ(CvSetRefinementCriterion(r, 4, &angle), 0u);
  ASSERT_EQ(CvSetRefinementCriterion(r, 8, &level), 0u);
  void *value = nullptr;
  ASSERT_EQ(CvGetRefinementCriterion(r, 4, &value), 0u);
  EXPECT_FLOAT_EQ(*(CtFloat *)value, 12.5f);
  ASSERT_EQ(CvGetRefinementCriterion(r, 8, &value), 0u);
  EXPECT_EQ(*(CtInt32 *)value, 3);
  // Cleared so that the pointer left by criterion 8 cannot pass for an answer to 1000.
  value = nullptr;
  EXPECT_EQ(CvSetRefinementCriterion(r, 1000, &level), 0u);
  EXPECT_EQ(CvGetRefinementCriterion(r, 1000, &value), 0u);
  EXPECT_EQ(value, nullptr);
  // An unknown criterion still answers 0, so the diagnostic is the only sign of it: one from the
  // set and one from the get. The extra parentheses keep the macro from splitting the list at its
  // comma.
  EXPECT_EQ(g_posted, (std::vector<CtInt32>{CO_MSG_UNSUPPORTED, CO_MSG_UNSUPPORTED}));
  CvDeleteRefinement(r);
}

TEST_F(CompatTest, LightArgumentsReadRadianceUnderUnshot) {
  CtInt32 n = 0;
  CtString *names = nullptr;
  ASSERT_EQ(CvGetLightTypeList(&n, &names), 0u);
  ASSERT_GT(n, 0);
  CtShader light = CvCreateLight("point");
  ASSERT_NE(light, nullptr);
  CtString prototype = nullptr;
  CtInt32 *types = nullptr;
  void **values = nullptr;
  // names, types and values are parallel arrays of n entries, so one index k serves all three.
  ASSERT_EQ(CvGetLightArgs(light, &prototype, &n, &names, &types, &values), 0u);
  EXPECT_STREQ(prototype, "point");
  ASSERT_GT(n, 0);
  const CtFloat white[3] = {0.5f, 0.25f, 1.0f};
  for (CtInt32 k = 0; k < n; k++) {
    if (strcmp(names[k], "colour")) continue;
    EXPECT_EQ(types[k], 7);
    ASSERT_EQ(CvSetLightArg(light, "colour", white), 0u);
  }
  // Fetched again after the set, so the values read are those that hold now.
  ASSERT_EQ(CvGetLightArgs(light, &prototype, &n, &names, &types, &values), 0u);
  for (CtInt32 k = 0; k < n; k++) {
    if (strcmp(names[k], "colour")) continue;
    EXPECT_FLOAT_EQ(((CtFloat *)values[k])[1], 0.25f);
  }
  CvDeleteLight(light);
}

TEST_F(CompatTest, UnsupportedCallsPostTheirNameAndAnswerZero) {
  // The variables start at 7, so a 0 afterwards proves that the call wrote it.
  CtInt32 on = 7, style = 7, type = 7;
  EXPECT_EQ(CvGetTransparencyStatus(nullptr, &on), 0u);
  EXPECT_EQ(CvGetLineStyle(nullptr, &style), 0u);
  EXPECT_EQ(CvGetLineType(&type), 0u);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(type, 0);
  CtInt32 composite = 7;
  EXPECT_EQ(CvTestCompositePrimitive(nullptr, &composite, nullptr, nullptr), 0u);
  EXPECT_EQ(composite, 0);
  // One message for each of the four calls; the null arguments add none.
  EXPECT_EQ(g_posted.size(), 4u);
}

// ---- The image reader ----

struct Bytes {
  // The file's bytes so far. Each method appends and returns the object, so a chain of calls reads
  // in file order.
  std::vector<uint8_t> b;
  Bytes &tag(int t) { return b.push_back((uint8_t)t), *this; }
  // Most significant byte first: 4 becomes 0, 0, 0, 4. The shift is done on the unsigned value, so
  // negative numbers give their two's complement bytes.
  Bytes &i32(int32_t v) {
    for (int k = 3; k >= 0; k--) b.push_back((uint8_t)((uint32_t)v >> (8 * k)));
    return *this;
  }
  // Writes the float's bit pattern in the same byte order as an integer: 1.0 becomes 3F 80 00 00.
  Bytes &f32(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return i32((int32_t)u);
  }
  Bytes &run(int n, uint8_t r, uint8_t g, uint8_t bl) {
    b.insert(b.end(), {(uint8_t)n, r, g, bl});
    return *this;
  }
  // One length byte and no terminator, so "drv" takes four bytes. The length must fit in that
  // byte.
  Bytes &text(const char *t) {
    b.push_back((uint8_t)strlen(t));
    b.insert(b.end(), t, t + strlen(t));
    return *this;
  }
  // Rewound so that a reader starts at the first byte. The caller closes the file, which also
  // removes it.
  FILE *file() const {
    FILE *f = tmpfile();
    fwrite(b.data(), 1, b.size(), f);
    rewind(f);
    return f;
  }
};

// Reads w x h x 3 pixels into a buffer with guard bytes after it; false
// when a guard byte changed.
bool read_guarded(const Bytes &bytes, int w, int h, std::vector<uint8_t> *out) {
  FILE *f = bytes.file();
  // 0xEE fills the pixels as well as the 64 guard bytes, so tests can also recognise a pixel that
  // was not written.
  std::vector<uint8_t> buffer((size_t)w * h * 3 + 64, 0xEE);
  co_cvi_read_pixels(f, 3, w, h, buffer.data());
  fclose(f);
  for (size_t k = (size_t)w * h * 3; k < buffer.size(); k++)
    if (buffer[k] != 0xEE) return false;
  buffer.resize((size_t)w * h * 3);
  *out = buffer;
  return true;
}

TEST(CompatImageReader, RunsCrossingARowEndGoOnAndTheNextRowStartsAfter) {
  Bytes b;
  b.tag(1).i32(4).i32(3).tag(17).i32(0).i32(0).i32(4);
  b.run(3, 10, 11, 12).run(3, 20, 21, 22).run(1, 30, 31, 32).run(0, 0, 0, 0);
  std::vector<uint8_t> px;
  ASSERT_TRUE(read_guarded(b, 4, 3, &px));
  // Row 0 takes three 10s and one 20. The run of 20 goes on into pixels 4 and 5, but the next row
  // still starts at pixel 4, so the run of 30 replaces the 20 there.
  const uint8_t expect[6] = {10, 10, 10, 20, 30, 20};
  for (int k = 0; k < 6; k++) EXPECT_EQ(px[3 * k], expect[k]) << k;
  EXPECT_EQ(px[3 * 6], 0xEE); // untouched
}

TEST(CompatImageReader, ScalesAreTruncated) {
  for (float scale : {1.0f, 1.999f, 2.0f}) {
    Bytes b;
    b.tag(1).i32(1).i32(1).tag(0).f32(scale).f32(1).tag(17).i32(0).i32(0).i32(1);
    b.run(1, 50, 60, 70).run(0, 0, 0, 0);
    std::vector<uint8_t> px;
    ASSERT_TRUE(read_guarded(b, 1, 1, &px));
    // 1.999 counts as 1 and the pixel is drawn; at 2 the pixel keeps its fill.
    EXPECT_EQ(px[0], scale < 2 ? 50 : 0xEE) << scale;
  }
}

TEST(CompatImageReader, SkipsTheFormatsOtherRecords) {
  Bytes b;
  b.tag(24).text("ident").i32(1).tag(21).text("drv").tag(20);
  b.b.insert(b.b.end(), {'a', ' ', 'c', '\n'});
  // run appends four bytes, and dropping the last leaves just the three colour bytes 9, 9, 9.
  b.tag(10).i32(1).i32(2).i32(3).i32(4).run(9, 9, 9, 0).b.pop_back(); // 4 ints + colour
  b.tag(15).i32(2).i32(0).i32(0).i32(0).i32(0);
  b.tag(16).i32(1).i32(0).i32(0).run(1, 2, 3, 0).b.pop_back();
  b.tag(27).text("spare").tag(28).tag(5);
  // The size and pixels come last, so the reader finds them only if it steps over each earlier
  // record by its exact length.
  b.tag(1).i32(2).i32(1).tag(17).i32(0).i32(0).i32(2).run(2, 7, 8, 9).run(0, 0, 0, 0);
  FILE *f = b.file();
  CtInt32 w = 0, h = 0;
  ASSERT_EQ(co_cvi_read_size(f, &w, &h), 0u);
  fclose(f);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  std::vector<uint8_t> px;
  ASSERT_TRUE(read_guarded(b, 2, 1, &px));
  EXPECT_EQ(px, (std::vector<uint8_t>{7, 8, 9, 7, 8, 9}));
}

TEST(CompatImageReader, ReadsTheWritersFilesBack) {
  const int w = 5, h = 3;
  std::vector<uint8_t> pic((size_t)w * h * 3);
  // k * 7 is a multiple of 3 just when k is, so red is always 200 and the other bytes equal their
  // index: (200, 1, 2), (200, 4, 5) and so on. No two pixels match, so a misplaced one shows.
  for (size_t k = 0; k < pic.size(); k++) pic[k] = (uint8_t)(k * 7 % 3 == 0 ? 200 : k);
  const std::string path = cvtest::test_tmp_dir() + "/written.cvi";
  // Opened for update and in binary, since the same handle is read back after the writing.
  FILE *f = fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  CiWriter writer{};
  ci_write_reset(&writer);
  writer.file = f;
  struct tm t {};
  CiBeginArgs args{true, false, "t", "u", &t};
  // The bounds are inclusive, so a width of 5 is given as 0 to 4. The statuses are combined, and a
  // failure in any step shows in st.
  uint32_t st = ci_write_begin(&writer, 0, w - 1, 0, h - 1, &args);
  for (int y = 0; y < h; y++) st |= ci_write_row(&writer, pic.data() + (size_t)y * w * 3);
  st |= ci_write_end(&writer, &t);
  ci_write_reset(&writer);
  ASSERT_EQ(st, 0u);
  CtInt32 rw = 0, rh = 0;
  ASSERT_EQ(co_cvi_read_size(f, &rw, &rh), 0u);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  std::vector<uint8_t> back((size_t)w * h * 3);
  ASSERT_EQ(co_cvi_read_pixels(f, 3, w, h, back.data()), 0u);
  fclose(f);
  EXPECT_EQ(back, pic);
}

TEST(CompatImageReader, DamagedFilesNeverWriteOutsideTheBuffer) {
  // Long runs, a row length of 0 and of a million, truncated blocks and
  // random bytes.
  std::vector<Bytes> cases(4);
  cases[0].tag(17).i32(0).i32(0).i32(1000000);
  // 40 runs of 255 make 10200 pixels for a buffer of at most 6, in a row that claims to be far
  // longer.
  for (int k = 0; k < 40; k++) cases[0].run(255, 1, 2, 3);
  cases[1].tag(17).i32(0).i32(0).i32(0);
  for (int k = 0; k < 40; k++) cases[1].run(200, 1, 2, 3);
  // The block ends after a count of 5, with no colour behind it.
  cases[2].tag(17).i32(0).i32(0).i32(3).run(2, 1, 1, 1).b.push_back(5);
  uint32_t seed = 12345;
  for (int k = 0; k < 4000; k++) {
    seed = seed * 1103515245u + 12345u;
    // The seed is fixed, so a failure repeats with the same bytes. Bits 16 to 23 are taken because
    // the low bits of such a generator repeat after short periods.
    cases[3].b.push_back((uint8_t)(seed >> 16));
  }
  for (const Bytes &b : cases) {
    std::vector<uint8_t> px;
    EXPECT_TRUE(read_guarded(b, 3, 2, &px));
    EXPECT_TRUE(read_guarded(b, 1, 1, &px));
  }
}

} // namespace
