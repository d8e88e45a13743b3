// cvshell run on command files whose values lie: data objects read as
// another type than they hold, data given an array of a new length,
// handles used after their object was destroyed and handles of another
// kind than the argument wants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "shell_run.h"

namespace {

struct Accessor {
  const char *name;  // CvDataSet<name>, CvDataGet<name>
  const char *value; // a value the setter takes
  bool scalar;       // the getter answers the value (else: an output or an array)
  const char *shown; // what print shows of the value read back, or nothing
};

const char *const null = "0x00000000\n";
const Accessor accessors[] = {
    {"Int32", "-3", true, "-3\n"},
    {"Nat32", "3", true, "3\n"},
    {"Bitfield", "3", true, "3\n"},
    {"Float", "1.5", true, "1.5\n"},
    {"Double", "2.5", true, "2.5\n"},
    {"Boolean", "TRUE", true, "TRUE\n"},
    {"GenericPtr", "NULL", true, null},
    {"Enum", "3", true, "3\n"},
    {"Int32Ptr", "NULL", true, null},
    {"Nat32Ptr", "NULL", true, null},
    {"FloatPtr", "NULL", true, null},
    {"DoublePtr", "NULL", true, null},
    {"EnumPtr", "NULL", true, null},
    {"BooleanPtr", "NULL", true, null},
    {"DataPtr", "NULL", true, null},
    {"Func", "fn", true, "0\n"},
    {"Status", "st", true, "0\n"},
    {"String", "\"text\"", true, "text\n"},
    {"Colour", "[ 1 2 3 ]", false, "[1 2 3]\n"},
    {"Vector", "[ 1 2 3 ]", false, "[1 2 3]\n"},
    {"Point", "[ 1 2 3 ]", false, "[1 2 3]\n"},
    {"HPoint", "[ 1 2 3 4 ]", false, "[1 2 3 4]\n"},
    {"Bounds", "[ 1 2 3 4 5 6 ]", false, "[1 2 3 4 5 6]\n"},
    {"Int32Array", "[ 1 -2 ]", false, ""},
    {"Nat32Array", "[ 1 2 ]", false, ""},
    {"FloatArray", "[ 1 2 ]", false, ""},
    {"DoubleArray", "[ 1 2 ]", false, ""},
    {"EnumArray", "[ 1 2 ]", false, ""},
};
constexpr size_t kinds = std::size(accessors);

// Every getter on data holding each type: the getter of the type held
// answers it; every other posts 653, stores nothing (its variable is never
// made: print finds none) and the run goes on. A string read from a number
// once ended the run with SIGSEGV.
TEST(ShellValues, AGetterAnswersOnlyTheTypeTheDataHolds) {
  std::string script = "CtFunc fn\nCtStatus st\nD = CvDataCreate\n", expected;
  size_t k = 0;
  for (const Accessor &held : accessors) {
    script += "CvDataSet" + std::string(held.name) + " D " + held.value + "\n";
    for (const Accessor &getter : accessors) {
      const std::string get = "CvDataGet" + std::string(getter.name) + " D\n";
      const std::string name = "v" + std::to_string(k++);
      script += getter.scalar ? name + " = " + get + "print " + name + "\n" : get;
    }
    expected += held.shown;
  }
  script += "CvDataSetNat32 D 4\ns = CvDataGetString D\nprint s\necho \"the end\"\n";
  const ShellRun r = run_shell("shell_values_getters", {{"getters.cv", script}});
  EXPECT_EQ(r.status, 0) << r.err;
  // The module listing, then the values read back, in order.
  EXPECT_TRUE(r.out.ends_with(")\n" + expected + "the end\n")) << r.out;
  const size_t refused = kinds * (kinds - 1) + 1;
  EXPECT_EQ(count(r.err, "0653: CvDataGet"), refused) << r.err;
  EXPECT_EQ(count(r.err, "0653: CvDataGetString: the data holds a value of type 2, not 10"), 2u);
  size_t scalars = 0;
  for (const Accessor &a : accessors) scalars += a.scalar;
  EXPECT_EQ(count(r.err, "0286: Cannot print"), scalars * (kinds - 1) + 1) << r.err;
}

// Each array setter keeps the count it was given: two elements after a
// large number are too few for a primitive's bounds (652, the setter not
// called), enough elements are taken, and a fresh data's one element is
// enough for a count property.
TEST(ShellValues, AnArraySetterStoresItsCount) {
  const char *const full[][2] = {{"Int32Array", "[ 1 2 3 4 5 6 ]"},
                                 {"Nat32Array", "[ 1 2 3 4 5 6 ]"},
                                 {"FloatArray", "[ 0 0 0 1 1 1 ]"},
                                 {"DoubleArray", "[ 1 2 3 ]"},
                                 {"EnumArray", "[ 1 2 3 4 5 6 ]"}};
  std::string script = "t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\nD = CvDataCreate\n";
  std::string expected;
  for (const auto &[name, elements] : full) {
    const std::string set = "CvDataSet" + std::string(name) + " D ";
    script += "CvDataSetNat32 D 1000000\n" + set + "[ 1 2 ]\n" +
              "s = CvPrimitiveSetProperty t CV_PROP_PRIM_BOUNDS D\nprint s\n" + set + elements +
              "\ns = CvPrimitiveSetProperty t CV_PROP_PRIM_BOUNDS D\nprint s\n";
    expected += "1073741842\n0\n";
  }
  script +=
      "E = CvDataCreate\nCvDataSetNat32Array E [ 9 ]\n"
      "s = CvPrimitiveSetProperty t CV_PROP_PRIM_NV E\nprint s\n";
  expected += "0\n";
  const ShellRun r = run_shell("shell_values_array_counts", {{"counts.cv", script}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with(")\n" + expected)) << r.out;
  EXPECT_EQ(count(r.err, "0652: Argument 3: the data holds no value of the 24 bytes property"),
            std::size(full))
      << r.err;
  EXPECT_EQ(count(r.err, "0652: "), std::size(full)) << r.err;
}

// A picture of 2 x 2 grey pixels (an uncompressed TGA file), for images,
// textures and environments.
std::string grey_picture() {
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  return std::string((const char *)header, sizeof header) + std::string(12, '\x80');
}

// Every call that destroys an object given to it: the object is made, the
// call destroys it, and a second use of its handle (a journal's line
// repeated by damage) posts 650 naming it and calls nothing. Destroying a
// primitive takes its polygons along, a reference ring destroyed with its
// items takes them along too.
TEST(ShellValues, ADestroyedHandleIsRefusedWhereverItIsUsedAgain) {
  const std::string poly = "CvPrimitiveCreatePolygon 3 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]\n";
  const std::string torus = "CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\n";
  struct Row {
    std::string made, destroy, again, name;
  };
  const Row rows[] = {
      {"p$ = CvAllocate 16\n", "CvDeallocate p$", "CvDeallocate p$", "p$"},
      // The old block of a reallocation that had to move.
      {"p$ = CvAllocate 16\nb$ = CvAllocate 16\nq$ = CvReallocate p$ 100000\nCvDeallocate b$\n",
       "CvDeallocate q$", "CvDeallocate p$", "p$"},
      {"f$ = CvFileOpen \"f.txt\" CV_FILE_WRITE\n", "CvFileClose f$", "CvFileClose f$", "f$"},
      {"l$ = CvFreeListCreate 262297 16\n", "CvFreeListDestroy l$", "CvFreeListPurge l$", "l$"},
      {"l$ = CvFreeListCreate 262298 16\ne$ = CvFreeListAllocate l$\n",
       "CvFreeListDeallocate l$ e$", "CvFreeListDeallocate l$ e$", "e$"},
      {"l$ = CvFreeListCreate 262299 16\ne$ = CvFreeListAllocate l$\n", "CvFreeListDestroy l$",
       "CvFreeListDeallocate l$ e$", "l$"},
      {"D$ = CvDataCreate\n", "CvDataDestroy D$", "CvDataSetNat32 D$ 4", "D$"},
      {"v$ = CvViewCreate\n", "CvViewDestroy v$", "CvViewSet v$", "v$"},
      {"v$ = CvViewConfigCreate\n", "CvViewConfigDestroy v$", "CvViewConfigDestroy v$", "v$"},
      {"t$ = " + torus, "CvPrimitiveDestroy t$", "CvPrimitiveDestroy t$", "t$"},
      {"q$ = " + poly + "y$ = CvPolygonCreate q$\n", "CvPolygonDestroy q$ y$",
       "CvPolygonDestroy q$ y$", "y$"},
      {"q$ = " + poly + "y$ = CvEdgeCreate q$\n", "CvEdgeDestroy q$ y$", "CvEdgeDestroy q$ y$",
       "y$"},
      {"q$ = " + poly + "y$ = CvVertexCreate q$\n", "CvVertexDestroy q$ y$",
       "CvVertexDestroy q$ y$", "y$"},
      {"q$ = " + poly + "y$ = CvVertexCreate q$\nr$ = CvVertexReferenceCreate y$\n",
       "CvVertexReferenceDestroy q$ r$ TRUE", "CvVertexDestroy q$ y$", "y$"},
      {"q$ = " + poly + "y$ = CvPolygonCreate q$\n", "CvPrimitiveDestroy q$",
       "CvPolygonDestroy q$ y$", "q$"},
      {"t$ = " + torus + "r$ = CvPrimitiveReferenceCreate t$\n",
       "CvPrimitiveReferenceDestroy r$ TRUE", "CvPrimitiveDestroy t$", "t$"},
      {"s$ = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\nr$ = CvShaderReferenceCreate s$\n",
       "CvShaderReferenceDestroy r$ FALSE", "CvShaderReferenceDestroy r$ FALSE", "r$"},
      {"i$ = CvImageCreate\n", "CvImageDestroy i$", "CvImageDestroy i$", "i$"},
      {"x$ = CvTransformCreate\n", "CvTransformDestroy x$", "CvTransformDestroy x$", "x$"},
      {"s$ = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\n", "CvShaderDestroy s$",
       "CvShaderDestroy s$", "s$"},
      {"m$ = CvMaterialCreate\n", "CvMaterialDestroy m$", "CvMaterialDestroy m$", "m$"},
      {"i$ = CvImageRead \"grey.tga\"\nx$ = CvEnvironmentCreateCube [ i$ i$ i$ i$ i$ i$ ]\n",
       "CvEnvironmentDestroy x$", "CvEnvironmentDestroy x$", "x$"},
      {"i$ = CvImageRead \"grey.tga\"\nx$ = CvTextureCreate i$ 3\n", "CvTextureDestroy x$",
       "CvTextureDestroy x$", "x$"},
      {"g$ = CvSegmentCreate [ 0 1 ] NULL NULL\n", "CvSegmentDestroy g$ NULL",
       "CvSegmentDestroy g$ NULL", "g$"},
      {"g$ = CvSegmentCreate [ 0 1 ] NULL NULL\n"
       "o$ = CvSegmentLoopCreate CV_SEGMENT_FLAG_OUTER_LOOP g$ g$ NULL\n",
       "CvSegmentLoopDestroy o$ NULL", "CvSegmentLoopDestroy o$ NULL", "o$"},
      {"k$ = CvSurfaceClassCreate\n", "CvSurfaceClassDestroy k$", "CvSurfaceClassDestroy k$", "k$"},
      {"k$ = CvSurfaceCurveClassCreate\n", "CvSurfaceCurveClassDestroy k$",
       "CvSurfaceCurveClassDestroy k$", "k$"},
      {"h$ = CvFaceEdgeCreateLinear 2 [ 0 1 ] [ 0 0 1 1 ]\no$ = JournalFaceLoopAddFaceEdge NULL "
       "h$\n",
       "CvFaceLoopDestroy o$", "CvFaceLoopDestroy o$", "o$"},
      {"r$ = CvFacetRefinementCreate\n", "CvFacetRefinementDestroy r$",
       "CvFacetRefinementDestroy r$", "r$"},
  };
  // Each row's names end in its number ('$' in the row).
  const auto numbered = [](std::string text, size_t k) {
    for (size_t at; (at = text.find('$')) != std::string::npos;)
      text.replace(at, 1, std::to_string(k));
    return text;
  };
  std::string script;
  size_t k = 0;
  for (const Row &row : rows) {
    script += numbered(row.made + row.destroy + "\n" + row.again + "\n", k++);
  }
  script += "echo \"the end\"\n";
  const ShellRun r =
      run_shell("shell_values_destroyed", {{"destroyed.cv", script}, {"grey.tga", grey_picture()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("the end\n")) << r.out;
  // One 650 a row, each for the line that uses the handle again.
  size_t line = 0, at = 0;
  k = 0;
  for (const Row &row : rows) {
    line += (size_t)std::count(row.made.begin(), row.made.end(), '\n') + 2;
    const std::string posted = "0279: At line " + std::to_string(line) +
                               " of destroyed.cv\n0650: \"" + numbered(row.name, k++) +
                               "\" names no object";
    const size_t found = r.err.find(posted, at);
    EXPECT_NE(found, std::string::npos) << row.again << "\n" << r.err;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(count(r.err, "0650: "), std::size(rows)) << r.err;
}

// A handle is taken only where its kind fits. Calls whose argument is a
// generic pointer followed as one kind (a FILE to flush, raw memory to
// free or resize) take nothing else, whatever object a generic variable
// holds; an argument of a handle type takes no variable's address. Each
// refused call posts 623 and calls nothing; the right kind is taken.
TEST(ShellValues, AHandleIsTakenOnlyWhereItsKindFits) {
  const std::string made =
      "p = CvAllocate 16\n"
      "f = CvFileOpen \"f.txt\" CV_FILE_WRITE\n"
      "t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\n"
      "v = CvViewCreate\n"
      "D = CvDataCreate\n"
      "l = CvFreeListCreate 262297 16\n"
      "x = CvTransformCreate\n"
      "CtNat32 n\n";
  // Each object as a generic pointer, through a reference's item.
  const char *const objects[] = {"p", "f", "t", "v", "D", "l", "x"};
  std::string script = made;
  for (const char *o : objects)
    script += std::string("g") + o + " = CvGenericReferenceCreate " + o + "\na" + o +
              " = CvGenericReferenceGetItem g" + o + "\n";
  struct Call {
    const char *call, *takes; // the one object it takes
  };
  // The memory is freed first: resizing it then is refused as a
  // destroyed handle (650), never read as another kind.
  const Call calls[] = {
      {"CvFileFlush a%s", "f"}, {"CvDeallocate a%s", "p"}, {"CvReallocate a%s 32", "p"}};
  size_t refused = 0;
  for (const Call &c : calls)
    for (const char *o : objects) {
      char line[64];
      snprintf(line, sizeof line, c.call, o);
      script += std::string(line) + "\n";
      if (strcmp(o, c.takes) != 0) refused++;
    }
  // Addresses of variables where handles are wanted.
  const char *const addresses[] = {"CvPrimitiveDestroy &n", "CvViewSet &n", "CvTransformDestroy &n",
                                   "CvFreeListPurge &n"};
  for (const char *a : addresses) script += std::string(a) + "\n";
  script += "echo \"the end\"\n";
  const ShellRun r = run_shell("shell_values_kinds", {{"kinds.cv", script}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("the end\n")) << r.out;
  EXPECT_EQ(count(r.err, "0623: CvFileFlush: argument 1 is a "), std::size(objects) - 1) << r.err;
  EXPECT_EQ(count(r.err, "0623: CvFileFlush: argument 1 is a CtPrim, where a FILE is wanted"), 1u);
  EXPECT_EQ(count(r.err, "where a raw memory is wanted"), 2 * (std::size(objects) - 1)) << r.err;
  EXPECT_EQ(count(r.err, "0623: CvPrimitiveDestroy: argument 1 is a pointer of no kind"), 1u);
  EXPECT_EQ(count(r.err, "0623: "), refused + std::size(addresses)) << r.err;
  // The objects of the right kind were taken: the memory freed, so that
  // resizing it is refused as a destroyed handle.
  EXPECT_EQ(count(r.err, "0650: \"ap\" names no object"), 1u) << r.err;
  EXPECT_EQ(count(r.err, "0650: "), 1u) << r.err;
}

} // namespace

namespace {

// A statement that runs a file cvshell cannot open fails as a missing file
// does: 292 and exit status 1; one that runs a file that is there succeeds.
TEST(ShellValues, AStatementSourcingAMissingFileFails) {
  const ShellRun missing = run_shell_with(
      "shell_values_source_missing", {{"here.cv", "echo \"here\"\n"}}, "-c 'source nothere.cv'");
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_EQ(count(missing.err, "0292: Cannot open command file \"nothere.cv\".\n"), 1u)
      << missing.err;
  const ShellRun here = run_shell_with("shell_values_source_here", {{"here.cv", "echo \"here\"\n"}},
                                       "-c 'source here.cv'");
  EXPECT_EQ(here.status, 0) << here.err;
  EXPECT_TRUE(here.out.ends_with("here\n")) << here.out;
}

// A file to run that cannot be read (missing, or a folder), by "source" or
// "source_on", in a statement or inside a script, says why and the run
// exits 1; the script's later statements still run.
TEST(ShellValues, SourcingWhatCannotBeReadFailsTheRun) {
  const std::string folder = "0298: Command file \".\" cannot be read: Is a directory.\n";
  const std::string missing = "0292: Cannot open command file \"nothere.cv\".\n";
  struct Case {
    const char *name;
    std::string script;    // run as a file when not empty
    std::string statement; // else run with -c
    std::string reason;
  };
  const Case cases[] = {
      {"shell_values_source_folder", "", "source .", folder},
      {"shell_values_source_on_folder", "", "source_on TRUE \".\"", folder},
      {"shell_values_source_on_missing", "", "source_on TRUE \"nothere.cv\"", missing},
      {"shell_values_script_source_folder", "source .\necho \"after\"\n", "", folder},
      {"shell_values_script_source_missing", "source nothere.cv\necho \"after\"\n", "", missing},
      {"shell_values_script_source_on_missing", "source_on TRUE \"nothere.cv\"\necho \"after\"\n",
       "", missing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ShellRun r = c.script.empty() ? run_shell_with(c.name, {{"here.cv", "echo \"here\"\n"}},
                                                         "-c '" + c.statement + "'")
                                        : run_shell(c.name, {{"run.cv", c.script}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count(r.err, c.reason), 1u) << r.err;
    if (!c.script.empty()) {
      EXPECT_TRUE(r.out.ends_with("after\n")) << r.out;
    }
  }
  // At the console the reason is said and the session goes on to its end,
  // as after any failed statement typed there.
  const ShellRun console =
      run_shell_with("shell_values_console_source_folder",
                     {{"typed.txt", "source .\nsource nothere.cv\n"}}, "< typed.txt");
  EXPECT_EQ(console.status, 0) << console.err;
  EXPECT_EQ(count(console.err, folder) + count(console.err, missing), 2u) << console.err;
  // Files that are there run and the run succeeds.
  const ShellRun fine = run_shell(
      "shell_values_script_source_fine",
      {{"run.cv", "source_on TRUE \"here.cv\"\nsource here.cv\n"}, {"here.cv", "echo \"here\"\n"}});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(count(fine.out, "here\n"), 2u) << fine.out;
}

// A polygon constructor whose property count asks for a values array the
// command left off (the later ones are optional) says so (655, the
// argument's number) and makes nothing.
TEST(ShellValues, APropertyWithoutItsValuesIsNamed) {
  const char *const triangle = " [ 0 0 0 1 0 0 0 1 0 ]";
  struct Case {
    std::string call;
    int argument; // the left-off array
  };
  const Case cases[] = {
      {"CvPrimitiveCreatePolygon 3 2 [ 1025 1026 ]" + std::string(triangle), 5},
      {"CvPrimitiveCreatePolygon 3 4 [ 1025 1026 1027 1028 ]" + std::string(triangle) + triangle,
       6},
      {"CvPrimitiveCreateMesh 1 [ ] [ 3 ] [ 0 1 2 ] 2 [ 1025 1026 ]" + std::string(triangle), 8},
      {"CvPrimitiveCreateMeshOld 1 [ 3 ] [ 0 1 2 ] 2 [ 1025 1026 ]" + std::string(triangle), 7},
  };
  std::string script;
  for (const Case &c : cases) script += "p = " + c.call + "\nprint p\n";
  const ShellRun r = run_shell("shell_values_left_off", {{"left.cv", script}});
  EXPECT_EQ(r.status, 0) << r.err;
  size_t at = 0;
  for (const Case &c : cases) {
    const std::string posted = "0655: Argument " + std::to_string(c.argument) + " is left off";
    const size_t found = r.err.find(posted, at);
    EXPECT_NE(found, std::string::npos) << c.call << "\n" << r.err;
    if (found != std::string::npos) at = found + 1;
  }
  EXPECT_EQ(count(r.err, "0655: "), std::size(cases)) << r.err;
  EXPECT_EQ(count(r.out, "0x00000000\n"), std::size(cases)) << r.out;
}

} // namespace

namespace {

// A variable's address is a pointer to what the variable holds: the
// address of a data variable is a whole CtData a setter may fill, while
// the address of a variable holding a CtData* (a CtData**) or a number is
// refused (281) rather than written over.
TEST(ShellValues, AVariablesAddressIsTakenOnlyForWhatItHolds) {
  const ShellRun r = run_shell("shell_values_addresses", {{"addresses.cv",
                                                           "D = CvDataCreate\n"
                                                           "CvDataSetNat32 &D 4\n"
                                                           "CtNat32 k\n"
                                                           "CvDataSetNat32 &k 4\n"
                                                           "CtData x\n"
                                                           "CvDataSetNat32 &x 7\n"
                                                           "n = CvDataGetNat32 &x\n"
                                                           "print n\n"
                                                           "CvDataSetNat32 D 5\n"
                                                           "m = CvDataGetNat32 D\n"
                                                           "print m\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with(")\n7\n5\n")) << r.out;
  EXPECT_EQ(count(r.err, "0281: CvDataSetNat32: argument 1 does not fit its type: &D\n"), 1u);
  EXPECT_EQ(count(r.err, "0281: CvDataSetNat32: argument 1 does not fit its type: &k\n"), 1u);
  EXPECT_EQ(count(r.err, "0281: "), 2u) << r.err;
}

} // namespace
