// cvshell interrupted as a user at a terminal interrupts it: SIGINT at
// several points of a script that builds the example scene and ray-traces
// it (2000 x 1500) into a TIFF file, then opens a marker file. The shell
// posts the interruption, runs no statement after it, exits with 130, and
// leaves no TIFF file that looks whole; a run the signal reached only after
// its render may end 0, and then its picture is whole. SIGTERM and SIGHUP
// stop it the same way (exit 143 and 129), and no file driver leaves the
// interrupted picture in its file. A long statement that is no render (a
// large array printed) and a binary command file's calls hear them too, and
// so does a call the shell waits in: the open of a FIFO, a print into a
// pipe no one reads, the read of a script no one writes on, one long
// image read, also when the signal comes just before the call waits.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "shell_run.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The example script, larger, ray-traced, with a marker file opened after
// the render; `driver` replaces the TIFF driver and `image` its file, and
// `also` goes after the driver's file is set.
void write_script(const fs::path &to, const std::string &driver = "cvdrvtif",
                  const std::string &image = "scene.tif", const std::string &also = "") {
  std::string script = read_text(SCENE_SCRIPT);
  script = std::regex_replace(script, std::regex("scene\\.tif"), image);
  script = std::regex_replace(script, std::regex("cvdrvtif"), driver);
  script = std::regex_replace(script, std::regex("CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"),
                              "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n" + also);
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

// Runs cvshell on the script in dir with the ending signals in their
// default handling (SIGINT ignored, as a shell starts a job in the
// background, when `background`), sends `signal` once `ready` holds (asked
// every millisecond after the shell listed its modules, while it runs), and
// waits.
Outcome signal_when(const fs::path &dir, int signal, const std::function<bool()> &ready,
                    bool background = false) {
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
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = {CVSHELL, "scene.cv"};
  if (background) args = {"/bin/sh", "-c", "trap '' INT; exec \"$0\" scene.cv", CVSHELL};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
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
  int status = 0;
  bool ended = false;
  while (!ready() && !(ended = waitpid(pid, &status, WNOHANG) == pid))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!ended) kill(pid, signal);
  while (read(out[0], buffer, sizeof buffer) > 0) {}
  close(out[0]);
  if (!ended) waitpid(pid, &status, 0);
  o.exited = WIFEXITED(status);
  o.status = o.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  o.err = read_text(err_path);
  return o;
}

// Runs cvshell on the script in dir and sends SIGINT `delay` after the
// shell listed its modules.
Outcome interrupt_after(const fs::path &dir, std::chrono::milliseconds delay) {
  const auto start = std::chrono::steady_clock::now();
  return signal_when(dir, SIGINT,
                     [&] { return std::chrono::steady_clock::now() - start >= delay; });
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

// A file driver (the name its diagnostics give it, its file's suffix) and
// the signal sent while it writes, with the exit status it gives.
struct DriverSignal {
  const char *driver, *name, *suffix;
  int signal, status;
};

void PrintTo(const DriverSignal &d, std::ostream *out) {
  *out << d.name << ", signal " << d.signal;
}

class ShellSignals : public testing::TestWithParam<DriverSignal> {};

TEST_P(ShellSignals, AnEndingSignalStopsTheScriptAndCutsTheInterruptedPictureOffTheFile) {
  const DriverSignal d = GetParam();
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "shell_signals" /
                       (std::string(d.driver) + "-" + std::to_string(d.signal));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string image = std::string("out") + d.suffix;
  // The render has begun once the driver's file grows. The BMP writer
  // writes nothing before image end: the TIFF driver, enabled beside it,
  // shows the frame has begun.
  const bool at_end = std::string(d.driver) == "cvdrvbmp";
  const std::string witness = at_end ? "witness.tif" : image;
  write_script(dir / "scene.cv", d.driver, image,
               at_end ? "witness = CvFileOpen \"witness.tif\" CV_FILE_WRITE\n"
                        "W = CvDataCreate\nCvDataSetGenericPtr W witness\n"
                        "CvDriverSet cvdrvtif\nCvControlSet CV_CONTROL_DRIVER_FILE W\n"
                        "CvDriverSet cvdrvbmp\nCvDriverEnable cvdrvtif\n"
                      : "");
  const Outcome o = signal_when(dir, d.signal, [&] {
    std::error_code error;
    return fs::file_size(dir / witness, error) > 0 && !error;
  });
  ASSERT_TRUE(o.exited) << o.status;
  EXPECT_EQ(o.status, d.status) << o.err;
  EXPECT_NE(o.err.find("scene.cv was interrupted"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("0501"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(std::string("0631: ") + d.name + " driver: the image was interrupted after"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
  EXPECT_EQ(fs::file_size(dir / image), 0u);
}

TEST(ShellSignals, AJobStartedWithSigintIgnoredIsStoppedBySigterm) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "shell_signals" / "background";
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_script(dir / "scene.cv");
  const Outcome o = signal_when(
      dir, SIGTERM,
      [&] {
        std::error_code error;
        return fs::file_size(dir / "scene.tif", error) > 0 && !error;
      },
      true);
  ASSERT_TRUE(o.exited) << o.status;
  EXPECT_EQ(o.status, 143) << o.err;
  EXPECT_NE(o.err.find("0631: TIFF driver: the image was interrupted after"), std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir / "after.txt"));
  EXPECT_EQ(fs::file_size(dir / "scene.tif"), 0u);
}

// Every file driver, and every ending signal (all three with TIFF).
INSTANTIATE_TEST_SUITE_P(FileDrivers, ShellSignals,
                         testing::Values(DriverSignal{"cvdrvtif", "TIFF", ".tif", SIGINT, 130},
                                         DriverSignal{"cvdrvtif", "TIFF", ".tif", SIGTERM, 143},
                                         DriverSignal{"cvdrvtif", "TIFF", ".tif", SIGHUP, 129},
                                         DriverSignal{"cvdrvtga", "Targa", ".tga", SIGTERM, 143},
                                         DriverSignal{"cvdrvbmp", "BMP", ".bmp", SIGHUP, 129},
                                         DriverSignal{"cvdrvcvi", "CVI", ".cvi", SIGINT, 130},
                                         DriverSignal{"cvdrvps", "PostScript", ".ps", SIGTERM,
                                                      143}),
                         [](const testing::TestParamInfo<DriverSignal> &info) {
                           return std::string(info.param.driver) + "_" +
                                  std::to_string(info.param.signal);
                         });

// A binary command file (signature; byte order, an ignored word, word size
// 4, a result table of 8, the header's end mark) that says "reading" on the
// standard output, reads big.bmp `calls` times and then opens after.txt
// for writing.
std::string binary_reads(int calls) {
  std::string b(
      "\xFE"
      "CVB",
      4);
  const auto word = [&b](std::uint32_t w) { b.append(reinterpret_cast<const char *>(&w), 4); };
  const auto text = [&](const std::string &s) {
    word(std::uint32_t(s.size() + 1));
    b += s;
    b.push_back('\0');
  };
  for (std::uint32_t w : {0x01020304u, 0u, 4u, 8u, 0xFFFFFFFFu}) word(w);
  word(0x1a0008); // CvDriverTextOutput, the current driver
  word(0);
  word(4 + 4 + 9);
  word(0);
  text("reading\n");
  for (int k = 0; k < calls; k++) {
    word(0x1a0011); // CvImageRead
    word(1);
    word(4 + 8);
    text("big.bmp");
  }
  word(0x10059); // CvFileOpen
  word(2);
  word(4 + 10 + 4);
  text("after.txt");
  word(2);
  word(0);
  return b;
}

// A 24-bit bitmap of w x h grey pixels.
void write_bitmap(const fs::path &to, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t row = (w * 3 + 3) & ~3u, size = row * h;
  std::string file = "BM";
  const auto put = [&file](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(char(v >> (8 * i)));
  };
  put(54 + size, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(h, 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(i == 1 ? size : 0, 4);
  file.append(size, '\x80');
  std::ofstream(to, std::ios::binary) << file;
}

// cvshell run on `script` in dir, its standard output read through a
// pipe: `signal` is sent once `said` and `bytes` more have come after the
// module listing, and the pipe is then read to its end (until then the shell
// waits on it once it holds 64 KiB, so the signal always lands while the
// statement still has output to give). *printed: the bytes that came after
// the listing.
Outcome signal_after_output(const fs::path &dir, const std::string &script, int signal,
                            const std::string &said, size_t bytes, size_t *printed) {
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
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = {CVSHELL, script};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  Outcome o;
  *printed = 0;
  if (spawned != 0) {
    close(out[0]);
    return o;
  }
  std::string seen;
  char buffer[4096];
  size_t listed = std::string::npos, at = std::string::npos;
  ssize_t n = 1;
  while ((at == std::string::npos || seen.size() - at < bytes) &&
         (n = read(out[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, size_t(n));
    if (listed == std::string::npos) listed = seen.find("Modules started");
    if (listed != std::string::npos && at == std::string::npos) at = seen.find(said, listed);
  }
  size_t total = seen.size();
  if (n > 0) kill(pid, signal);
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) total += size_t(n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (listed != std::string::npos) *printed = total - listed;
  o.exited = WIFEXITED(status);
  o.status = o.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  o.err = read_text(err_path);
  return o;
}

// A statement or call of a command file that runs long, and the ending
// signal sent while it runs.
struct LongRun {
  const char *name;
  bool binary;
  int signal, status;
};

void PrintTo(const LongRun &r, std::ostream *out) { *out << r.name << ", signal " << r.signal; }

class LongStatements : public testing::TestWithParam<LongRun> {};

// 16 777 216 elements printed: the signal, sent once 256 KiB are out,
// ends the list where it stands (the whole list is 32 MB) and the file
// with it. Ten reads of a 1 500 x 1 500 picture from a binary command
// file: the signal ends the file between two calls. Either way the run
// posts the interruption, runs nothing after it and exits as interrupted.
TEST_P(LongStatements, AnEndingSignalStopsTheStatementAndTheFile) {
  const LongRun r = GetParam();
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "long_statements" /
                       (std::string(r.binary ? "binary-" : "print-") + std::to_string(r.signal));
  fs::remove_all(dir);
  fs::create_directories(dir);
  constexpr std::uintmax_t elements = std::uintmax_t(1) << 24;
  std::string script;
  if (r.binary) {
    write_bitmap(dir / "big.bmp", 1500, 1500);
    script = "reads.cvb";
    std::ofstream(dir / script, std::ios::binary) << binary_reads(10);
  } else {
    script = "print.cv";
    std::ofstream(dir / script)
        << "CtNat8[" << elements
        << "] v\nprint v\nmarker = CvFileOpen \"after.txt\" CV_FILE_WRITE\n";
  }
  size_t printed = 0;
  const Outcome o = signal_after_output(dir, script, r.signal, r.binary ? "reading" : "",
                                        r.binary ? 0 : 1 << 18, &printed);
  ASSERT_TRUE(o.exited) << o.status;
  EXPECT_EQ(o.status, r.status) << o.err;
  EXPECT_NE(o.err.find("0501"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(script), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
  if (!r.binary) {
    EXPECT_LT(printed, 2 * elements) << "the whole list was printed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LongStatements,
    testing::Values(LongRun{"print", false, SIGINT, 130}, LongRun{"print", false, SIGTERM, 143},
                    LongRun{"binary", true, SIGINT, 130}, LongRun{"binary", true, SIGTERM, 143}),
    [](const testing::TestParamInfo<LongRun> &info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.signal);
    });

// A call the shell waits in, and what makes it wait: an open of a FIFO no
// one opens for writing, an open for writing of a FIFO no one opens for
// reading, a print into a pipe no one reads (the test reads the module
// listing and then nothing), the read of a script from a FIFO whose writer
// gave its first line and then nothing more, and one read of a 16 MB CVI
// file whose lines would take minutes to draw.
enum class Wait { fifo_open, fifo_write_open, full_pipe, script_pipe, long_read };

struct Blocked {
  const char *name;
  Wait wait;
  int signal, status;
  int delay_ms; // after the listing ("reading" for the long read, 271828 for the script)
  // When set, the test sends nothing: the signal is raised inside the
  // shell's first call of this kind ("open", "read", "write") that would
  // wait, after every check the shell made before it.
  const char *raised_in = nullptr;
};

void PrintTo(const Blocked &b, std::ostream *out) {
  *out << b.name << ", signal " << b.signal;
  if (b.raised_in)
    *out << " raised inside the " << b.raised_in;
  else
    *out << " after " << b.delay_ms << " ms";
}

// The environment of a shell whose signal is raised inside its call.
std::vector<std::string> raising_environment(const Blocked &b, const fs::path &dir) {
  std::vector<std::string> env;
  std::string preload = RAISE_AT_WAIT, asan = "verify_asan_link_order=0";
  for (char **e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("LD_PRELOAD=", 0) == 0)
      preload += ":" + v.substr(11);
    else if (v.rfind("ASAN_OPTIONS=", 0) == 0)
      asan = v.substr(13) + ":" + asan;
    else
      env.push_back(v);
  }
  env.push_back("LD_PRELOAD=" + preload);
  env.push_back("ASAN_OPTIONS=" + asan);
  env.push_back(std::string("RAISE_AT_WAIT=") + b.raised_in);
  env.push_back("RAISE_AT_WAIT_SIGNAL=" + std::to_string(b.signal));
  env.push_back("RAISE_AT_WAIT_SEEN=" + (dir / "raised").string());
  return env;
}

// A CVI file of `bytes` bytes at least: a 4 096 x 4 096 picture crossed
// corner to corner again and again.
void write_long_cvi(const fs::path &to, size_t bytes) {
  std::string file;
  const auto put = [&file](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) file.push_back(char(v >> s));
  };
  file.push_back(1); // the size
  put(4096);
  put(4096);
  file.push_back(8); // a clear
  while (file.size() < bytes) {
    file.push_back(11); // a line
    for (std::uint32_t v : {0u, 0u, 4095u, 4095u}) put(v);
  }
  std::ofstream(to, std::ios::binary) << file;
}

class BlockedCalls : public testing::TestWithParam<Blocked> {};

// The signal reaches the shell while it waits, or just before the call
// begins to wait: the call returns (or never waits), the run posts the
// interruption, runs nothing after it and exits as interrupted. A shell
// still running 5 s after the signal has not heard it (it is then killed
// and the case fails).
TEST_P(BlockedCalls, AnEndingSignalEndsTheWaitAndTheRun) {
  const Blocked b = GetParam();
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "blocked_calls" /
                       (std::string(b.name) + "-" + std::to_string(b.signal) + "-" +
                        (b.raised_in ? b.raised_in : std::to_string(b.delay_ms)));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string script = b.wait == Wait::script_pipe ? "piped.cv" : "blocked.cv";
  // The writer of the script's FIFO: its first lines are there before the
  // shell opens it (one prints 271828), and nothing more comes.
  int script_writer = -1;
  if (b.wait == Wait::script_pipe) {
    ASSERT_EQ(mkfifo((dir / script).c_str(), 0600), 0);
    script_writer = open((dir / script).c_str(), O_RDWR);
    ASSERT_GE(script_writer, 0);
    const std::string first = "CtInt32 x\nx = 271828\nprint x\nCtInt32 v\n";
    ASSERT_EQ(write(script_writer, first.data(), first.size()), ssize_t(first.size()));
  } else {
    std::ofstream out(dir / script);
    switch (b.wait) {
    case Wait::fifo_open:
      ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
      out << "f = CvFileOpen \"fifo\" CV_FILE_READ\n";
      break;
    case Wait::fifo_write_open:
      ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
      out << "f = CvFileOpen \"fifo\" CV_FILE_WRITE\n";
      break;
    case Wait::script_pipe: break;
    case Wait::full_pipe: out << "CtNat8[16777216] v\nprint v\n"; break;
    case Wait::long_read:
      write_long_cvi(dir / "long.cvi", size_t(16) << 20);
      out << "echo \"reading\"\ni = CvImageRead \"long.cvi\"\n";
      break;
    }
    out << "marker = CvFileOpen \"after.txt\" CV_FILE_WRITE\n";
  }
  int out[2];
  ASSERT_EQ(pipe(out), 0);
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
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = {CVSHELL, script};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  std::vector<char *> env;
  if (b.raised_in) {
    env_text = raising_environment(b, dir);
    for (std::string &e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), b.raised_in ? env.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  ASSERT_EQ(spawned, 0);
  const std::string said = b.wait == Wait::long_read     ? "reading"
                           : b.wait == Wait::script_pipe ? "271828"
                                                         : "Modules started";
  // What the shell says before its wait, within a generous bound.
  std::string seen;
  char buffer[4096];
  ssize_t n = 1;
  const auto said_by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (seen.find(said) == std::string::npos && std::chrono::steady_clock::now() < said_by) {
    pollfd ready = {out[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    if ((n = read(out[0], buffer, sizeof buffer)) <= 0) break;
    seen.append(buffer, size_t(n));
  }
  if (seen.find(said) == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    if (script_writer >= 0) close(script_writer);
  }
  ASSERT_NE(seen.find(said), std::string::npos) << read_text(err_path);
  if (!b.raised_in) {
    std::this_thread::sleep_for(std::chrono::milliseconds(b.delay_ms));
    kill(pid, b.signal);
  }
  // The shell's standard output is read on, except from the pipe it is to
  // wait on.
  const bool drain = b.wait != Wait::full_pipe;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) &&
         std::chrono::steady_clock::now() < deadline) {
    while (drain && read(out[0], buffer, sizeof buffer) > 0) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  if (script_writer >= 0) close(script_writer);
  const std::string err = read_text(err_path);
  if (b.raised_in) {
    EXPECT_TRUE(fs::exists(dir / "raised")) << "no call of the kind waited";
  }
  ASSERT_TRUE(ended) << "still running 5 s after the signal: " << err;
  ASSERT_TRUE(WIFEXITED(status)) << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), b.status) << err;
  EXPECT_NE(err.find(script + " was interrupted"), std::string::npos) << err;
  EXPECT_NE(err.find("501"), std::string::npos) << err;
  EXPECT_EQ(err.find("518"), std::string::npos) << "an interrupted read is no damaged file";
  EXPECT_FALSE(fs::exists(dir / "after.txt")) << "a statement after the interruption ran";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, BlockedCalls,
    testing::Values(Blocked{"fifo_open", Wait::fifo_open, SIGINT, 130, 0},
                    Blocked{"fifo_open", Wait::fifo_open, SIGINT, 130, 200},
                    Blocked{"fifo_open", Wait::fifo_open, SIGTERM, 143, 100},
                    Blocked{"fifo_open", Wait::fifo_open, SIGINT, 130, 0, "open"},
                    Blocked{"fifo_write_open", Wait::fifo_write_open, SIGINT, 130, 0},
                    Blocked{"fifo_write_open", Wait::fifo_write_open, SIGTERM, 143, 200},
                    Blocked{"fifo_write_open", Wait::fifo_write_open, SIGINT, 130, 0, "open"},
                    Blocked{"full_pipe", Wait::full_pipe, SIGINT, 130, 50},
                    Blocked{"full_pipe", Wait::full_pipe, SIGINT, 130, 400},
                    Blocked{"full_pipe", Wait::full_pipe, SIGTERM, 143, 200},
                    Blocked{"full_pipe", Wait::full_pipe, SIGINT, 130, 0, "write"},
                    Blocked{"full_pipe", Wait::full_pipe, SIGTERM, 143, 0, "write"},
                    Blocked{"script_pipe", Wait::script_pipe, SIGINT, 130, 200},
                    Blocked{"script_pipe", Wait::script_pipe, SIGINT, 130, 0, "read"},
                    Blocked{"long_read", Wait::long_read, SIGINT, 130, 0},
                    Blocked{"long_read", Wait::long_read, SIGINT, 130, 300},
                    Blocked{"long_read", Wait::long_read, SIGTERM, 143, 100}),
    [](const testing::TestParamInfo<Blocked> &info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.signal) + "_" +
             (info.param.raised_in ? std::string("in_") + info.param.raised_in
                                   : std::to_string(info.param.delay_ms));
    });

} // namespace
