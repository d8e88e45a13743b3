// How a cvshell run ends when a script asked for something that was not
// done: each row is a script (and the files beside it) run as a person
// runs it, the exit status it must end with, what it must say on standard
// error or print, and what it must not say. A row that does everything it
// asked ends 0; a render that left out what it could not facet, a harness
// file that could not be read or ran past its nesting, a control that was
// not kept, an image format written into a file it cannot go back over,
// all end 1 and say why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// A 32 x 24 view of a sphere and a cylinder side by side, with the facet
// budget set to `budget` surface vertices (0: left as it is).
std::string surfaces(unsigned budget) {
  std::string s = "ADV = CvDataCreate\n";
  if (budget)
    s += "CvDataSetNat32 ADV " + std::to_string(budget) +
         "\nCvControlSet CV_CONTROL_FACET_BUDGET ADV\n";
  return s +
         "v = CvViewCreate\nCvViewSet v\nCvViewSetResolution v 32 24 1\n"
         "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
         "CvViewSetClipping v 1 30\n"
         "ball = CvPrimitiveCreateSphere [ -1.5 0 0 ] 1\n"
         "can = CvPrimitiveCreateCylinder [ 1.5 -1 0 ] [ 1.5 1 0 ] 1\n"
         "scene = CvPrimitiveListCreate 2 [ ball can ]\nCvPrimitiveListSet scene\n";
}

// A harness run of scene.ha from the script.
const char kHarness[] = "CvHarnessReadInput \"scene.ha\"\n";

struct Row {
  const char *name;
  std::vector<std::pair<const char *, std::string>> files; // the first is run
  int status;
  std::vector<std::string> said;   // each on standard error or output, once
  std::vector<std::string> unsaid; // on neither
};

std::vector<Row> rows() {
  return {
      // A render that leaves out primitives it could not facet fails.
      {"facet_budget_render",
       {{"run.cv", surfaces(50) + "CvExecute CV_EXECUTE_REN_FULL\n"}},
       1,
       {"0610: Faceting of primitive"},
       {}},
      {"facet_budget_hidden_line",
       {{"run.cv", surfaces(50) + "CvExecute CV_EXECUTE_REN_HIDDEN_LINE\n"}},
       1,
       {"0610: Faceting of primitive"},
       {}},
      {"facet_budget_ray_trace",
       {{"run.cv", surfaces(50) + "CvExecute CV_EXECUTE_REN_RTPREVIEW\n"}},
       1,
       {"0610: Faceting of primitive"},
       {}},
      {"facet_within_budget",
       {{"run.cv", surfaces(0) + "CvExecute CV_EXECUTE_REN_FULL\n"}},
       0,
       {},
       {"0610"}},
      // The harness: a file it cannot read or nests too deep fails the run.
      {"harness_missing_file",
       {{"run.cv", "CvHarnessReadInput \"no-such-file.ha\"\n"}},
       1,
       {"no-such-file.ha: cannot open for reading"},
       {}},
      {"harness_includes_itself",
       {{"run.cv", kHarness}, {"scene.ha", "source scene.ha\n"}},
       1,
       {"FATAL ERROR: max file depth exceeded"},
       {}},
      {"harness_sources_missing_file",
       {{"run.cv", kHarness}, {"scene.ha", "source no-such-file.ha\nget resolution\n"}},
       1,
       {"no-such-file.ha: cannot open for reading"},
       {}},
      {"harness_folder",
       {{"run.cv", "CvHarnessReadInput \".\"\n"}},
       1,
       {".: cannot be read: it is a folder"},
       {"0634"}},
      {"harness_sources_folder",
       {{"run.cv", kHarness}, {"scene.ha", "source .\n"}},
       1,
       {".: cannot be read: it is a folder"},
       {"0634"}},
      // A hyphenated name is one name: the file sourced sets the resolution.
      {"harness_sources_hyphenated_name",
       {{"run.cv", kHarness},
        {"scene.ha", "source my-scene.ha\nget resolution\n"},
        {"my-scene.ha", "set resolution 48 36 1 1\n"}},
       0,
       {"48 36"},
       {"cannot open"}},
      // The old API's control variables: one no module keeps is refused.
      {"harness_control_nobody_keeps",
       {{"run.cv", kHarness}, {"scene.ha", "set control variable hiddenl 3\n"}},
       1,
       {"0104: CvSetControlVariable: control 0x3e8"},
       {}},
      {"harness_control_kept",
       {{"run.cv", kHarness},
        {"scene.ha", "set control variable octtreed 6\nget control variable octtreed\n"}},
       0,
       {"\n6\n"},
       {"0104"}},
  };
}

TEST(ShellExits, EachRunEndsAsWhatItAskedWasDone) {
  for (const Row &r : rows()) {
    SCOPED_TRACE(r.name);
    const std::string name = std::string("shell_exits_") + r.name;
    ShellRun run;
    switch (r.files.size()) {
    case 1: run = run_shell(name.c_str(), {r.files[0]}); break;
    case 2: run = run_shell(name.c_str(), {r.files[0], r.files[1]}); break;
    default: run = run_shell(name.c_str(), {r.files[0], r.files[1], r.files[2]}); break;
    }
    EXPECT_EQ(run.status, r.status) << run.err;
    const std::string both = run.out + run.err;
    for (const std::string &s : r.said) EXPECT_GE(count(both, s), 1u) << s << "\n" << both;
    for (const std::string &s : r.unsaid) EXPECT_EQ(count(both, s), 0u) << s << "\n" << both;
  }
}

// Reads a FIFO for as long as the run lasts, without making its writer
// wait for a reader to come.
class FifoReader {
 public:
  explicit FifoReader(const fs::path &path) {
    fs::remove(path);
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] {
      char buffer[4096];
      while (!done_) {
        pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) bytes_ += size_t(n);
        if (n == 0) usleep(10000); // no writer now
      }
    });
  }
  ~FifoReader() { Stop(); }
  size_t Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return bytes_;
  }

 private:
  int fd_ = -1;
  std::atomic<bool> done_{false};
  size_t bytes_ = 0;
  std::thread thread_;
};

// An image format whose writer goes back over what it wrote (TIFF's
// offsets, Targa's footer) is refused for a FIFO before a byte is written,
// the reason said with 632, and the run fails; a format written straight
// through (BMP's, CVI's) goes into the FIFO whole and the run succeeds.
TEST(ShellExits, AFormatThatSeeksIsRefusedForAFifo) {
  struct Format {
    const char *module, *name;
    bool seeks;
  };
  const Format formats[] = {
      {"cvdrvtif", "TIFF", true}, {"cvdrvtga", "Targa", true}, {"cvdrvcvi", "CVI", false}};
  const fs::path fifo_dir = fs::path(CV_TEST_BUILD_DIR) / "shell_exits_fifo";
  fs::create_directories(fifo_dir);
  // The script drawing into `out` through the format's driver.
  auto script = [](const Format &f, const std::string &out) {
    return surfaces(0) + "image = CvFileOpen \"" + out +
           "\" CV_FILE_WRITE\nCvDataSetGenericPtr ADV image\nCvDriverSet " + f.module +
           "\nCvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
           "CvExecute CV_EXECUTE_REN_FLAT\nCvFileClose image\n";
  };
  for (const Format &f : formats) {
    SCOPED_TRACE(f.module);
    const fs::path fifo = fifo_dir / (std::string(f.module) + ".fifo");
    FifoReader reader(fifo);
    const std::string name = std::string("shell_exits_fifo_") + f.module;
    const ShellRun run = run_shell(name.c_str(), {{"run.cv", script(f, fifo.string())}});
    const size_t bytes = reader.Stop();
    if (f.seeks) {
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(count(run.err, std::string("0632: ") + f.name +
                                   " driver: the file could not be written (the " + f.name +
                                   " format needs a file it can seek in"),
                1u)
          << run.err;
      EXPECT_EQ(count(run.err, "0634"), 0u) << run.err;
      EXPECT_EQ(bytes, 0u) << "nothing is written before the refusal";
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      const std::string plain = name + "_plain";
      const ShellRun into_file = run_shell(plain.c_str(), {{"run.cv", script(f, "plain.out")}});
      ASSERT_EQ(into_file.status, 0) << into_file.err;
      EXPECT_EQ(bytes, fs::file_size(fs::path(CV_TEST_BUILD_DIR) / plain / "plain.out"));
      EXPECT_GT(bytes, 0u);
    }
  }
}

// A script sourced from a FIFO whose writer comes only later: the shell
// waits for it and runs every line it gives, the first bytes included.
TEST(ShellExits, ASourcedFifoIsWaitedForAndRunWhole) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "shell_exits_fifo_source";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path fifo = dir / "later.cv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Until the shell opens the FIFO for reading (a generous bound).
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    const std::string text = "CtInt32 x\nx = 271828\nprint x\nx = 314159\nprint x\n";
    wrote = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
  });
  const ShellRun run =
      run_shell("shell_exits_fifo_source_run", {{"run.cv", "source " + fifo.string() + "\n"}});
  writer.join();
  ASSERT_TRUE(wrote) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.out, "271828"), 1u) << run.out;
  EXPECT_EQ(count(run.out, "314159"), 1u) << run.out;
}

} // namespace
