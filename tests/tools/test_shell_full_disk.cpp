// cvshell rendering into an image file that cannot be written: every file
// driver on /dev/full and, run as root, on a tmpfs too small for the
// picture. The driver posts 632 with the reason, what it wrote is cut off
// the file (left empty), the render answers the failure whichever renderer
// drew, and cvshell exits 1; the same script into a plain file exits 0. A
// render that fails for any other reason (the ray tracer's octree budget
// too small for the scene) fails the run too, and leaves no picture.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// A sphere rendered at 200 x 150 into `out` through `driver`: each driver's
// file is above 5 KB.
std::string render_script(const std::string &driver, const std::string &out) {
  return "v = CvViewCreate\n"
         "CvViewSet v\n"
         "CvViewSetResolution v 200 150 1\n"
         "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
         "CvViewSetClipping v 1 30\n"
         "ball = CvPrimitiveCreateSphere [ 0 0 0 ] 1\n"
         "scene = CvPrimitiveListCreate 1 [ ball ]\n"
         "CvPrimitiveListSet scene\n"
         "image = CvFileOpen \"" +
         out +
         "\" CV_FILE_WRITE\n"
         "ADV = CvDataCreate\n"
         "CvDataSetGenericPtr ADV image\n"
         "CvDriverSet " +
         driver +
         "\n"
         "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
         "CvExecute CV_EXECUTE_REN_FULL\n"
         "CvFileClose image\n";
}

struct Driver {
  const char *module, *name, *suffix;
};
const Driver kDrivers[] = {{"cvdrvbmp", "BMP", ".bmp"},
                           {"cvdrvtga", "Targa", ".tga"},
                           {"cvdrvcvi", "CVI", ".cvi"},
                           {"cvdrvps", "PostScript", ".ps"},
                           {"cvdrvtif", "TIFF", ".tif"}};

// The renders of every renderer, one after another, each into its own file
// (`out` followed by the render's number and `suffix`, or /dev/full when
// `suffix` is empty) through `driver`; the console prints each render's
// status, one line each in the order of kRenders.
const char *const kRenders[] = {"PREVIEW",   "FULL",   "FLAT",      "GOURAUD",    "PHONG",
                                "RTPREVIEW", "RTFULL", "WIREFRAME", "HIDDEN_LINE"};
std::string every_render_script(const std::string &driver, const std::string &suffix) {
  std::string script =
      "console = CvDriverGet\n"
      "v = CvViewCreate\n"
      "CvViewSet v\n"
      "CvViewSetResolution v 64 48 1\n"
      "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
      "CvViewSetClipping v 1 30\n"
      "ball = CvPrimitiveCreateSphere [ 0 0 0 ] 1\n"
      "scene = CvPrimitiveListCreate 1 [ ball ]\n"
      "CvPrimitiveListSet scene\n"
      "ADV = CvDataCreate\n";
  for (size_t i = 0; i < std::size(kRenders); i++) {
    const std::string n = std::to_string(i);
    const std::string out = suffix.empty() ? "/dev/full" : "out" + n + suffix;
    script += "image" + n + " = CvFileOpen \"" + out + "\" CV_FILE_WRITE\n" +
              "CvDataSetGenericPtr ADV image" + n + "\n" + "CvDriverSet " + driver + "\n" +
              "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n" + "rendered" + n +
              " = CvExecute CV_EXECUTE_REN_" + kRenders[i] + "\n" + "CvDriverSet console\n" +
              "print rendered" + n + "\n" + "CvFileClose image" + n + "\n";
  }
  return script;
}

// The statuses the console printed, one a line.
std::vector<std::string> printed_lines(const std::string &out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) lines.push_back(line);
  return lines;
}

// A tmpfs of one page mounted for the test's life (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path &at) : at_(at) {
    fs::create_directories(at_);
    umount(at_.c_str()); // left by an earlier run that was killed
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=4k") == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~SmallDisk() {
    if (mounted_) umount(at_.c_str());
  }
  bool mounted() const { return mounted_; }
  int error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  int error_ = 0;
};

void expect_failed_write(const ShellRun &r, const Driver &d) {
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(count(r.err, std::string("0632: ") + d.name +
                             " driver: the file could not be written (No space left on device)"),
            1u)
      << r.err;
  EXPECT_NE(r.err.find("left an image file that could not be written"), std::string::npos) << r.err;
}

TEST(ShellFullDisk, EveryFileDriverFailsTheRunOnDevFull) {
  for (const Driver &d : kDrivers) {
    SCOPED_TRACE(d.module);
    const std::string name = std::string("shell_full_disk_dev_") + d.name;
    expect_failed_write(run_shell(name.c_str(), {{"run.cv", render_script(d.module, "/dev/full")}}),
                        d);
    // The same render into a plain file is whole and the run succeeds.
    const std::string plain = std::string("shell_full_disk_plain_") + d.name;
    const std::string out = std::string("out") + d.suffix;
    const ShellRun r = run_shell(plain.c_str(), {{"run.cv", render_script(d.module, out)}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.err, "0632: "), 0u) << r.err;
    EXPECT_GT(fs::file_size(fs::path(CV_TEST_BUILD_DIR) / plain / out), 4096u);
  }
}

// Every renderer through every file driver into /dev/full answers the
// driver's failure, 0x40000002, as the render's own status, whether the
// driver failed a row or the image end; into plain files every render
// answers 0, but for the line renders through the TIFF, Targa and BMP
// drivers, which draw no lines: they are refused before the file is
// touched (633) with 0x40000002, and the run fails.
TEST(ShellFullDisk, EveryRenderIntoAFileThatCannotBeWrittenAnswersAFailure) {
  const std::vector<std::string> failed(std::size(kRenders), "1073741826");
  for (const Driver &d : kDrivers) {
    SCOPED_TRACE(d.module);
    const std::string name = d.name;
    const bool draws_lines = name == "CVI" || name == "PostScript";
    std::vector<std::string> fine(std::size(kRenders), "0");
    if (!draws_lines) fine[7] = fine[8] = "1073741826"; // WIREFRAME, HIDDEN_LINE
    const std::string full = std::string("shell_full_disk_renders_dev_") + d.name;
    const ShellRun r = run_shell(full.c_str(), {{"run.cv", every_render_script(d.module, "")}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(printed_lines(r.out), failed) << r.out;
    EXPECT_EQ(count(r.err, "0632: "), std::size(kRenders) - (draws_lines ? 0 : 2)) << r.err;
    EXPECT_EQ(count(r.err, "0633: "), draws_lines ? 0u : 2u) << r.err;
    const std::string plain = std::string("shell_full_disk_renders_plain_") + d.name;
    const ShellRun p =
        run_shell(plain.c_str(), {{"run.cv", every_render_script(d.module, d.suffix)}});
    EXPECT_EQ(p.status, draws_lines ? 0 : 1) << p.err;
    EXPECT_EQ(printed_lines(p.out), fine) << p.out;
    EXPECT_EQ(count(p.err, "0630: "), 0u) << p.err;
    EXPECT_EQ(count(p.err, "0633: "), draws_lines ? 0u : 2u) << p.err;
  }
}

// The ray tracer refused its octree (a budget of 36 bytes, one node, that
// the scene's octree does not fit: 554) after the file driver's image
// began: the run fails, and the file each driver began is left empty. With
// the default budget the same script leaves a whole file and exits 0.
TEST(ShellFullDisk, AFailedRenderFailsTheRunAndLeavesNoPicture) {
  for (const Driver &d : kDrivers) {
    SCOPED_TRACE(d.module);
    const std::string out = std::string("out") + d.suffix;
    std::string script = render_script(d.module, out);
    const std::string render = "CvExecute CV_EXECUTE_REN_FULL\n";
    script.replace(script.find(render), render.size(),
                   "B = CvDataCreate\nCvDataSetNat32 B 36\n"
                   "CvControlSet CV_CONTROL_OCTTREE_BYTES B\n"
                   "rendered = CvExecute CV_EXECUTE_REN_RTFULL\n");
    const std::string name = std::string("shell_failed_render_") + d.name;
    const ShellRun r = run_shell(name.c_str(), {{"run.cv", script + "print rendered\n"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("0554"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("run.cv could not be run"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(fs::path(CV_TEST_BUILD_DIR) / name / out), 0u);
    // The default budget: the picture is whole.
    script.replace(script.find("CvControlSet CV_CONTROL_OCTTREE_BYTES B\n"),
                   std::string("CvControlSet CV_CONTROL_OCTTREE_BYTES B\n").size(), "");
    const std::string plain = name + "_plain";
    const ShellRun p = run_shell(plain.c_str(), {{"run.cv", script}});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_GT(fs::file_size(fs::path(CV_TEST_BUILD_DIR) / plain / out), 4096u);
  }
}

TEST(ShellFullDisk, EveryFileDriverEmptiesItsFileOnAFullFilesystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path disk = fs::path(CV_TEST_BUILD_DIR) / "shell_full_disk_tmpfs";
  SmallDisk small(disk);
  ASSERT_TRUE(small.mounted()) << "mount: " << strerror(small.error());
  for (const Driver &d : kDrivers) {
    SCOPED_TRACE(d.module);
    const fs::path out = disk / (std::string("out") + d.suffix);
    const std::string name = std::string("shell_full_disk_tmpfs_") + d.name;
    expect_failed_write(run_shell(name.c_str(), {{"run.cv", render_script(d.module, out)}}), d);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);
    fs::remove(out);
  }
}

} // namespace
