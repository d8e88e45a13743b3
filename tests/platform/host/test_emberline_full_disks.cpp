// emberline's outputs where writing them fails: a file written over in place
// on a full disk stays whole, a disk without room is told in the system's
// words, a result device that takes nothing leaves the
// other outputs as they were, and a FIFO output with no temporary folder to
// stage it is refused before the run, naming that folder.
#include "emberline_process.h"
#include "small_disk.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <array>
#include <cmath>

namespace {

using namespace emberline_test;
namespace fs = std::filesystem;

constexpr long kPage = 4096;

// The four outputs, by their options.
constexpr std::array<const char *, 4> kOutputs = {"-o", "--preview-out", "--display-out", "--screenshot"};

// A photograph of noise, which PNG cannot make much smaller: each output
// (the reduced preview too) takes several pages of a disk.
void MakeNoise(const std::string &path) {
    host::Image image(160, 120, 3);
    std::uint32_t seed = 12345;
    for (std::uint8_t &byte : image.pixels) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    std::string error;
    ASSERT_TRUE(host::WritePng(path, image, error)) << error;
}

class EmberlineFullDisks : public testing::Test {
protected:
    void SetUp() override { MakeNoise(dir + "/in.png"); }
    // The run that writes each output `at[i]`: text typed, OK pressed.
    std::vector<std::string> Args(const std::array<std::string, 4> &at) const {
        std::vector<std::string> args = {EMBERLINE_COMMAND, dir + "/in.png", "--set", "text=Ab"};
        for (size_t i = 0; i < kOutputs.size(); ++i)
            args.insert(args.end(), {kOutputs[i], at[i]});
        return args;
    }
    Ended Run(const std::vector<std::string> &args, Options options = {}) const {
        options.configHome = settings.Path();
        return RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt", options);
    }

    const Folder folder, settings;
    const std::string dir = folder.Path();
};

// An output whose owner the user cannot give a new file (root's, open to
// all) on a disk with room for its new content once but not twice: the
// content staged beside it fits, writing it over the old file would not.
// The run is refused with 6 before a byte of the old file changes, and
// nothing is left beside it; the other outputs go as a failed preview,
// shown picture or screenshot lets them (the changed image is written).
TEST_F(EmberlineFullDisks, AFileWrittenOverInPlaceStaysWholeWhenTheDiskIsFull) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a full disk of the test's own is a tmpfs mount, which only root may make";
    if (const std::string why = NobodyCannotRun(dir); !why.empty())
        GTEST_SKIP() << why;
    // Each output's size, from a run with room.
    std::array<std::string, 4> whole;
    for (size_t i = 0; i < kOutputs.size(); ++i)
        whole[i] = dir + "/size" + std::to_string(i) + ".png";
    ASSERT_EQ(Run(Args(whole), AsUnprivileged()).status, 0);

    for (size_t kind = 0; kind < kOutputs.size(); ++kind) {
        SCOPED_TRACE(kOutputs[kind]);
        const long size = static_cast<long>(fs::file_size(whole[kind]));
        const long pages = (size + kPage - 1) / kPage;
        ASSERT_GE(pages, 2) << size << " bytes: the old file's page would leave room for writing over";
        const SmallDisk disk(dir + "/disk" + std::to_string(kind), 1 << 20);
        ASSERT_TRUE(disk.Mounted());
        const std::string old = disk.Path() + "/old.png";
        Put(old, "the old picture");
        chmod(old.c_str(), 0666);
        disk.FillBut(pages * kPage);

        std::array<std::string, 4> at;
        for (size_t i = 0; i < kOutputs.size(); ++i)
            at[i] = i == kind ? old : dir + "/new" + std::to_string(kind) + "-" + std::to_string(i) + ".png";
        const Ended run = Run(Args(at), AsUnprivileged());
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_NE(run.err.find(old + ": No space left on device"), std::string::npos) << run.err;
        EXPECT_EQ(Bytes(old), "the old picture");
        EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{".fill", "old.png"}));
        for (size_t i = 0; i < kOutputs.size(); ++i) {
            if (i != kind) {
                EXPECT_EQ(fs::exists(at[i]), kind != 0) << at[i] << ": written only with the changed image";
            }
        }
    }
}

// A disk with no room even for the new content staged beside the old file:
// the run says so in the system's words, and the old file stays.
TEST_F(EmberlineFullDisks, ANewFileThatDoesNotFitIsToldAsNoSpace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a full disk of the test's own is a tmpfs mount, which only root may make";
    const SmallDisk disk(dir + "/disk", 1 << 20);
    ASSERT_TRUE(disk.Mounted());
    const std::string old = disk.Path() + "/old.png";
    Put(old, "the old picture");
    disk.FillBut(0);
    const Ended run = Run({EMBERLINE_COMMAND, dir + "/in.png", "-o", old, "--set", "text=Ab"});
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find(old + ": No space left on device"), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(old), "the old picture");
    EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{".fill", "old.png"}));
}

// A result that cannot be written (a device that takes nothing) leaves the
// preview, the shown picture and the screenshot as they were.
TEST_F(EmberlineFullDisks, AResultThatCannotBeWrittenLeavesEveryOtherOutput) {
    std::string device = "/dev/full";
    if (geteuid() == 0) { // a node of the test's own: a wrong replacement harms no device of the system
        device = dir + "/full.png";
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    }
    std::array<std::string, 4> at = {device, dir + "/pre.png", dir + "/shown.png", dir + "/win.png"};
    for (size_t i = 1; i < at.size(); ++i)
        Put(at[i], "old " + std::to_string(i));
    const Ended run = Run(Args(at));
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find(device + ": No space left on device"), std::string::npos) << run.err;
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(Bytes(at[i]), "old " + std::to_string(i)) << kOutputs[i];
    EXPECT_TRUE(fs::is_character_file(device));
}

// A FIFO or device output is staged in the temporary folder: one TMPDIR
// names that is missing is told, by that name, before the filter runs.
TEST_F(EmberlineFullDisks, AMissingTemporaryFolderIsToldBeforeTheRun) {
    const std::string fifo = dir + "/out.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Options options;
    options.env = {"TMPDIR=" + dir + "/gone"};
    const Ended run = Run({EMBERLINE_COMMAND, dir + "/in.png", "-o", fifo, "--set", "text=Ab"}, options);
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find("TMPDIR names, " + dir + "/gone"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(settings.Path() + "/emberline")) << "the filter never ran";
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
