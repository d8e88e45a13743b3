// The render harness run from a cvshell script stops at the first ending
// signal: a command file of 40 renders (each followed by a line the
// harness prints) signalled at several moments of its first renders (SIGINT
// once or twice, SIGTERM) renders nothing more once the signal is answered,
// the script goes no further and cvshell exits as interrupted; a harness
// blocked reading its next command from standard input (a pipe nobody
// writes) hears the signal too. A run still there 60 s after the signal is
// killed and fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell_run.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What "get render mode" prints after each render, a line of its own.
constexpr char kMarker[] = "\nfull";

// The harness's scene (a lit sphere at 320 x 240, anti-aliased) rendered
// 40 times, each render followed by the marker line.
std::string forty_renders() {
  std::string ha =
      "set resolution 320 240 1 1\n"
      "set view [0 0 10] [0 0 0] [0 1 0] pers 40\n"
      "set clipping 1 30\n"
      "lamp = create light \"point\"\n"
      "set light arg lamp \"location\" [0 0 10]\n"
      "set light list 1 [lamp]\n"
      "ball = create sphere [0 0 0] 1\n"
      "set primitive list 1 [ball]\n"
      "set render mode full\n";
  for (int k = 0; k < 40; k++) ha += "render image y\nget render mode\n";
  return ha + "quit\n";
}

// The cvshell script: the harness on `input` with its renders through the
// TIFF driver into scene.tif, then a marker file opened.
std::string shell_script(const std::string &input) {
  return "image = CvFileOpen \"scene.tif\" CV_FILE_WRITE\n"
         "ADV = CvDataCreate\n"
         "CvDataSetGenericPtr ADV image\n"
         "console = CvDriverGet\n"
         "CvDriverSet cvdrvtif\n"
         "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
         "CvDriverEnable console\n"
         "CvDriverEnable cvdrvtif\n"
         "CvHarnessReadInput \"" +
         input +
         "\"\n"
         "CvFileClose image\n"
         "marker = CvFileOpen \"after.txt\" CV_FILE_WRITE\n";
}

struct Outcome {
  bool exited = false;
  int status = -1;
  std::string out_before; // standard output when the first signal went
  std::string out, err;
};

// Runs cvshell on run.cv in dir, its standard input a pipe this process
// holds open and never writes, and sends `signals` (one after another, 50
// ms apart) once `ready` holds, asked every millisecond with what the
// shell printed so far.
Outcome signal_when(const fs::path &dir, const std::vector<int> &signals,
                    const std::function<bool(const std::string &)> &ready) {
  int out[2], in[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(in), 0);
  const std::string err_path = (dir / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = CVSHELL, script = "run.cv";
  char *argv[] = {program.data(), script.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  close(in[0]);
  Outcome o;
  if (spawned != 0) {
    close(out[0]);
    close(in[1]);
    return o;
  }
  const auto drain = [&](int wait_ms) {
    pollfd p{out[0], POLLIN, 0};
    char buffer[4096];
    if (poll(&p, 1, wait_ms) <= 0) return false;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) return false;
    o.out.append(buffer, size_t(n));
    return true;
  };
  int status = 0;
  bool ended = false;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  while (!ended && !ready(o.out) && Clock::now() < give_up) {
    drain(1);
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  o.out_before = o.out;
  for (size_t k = 0; !ended && k < signals.size(); k++) {
    if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, signals[k]);
  }
  // The guard: a run still there 60 s later is killed.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!ended && Clock::now() < deadline) {
    drain(10);
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  while (drain(0)) {}
  close(out[0]);
  close(in[1]);
  o.exited = WIFEXITED(status);
  o.status = o.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  o.err = read_text(err_path);
  return o;
}

struct Moment {
  const char *name;
  std::vector<int> signals;
  int markers_first; // markers printed before the signals are sent
  int status;
};

void PrintTo(const Moment &m, std::ostream *out) { *out << m.name; }

class HarnessSignals : public testing::TestWithParam<Moment> {};

TEST_P(HarnessSignals, TheFirstSignalEndsTheHarnessAndNothingMoreIsRendered) {
  const Moment m = GetParam();
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "harness_signals" / m.name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "renders.ha") << forty_renders();
  std::ofstream(dir / "run.cv") << shell_script("renders.ha");
  const Outcome o = signal_when(dir, m.signals, [&](const std::string &out) {
    std::error_code error;
    return int(count(out, std::string(kMarker) + "\n")) >= m.markers_first &&
           fs::file_size(dir / "scene.tif", error) > 0 && !error;
  });
  // A second SIGINT that comes once the kernel has stopped, while the
  // shell ends, ends it by its default action: the shells' 130 as well.
  const bool second_ended_it = m.signals.size() > 1 && !o.exited && o.status == -SIGINT;
  if (!second_ended_it) {
    ASSERT_TRUE(o.exited) << o.status << "\n" << o.err;
    EXPECT_EQ(o.status, m.status) << o.err;
    EXPECT_NE(o.err.find("run.cv was interrupted"), std::string::npos) << o.err;
  }
  EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
  const size_t before = count(o.out_before, std::string(kMarker) + "\n");
  const size_t after = count(o.out, std::string(kMarker) + "\n");
  // The render under way when the signal came may end and print its line.
  EXPECT_LE(after, before + 1) << "renders went on after the interrupt";
  EXPECT_LT(after, 40u);
}

INSTANTIATE_TEST_SUITE_P(Moments, HarnessSignals,
                         testing::Values(Moment{"sigint_first_render", {SIGINT}, 0, 130},
                                         Moment{"sigint_third_render", {SIGINT}, 2, 130},
                                         Moment{"two_sigints", {SIGINT, SIGINT}, 1, 130},
                                         Moment{"sigterm", {SIGTERM}, 1, 143}),
                         [](const testing::TestParamInfo<Moment> &info) {
                           return std::string(info.param.name);
                         });

// The harness reading its commands at the console (standard input) with
// none coming: the signal ends the read, and the run, at once.
TEST(HarnessSignals, ABlockedReadOfTheNextCommandHearsTheSignal) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const fs::path dir =
        fs::path(CV_TEST_BUILD_DIR) / "harness_signals" / ("blocked_" + std::to_string(signal));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "run.cv") << shell_script("stdin");
    const Outcome o = signal_when(dir, {signal}, [](const std::string &out) {
      return out.find("harness> ") != std::string::npos;
    });
    ASSERT_TRUE(o.exited) << o.status << "\n" << o.err;
    EXPECT_EQ(o.status, 128 + signal) << o.err;
    EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
  }
}

} // namespace
