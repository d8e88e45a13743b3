// The modules' API registrations after the full start: the whole table of
// names, identifiers, types, constants, typedefs, aliases and variables
// (read from api_table.txt beside this file), and what the wrappers that
// do more than pass values do.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "interp/ci_interp.h"
#include "interp/ci_rows.h"
#include "surface/pt_patch.h"
#include "support/test_paths.h"
#include "tools/full_start_fixture.h"

namespace cvtest {
namespace {

// Every registration of the table is built now; the empty name stands
// for none.
const char *const kLater[] = {""};

// Compares whole names. A name found in kLater makes the table test skip its entry before counting
// it, so it adds nothing to the totals checked at the end.
bool later(const std::string &name) {
  for (const char *n : kLater)
    if (name == n) return true;
  return false;
}

// Walks the table a line at a time. The first word chooses the entry kind, and the kind fixes the
// order of the words after it. A missing registration ends the test at once, since the checks
// after it read through the pointer that was found; a wrong value is recorded and the walk goes
// on.
TEST_F(FullStartTest, EveryRegistrationOfTheTableIsThere) {
  ASSERT_EQ(full_start(), 0u);
  // The interpreter must not have complained while it took in the registrations; diagnostics from
  // other modules are let through.
  for (const Posted &p : log().diagnostics) EXPECT_NE(p.module, CV_MODULE_INTERP) << p.number;
  std::ifstream table(std::string(CV_TEST_SOURCE_DIR) + "/api_table.txt");
  ASSERT_TRUE(table.good());
  std::string line;
  int functions = 0, constants = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string kind, name;
    in >> kind;
    // A function line reads name, identifier, result type, then one word for each argument.
    if (kind == "function") {
      std::string id, result;
      in >> name >> id >> result;
      if (later(name)) continue;
      functions++;
      const CiFunction *f = ci_find_function(name.c_str());
      ASSERT_NE(f, nullptr) << name;
      // Base 0 lets the table write identifiers in decimal or with a 0x prefix; a leading 0 alone
      // would be read as octal.
      EXPECT_EQ(f->id, (CtNat32)std::stoul(id, nullptr, 0)) << name;
      EXPECT_STREQ(f->return_desc->text, result.c_str()) << name;
      const CiArg *a = f->args;
      std::string arg;
      int k = 1;
      // Steps through the words of the line and the linked argument list together. Too few
      // registered arguments stop at the null check inside the loop, too many leave a non-null
      // after it. k starts at 1 and moves after each word, so two words leave k at 3 and the
      // message below says 2.
      for (; in >> arg; k++, a = a ? a->next : nullptr) {
        ASSERT_NE(a, nullptr) << name << " argument " << k;
        // An output argument is written as its type followed by ":out". The suffix is cut off
        // before the type is compared; the size test keeps a bare ":out" from becoming an empty
        // type.
        bool out = arg.size() > 4 && arg.compare(arg.size() - 4, 4, ":out") == 0;
        if (out) arg.resize(arg.size() - 4);
        EXPECT_STREQ(a->desc->text, arg.c_str()) << name << " argument " << k;
        EXPECT_EQ(a->is_output != 0, out) << name << " argument " << k;
      }
      EXPECT_EQ(a, nullptr) << name << " has more arguments than " << k - 1;
    } else if (kind == "constant") {
      // Here the type comes before the name, the reverse of a function line.
      std::string type, value;
      in >> type >> name >> value;
      if (later(name)) continue;
      constants++;
      const CiConstant *c = ci_find_constant(name.c_str());
      ASSERT_NE(c, nullptr) << name;
      // Both sides are cut to 32 bits, so a constant held as -1 matches 0xffffffff in the table.
      EXPECT_EQ((CtNat32)c->value, (CtNat32)std::stoul(value, nullptr, 0)) << name;
      EXPECT_STREQ(c->type->name, type.c_str()) << name;
    } else if (kind == "typedef") {
      std::string expression;
      in >> name >> expression;
      if (later(name)) continue;
      const CiType *t = ci_find_type(name.c_str());
      ASSERT_NE(t, nullptr) << name;
      ASSERT_NE(t->desc, nullptr) << name;
      EXPECT_STREQ(t->desc->text, expression.c_str()) << name;
    } else if (kind == "alias") {
      std::string function, text;
      in >> function;
      std::getline(in, text);
      // The alias is whatever stands between the first and the last quote, so it may hold blanks
      // and even quotes of its own: the rest of a line reading "a b" in quotes gives a b. Every
      // alias line needs both quotes, because without them the resize is given npos and throws.
      text = text.substr(text.find('"') + 1);
      text.resize(text.rfind('"'));
      const CiTreeNode *n = ci_tree_find(ci_state->alias_tree, text.c_str());
      ASSERT_NE(n, nullptr) << text;
      EXPECT_STREQ(((const CiAlias *)n->payload)->target, function.c_str()) << text;
    } else if (kind == "variable") {
      std::string type;
      in >> type >> name;
      const CiVariable *v = ci_find_variable(name.c_str());
      ASSERT_NE(v, nullptr) << name;
      EXPECT_STREQ(v->desc->text, type.c_str()) << name;
    } else {
      // A misspelt kind fails the test instead of passing as a line with nothing to check.
      ADD_FAILURE() << "unknown entry: " << line;
    }
  }
  // Without these floors a truncated table would pass, since the loop checks just the lines it
  // finds.
  EXPECT_GT(functions, 400);
  EXPECT_GT(constants, 370);
  CtData tif;
  // A driver's name is also a script variable holding its handle. The null check at the end
  // matters because the equality alone would hold if both lookups gave null.
  ASSERT_EQ(ci_get_variable("cvdrvtif", &tif), 0u);
  EXPECT_EQ(tif.type, CV_TYPE_POINTER);
  EXPECT_EQ(tif.value.ptr, (void *)CvDriverFindFromName("cvdrvtif"));
  EXPECT_NE(tif.value.ptr, nullptr);
}

// Statements run through the interpreter with the console as the driver.
class RegApiTest : public InterpreterTest {
 protected:
  // Runs statements, one a line; answers what they printed.
  std::string run(const std::string &text) {
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before process opens it. Variables set by one run can be read by later runs of the same
    // test, and diagnostics pile up until clear_log.
    std::string path = tmp_path("regapi.cv");
    std::ofstream(path) << text;
    std::string out;
    process(path, &out);
    return out;
  }
  // Reads a script variable after a run. A name that does not exist is recorded as a failure, but
  // the test carries on.
  static CtData value(const char *name) {
    CtData v = {};
    EXPECT_EQ(ci_get_variable(name, &v), 0u) << name;
    return v;
  }
  // The argument numbers of the diagnostics with this number.
  static std::vector<CtNat32> arguments(CtInt32 number) {
    // Keeps the first argument of each match, in the order posted. In the array checks that is the
    // position, counted from 1, of the offending argument. Matches without arguments are left out,
    // so use all_arguments to count diagnostics.
    std::vector<CtNat32> found;
    for (const Posted &p : log().diagnostics)
      if (p.number == number && !p.args.empty()) found.push_back(p.args[0].value.n32);
    return found;
  }
  // Names the expected list in a call, because a bare braced list with commas would be split into
  // several arguments by the EXPECT_EQ macro.
  static std::vector<CtNat32> v(std::initializer_list<CtNat32> l) { return l; }
};

// The expected line is built from a direct call on the same contents handle, so the test does not
// depend on how many properties the library matches or on their order.
TEST_F(RegApiTest, PropertiesMatchPrintsTheContentsOnOneLine) {
  std::string out = run("c = CvContentsMatch 3 [ 257 258 1025 ]\nCvPropertiesMatch c\n");
  CtNat32 n = 0;
  CtProp *list = nullptr;
  ASSERT_EQ(CvPropertiesMatch((CtContents)value("c").value.ptr, &n, &list), 0u);
  std::string expected = std::to_string(n) + " [ ";
  for (CtNat32 k = 0; k < n; k++) expected += std::to_string(list[k]) + " ";
  EXPECT_EQ(out, expected + "]\n");
  EXPECT_NE(out.find(" 1025 "), std::string::npos);
}

// Each refused statement must name the right argument and still leave its variable as a null
// pointer, so a script can test the result.
TEST_F(RegApiTest, PolygonAndLineConstructorsCheckTheirArraysFirst) {
  run("p = CvPrimitiveCreatePolyLine 2 1 [ 1025 1028 ] [ 0 0 0 1 1 1 ]\n");
  // The count says one property but the array holds two, so argument 3, the property array, is
  // named.
  EXPECT_EQ(arguments(509), v({3}));
  EXPECT_EQ(value("p").value.ptr, nullptr);
  EXPECT_EQ(value("p").type, CV_TYPE_POINTER);

  // A second property whose values were left off is named (655).
  clear_log();
  run("q = CvPrimitiveCreatePolygon 3 2 [ 1025 1028 ] [ 0 0 0 1 0 0 0 1 0 ]\n");
  // The nine floats serve the first property as argument 4; the values of the second would have
  // been argument 5.
  EXPECT_EQ(arguments(655), v({5}));
  EXPECT_EQ(value("q").value.ptr, nullptr);

  clear_log();
  run("t = CvPrimitiveCreatePolygon 3 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]\n");
  EXPECT_NE(value("t").value.ptr, nullptr);
  EXPECT_TRUE(log().diagnostics.empty());

  // The sums of the mesh arrays are taken only over entries that exist.
  clear_log();
  run("m = CvPrimitiveCreateMesh 3 [ 1 ] [ 3 3 3 ] [ 0 1 2 0 2 3 0 3 1 ] 1 [ 1025 ] "
      "[ 0 0 0 1 0 0 0 1 0 0 0 1 ]\n"
      "n = CvPrimitiveCreateMesh 2 [ ] [ 3 ] [ 0 1 2 ] 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]\n"
      "o = CvPrimitiveCreateMeshOld 2 [ 3 ] [ 0 1 2 ] 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]\n"
      "s = CvPrimitiveCreatePolyLineSet 2 [ 2 2 ] [ 0 1 ] 1 [ 1025 ] [ 0 0 0 1 0 0 ]\n");
  // One report for each statement, in order. For m, three faces have one loop count (argument 2).
  // For n, the empty loop array is accepted, but two faces have one vertex count (3). For o, the
  // same fault sits at argument 2, as the old form takes no loop counts. For s, the lengths 2 and
  // 2 add up to 4 but two indices are given (3).
  EXPECT_EQ(arguments(509), v({2, 3, 2, 3}));
  for (const char *name : {"m", "n", "o", "s"}) EXPECT_EQ(value(name).value.ptr, nullptr) << name;

  clear_log();
  // The same kind of call with matching sizes: 3 + 3 gives the six indices, and the largest index,
  // 3, needs four points, which are the twelve floats.
  run("k = CvPrimitiveCreateMesh 2 [ ] [ 3 3 ] [ 0 1 2 0 2 3 ] 1 [ 1025 ] "
      "[ 0 0 0 1 0 0 0 1 0 1 1 0 ]\n");
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_NE(value("k").value.ptr, nullptr);
}

// Wrapper arguments built directly: arrays of pointers have no literal.
CtData nat(CtNat32 n) {
  CtData d = {};
  CvDataSetNat32(&d, n);
  return d;
}
CtData ptr(void *p) {
  CtData d = {};
  CvDataSetGenericPtr(&d, p);
  return d;
}
// Describes an array without copying it, so the elements must outlive the call. The count is the
// number of entries the wrapper is told it may read.
CtData array(CtNat32 count, void *elements) {
  CtData d = {};
  d.type = CV_TYPE_POINTER;
  d.value.array.count = count;
  d.value.array.elements = elements;
  return d;
}
// Calls a registered wrapper directly, past the interpreter's own reading of arguments. The list
// is padded to 16 zeroed entries so that a wrapper taking more arguments than the caller listed
// does not read beyond the vector. An unknown name is recorded as a failure and gives a zeroed
// result.
CtData call(const char *name, std::vector<CtData> args) {
  const CiFunction *f = ci_find_function(name);
  EXPECT_NE(f, nullptr) << name;
  args.resize(16);
  CtData result = {};
  if (f) f->wrapper(args.data(), &result);
  return result;
}

// Each case claims more elements than its array holds and gives the argument to be named.
// CvContentsMatch, for instance, is told 4 with an array of 3 and must report argument 2.
TEST_F(RegApiTest, CountsAreCheckedAgainstTheirArrays) {
  CtProp props[3] = {0x101, 0x102, 0x401};
  void *handles[2] = {};
  CtFloat floats[32] = {};
  CtDouble doubles[1] = {0.5};
  // Stands for functions that return a handle: they must answer a null pointer. Cases with an
  // empty result return a status instead, and the loop tells the two apart by the type.
  CtData failed_handle = ptr(nullptr);
  struct Case {
    const char *name;
    std::vector<CtData> args;
    CtNat32 argument;
    CtData result;
  } cases[] = {
      {"CvContentsMatch", {nat(4), array(3, props)}, 2, failed_handle},
      {"CvContentsUnion", {ptr(nullptr), nat(2), array(1, props)}, 3, failed_handle},
      {"CvContentsSubtract", {ptr(nullptr), nat(3), array(1, props)}, 3, failed_handle},
      {"CvPrimitiveListCreate", {nat(3), array(2, handles)}, 2, failed_handle},
      {"CvShaderListCreate", {nat(3), array(2, handles)}, 2, failed_handle},
      {"CvVertexInterpolate",
       {ptr(nullptr), ptr(nullptr), nat(3), array(2, handles), array(3, floats)},
       4,
       {}},
      {"CvVertexInterpolate",
       {ptr(nullptr), ptr(nullptr), nat(2), array(2, handles), array(1, floats)},
       5,
       {}},
      {"CvViewClassifyScreenPoints", {nat(9), array(32, floats)}, 2, {}},
      {"CvViewFit", {ptr(nullptr), array(4, floats)}, 2, {}},
      {"CvEnvironmentCreateCube", {array(2, handles)}, 1, failed_handle},
      {"CvEnvironmentCreateFixedCube", {array(2, handles), ptr(nullptr), nat(0)}, 1, failed_handle},
      {"CvFaceEdgeCreate",
       {ptr(nullptr), ptr(nullptr), nat(0), nat(0), nat(0), nat(0), nat(3), array(1, doubles)},
       8,
       failed_handle},
  };
  for (Case &c : cases) {
    // Cleared for each case, so the comparison below also proves that exactly one such diagnostic
    // was posted.
    clear_log();
    CtData r = call(c.name, c.args);
    EXPECT_EQ(arguments(509), v({c.argument})) << c.name;
    if (c.result.type == CV_TYPE_POINTER) {
      EXPECT_EQ(r.type, CV_TYPE_POINTER) << c.name;
      EXPECT_EQ(r.value.ptr, nullptr) << c.name;
    } else {
      EXPECT_EQ(r.type, CV_TYPE_STATUS) << c.name;
      EXPECT_EQ(r.value.n32, CV_STATUS_ERROR_ARGUMENT) << c.name;
    }
  }
  // Counts that fit their arrays pass.
  clear_log();
  // The exact limit: 8 points at four floats each fill the 32 floats, while the 9 points refused
  // above would need 36.
  CtData r = call("CvViewClassifyScreenPoints", {nat(8), array(32, floats)});
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_EQ(r.type, CV_TYPE_ENUM);
  r = call("CvContentsMatch", {nat(3), array(3, props)});
  EXPECT_NE(r.value.ptr, nullptr);
}

TEST_F(RegApiTest, ObsoleteViewNamesAnnounceThemselves) {
  std::string out = run("v = CvViewConfigGet\n");
  EXPECT_EQ(out, "Function CvViewConfigGet is obsolete.  Please use CvViewGet\n");
  EXPECT_EQ(value("v").type, CV_TYPE_POINTER);
  // The old name must still do its work after the notice and hand out the current view.
  EXPECT_EQ(value("v").value.ptr, (void *)CvViewGet());
}

TEST_F(RegApiTest, ShaderListAndEnquiries) {
  std::string out =
      run("a = CvShaderCreate CV_SHADER_CLASS_COLOUR \"plain\"\n"
          "CvShaderEnquire a\n");
  EXPECT_EQ(out, "327681 \"plain\"\n\"colour\"\n");

  clear_log();
  run("m = CvMaterialCreate\ns = CvMaterialSetShaderByPrototype m CV_SHADER_CLASS_COLOUR "
      "\"plain\"\n");
  EXPECT_EQ(value("s").type, CV_TYPE_STATUS);
  // Both variables outlive the runs that set them, so the objects can be released here by name.
  run("CvMaterialDestroy m\nCvShaderDestroy a\n");
}

TEST_F(RegApiTest, LongLinesAreGrownNotCut) {
  // With its quotes and newline the line comes to 303 characters, and all of them must come out.
  std::string name(300, 'x');
  testing::internal::CaptureStdout();
  ci_print_format("\"%s\"\n", name.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"" + name + "\"\n");
}

TEST_F(RegApiTest, TextInputReadsIntoItsOwnBuffer) {
  // Puts a pipe in place of standard input. The twelve bytes fit in the pipe's buffer, so they can
  // be written before anyone reads, and closing the write end makes the input finish after them
  // instead of blocking.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "hello world\n", 12), 12);
  close(pipe_fds[1]);
  int saved = dup(0);
  dup2(pipe_fds[0], 0);
  close(pipe_fds[0]);
  // An end of file remembered from earlier reading would otherwise stop the stream before it
  // looked at the pipe.
  clearerr(stdin);
  run("CtString s\ns = \"ab\"\nn = CvDriverTextInput CV_NULL_DRIVER s 6\n");
  // Restored before the checks, so a failure cannot leave later tests reading from the pipe. The
  // flag is cleared again because the read may have met the end of the pipe.
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  // A size of 6 leaves room for five characters and the terminator. The text is longer than the
  // "ab" that s held, so it cannot have been written into the storage of that string.
  EXPECT_EQ(value("n").value.n32, 5u);
  EXPECT_STREQ(value("s").value.str, "hello");
}

TEST_F(RegApiTest, SurfaceFlagAccessorsWorkOneBit) {
  run("p = CvPrimitiveCreateSphere [ 0 0 0 ] 1\n"
      "CvPrimitiveSetSurfaceFlags p 0 1023\n"
      "CvPrimitiveSetUClosed p TRUE\n"
      "CvPrimitiveSetSingularities p 5\n"
      "u = CvPrimitiveGetUClosed p\n"
      "v = CvPrimitiveGetVClosed p\n"
      "s = CvPrimitiveGetSingularities p\n"
      "f = CvPrimitiveGetSurfaceFlags p 1023\n");
  EXPECT_EQ(value("u").value.i32, CV_TRUE);
  EXPECT_EQ(value("v").value.i32, CV_FALSE);
  EXPECT_EQ(value("s").type, CV_TYPE_BITFIELD);
  EXPECT_EQ(value("s").value.n32, 5u);
  // 0x15 has three bits set: one for closed in U and two for the singularities value 5, binary
  // 101. Each setter therefore kept the bits of the others, and the V bit stayed clear.
  EXPECT_EQ(value("f").value.n32, 0x15u);
}

TEST_F(RegApiTest, SegmentsWithoutDataCarryThemselves) {
  run("s = CvSegmentCreate [ 0.5 0.25 ] NULL NULL\n"
      "n = segment_set_next NULL s\n");
  CtSegment s = (CtSegment)value("s").value.ptr;
  ASSERT_NE(s, nullptr);
  // With NULL given for the data, the segment's data pointer refers to the segment itself.
  EXPECT_EQ(s->data, (void *)s);
  EXPECT_EQ(s->u, 0.5);
  // There is no segment to attach s to, so the call answers a failure status.
  EXPECT_EQ(value("n").value.n32, CV_STATUS_FAILED);
  CvSegmentDestroy(s, nullptr);
}

} // namespace
} // namespace cvtest

namespace cvtest {
namespace {

TEST_F(RegApiTest, PatchArraysAreCheckedAgainstTheirDerivedCounts) {
  run("a = CvPrimitiveCreateBiLinearPatch TRUE [ 0 0 0 1 1 0 0 1 0 1 0 1 ]\n"
      "b = CvPrimitiveCreateBiLinearPatch TRUE [ 0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1 ]\n"
      "e = CvFaceEdgeCreateBSpline FALSE 4 3 [ 0 0 0 0.5 1 1 1 ] 0 1 "
      "[ 0 0 1 0 1 1 0 1 0 0 0 0 ]\n"
      "t = CvPrimitiveBSplineTrimming b FALSE 2 [ 1 ] [ 2 ] [ 2 ] [ 0 0 1 1 ] [ 0 ] [ 1 ] "
      "[ 0 0 1 1 ]\n");
  // Patch a is rational, so its 4 points need 4 x 4 = 16 doubles and 12 are refused (argument 2).
  // Edge e has 4 plain points in two dimensions and needs 8, so 12 are refused as well (argument
  // 7): these counts must match exactly. The trimming call announces 2 loops but its first array
  // holds one entry (argument 4).
  EXPECT_EQ(arguments(490), v({2, 7, 4}));
  EXPECT_EQ(value("a").value.ptr, nullptr);
  EXPECT_NE(value("b").value.ptr, nullptr);
  EXPECT_EQ(value("e").value.ptr, nullptr);
  EXPECT_EQ(value("t").type, CV_TYPE_STATUS);
  EXPECT_EQ(value("t").value.n32, CV_STATUS_ERROR_ARGUMENT);

  clear_log();
  // The same edge with its 8 doubles is accepted.
  run("f = CvFaceEdgeCreateBSpline FALSE 4 3 [ 0 0 0 0.5 1 1 1 ] 0 1 [ 0 0 1 0 1 1 0 1 ]\n");
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_NE(value("f").value.ptr, nullptr);
  run("l = JournalFaceLoopAddFaceEdge NULL f\nCvFaceLoopDestroy l\nCvPrimitiveDestroy b\n");

  // Counts whose product is 2^64 ask for more elements than any array
  // holds, not for none.
  clear_log();
  // 2^31 x 2^31 points at 4 doubles each make 2^64, which wraps to 0 in 64 bits and would then
  // agree with the empty array.
  run("m = CvPrimitiveCreateBiLinearMesh TRUE 2147483648 FALSE 2147483648 FALSE [ ]\n");
  EXPECT_EQ(arguments(490), v({6}));
  EXPECT_EQ(value("m").value.ptr, nullptr);
}

// The first control point of a patch as the patch keeps it.
std::vector<CtDouble> first_point(CtPrim prim) {
  // Copies out the four homogeneous coordinates, so the result stays valid after the patch is
  // destroyed. A primitive that is not a patch is recorded as a failure and gives an empty list.
  PtClass c;
  const PtPatch *patch = pt_patch_of(prim, &c);
  EXPECT_NE(patch, nullptr);
  if (!patch) return {};
  const CtDouble *p = pt_patch_homogeneous(patch);
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(RegApiTest, OldWeightsConvertACopyOfTheControlPoints) {
  // The call answers the previous setting: FALSE the first time, TRUE the second. The setting
  // lasts from one run to the next, which is why the script below switches it off when it is done.
  run("w1 = SetOldWeights TRUE\nw2 = SetOldWeights TRUE\n");
  EXPECT_EQ(value("w1").type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(value("w1").value.i32, CV_FALSE);
  EXPECT_EQ(value("w2").value.i32, CV_TRUE);

  // The points of p sit in a variable rather than a literal, so that the script's own array can be
  // examined after the call.
  run("CtDouble[16] pts\n"
      "pts = [ 1 2 3 0.5 1 0 0 1 0 1 0 1 1 1 0 1 ]\n"
      "p = CvPrimitiveCreateBSplinePatch TRUE 2 2 [ 0 0 1 1 ] 0 1 2 2 [ 0 0 1 1 ] 0 1 pts\n"
      "q = CvPrimitiveCreateBSplinePatch FALSE 2 2 [ 0 0 1 1 ] 0 1 2 2 [ 0 0 1 1 ] 0 1 "
      "[ 1 2 3 0 1 0 0 1 0 1 1 0 ]\n"
      "SetOldWeights FALSE\n");
  ASSERT_NE(value("p").value.ptr, nullptr);
  // Old style points are multiplied by their weight: 1 2 3 with weight 0.5 becomes 0.5 1 1.5 0.5.
  // The other three points have weight 1 and stay as they are.
  const CtDouble converted[16] = {0.5, 1, 1.5, 0.5, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  const CtDouble knots[4] = {0, 0, 1, 1};
  // The reference patch is made by the library directly from points already converted, so equal
  // first points show that the wrapper did the same multiplication.
  CtPrim direct =
      CvPrimitiveCreateBSplinePatch(CV_TRUE, 2, 2, knots, 0, 1, 2, 2, knots, 0, 1, converted);
  EXPECT_EQ(first_point((CtPrim)value("p").value.ptr), first_point(direct));
  // The script's array still holds the unmultiplied values; converting in place would multiply
  // them again on the next use.
  const CtDouble *script = (const CtDouble *)value("pts").value.array.elements;
  EXPECT_EQ(std::vector<CtDouble>(script, script + 4), (std::vector<CtDouble>{1, 2, 3, 0.5}));
  // A plain patch is passed unchanged.
  ASSERT_NE(value("q").value.ptr, nullptr);
  EXPECT_EQ(first_point((CtPrim)value("q").value.ptr)[0], 1.0);
  CvPrimitiveDestroy(direct);
  run("CvPrimitiveDestroy p\nCvPrimitiveDestroy q\n");
}

} // namespace

// The arguments of the diagnostics with this number.
std::vector<std::vector<CtNat32>> all_arguments(CtInt32 number) {
  // Keeps one list for each matching diagnostic, with all its arguments. A diagnostic without
  // arguments gives an empty list, so the size of the result is the number posted.
  std::vector<std::vector<CtNat32>> found;
  for (const Posted &p : log().diagnostics)
    if (p.number == number) {
      found.emplace_back();
      for (const CtData &a : p.args) found.back().push_back(a.value.n32);
    }
  return found;
}

TEST_F(RegApiTest, PropertyArraysMustHoldEveryVertex) {
  // Three points (9 floats) where the counts name more vertices: a
  // polygon of 1000, a mesh whose largest index is 1000 (1001 vertices),
  // the same without loop counts, a line of 4 and a line set reaching 5.
  const char *tri = "[ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]";
  // Values needed are vertices times three floats for property 1025: the line set reaches index 4,
  // so it has 5 vertices and needs 15 floats where 6 are given. The mesh reports argument 7 and
  // the old mesh 6 because the old form has no loop counts.
  struct Case {
    std::string statement;
    std::vector<CtNat32> report; // argument, values, vertices, values needed
  } cases[] = {
      {std::string("r = CvPrimitiveCreatePolygon 1000 1 ") + tri, {4, 9, 1000, 3000}},
      {std::string("r = CvPrimitiveCreateMesh 1 [ ] [ 3 ] [ 0 1 1000 ] 1 ") + tri,
       {7, 9, 1001, 3003}},
      {std::string("r = CvPrimitiveCreateMeshOld 1 [ 3 ] [ 0 1 1000 ] 1 ") + tri,
       {6, 9, 1001, 3003}},
      {"r = CvPrimitiveCreatePolyLine 4 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 ]", {4, 9, 4, 12}},
      {"r = CvPrimitiveCreatePolyLineSet 1 [ 2 ] [ 0 4 ] 1 [ 1025 ] [ 0 0 0 1 0 0 ]",
       {6, 6, 5, 15}},
  };
  for (const Case &c : cases) {
    clear_log();
    run(c.statement + "\n");
    EXPECT_EQ(all_arguments(651), std::vector<std::vector<CtNat32>>{c.report}) << c.statement;
    EXPECT_EQ(value("r").value.ptr, nullptr) << c.statement;
  }
  // Longer arrays than the vertices need are read as far as they go.
  clear_log();
  // Three vertices need 9 of the 12 floats and the last three are ignored. This differs from the
  // B-spline edge points, where a surplus is refused.
  run("r = CvPrimitiveCreatePolygon 3 1 [ 1025 ] [ 0 0 0 1 0 0 0 1 0 7 7 7 ]\n");
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_NE(value("r").value.ptr, nullptr);
}

TEST_F(RegApiTest, ArraysOfAFixedSizeMustBeWhole) {
  // A matrix given as a list of two: the call is refused before it could
  // write sixteen doubles.
  run("CtDouble[2] two\ntwo = [ 1 2 ]\ns = CvMatrixSetZero two\n"
      "v = CvViewCreate\nt = CvViewSetMatrices v &two &two\n");
  EXPECT_EQ(arguments(509), v({1}));
  EXPECT_EQ(value("s").value.n32, CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(all_arguments(281).size(), 1u); // &two reaches two doubles, not sixteen
  // Whole arrays pass.
  clear_log();
  run("CtMatrix m\nm = [ 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 ]\ns = CvMatrixSetZero m\n");
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_EQ(value("s").value.n32, 0u);
  // Element 5 held 6 before the call, so a zero here shows that the function wrote into the
  // script's own array and not into a copy.
  EXPECT_EQ(((CtDouble *)value("m").value.array.elements)[5], 0.0);
}

TEST_F(RegApiTest, PointersWrittenAsNumbersMustNameAKnownObject) {
  // A mistyped name is no number (291, no such variable); a number that
  // names nothing is refused (650).
  run("v1 = CvViewCreate\nCvViewSet v2\nCtView w\nw = 0x10\n");
  // One report from each mistake: v2 does not exist, which also causes the skipped call, and 0x10
  // is the number that names no object.
  EXPECT_EQ(all_arguments(291).size(), 1u);
  EXPECT_EQ(all_arguments(650).size(), 1u);
  EXPECT_EQ(all_arguments(282).size(), 1u); // the call is skipped
  // The view handed out, written as its number, is taken.
  char text[64];
  // The address differs from run to run, so the statement has to be composed here from the handle
  // the script received.
  snprintf(text, sizeof text, "CvViewSet 0x%llx\n",
           (unsigned long long)(uintptr_t)value("v1").value.ptr);
  clear_log();
  run(text);
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_EQ((void *)CvViewGet(), value("v1").value.ptr);
  // So is a stream the start registered, and NULL.
  snprintf(text, sizeof text, "CtGenericPtr g\ng = 0x%llx\ng = NULL\n",
           (unsigned long long)(uintptr_t)value("stderr").value.ptr);
  run(text);
  EXPECT_TRUE(log().diagnostics.empty());
}

TEST_F(RegApiTest, DataValuesReachThePropertySetters) {
  run("t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\nD = CvDataCreate\n"
      "CvDataSetNat32 D 5\na = CvPrimitiveSetProperty t CV_PROP_PRIM_NU D\n"
      "CvDataSetNat32Array D [ 9 ]\nb = CvPrimitiveSetProperty t CV_PROP_PRIM_NV D\n"
      "CtNat32[1] seven\nseven = [ 7 ]\nE = CvDataCreate\nCvDataSetGenericPtr E seven\n"
      "c = CvPrimitiveSetProperty t CV_PROP_PRIM_NU E\n");
  // Three ways to fill the data: a single number, an array literal and a pointer to a script
  // array. NU is set to 5 and later to 7, so reading 7 below shows that the last form took effect.
  EXPECT_TRUE(log().diagnostics.empty());
  for (const char *name : {"a", "b", "c"}) EXPECT_EQ(value(name).value.n32, 0u) << name;
  // Property values come back as a pointer to the number. A null pointer reads as 0, which differs
  // from each value expected here.
  auto nat = [](CtProp p) {
    CtData out = {};
    EXPECT_EQ(CvPrimitiveGetProperty((CtPrim)value("t").value.ptr, p, &out), 0u);
    return out.value.ptr ? *(const CtNat32 *)out.value.ptr : 0u;
  };
  EXPECT_EQ(nat(CV_PROP_PRIM_NU), 7u);
  EXPECT_EQ(nat(CV_PROP_PRIM_NV), 9u);
  // Data that offers fewer bytes than the property takes, or a handle,
  // is refused and the property kept.
  run("CvDataSetNat32 D 4\nd = CvPrimitiveSetProperty t CV_PROP_PRIM_BOUNDS D\n"
      "CvDataSetGenericPtr D t\ne = CvPrimitiveSetProperty t CV_PROP_PRIM_NU D\n");
  // One refusal for d, where a single number is too small for the bounds, and one for e, where the
  // data holds the handle of the torus itself.
  EXPECT_EQ(all_arguments(652).size(), 2u);
  for (const char *name : {"d", "e"})
    EXPECT_EQ(value(name).value.n32, CV_STATUS_ERROR_ARGUMENT) << name;
  EXPECT_EQ(nat(CV_PROP_PRIM_NU), 7u);
}

} // namespace cvtest
