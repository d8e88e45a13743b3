// cvshell interrupted as a user at a terminal interrupts it: SIGINT at
// several points of a script that builds the example scene and ray-traces
// it (2000 x 1500) into a TIFF file, then opens a marker file. The shell
// posts the interruption, runs no statement after it, exits with 130, and
// leaves no TIFF file that looks whole; a run the signal reached only after
// its render may end 0, and then its picture is whole.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "shell_run.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The example script, larger, ray-traced, with a marker file opened after
// the render.
void write_script(const fs::path &to) {
  std::string script = read_text(SCENE_SCRIPT);
  script = std::regex_replace(script, std::regex("CvViewSetResolution v 64 48 1"),
                              "CvViewSetResolution v 2000 1500 1");
  script = std::regex_replace(script, std::regex("CvExecute CV_EXECUTE_REN_FULL"),
                              "CvExecute CV_EXECUTE_REN_RTFULL");
  script =
      std::regex_replace(script, std::regex("CvFileClose image\n"),
                         "CvFileClose image\nmarker = CvFileOpen \"after.txt\" CV_FILE_WRITE\n");
  std::ofstream(to) << script;
}

struct Outcome {
  bool exited = false;
  int status = -1;
  std::string err;
};

// Runs cvshell on the script in dir with SIGINT in its default handling,
// sends SIGINT `delay` after the shell listed its modules, and waits.
Outcome interrupt_after(const fs::path &dir, std::chrono::milliseconds delay) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const std::string err_path = (dir / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = CVSHELL, script = "scene.cv";
  char *argv[] = {program.data(), script.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, CVSHELL, &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  Outcome o;
  if (spawned != 0) {
    close(out[0]);
    return o;
  }
  // The module listing ends with the kernel started and its handler in place.
  std::string seen;
  char buffer[4096];
  while (seen.find("Modules started") == std::string::npos) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, size_t(n));
  }
  std::this_thread::sleep_for(delay);
  kill(pid, SIGINT);
  while (read(out[0], buffer, sizeof buffer) > 0) {}
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.exited = WIFEXITED(status);
  o.status = o.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  o.err = read_text(err_path);
  return o;
}

// True when libtiff reads the whole picture: every strip has its bytes.
bool whole_tiff(const fs::path &path) {
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return false;
  bool whole = TIFFNumberOfStrips(t) == 1500;
  uint64_t *counts = nullptr;
  if (whole && TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts)
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); s++) whole = whole && counts[s] > 0;
  TIFFClose(t);
  return whole;
}

TEST(ShellInterrupt, ASignalStopsTheScriptExits130AndLeavesNoWholeLookingPicture) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "shell_interrupt";
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_script(dir / "scene.cv");
  size_t interrupted = 0;
  for (int ms : {0, 150, 600}) {
    SCOPED_TRACE("SIGINT " + std::to_string(ms) + " ms after the start");
    fs::remove(dir / "scene.tif");
    fs::remove(dir / "after.txt");
    const Outcome o = interrupt_after(dir, std::chrono::milliseconds(ms));
    ASSERT_TRUE(o.exited) << o.status;
    if (o.status == 0) {
      // The signal came after the render: the picture is whole.
      EXPECT_TRUE(fs::exists(dir / "after.txt"));
      EXPECT_TRUE(whole_tiff(dir / "scene.tif"));
      continue;
    }
    interrupted++;
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_NE(o.err.find("was interrupted"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("501"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
    if (fs::exists(dir / "scene.tif")) {
      EXPECT_EQ(fs::file_size(dir / "scene.tif"), 0u);
    }
  }
  // The render takes seconds: the signals land before it ends.
  EXPECT_EQ(interrupted, 3u);
}

} // namespace
