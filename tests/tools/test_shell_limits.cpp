// cvshell run on command files that go past what the interpreter and the
// harness accept: a file that runs itself without end, and harness handles
// given to commands of another kind. Each ends with a numbered diagnostic
// on standard error, never with a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int status = -1; // the exit status, or -1 when cvshell did not exit
  std::string out, err;
};

std::string read_text(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Writes the files into a fresh folder of that name and runs cvshell on
// the first there, with at most 1024 open files.
ShellRun run_shell(const char *name,
                   std::initializer_list<std::pair<const char *, const char *>> files) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto &[file, text] : files) std::ofstream(dir / file) << text;
  const std::string command = "ulimit -n 1024 && cd '" + dir.string() + "' && '" CVSHELL "' " +
                              files.begin()->first + " > out.txt 2> err.txt";
  const int raw = std::system(("sh -c \"" + command + "\"").c_str());
  ShellRun r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_text(dir / "out.txt");
  r.err = read_text(dir / "err.txt");
  return r;
}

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

} // namespace
