// cvshell run as a process (shell_run.h).
#include "shell_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Runs cvshell through a generated shell script in an emptied folder and collects its exit status
// and both output streams. run_shell_with writes the command files and run.sh, runs that with sh,
// then reads the streams back through read_text; run_shell passes it the first file's name, so its
// list must not be empty.
std::string read_text(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

ShellRun run_shell_with(const char *name, Files files, const std::string &arguments,
                        const std::string &ulimits) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto &[file, text] : files) std::ofstream(dir / file) << text;
  // The limits are set in the shell that cvshell inherits them from; if one is refused, cvshell
  // never starts.
  const std::string script = "ulimit -n 1024 && " +
                             (ulimits.empty() ? "" : "ulimit " + ulimits + " && ") + "cd '" +
                             dir.string() + "' && timeout -s KILL 120 '" + CVSHELL + "' " +
                             arguments + " > out.txt 2> err.txt";
  std::ofstream(dir / "run.sh") << script << "\n";
  const int raw = std::system(("sh '" + (dir / "run.sh").string() + "'").c_str());
  ShellRun r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_text(dir / "out.txt");
  r.err = read_text(dir / "err.txt");
  return r;
}

ShellRun run_shell(const char *name, Files files) {
  return run_shell_with(name, files, files.begin()->first);
}
