// A cvshell script's own journal, replayed by cvshell: a script that reads
// an image and renders into a file it opens writes a journal that replays
// without a diagnostic to the same picture. The kernel's inner calls stay
// out of the journal, and the calls that make what later calls name (the
// file opened, the image read) are in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// A 40 x 30 view of a sphere in a seeded place, ADV made.
std::string scene(unsigned seed) {
  const float x = float(seed % 5) * 0.3f - 0.6f, y = float(seed / 5 % 5) * 0.2f - 0.4f;
  return "v = CvViewCreate\n"
         "CvViewSet v\n"
         "CvViewSetResolution v 40 30 1\n"
         "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
         "CvViewSetClipping v 1 30\n"
         "ball = CvPrimitiveCreateSphere [ " +
         std::to_string(x) + " " + std::to_string(y) +
         " 0 ] 1\n"
         "scene = CvPrimitiveListCreate 1 [ ball ]\n"
         "CvPrimitiveListSet scene\n";
}

// Renders the scene through the BMP driver into `out`, opened by the
// script.
std::string render_into(const std::string &out, const std::string &name) {
  return name + " = CvFileOpen \"" + out +
         "\" CV_FILE_WRITE\n"
         "CvDataSetGenericPtr ADV " +
         name +
         "\n"
         "CvDriverSet cvdrvbmp\n"
         "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
         "CvExecute CV_EXECUTE_REN_FULL\n";
}

TEST(ShellJournals, AScriptsJournalReplaysToTheSamePicture) {
  for (unsigned seed : {3u, 11u, 17u}) {
    SCOPED_TRACE(seed);
    // A picture to read, made first; then the journal of a script that
    // reads it and renders into a file of its own.
    const std::string script = "ADV = CvDataCreate\n" + scene(seed + 1) +
                               render_into("in.bmp", "first") +
                               "CvFileClose first\n"
                               "journal = CvFileOpen \"journal.cv\" CV_FILE_WRITE\n"
                               "CvDataSetGenericPtr ADV journal\n"
                               "CvControlSet CV_CONTROL_JOURNAL_FILE ADV\n"
                               "CvDataSetBitfield ADV 1\n"
                               "CvControlSet CV_CONTROL_JOURNALING ADV\n"
                               "picture = CvImageRead \"in.bmp\"\n" +
                               scene(seed) + render_into("out.bmp", "image") +
                               "CvDataSetBitfield ADV 0\n"
                               "CvControlSet CV_CONTROL_JOURNALING ADV\n"
                               "CvFileClose image\n"
                               "CvFileClose journal\n";
    const ShellRun r = run_shell("shell_journals_write", {{"run.cv", script}});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path wrote = fs::path(CV_TEST_BUILD_DIR) / "shell_journals_write";
    const std::string journal = read_text(wrote / "journal.cv");
    EXPECT_EQ(count(journal, "CvImageRead"), 1u) << journal;
    EXPECT_EQ(count(journal, "CvFileOpen"), 1u) << journal;
    const std::string picture = read_text(wrote / "out.bmp");
    ASSERT_GT(picture.size(), 40u * 30u * 3u);

    const ShellRun replay =
        run_shell("shell_journals_replay",
                  {{"journal.cv", journal}, {"in.bmp", read_text(wrote / "in.bmp")}});
    EXPECT_EQ(replay.status, 0) << replay.err;
    for (const char *posted : {"0291", "0282", "0444"})
      EXPECT_EQ(count(replay.err, posted), 0u) << replay.err;
    EXPECT_TRUE(read_text(fs::path(CV_TEST_BUILD_DIR) / "shell_journals_replay" / "out.bmp") ==
                picture)
        << "the replay's picture differs";
  }
}

} // namespace
