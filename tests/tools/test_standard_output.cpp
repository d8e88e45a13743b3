// Every program a user runs (build/programs.txt), its standard output a
// full device, a file on a full disk or closed (>&-): what it prints is
// lost, so it exits 1 and says so with the system's reason on standard
// error; into a plain file the same run prints its text and exits 0. The runs are each
// program's --help, and a cvshell run that does its work.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/host/small_disk.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The runs: each program's --help, and cvshell running a statement.
std::vector<std::vector<std::string>> runs() {
  std::vector<std::vector<std::string>> all;
  std::ifstream list(PROGRAMS_LIST);
  for (std::string program; std::getline(list, program);)
    if (!program.empty()) all.push_back({program, "--help"});
  all.push_back({CVSHELL, "-c", "print 7"});
  return all;
}

struct Ran {
  int status = -1;
  std::string err;
};

// The run with standard output into `out` (closed when empty), standard
// error into a file.
Ran run(const std::vector<std::string> &args, const std::string &out, const fs::path &dir) {
  std::string command;
  for (const std::string &arg : args) command += "'" + arg + "' ";
  const fs::path err = dir / "err.txt";
  command += (out.empty() ? ">&- 2> '" : "> '" + out + "' 2> '") + err.string() + "' < /dev/null";
  const int raw = std::system(command.c_str());
  Ran r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.err = text_of(err);
  return r;
}

TEST(StandardOutput, EveryProgramFailsWhenWhatItPrintsIsLost) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "standard_output";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A full device of the test's own as root (a node of the system's full
  // device), else the system's.
  std::string full = "/dev/full";
  if (geteuid() == 0) {
    full = (dir / "full").string();
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
  }
  const emberline_test::SmallDisk disk((dir / "disk").string(), 64 << 10);
  std::vector<std::string> lost = {full, ""};
  if (disk.Mounted()) {
    disk.FillBut(0);
    lost.push_back(disk.Path() + "/out.txt");
  }
  const std::vector<std::vector<std::string>> all = runs();
  ASSERT_GT(all.size(), 20u) << PROGRAMS_LIST;
  for (const std::vector<std::string> &args : all) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const std::string name = fs::path(args[0]).filename().string();
    for (const std::string &out : lost) {
      SCOPED_TRACE(out.empty() ? "closed" : out);
      const Ran r = run(args, out, dir);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(name + ": cannot write standard output: " +
                           (out.empty() ? "Bad file descriptor\n" : "No space left on device\n")),
                std::string::npos)
          << r.err;
    }
    const Ran plain = run(args, (dir / "plain.txt").string(), dir);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_GT(fs::file_size(dir / "plain.txt"), 20u);
    EXPECT_EQ(plain.err.find("standard output"), std::string::npos) << plain.err;
  }
}

} // namespace
