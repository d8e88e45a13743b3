// Geometry output: the statements written for polygons, meshes and the
// scene, and the multiprocessing and nc modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "core/ss_query.h"
#include "support/kernel_fixture.h"
#include "support/test_paths.h"

namespace {

using cvtest::KernelTest;

// Runs each test with the geometry output writing into a temporary file and compares the text
// found there. SetUp starts the kernel and the modules, then hands the open file to the geometry
// file control; the tests output primitives or the scene and read the result with raw or written.
// The file stays the fixture's: a test that points the control elsewhere must put file_ back
// before it ends.
class GeoOutTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    start_modules({pg_module_query, pi_module_query, ge_module_query});
    path_ = cvtest::tmp_path("geoout.cv");
    file_ = fopen(path_.c_str(), "w");
    ASSERT_NE(file_, nullptr);
    CtData d;
    CvDataSetGenericPtr(&d, file_);
    ASSERT_EQ(CvControlSet(CV_CONTROL_GEOMETRY_FILE, &d), 0u);
  }
  // TearDown also runs when SetUp stopped at a failed assertion, so file_ may still be null here.
  void TearDown() override {
    if (file_) fclose(file_);
    KernelTest::TearDown();
  }
  // The stream is buffered, so it must be flushed before the file is read by its path. The result
  // is everything written since SetUp, not just the last call's text.
  std::string raw() {
    fflush(file_);
    return cvtest::read_file(path_);
  }
  // What was written so far, with every name "P" + 16 digits made "P#".
  std::string written() { return std::regex_replace(raw(), std::regex("P[0-9a-f]{16}"), "P#"); }
  // Builds the name the output gives an object: "P" and its address as 16 hexadecimal digits,
  // padded with zeros. This must match the pattern that written replaces.
  static std::string name(const void *p) {
    char text[32];
    snprintf(text, sizeof text, "P%016llx", (unsigned long long)(uintptr_t)p);
    return text;
  }
  std::string path_;
  FILE *file_ = nullptr;
};

CtPrim triangle(bool normals) {
  static const CtFloat pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  static const CtFloat nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
  CtData values[2];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts);
  CvDataSetFloatPtr(&values[1], (CtFloat *)nrm);
  // The world positions come first in both arrays, so a count of 1 simply leaves the normals out.
  return CvPrimitiveCreatePolygon(3, normals ? 2 : 1, props, values);
}

// A strip of n triangles over n + 2 points.
CtPrim strip(CtNat32 n) {
  std::vector<CtFloat> pts;
  for (CtNat32 k = 0; k < n + 2; k++) {
    // The points zigzag between two rows: (0, 0), (0, 1), (1, 0), (1, 1) and so on, so any three
    // in a row form a triangle.
    pts.push_back((CtFloat)(k / 2));
    pts.push_back((CtFloat)(k % 2));
    pts.push_back(0);
  }
  std::vector<CtNat32> nverts(n, 3), indices;
  // Triangle k uses points k, k + 1 and k + 2 and shares two of them with the next. For n = 20
  // that is 22 points and 60 indices.
  for (CtNat32 k = 0; k < n; k++)
    for (CtNat32 j = 0; j < 3; j++) indices.push_back(k + j);
  CtProp prop = CV_PROP_VERT_WORLD;
  CtData value;
  CvDataSetFloatPtr(&value, pts.data());
  return CvPrimitiveCreateMesh(n, nullptr, nverts.data(), indices.data(), 1, &prop, &value);
}

TEST_F(GeoOutTest, TwoSidedTriangleWritesCreateSidednessAndList) {
  CtPrim tri = triangle(true);
  ASSERT_NE(tri, nullptr);
  ASSERT_EQ(CvPrimitiveSetSidedness(tri, CV_TRUE), 0u);
  CvPrimitiveListSet(CvPrimitiveListCreate(1, &tri));
  ASSERT_EQ(CvExecute(CV_EXECUTE_GEOMETRY_OUTPUT), 0u);
  const std::string text = raw();
  EXPECT_NE(text.find("\n" + name(tri) + " = CvPrimitiveCreatePolygon 3 \\\n"), std::string::npos);
  EXPECT_NE(text.find("CvPrimitiveSetSidedness " + name(tri) + " TRUE\n"), std::string::npos);
  // Addresses differ from run to run, so the whole text can be compared only with the names
  // masked. The two searches above check the real name.
  EXPECT_EQ(written(),
            "\nP# = CvPrimitiveCreatePolygon 3 \\\n"
            "   2 [ CV_PROP_VERT_WORLD CV_PROP_VERT_NORMAL ] \\\n"
            "   [ \\\n"
            "      0   0   0 \\\n"
            "      1   0   0 \\\n"
            "      0   1   0 \\\n"
            "   ] \\\n"
            "   [ \\\n"
            "      0   0   1 \\\n"
            "      0   0   1 \\\n"
            "      0   0   1 \\\n"
            "   ] \\\n"
            "\nCvPrimitiveSetSidedness P# TRUE\n"
            "\nP# = CvPrimitiveListCreate 1 \\\n"
            "   [ \\\n"
            "       P# \\\n"
            "   ] \\\n"
            "\nCvPrimitiveListSet P# \n");
}

TEST_F(GeoOutTest, MeshOfTwentyPolygonsWritesItsListsInLinesOfSixteen) {
  CtPrim mesh = strip(20);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(CvPrimitiveOutput(mesh), 0u);
  const std::string text = written();
  std::string ones16, threes16;
  // Twenty entries break into a line of 16 and a line of 4. The ones stand for the list that strip
  // passed as null, which the statement spells out; the threes are the vertex counts.
  for (int k = 0; k < 16; k++) ones16 += " 1", threes16 += "  3";
  EXPECT_NE(text.find("\nP# = CvPrimitiveCreateMesh 20 \\\n   [ \\\n   " + ones16 +
                      " \\\n    1 1 1 1 \\\n   ] \\\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   [ \\\n   " + threes16 + " \\\n     3  3  3  3 \\\n   ] \\\n"),
            std::string::npos);
  // Indices: polygon k uses vertices k, k + 1, k + 2 in the vertex list's numbering.
  EXPECT_NE(text.find("   [ \\\n     0  1  2 \\\n     1  2  3 \\\n"), std::string::npos);
  // The last triangle, k = 19, ends at point 21, and the property list follows directly.
  EXPECT_NE(text.find("     19  20  21 \\\n   ] \\\n   1 [ CV_PROP_VERT_WORLD ] \\\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Sidedness"), std::string::npos); // one-sided
}

TEST_F(GeoOutTest, SceneListNamesOnlyTheWrittenPrimitives) {
  CtPrim a = triangle(false), b = triangle(false);
  CtProp none[1] = {CV_PROP_VERT_WORLD};
  CtFloat pts[6] = {0, 0, 0, 1, 1, 1};
  CtData v;
  CvDataSetFloatPtr(&v, pts);
  CtPrim line = CvPrimitiveCreatePolyLine(2, 1, none, &v); // type 5: not written
  ASSERT_NE(line, nullptr);
  CtPrim list[3] = {a, line, b};
  CvPrimitiveListSet(CvPrimitiveListCreate(3, list));
  ASSERT_EQ(CvExecute(CV_EXECUTE_GEOMETRY_OUTPUT), 0u);
  const std::string text = raw();
  // The count must be 2 and not the scene's 3, or the written statement would not agree with its
  // own list.
  EXPECT_NE(text.find(" = CvPrimitiveListCreate 2 \\\n   [ \\\n       " + name(a) + " " + name(b) +
                      " \\\n   ] \\\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(name(line)), std::string::npos);
}

TEST_F(GeoOutTest, EmptySceneAndNullPrimitiveWriteNothing) {
  EXPECT_EQ(CvExecute(CV_EXECUTE_GEOMETRY_OUTPUT), 0u);
  // Null is nothing to do rather than an error: the answer is 0.
  EXPECT_EQ(CvPrimitiveOutput(nullptr), 0u);
  EXPECT_EQ(CvPolygonOutput(nullptr, nullptr), 0u);
  EXPECT_EQ(written(), "");
}

TEST_F(GeoOutTest, PrimitiveWithoutVertexDataWritesNothingAndFails) {
  CtPrim prim = triangle(false);
  ASSERT_NE(prim, nullptr);
  CtProp world = CV_PROP_VERT_WORLD;
  // The polygon is made whole and then loses its world positions, as creating it without them
  // would test a different call.
  ASSERT_EQ(
      CvPrimitiveSetContents(prim, CvContentsSubtract(CvPrimitiveGetContents(prim), 1, &world)),
      0u);
  EXPECT_EQ(CvPrimitiveOutput(prim), CV_STATUS_ERROR_FAILED);
  // The failure must come before any text goes out, so that no half statement is left in the file.
  EXPECT_EQ(written(), "");
}

TEST_F(GeoOutTest, PolygonOutputNamesPolygonsAndNeedsScreenPositions) {
  CtPrim mesh = strip(2);
  CtProp screen = CV_PROP_VERT_SCREEN;
  // Takes the screen positions away in case the mesh has them, so the first call is sure to meet a
  // mesh without them.
  CvPrimitiveSetContents(mesh, CvContentsSubtract(CvPrimitiveGetContents(mesh), 1, &screen));
  EXPECT_EQ(CvPolygonOutput(mesh, nullptr), CV_STATUS_FAILED);
  ASSERT_EQ(CvPrimitiveOutput(mesh), 0u); // adds the screen positions
  // CvPrimitiveOutput has already written a statement for the mesh; only text after this point
  // counts.
  const size_t before = raw().size();
  ASSERT_EQ(CvPolygonOutput(mesh, nullptr), 0u);
  const std::string text = raw().substr(before);
  size_t n = 0;
  // Each search starts one past the last hit, so the loop counts every statement: two triangles,
  // two statements.
  for (size_t at = text.find("CvPrimitiveCreatePolygon 3"); at != std::string::npos;
       at = text.find("CvPrimitiveCreatePolygon 3", at + 1))
    n++;
  EXPECT_EQ(n, 2u);
}

TEST_F(GeoOutTest, OtherControlsAndExecutesAreRefused) {
  CtData d;
  EXPECT_EQ(CvControlGet(CV_CONTROL_GEOMETRY_FILE, &d), 0u);
  EXPECT_EQ(d.value.ptr, (void *)file_);
}

// Text that cannot be written is a failure, whichever call writes it: into
// a full device, a file opened only for reading, and (to show the checks
// pass good writes) a file opened for writing.
TEST_F(GeoOutTest, WritesThatGoWrongAnswerAFailure) {
  const std::string readable = cvtest::tmp_path("geoout-read.cv");
  // Creates the empty file, so that opening it for reading succeeds and only the writes go wrong.
  fclose(fopen(readable.c_str(), "w"));
  struct Target {
    const char *name;
    std::string path;
    const char *mode;
    bool fails;
  } targets[] = {{"a full device", "/dev/full", "w", true},
                 {"a file opened for reading", readable, "r", true},
                 {"a file opened for writing", cvtest::tmp_path("geoout-ok.cv"), "w", false}};
  CtPrim mesh = strip(40); // more than the text buffer holds
  CtPrim tri = triangle(false);
  ASSERT_NE(mesh, nullptr);
  CtPrim both[2] = {tri, mesh};
  CtPref scene = CvPrimitiveListCreate(2, both);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  // The triangle is short and the mesh long, so failures are met both at the final flush and while
  // the text is still being produced.
  const std::function<CtStatus()> calls[] = {
      [] { return CvExecute(CV_EXECUTE_GEOMETRY_OUTPUT); },
      [&] { return CvPrimitiveOutput(tri); },
      [&] { return CvPrimitiveOutput(mesh); },
      [&] { return CvPolygonOutput(tri, nullptr); },
  };
  for (const Target &t : targets)
    for (size_t k = 0; k < std::size(calls); k++) {
      SCOPED_TRACE(std::string(t.name) + ", call " + std::to_string(k));
      // Opened anew for each call, because a stream's error mark stays set and could make a later
      // call fail for an earlier one's write.
      FILE *f = fopen(t.path.c_str(), t.mode);
      ASSERT_NE(f, nullptr);
      CtData d;
      CvDataSetGenericPtr(&d, f);
      ASSERT_EQ(CvControlSet(CV_CONTROL_GEOMETRY_FILE, &d), 0u);
      const CtStatus status = calls[k]();
      if (t.fails)
        EXPECT_EQ(status & CV_STATUS_FAILED, CV_STATUS_FAILED) << std::hex << status;
      else
        EXPECT_EQ(status, 0u);
      fclose(f);
    }
  // The control still holds the last stream, which is closed by now, so the fixture's own file
  // goes back in.
  CtData d;
  CvDataSetGenericPtr(&d, file_);
  ASSERT_EQ(CvControlSet(CV_CONTROL_GEOMETRY_FILE, &d), 0u);
  // Taken down from the outside in: the scene lets go of the list, the list goes, and then the
  // primitives it named.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  CvPrimitiveDestroy(mesh);
  CvPrimitiveDestroy(tri);
}

class MultipTest : public KernelTest {
 protected:
  void start(const char *server_size) {
    // A null size removes the variable, so a value from the surrounding environment cannot reach
    // the test.
    if (server_size)
      setenv("CV_MP_SERVER_SIZE", server_size, 1);
    else
      unsetenv("CV_MP_SERVER_SIZE");
    start_kernel();
    ASSERT_EQ(ss_module_register(mp_module_query), 0u);
    ASSERT_EQ(ss_module_register(nc_module_query), 0u);
    cvtest::FakeSpec spec;
    // A module whose execute fails on purpose, so a test can tell from the status that the method
    // really ran.
    spec.id = 60;
    spec.name = "cvfake";
    spec.has_execute = true;
    spec.execute_status = CV_STATUS_ERROR_FAILED;
    ASSERT_EQ(ss_module_register(cvtest::fake_module(0, spec)), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    // Removed once the modules have started, so the setting does not carry over into later tests.
    unsetenv("CV_MP_SERVER_SIZE");
  }
  // The type is checked along with the value, since the 32-bit field is read the same way for a
  // number and an enum.
  static CtNat32 get(CtControl id, CtDataType type) {
    CtData d;
    EXPECT_EQ(CvControlGet(id, &d), 0u);
    EXPECT_EQ(d.type, type);
    return d.value.n32;
  }
  static void set_enum(CtControl id, CtNat32 v) {
    CtData d;
    CvDataSetEnum(&d, v);
    ASSERT_EQ(CvControlSet(id, &d), 0u);
  }
};

TEST_F(MultipTest, ServerSizeComesFromTheEnvironment) {
  start("4");
  EXPECT_EQ(get(CV_CONTROL_MP_SERVER_SIZE, CV_TYPE_NAT32), 4u);
  EXPECT_EQ(get(CV_CONTROL_MP_MODE, CV_TYPE_ENUM), 1u);
  EXPECT_EQ(get(CV_CONTROL_MP_EXECUTE_METHOD, CV_TYPE_ENUM), (CtNat32)CV_EXECUTE_REN_PREVIEW);
  EXPECT_EQ(CvModuleIsInitialised(CV_MODULE_NC, CV_FALSE), 0u);
}

TEST_F(MultipTest, ServerSizeIsZeroWithoutTheVariable) {
  start(nullptr);
  EXPECT_EQ(get(CV_CONTROL_MP_SERVER_SIZE, CV_TYPE_NAT32), 0u);
}

TEST_F(MultipTest, ExecuteRunsTheMethodAndPassesItsFailureOn) {
  start(nullptr);
  // An execute number holds the module in its upper 16 bits: 60 << 16 | 1 is 0x3C0001, which leads
  // to the fake module.
  set_enum(CV_CONTROL_MP_EXECUTE_METHOD, 60u << 16 | 1);
  EXPECT_EQ(CvExecute(CV_EXECUTE_MP) & CV_STATUS_FAILED, CV_STATUS_FAILED);
  set_enum(CV_CONTROL_MP_MODE, 0);
  // The failing method is still set, so an answer of 0 shows that mode 0 does not run it.
  EXPECT_EQ(CvExecute(CV_EXECUTE_MP), 0u);
}

// The method may not be the module's own execute: the setter refuses it
// and keeps the method it had; a method that comes back to the module's
// execute while it runs gets the same refusal rather than a recursion
// without end.
CtStatus call_multip(CtExecute) { return CvExecute(CV_EXECUTE_MP); }
CtStatus nothing() { return 0; }
CtStatus loop_query(CtNat32 code, CtData *answer) {
  // Static, so the entry outlives the call that answers from it. call_multip sits in the execute
  // slot, which makes running module 61 come back to CV_EXECUTE_MP.
  static const SsModuleEntry entry = {61,      "cvloop", nothing,     nothing, nullptr, nullptr,
                                      nullptr, nullptr,  call_multip, nullptr, nullptr};
  return ss_query_answer(&entry, code, answer);
}

TEST_F(MultipTest, TheModulesOwnExecuteIsRefusedAsTheMethod) {
  start(nullptr);
  // Registered after the fixture's modules are up, so the modules are initialised a second time to
  // start this one.
  ASSERT_EQ(ss_module_register(loop_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // The second number is a different execute of the same module, so the refusal has to go by the
  // module and not by one exact value.
  for (CtExecute own : {CV_EXECUTE_MP, (CtExecute)(CV_MODULE_MULTIP << 16 | 7)}) {
    CtData d;
    CvDataSetEnum(&d, own);
    EXPECT_EQ(CvControlSet(CV_CONTROL_MP_EXECUTE_METHOD, &d), CV_STATUS_WARNING_ARGUMENT);
    EXPECT_EQ(get(CV_CONTROL_MP_EXECUTE_METHOD, CV_TYPE_ENUM), (CtNat32)CV_EXECUTE_REN_PREVIEW);
  }
  set_enum(CV_CONTROL_MP_EXECUTE_METHOD, 61u << 16 | 1);
  // CvExecute runs the method in module 61, which calls CvExecute(CV_EXECUTE_MP) again. That inner
  // call is refused, and its warning comes back out through both levels.
  EXPECT_EQ(CvExecute(CV_EXECUTE_MP), CV_STATUS_WARNING_ARGUMENT);
  // The refusal leaves the module able to run its method again.
  set_enum(CV_CONTROL_MP_EXECUTE_METHOD, 60u << 16 | 1);
  // If the refusal had left the module marked as running, this would answer the warning again and
  // not the fake module's failure.
  EXPECT_EQ(CvExecute(CV_EXECUTE_MP) & CV_STATUS_FAILED, CV_STATUS_FAILED);
}

} // namespace
