// cvshell run on command files whose values lie: data objects read as
// another type than they hold, and data given an array of a new length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  script += "E = CvDataCreate\nCvDataSetNat32Array E [ 9 ]\n"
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

} // namespace
