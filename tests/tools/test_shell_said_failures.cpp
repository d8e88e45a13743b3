// cvshell runs whose files could not be made as asked fail, and say why:
// a journal or geometry output closed short on a device that takes nothing,
// or on a full disk, posts 634 with the system's reason, whether the script
// closed it or left it open for the kernel's stop to close; a line render through a file driver
// that draws no lines posts 633 and leaves the file as it was. The same
// scripts into plain files, or through drivers that draw lines, succeed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "../platform/host/small_disk.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// A 32 x 24 view of a triangle, with ADV made.
const char kScene[] =
    "v = CvViewCreate\n"
    "CvViewSet v\n"
    "CvViewSetResolution v 32 24 1\n"
    "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
    "CvViewSetClipping v 1 30\n"
    "tri = CvPrimitiveCreatePolygon 3 1 [ CV_PROP_VERT_WORLD ] [ -1 -1 0 1 -1 0 0 1 0 ]\n"
    "scene = CvPrimitiveListCreate 1 [ tri ]\n"
    "CvPrimitiveListSet scene\n"
    "ADV = CvDataCreate\n";

// The scene's statements journalled (text) into `out`, which the script
// closes, or leaves open when `close` is false.
std::string journal_script(const std::string &out, bool close) {
  return "ADV = CvDataCreate\n"
         "journal = CvFileOpen \"" +
         out +
         "\" CV_FILE_WRITE\n"
         "CvDataSetGenericPtr ADV journal\n"
         "CvControlSet CV_CONTROL_JOURNAL_FILE ADV\n"
         "CvDataSetBitfield ADV 1\n"
         "CvControlSet CV_CONTROL_JOURNALING ADV\n" +
         kScene +
         "CvDataSetBitfield ADV 0\n"
         "CvControlSet CV_CONTROL_JOURNALING ADV\n" +
         (close ? "CvFileClose journal\n" : "");
}

// The scene written by the geometry output into `out`, closed or left open.
std::string geometry_script(const std::string &out, bool close) {
  return std::string(kScene) + "out = CvFileOpen \"" + out +
         "\" CV_FILE_WRITE\n"
         "CvDataSetGenericPtr ADV out\n"
         "CvControlSet CV_CONTROL_GEOMETRY_FILE ADV\n"
         "CvExecute CV_EXECUTE_GEOMETRY_OUTPUT\n" +
         (close ? "CvFileClose out\n" : "");
}

// The scene's lines drawn by `render` through `driver` into `out`.
std::string line_script(const std::string &driver, const std::string &render,
                        const std::string &out) {
  return std::string(kScene) + "image = CvFileOpen \"" + out +
         "\" CV_FILE_APPEND\n"
         "CvDataSetGenericPtr ADV image\n"
         "CvDriverSet " +
         driver +
         "\n"
         "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
         "CvExecute CV_EXECUTE_REN_" +
         render +
         "\n"
         "CvFileClose image\n";
}

struct Writer {
  const char *name;
  std::string (*script)(const std::string &, bool);
};
const Writer kWriters[] = {{"journal", journal_script}, {"geometry", geometry_script}};

// Each writer's file on /dev/full and, as root, on a full tmpfs, closed by
// the script or left open: the run fails with one 634 and the reason. Into
// a plain file the run succeeds, and a file left open is as whole as one
// the script closed.
TEST(ShellSaidFailures, AFileClosedShortFailsTheRunWithTheReason) {
  const fs::path root = fs::path(CV_TEST_BUILD_DIR) / "said_failures_disk";
  const emberline_test::SmallDisk disk(root.string(), 64 << 10);
  std::vector<std::string> full = {"/dev/full"};
  if (disk.Mounted()) {
    disk.FillBut(0);
    full.push_back(root.string() + "/out.cv");
  }
  for (const Writer &w : kWriters)
    for (bool close : {true, false}) {
      SCOPED_TRACE(std::string(w.name) + (close ? " closed" : " left open"));
      for (const std::string &out : full) {
        SCOPED_TRACE(out);
        const ShellRun r = run_shell("said_failures_full", {{"run.cv", w.script(out, close)}});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(
            count(r.err,
                  "0634: A file was closed with writes that failed (No space left on device)"),
            1u)
            << r.err;
        if (out != "/dev/full") {
          EXPECT_EQ(fs::file_size(out), 0u);
          fs::remove(out);
        }
      }
      // Into a plain file the same script succeeds and writes it whole.
      const std::string plain =
          std::string("said_failures_plain_") + w.name + (close ? "" : "_open");
      const ShellRun p = run_shell(plain.c_str(), {{"run.cv", w.script("out.cv", close)}});
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_EQ(count(p.err, "0634"), 0u) << p.err;
      const std::string written = read_text(fs::path(CV_TEST_BUILD_DIR) / plain / "out.cv");
      EXPECT_GT(written.size(), 0u);
      if (!close) { // the same text, but for the objects' addresses
        const std::regex address("P[0-9a-fA-F]+");
        EXPECT_EQ(
            std::regex_replace(written, address, "P"),
            std::regex_replace(read_text(fs::path(CV_TEST_BUILD_DIR) /
                                         ("said_failures_plain_" + std::string(w.name)) / "out.cv"),
                               address, "P"));
      }
    }
}

// An image driver that failed its file tells it once: the close adds no
// second message.
TEST(ShellSaidFailures, AFileADriverAlreadyToldIsNotToldAgainWhenClosed) {
  const ShellRun r = run_shell("said_failures_told_once",
                               {{"run.cv", line_script("cvdrvcvi", "FULL", "/dev/full")}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(count(r.err, "0632: "), 1u) << r.err;
  EXPECT_EQ(count(r.err, "0634"), 0u) << r.err;
}

struct LineDriver {
  const char *module, *suffix;
  bool draws_lines;
};
const LineDriver kLineDrivers[] = {{"cvdrvtif", ".tif", false},
                                   {"cvdrvtga", ".tga", false},
                                   {"cvdrvbmp", ".bmp", false},
                                   {"cvdrvcvi", ".cvi", true},
                                   {"cvdrvps", ".ps", true}};

TEST(ShellSaidFailures, ALineRenderThroughADriverThatDrawsNoLinesFailsBeforeTheFile) {
  for (const LineDriver &d : kLineDrivers)
    for (const char *render : {"WIREFRAME", "HIDDEN_LINE"}) {
      SCOPED_TRACE(std::string(d.module) + " " + render);
      const std::string name = std::string("said_failures_lines_") + d.module + "_" + render;
      const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / name;
      const std::string out = std::string("out") + d.suffix;
      const ShellRun r = run_shell(
          name.c_str(), {{"run.cv", line_script(d.module, render, out)}, {out.c_str(), "old"}});
      if (d.draws_lines) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count(r.err, "0633"), 0u) << r.err;
        EXPECT_GT(fs::file_size(dir / out), 3u) << "the lines were written after the old bytes";
      } else {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(
            count(r.err, std::string("0633: Driver \"") + d.module +
                             "\" draws no lines: the line render is refused before anything is "
                             "written to its file."),
            1u)
            << r.err;
        EXPECT_EQ(read_text(dir / out), "old") << "the file is not touched";
      }
    }
}

// The harness's "image" command names a file it would never write: it is
// refused before the file is touched (an old file keeps its bytes, a
// missing one is not made, /dev/full is not opened), the harness says so,
// and the run fails; "image NULL" asks for nothing and passes.
TEST(ShellSaidFailures, TheHarnessRefusesAnImageFileItWouldNotWrite) {
  const char kRun[] = "CvHarnessReadInput \"scene.ha\"\n";
  const std::string scene =
      "set resolution 16 12 1 1\n"
      "ball = create sphere [0 0 0] 1\n"
      "set primitive list 1 [ball]\n"
      "render image y\n"
      "delete primitive list\n";
  for (const char *out : {"old.ppm", "missing.ppm", "/dev/full"}) {
    SCOPED_TRACE(out);
    const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "said_failures_harness_image";
    const ShellRun r = run_shell("said_failures_harness_image",
                                 {{"run.cv", kRun},
                                  {"scene.ha", std::string("image ") + out + "\n" + scene},
                                  {"old.ppm", "old"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(std::string(out) + ": not written"), std::string::npos) << r.out;
    EXPECT_EQ(read_text(dir / "old.ppm"), "old");
    EXPECT_FALSE(fs::exists(dir / "missing.ppm"));
  }
  const ShellRun none = run_shell("said_failures_harness_none",
                                  {{"run.cv", kRun}, {"scene.ha", "image NULL\n" + scene}});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out.find("not written"), std::string::npos) << none.out;
}

// A script's own diagnostic file takes the diagnostics while it is open;
// once the script closes it they go to standard error again, as before it
// was set, and never to standard output. The diagnostic is a failed open
// of a missing file (363 names it).
TEST(ShellSaidFailures, DiagnosticsAfterTheirFileIsClosedGoToStandardError) {
  const std::string script =
      "ADV = CvDataCreate\n"
      "diagnostics = CvFileOpen \"diagnostics.txt\" CV_FILE_WRITE\n"
      "CvDataSetGenericPtr ADV diagnostics\n"
      "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE ADV\n"
      "CvFileOpen \"missing/while-set\" CV_FILE_READ\n"
      "CvFileClose diagnostics\n"
      "CvFileOpen \"missing/after-close\" CV_FILE_READ\n";
  const ShellRun r = run_shell("said_failures_diagnostics", {{"run.cv", script}});
  const std::string file =
      read_text(fs::path(CV_TEST_BUILD_DIR) / "said_failures_diagnostics" / "diagnostics.txt");
  EXPECT_EQ(count(file, "missing/while-set"), 1u) << file;
  EXPECT_EQ(count(r.err, "missing/while-set"), 0u) << r.err;
  EXPECT_EQ(count(r.err, "missing/after-close"), 1u) << r.err;
  EXPECT_EQ(count(r.out, "missing/"), 0u) << r.out;
}

// With the diagnostic file set to NULL by a script the diagnostics of the
// rest of the run still go to standard error, never to standard output,
// which keeps only what the script printed (a value printed before and
// after diagnostics). Each row leaves the diagnostic file NULL at some
// moment, then provokes diagnostics that name themselves: failed opens of
// missing files (362 names the path) and a file control given a data
// object (484);
// a script's own diagnostic file, while set, takes those posted meanwhile.
struct NullDiagnosticFileCase {
  const char *name;
  const char *steps;               // after "n" is printed once and the file F is open
  const char *to_stderr, *to_file; // diagnostics named, separated by ','
};

void PrintTo(const NullDiagnosticFileCase &c, std::ostream *os) { *os << c.name; }

class ShellNullDiagnosticFile : public ::testing::TestWithParam<NullDiagnosticFileCase> {};

std::vector<std::string> names_in(const char *list) {
  std::vector<std::string> names;
  std::string all(list);
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    if (end > at) names.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

TEST_P(ShellNullDiagnosticFile, DiagnosticsStayOnStandardError) {
  const NullDiagnosticFileCase &c = GetParam();
  const std::string script = std::string("CtInt32 n\nn = 4321\nprint n\n") +
                             "NUL = CvDataCreate\nCvDataSetGenericPtr NUL NULL\n"
                             "OWN = CvDataCreate\nF = CvFileOpen \"own.txt\" CV_FILE_WRITE\n"
                             "CvDataSetGenericPtr OWN F\n"
                             "E = CvDataCreate\nX = CvDataCreate\nCvDataSetGenericPtr X E\n" +
                             c.steps + "print n\n";
  const std::string dir = std::string("said_failures_null_diagnostics_") + c.name;
  const ShellRun r = run_shell(dir.c_str(), {{"run.cv", script}});
  const std::string file = read_text(fs::path(CV_TEST_BUILD_DIR) / dir / "own.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  size_t said = 0;
  for (const std::string &name : names_in(c.to_stderr)) {
    EXPECT_EQ(count(r.err, name), 1u) << name << "\n" << r.err;
    EXPECT_EQ(count(file, name), 0u) << name << "\n" << file;
    said++;
  }
  for (const std::string &name : names_in(c.to_file)) {
    EXPECT_EQ(count(file, name), 1u) << name << "\n" << file;
    EXPECT_EQ(count(r.err, name), 0u) << name << "\n" << r.err;
    said++;
  }
  EXPECT_GT(said, 0u);
  EXPECT_EQ(count(r.out, "missing/"), 0u) << r.out;
  EXPECT_EQ(count(r.out, "0484"), 0u) << r.out;
  EXPECT_EQ(count(r.out, "0259"), 0u) << r.out; // the stop's
  EXPECT_EQ(count(r.out, "4321\n"), 3u) << r.out;
  EXPECT_EQ(count(r.err, "4321"), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShellNullDiagnosticFile,
    ::testing::Values(
        NullDiagnosticFileCase{"null",
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE NUL\n"
                               "CvFileOpen \"missing/after-null\" CV_FILE_READ\nprint n\n"
                               "CvControlSet CV_CONTROL_GEOMETRY_FILE X\n",
                               "missing/after-null,0484: CvControlSet", ""},
        NullDiagnosticFileCase{"null_own_null",
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE NUL\n"
                               "CvFileOpen \"missing/first-null\" CV_FILE_READ\n"
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE OWN\n"
                               "CvFileOpen \"missing/while-own\" CV_FILE_READ\n"
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE NUL\nprint n\n"
                               "CvFileOpen \"missing/null-again\" CV_FILE_READ\n"
                               "CvFileClose F\n",
                               "missing/first-null,missing/null-again", "missing/while-own"},
        NullDiagnosticFileCase{"null_own_closed",
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE NUL\n"
                               "CvControlSet CV_CONTROL_DIAGNOSTIC_FILE OWN\n"
                               "CvFileOpen \"missing/while-own\" CV_FILE_READ\n"
                               "CvFileClose F\nprint n\n"
                               "CvFileOpen \"missing/after-close\" CV_FILE_READ\n",
                               "missing/after-close", "missing/while-own"}),
    [](const ::testing::TestParamInfo<NullDiagnosticFileCase> &info) {
      return std::string(info.param.name);
    });

// The harness's recording ("script on", the lines typed at its console,
// "script off") into a file "script" that cannot take it: /dev/full and,
// as root, a file on a full tmpfs (each reached through a link named
// "script"). The run fails, saying the reason once when the recording is
// closed (634), whether "script off" closed it or the kernel's stop did;
// nothing is said of a file that is no live one. Into a plain file the
// same run records the lines and succeeds.
TEST(ShellSaidFailures, TheHarnessRecordingFailsTheRunWhenItsFileCannotBeWritten) {
  const fs::path root = fs::path(CV_TEST_BUILD_DIR) / "said_failures_script_disk";
  const emberline_test::SmallDisk disk(root.string(), 64 << 10);
  std::vector<std::string> full = {"/dev/full"};
  if (disk.Mounted()) {
    disk.FillBut(0);
    full.push_back(root.string() + "/script");
  }
  full.push_back(""); // a plain file
  for (const bool off : {true, false})
    for (const std::string &target : full) {
      SCOPED_TRACE(target + (off ? " script off" : " left on"));
      const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "said_failures_script";
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::ofstream(dir / "run.cv") << "CvHarnessReadInput \"stdin\"\n";
      std::ofstream(dir / "typed.txt") << "script on\nget render mode\nget resolution\n"
                                       << (off ? "script off\n" : "") << "quit\n";
      if (!target.empty()) fs::create_symlink(target, dir / "script");
      const std::string command = "cd '" + dir.string() +
                                  "' && timeout -s KILL 120 '" CVSHELL
                                  "' run.cv < typed.txt > out.txt 2> err.txt";
      const int raw = std::system(command.c_str());
      const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      const std::string err = read_text(dir / "err.txt");
      EXPECT_EQ(count(err, "0484"), 0u) << err;
      if (target.empty()) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_NE(read_text(dir / "script").find("get resolution"), std::string::npos);
        continue;
      }
      EXPECT_EQ(status, 1) << err;
      EXPECT_EQ(count(err,
                      "0634: A file was closed with writes that failed (No space left on "
                      "device)"),
                1u)
          << err;
      if (target != "/dev/full") fs::remove(target);
    }
}

} // namespace
