// cvshell run on command files that go past what the interpreter and the
// harness accept: a file that runs itself without end, harness handles
// given to commands of another kind, arrays larger than memory, integers
// beyond their type and messages longer than a line. Each ends with a
// numbered diagnostic on standard error, never with a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_run.h"

namespace {

TEST(ShellLimits, AFileThatRunsItselfEndsAtTheNestingDepth) {
  const ShellRun r =
      run_shell("shell_limits_recursion", {{"rec.cv", "echo \"level\"\nsource rec.cv\n"}});
  EXPECT_EQ(r.status, 1) << r.err;
  // The file given to cvshell and 63 more read inside it: 64 in all.
  EXPECT_EQ(count(r.out, "level\n"), 64u);
  EXPECT_EQ(count(r.err,
                  "0621: Command files nest no deeper than 64: \"rec.cv\" is not read and "
                  "the run ends.\n"),
            1u)
      << r.err;
  EXPECT_NE(r.err.find("cvshell: rec.cv could not be run (status 0x2)"), std::string::npos);
}

TEST(ShellLimits, TwoFilesThatRunEachOtherEndAtTheSameDepth) {
  const ShellRun r =
      run_shell("shell_limits_pair", {{"ping.cv", "echo \"ping\"\nsource_on TRUE \"pong.cv\"\n"},
                                      {"pong.cv", "echo \"pong\"\nsource pong.cv\n"}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(count(r.out, "ping\n"), 1u);
  EXPECT_EQ(count(r.out, "pong\n"), 63u);
  EXPECT_EQ(count(r.err, "0621: "), 1u) << r.err;
}

TEST(ShellLimits, NestingWithinTheDepthRunsToTheEnd) {
  const ShellRun r =
      run_shell("shell_limits_shallow", {{"top.cv", "source one.cv\necho \"top done\"\n"},
                                         {"one.cv", "source two.cv\necho \"one done\"\n"},
                                         {"two.cv", "echo \"two\"\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("two\none done\ntop done\n"), std::string::npos) << r.out;
  EXPECT_EQ(count(r.err, "0621: "), 0u);
}

// An assignment from a misspelt function names the word it could not find;
// a literal given to an unknown variable is refused as before, and the
// statements after both run.
TEST(ShellLimits, AnAssignmentFromAnUnknownNameNamesIt) {
  const ShellRun r = run_shell("shell_limits_unknown_name", {{"names.cv",
                                                              "x = CvFloatSubtrct 5 2\n"
                                                              "y = 3\n"
                                                              "w = _no_such_name\n"
                                                              "z = CvFloatSubtract 5 2\n"
                                                              "print z\n"}});
  EXPECT_EQ(count(r.err,
                  "0640: Assignment to unknown variable \"x\": \"CvFloatSubtrct\" is no "
                  "function, variable or constant.\n"),
            1u)
      << r.err;
  EXPECT_EQ(count(r.err, "0640: Assignment to unknown variable \"w\": \"_no_such_name\""), 1u)
      << r.err;
  EXPECT_EQ(count(r.err, "0291: Assignment to unknown variable \"y\".\n"), 1u) << r.err;
  EXPECT_EQ(count(r.err, "0291: "), 1u) << r.err;
  EXPECT_NE(r.out.find("\n3\n"), std::string::npos) << r.out;
}

// Each wrong handle is refused with 622 and the command calls nothing; the
// objects stay usable by the commands of their own kind.
TEST(ShellLimits, HarnessHandlesOfTheWrongKindAreRefused) {
  const ShellRun r =
      run_shell("shell_limits_handles", {{"kinds.cv", "CvHarnessReadInput \"kinds.ha\"\n"},
                                         {"kinds.ha",
                                          "x = create transform\n"
                                          "delete state x\n"
                                          "translation transform x [1 2 3]\n"
                                          "ball = create sphere [0 0 0] 1\n"
                                          "get light args ball\n"
                                          "lamp = create light \"point\"\n"
                                          "get background args lamp\n"
                                          "set primitive transform ball lamp\n"
                                          "set light list 2 [lamp ball]\n"
                                          "set primitive transform ball x\n"
                                          "get light args lamp\n"
                                          "delete transform x\n"
                                          "delete light lamp\n"
                                          "delete primitive ball\n"
                                          "quit\n"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const char *refusals[] = {
      "0622: Handle 0 stands for a transform: a state handle is wanted.\n",
      "0622: Handle 1 stands for a primitive: a light handle is wanted.\n",
      "0622: Handle 2 stands for a light: a background handle is wanted.\n",
      "0622: Handle 2 stands for a light: a transform handle is wanted.\n",
      "0622: Handle 1 stands for a primitive: a shader handle is wanted.\n",
  };
  size_t at = 0;
  for (const char *refusal : refusals) {
    const size_t found = r.err.find(refusal, at);
    EXPECT_NE(found, std::string::npos) << refusal << r.err;
    if (found != std::string::npos) at = found + 1;
  }
  EXPECT_EQ(count(r.err, "0622: "), 5u) << r.err;
  // The light's own table is printed once, for its own kind's command.
  EXPECT_EQ(count(r.out, "\"point\"\n"), 1u) << r.out;
}

// A -c statement that runs a file reads it as a command file does, past
// the first buffer's length and through a file it runs itself; one past
// the nesting depth fails the statement.
TEST(ShellLimits, AStatementRunsCommandFilesUpToTheNestingDepth) {
  const std::string long_text(3000, 'w');
  const Files files = {{"one.cv", "echo \"one\"\nsource two.cv\necho \"one done\"\n"},
                       {"two.cv", "echo \"" + long_text + "\"\nexit\necho \"not reached\"\n"},
                       {"rec.cv", "echo \"level\"\nsource rec.cv\n"}};
  ShellRun r = run_shell_with("shell_limits_statement", files, "-c 'source one.cv'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("one\n" + long_text + "\none done\n"), std::string::npos) << r.out;
  EXPECT_EQ(count(r.out, "not reached"), 0u);

  // The statement's own level and 63 files: 64 in all.
  for (const char *statement : {"-c 'source rec.cv'", "-c 'source_on TRUE \"rec.cv\"'"}) {
    r = run_shell_with("shell_limits_statement", files, statement);
    EXPECT_EQ(r.status, 1) << statement << r.err;
    EXPECT_EQ(count(r.out, "level\n"), 63u) << statement;
    EXPECT_EQ(count(r.err, "0621: "), 1u) << statement << r.err;
    EXPECT_NE(r.err.find("cvshell: the statement failed\n"), std::string::npos) << statement;
  }
}

// An array declaration that memory cannot hold is refused with 620 at
// once and declares nothing; one that fits starts as zeros.
TEST(ShellLimits, AnArrayMemoryCannotHoldIsRefused) {
  // 4 000 000 000 bounds of 24 bytes: 96 GB.
  const ShellRun r = run_shell("shell_limits_array", {{"array.cv",
                                                       "CtBounds[4000000000] huge\n"
                                                       "print huge\n"
                                                       "CtNat32[3] small\n"
                                                       "print small\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("0279: At line 1 of array.cv\n"
                       "0620: List of 4000000000 elements: no memory to read it.\n"
                       "0279: At line 2 of array.cv\n"
                       "0286: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("\n[0 0 0]\n"), std::string::npos) << r.out;
}

// The arrays a script holds take 1 GiB together at most: copies of a 1 GiB
// array, or a second large array beside one, are refused with 620 before
// anything is copied, and the file goes on; an array declared again, or
// given up for a small one, leaves its room to the next. (The arrays are
// declared, never written: the system's zeroed pages cost no memory.)
TEST(ShellLimits, TheArraysAScriptHoldsAreBoundedTogether) {
  const struct {
    const char *name, *script;
    std::vector<int> refused; // the lines refused with 620
  } cases[] = {
      {"copies of a 1 GiB array", "CtNat8[1073741824] a\nb = a\nc = a\n", {2, 3}},
      {"two arrays of 600 MB", "CtNat8[629145600] a\nCtNat32[157286400] b\n", {2}},
      {"a 1 GiB array declared again", "CtNat8[1073741824] a\nCtNat8[1073741824] a\n", {}},
      {"a 1 GiB array given up",
       "CtNat8[1073741824] a\nCtNat8[1] a\nCtNat8[1073741822] b\nc = a\n",
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ShellRun r = run_shell_with(
        "shell_limits_total", {{"total.cv", std::string(c.script) + "echo \"end\"\n"}}, "total.cv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("end\n")) << r.out.substr(0, 400);
    EXPECT_EQ(count(r.err, "0620: "), c.refused.size()) << r.err;
    for (int line : c.refused)
      EXPECT_NE(r.err.find("0279: At line " + std::to_string(line) + " of total.cv\n0620: "),
                std::string::npos)
          << r.err;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define CV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_TEST_SANITIZED 1
#endif
#endif

// Under an address-space limit every array the language makes is refused
// with 620 when memory cannot hold it: a 16 GB declaration (the statement
// fails and the shell stops cleanly), and the copy an assignment makes of
// a 200 MB array under a limit of 400 MB (the file goes on).
TEST(ShellLimits, AnArrayPastTheAddressSpaceLimitIsRefused) {
#ifdef CV_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#else
  const ShellRun r =
      run_shell_with("shell_limits_address_space", {}, "-c 'CtNat32[4000000000] v'", "-v 4000000");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\n0620: List of 4000000000 elements: no memory to read it.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("cvshell: the statement failed\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(id 1) terminated."), std::string::npos) << r.err;

  const struct {
    const char *name, *script, *refusal;
  } files[] = {
      {"copy", "CtInt32[50000000] a\nb = a\nprint b\n",
       "0279: At line 2 of arrays.cv\n0620: List of 50000000 elements: no memory to read it.\n"},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const ShellRun run = run_shell_with("shell_limits_address_space",
                                        {{"arrays.cv", std::string(f.script) + "echo \"end\"\n"}},
                                        "arrays.cv", "-v 400000");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(f.refusal), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.ends_with("end\n")) << run.out.substr(0, 400);
  }
#endif
}

// A value that is no array of the target's shape is not stored in an
// array: the place of its count and elements keeps them, so that a copy
// or a print afterwards reads what the array holds (each once took its
// count from a pointer's or a number's bits and asked for gigabytes).
TEST(ShellLimits, AnArrayTakesOnlyAnArrayOfItsShape) {
  const struct {
    const char *name, *script, *shown;
  } cases[] = {
      {"address_of_array", "CtDouble[2] a\na = [ 1 2 ]\nCtDouble[3] b\na = &b\nc = a\nprint c\n",
       "[1 2]\n"},
      {"address_of_value", "CtDouble[2] a\nCtDouble x\na = &x\nc = a\nprint c\n", "[0 0]\n"},
      {"number_into_matrix", "CtMatrix m\nm = 1.1\nn = m\nprint n\nCvMatrixSetZero 1.1\n",
       "[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0]\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ShellRun r = run_shell_with(
        "shell_limits_shape", {{"shape.cv", std::string(c.script) + "echo \"end\"\n"}}, "shape.cv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(std::string(c.shown) + "end\n")) << r.out.substr(0, 400);
    EXPECT_NE(r.err.find("0280: "), std::string::npos) << r.err;
  }
}

// Integer literals beyond their type are refused with 660, once each, in
// assignments, list elements and arguments; the bounds themselves read.
TEST(ShellLimits, IntegerLiteralsBeyondTheirTypeAreRefused) {
  const ShellRun r = run_shell("shell_limits_integers", {{"numbers.cv",
                                                          "CtInt32 i\n"
                                                          "i = 99999999999999999999\n"
                                                          "print i\n"
                                                          "i = -2147483648\n"
                                                          "print i\n"
                                                          "i = 2147483648\n"
                                                          "print i\n"
                                                          "CtNat32 n\n"
                                                          "n = 4294967295\n"
                                                          "n = 4294967296\n"
                                                          "print n\n"
                                                          "CtNat8 b\n"
                                                          "b = 256\n"
                                                          "b = 255\n"
                                                          "print b\n"
                                                          "CtInt32[2] l\n"
                                                          "l = [1 -3000000000]\n"
                                                          "CtProp p\n"
                                                          "p = 99999999999\n"
                                                          "D = CvDataCreate\n"
                                                          "CvDataSetNat32 D 7\n"
                                                          "CvDataSetNat32 D 4294967296\n"
                                                          "got = CvDataGetNat32 D\n"
                                                          "print got\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n0\n-2147483648\n-2147483648\n4294967295\n255\n7\n"), std::string::npos)
      << r.out;
  const char *const int32 = "-2147483648 to 2147483647", *const nat32 = "0 to 4294967295";
  const std::pair<int, std::string> refused[] = {
      {2, std::string("99999999999999999999 lies outside ") + int32},
      {6, std::string("2147483648 lies outside ") + int32},
      {10, std::string("4294967296 lies outside ") + nat32},
      {13, "256 lies outside 0 to 255"},
      {17, std::string("-3000000000 lies outside ") + int32},
      {19, std::string("99999999999 lies outside ") + nat32},
      {22, std::string("4294967296 lies outside ") + nat32},
  };
  size_t at = 0;
  for (const auto &[line, text] : refused) {
    const std::string posted = "0279: At line " + std::to_string(line) +
                               " of numbers.cv\n0660: Integer literal " + text +
                               ": it is not read.\n";
    const size_t found = r.err.find(posted, at);
    EXPECT_NE(found, std::string::npos) << posted << r.err;
    if (found != std::string::npos) at = found + 1;
  }
  EXPECT_EQ(count(r.err, "0660: "), std::size(refused)) << r.err;
  EXPECT_NE(r.err.find("0297: List element 2 cannot be read: -3000000000\n"), std::string::npos);
  EXPECT_NE(r.err.find("0282: CvDataSetNat32: argument 2 cannot be read: 4294967296\n"),
            std::string::npos);
}

// A message longer than a line is cut and keeps its line end: the next
// message starts a line of its own.
TEST(ShellLimits, ALongMessageKeepsItsLineEnd) {
  const std::string z(300, 'z'), y(300, 'y');
  const ShellRun r = run_shell("shell_limits_long_message",
                               {{"long.cv", "print " + z + "\nprint " + y + "\necho \"after\"\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
  // "0286: Cannot print \"" and as many z's as fit in 254 characters,
  // then the line end.
  const std::string head = "0286: Cannot print \"";
  EXPECT_NE(
      r.err.find(head + std::string(254 - head.size(), 'z') + "\n0279: At line 2 of long.cv\n" +
                 head + std::string(254 - head.size(), 'y') + "\n"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("after\n"), std::string::npos);
}

} // namespace
