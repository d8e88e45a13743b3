// cvshell runs whose files could not be made as asked fail, and say why:
// a journal or geometry output closed short on a device that takes nothing
// posts 634 with the system's reason; a line render through a file driver
// that draws no lines posts 633 and leaves the file as it was. The same
// scripts into plain files, or through drivers that draw lines, succeed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The scene's statements journalled (text) into `out`.
std::string journal_script(const std::string &out) {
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
         "CvControlSet CV_CONTROL_JOURNALING ADV\n"
         "CvFileClose journal\n";
}

// The scene written by the geometry output into `out`.
std::string geometry_script(const std::string &out) {
  return std::string(kScene) + "out = CvFileOpen \"" + out +
         "\" CV_FILE_WRITE\n"
         "CvDataSetGenericPtr ADV out\n"
         "CvControlSet CV_CONTROL_GEOMETRY_FILE ADV\n"
         "CvExecute CV_EXECUTE_GEOMETRY_OUTPUT\n"
         "CvFileClose out\n";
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
  std::string (*script)(const std::string &);
};
const Writer kWriters[] = {{"journal", journal_script}, {"geometry", geometry_script}};

TEST(ShellSaidFailures, AFileClosedShortFailsTheRunWithTheReason) {
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(w.name);
    const std::string full = std::string("said_failures_full_") + w.name;
    const ShellRun r = run_shell(full.c_str(), {{"run.cv", w.script("/dev/full")}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(
        count(r.err, "0634: A file was closed with writes that failed (No space left on device)"),
        1u)
        << r.err;
    // Into a plain file the same script succeeds and writes something.
    const std::string plain = std::string("said_failures_plain_") + w.name;
    const ShellRun p = run_shell(plain.c_str(), {{"run.cv", w.script("out.cv")}});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(count(p.err, "0634"), 0u) << p.err;
    EXPECT_GT(fs::file_size(fs::path(CV_TEST_BUILD_DIR) / plain / "out.cv"), 0u);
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
        EXPECT_EQ(count(r.err, std::string("0633: Driver \"") + d.module + "\" draws no lines"), 1u)
            << r.err;
        EXPECT_EQ(read_text(dir / out), "old") << "the file is not touched";
      }
    }
}

} // namespace
