// The filter's settings files as emberline saves them: a save that fails
// names the file and the reason, still writes the picture, exits 6 and
// leaves both files as they were (neither names what the other lacks); a settings folder of any
// length the system takes works; replacements an abruptly ended run left
// are cleared when the filter starts.
#include "emberline_process.h"
#include "small_disk.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

using namespace emberline_test;
namespace fs = std::filesystem;

const std::string kPaths = "Quintara 3D Emberline Custom Paths";
const std::string kPreferences = "Quintara 3D EmberlineFilter Preferences";
// The file a save locks while it reads and writes the two.
const std::string kLock = "Quintara 3D Emberline Settings Lock";

class EmberlineSettingsSaves : public testing::Test {
protected:
    void SetUp() override { MakePhoto(dir + "/in.png"); }
    // Makes the custom path `name` from the Wave preset and presses OK.
    Ended Convert(const std::string &configHome, const std::string &name, Options options = {},
                  const std::string &out = {}) const {
        options.configHome = configHome;
        return RunCommand({EMBERLINE_COMMAND, dir + "/in.png", "-o", out.empty() ? dir + "/out.png" : out, "--set",
                           "text=Ab", "--set", "path=Wave", "--name", name, "--press", "Convert", "--press", "OK"},
                          cvtest::test_tmp_dir() + "/stderr.txt", options);
    }

    const Folder folder;
    const std::string dir = folder.Path();
};

// Each way a save can fail, after a first run saved both files: the run
// writes the picture, says which file and why, exits 6, and both files
// stay byte for byte, with nothing beside them.
TEST_F(EmberlineSettingsSaves, AFailedSaveIsToldAndLeavesBothFilesAsTheyWere) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the full disks and the second file system are tmpfs mounts, which only root may make";
    if (const std::string why = NobodyCannotRun(dir); !why.empty())
        GTEST_SKIP() << why;
    struct Case {
        const char *what;
        long roomLeft;       // bytes left on the settings' disk; -1: as much as it has
        bool pathsReadOnly;  // the custom paths file read-only, the run unprivileged
        bool pathsElsewhere; // the custom paths file a link into another file system
        const char *reason;
    } const cases[] = {
        {"no room", 0, false, false, "No space left on device"},
        {"room for the custom paths only", 4096, false, false, "No space left on device"},
        {"a read-only custom paths file", -1, true, false, "read-only"},
        {"a link into another file system", -1, false, true, "another file system"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SmallDisk disk(dir + "/config" + std::to_string(n), 1 << 20);
        const SmallDisk other(dir + "/other" + std::to_string(n++), 1 << 20);
        ASSERT_TRUE(disk.Mounted() && other.Mounted());
        const Options user = c.pathsReadOnly ? AsUnprivileged() : Options{};
        fs::remove(dir + "/out.png"); // an earlier case's, which the user may not replace
        ASSERT_EQ(Convert(disk.Path(), "First", user).status, 0);
        const std::string files = disk.Path() + "/emberline";
        const std::string paths = files + "/" + kPaths;
        if (c.pathsElsewhere) {
            fs::copy_file(paths, other.Path() + "/paths");
            fs::remove(paths);
            fs::create_symlink(other.Path() + "/paths", paths);
        }
        if (c.pathsReadOnly)
            chmod(paths.c_str(), 0444);
        const std::string oldPaths = Bytes(paths), oldPreferences = Bytes(files + "/" + kPreferences);
        const std::vector<std::string> names = Names(files);
        const std::string firstPicture = Bytes(dir + "/out.png");
        ASSERT_FALSE(firstPicture.empty());
        fs::remove(dir + "/out.png");
        if (c.roomLeft >= 0)
            disk.FillBut(c.roomLeft);

        const Ended run = Convert(disk.Path(), "Second", user);
        EXPECT_EQ(run.status, 6) << run.err;
        const size_t told = run.err.find("the settings were not saved: ");
        ASSERT_NE(told, std::string::npos) << run.err;
        const std::string line = run.err.substr(told, run.err.find('\n', told) - told);
        EXPECT_NE(line.find(c.pathsElsewhere ? paths : files), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(Bytes(paths), oldPaths);
        EXPECT_EQ(Bytes(files + "/" + kPreferences), oldPreferences);
        EXPECT_EQ(Names(files), names) << "nothing beside them";
        EXPECT_EQ(Bytes(dir + "/out.png"), firstPicture) << "the picture is rendered all the same";
    }
}

// A failure met only when the settings files are put in place, after the
// picture went out: the run waits for the reader of its FIFO output while
// the settings folder is made read-only. It is told as a failed save is.
TEST_F(EmberlineSettingsSaves, AFailureWhenTheFilesArePutInPlaceIsToldAsWell) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder read-only to the run needs the run unprivileged, which only root may make it";
    if (const std::string why = NobodyCannotRun(dir); !why.empty())
        GTEST_SKIP() << why;
    const Folder settings, staging;
    Options user = AsUnprivileged();
    ASSERT_EQ(Convert(settings.Path(), "First", user).status, 0);
    const std::string files = settings.Path() + "/emberline", paths = files + "/" + kPaths;
    const std::string oldPaths = Bytes(paths), oldPreferences = Bytes(files + "/" + kPreferences);
    const std::string picture = Bytes(dir + "/out.png");
    const std::string fifo = dir + "/out-fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    chmod(fifo.c_str(), 0666);

    // The FIFO's content is staged once the filter is done with the
    // settings: then the folder closes, and the reader lets the run go on.
    user.env = {"TMPDIR=" + staging.Path()};
    std::string received;
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        while (!ended && Names(staging.Path()).empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        chmod(files.c_str(), 0555);
        // Without blocking, so that a run that never opens the FIFO ends
        // the test: before a writer comes a read finds nothing (0).
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char buffer[4096];
        for (bool writer = false; fd >= 0;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0)
                received.append(buffer, static_cast<size_t>(got));
            if ((got == 0 && (writer || ended)) || (got < 0 && errno != EAGAIN))
                break;
            writer = writer || got != 0;
            if (got <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0)
            close(fd);
    });
    const Ended run = Convert(settings.Path(), "Second", user, fifo);
    ended = true;
    reader.join();
    chmod(files.c_str(), 0700);

    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find("the settings were not saved: " + paths + ": Permission denied"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("could not be saved"), std::string::npos) << "the filter saved them; placing failed";
    EXPECT_EQ(received, picture) << "the picture went out";
    EXPECT_EQ(Bytes(paths), oldPaths);
    EXPECT_EQ(Bytes(files + "/" + kPreferences), oldPreferences);
}

// A settings folder longer than the old fixed buffers (255 and 260 bytes)
// takes the custom path, and the next run offers it.
TEST_F(EmberlineSettingsSaves, ASettingsFolderOfAnyLengthIsUsed) {
    std::string longFolder = dir;
    while (longFolder.size() < 600)
        longFolder += "/a-folder-name-of-forty-characters-each-";
    fs::create_directories(longFolder);
    Options options;
    // The font configuration library leaks in its own parser under a long
    // settings folder: its leaks are not this program's.
    options.env = {"ASAN_OPTIONS=detect_leaks=0"};
    const Ended made = Convert(longFolder, "Long", options);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(longFolder + "/emberline/" + kPaths));
    options.configHome = longFolder;
    const Ended chosen = RunCommand({EMBERLINE_COMMAND, dir + "/in.png", "-o", dir + "/out.png", "--set", "text=Ab",
                                     "--set", "path=Long", "--press", "OK"},
                                    cvtest::test_tmp_dir() + "/stderr.txt", options);
    EXPECT_EQ(chosen.status, 0) << chosen.err;
}

// The replacements a run that was killed left behind go when the filter
// next starts, however young (here one dated ahead): a run's replacement is
// locked before it has its name. One a run under way holds (locked, however
// old) and names of other patterns stay.
TEST_F(EmberlineSettingsSaves, LeftoverReplacementsAreClearedOnStart) {
    const Folder settings;
    const std::string files = settings.Path() + "/emberline";
    fs::create_directories(files);
    const std::string old[] = {"emb1A2B.TMP", "embF.TMP", "emb9D.TMP"},
                      kept[] = {"emb9C.TMP", "embXYZ.TMP", "other.TMP"};
    const time_t now = time(nullptr);
    const timeval hourAgo[2] = {{now - 3600, 0}, {now - 3600, 0}}, ahead[2] = {{now + 600, 0}, {now + 600, 0}};
    for (const std::string &name : old) {
        Put(files + "/" + name, "left");
        utimes((files + "/" + name).c_str(), name == "emb9D.TMP" ? ahead : hourAgo);
    }
    for (const std::string &name : kept) {
        Put(files + "/" + name, "left");
        utimes((files + "/" + name).c_str(), hourAgo);
    }
    const int held = open((files + "/emb9C.TMP").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    Options options;
    options.configHome = settings.Path();
    const Ended run = RunCommand({EMBERLINE_COMMAND, dir + "/in.png", "-o", dir + "/out.png", "--set", "text=Ab"},
                                 cvtest::test_tmp_dir() + "/stderr.txt", options);
    EXPECT_EQ(run.status, 0) << run.err;
    close(held);
    EXPECT_EQ(Names(files),
              (std::vector<std::string>{kPaths, kLock, kPreferences, "emb9C.TMP", "embXYZ.TMP", "other.TMP"}));
}

// A settings file that is a link to a device (a private null-like node of
// the test, as root) is saved into the device, which stays a device and
// the link a link; one that is a FIFO, which reading would wait on, is
// refused by name before the run, with nothing written.
TEST_F(EmberlineSettingsSaves, ASettingsFileThatIsADeviceIsWrittenIntoAndAFifoIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a private device node needs root";
    for (const std::string &name : {kPreferences, kPaths}) {
        SCOPED_TRACE(name);
        const Folder config;
        const std::string settings = config.Path() + "/emberline";
        fs::create_directories(settings);
        const std::string node = config.Path() + "/null";
        ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        fs::create_symlink(node, settings + "/" + name);
        const Ended run = Convert(config.Path(), "Mine");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(settings + "/" + name));
        EXPECT_TRUE(fs::is_character_file(node));
    }
    for (const std::string &name : {kPreferences, kPaths}) {
        SCOPED_TRACE(name);
        const Folder config;
        const std::string settings = config.Path() + "/emberline";
        fs::create_directories(settings);
        ASSERT_EQ(mkfifo((settings + "/" + name).c_str(), 0644), 0);
        Options options;
        options.asUser = {"/usr/bin/timeout", "60"}; // a run that waits on the FIFO is ended
        const Ended run = Convert(config.Path(), "Mine", options, dir + "/fifo-out.png");
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_NE(run.err.find("the settings file " + settings + "/" + name + " is a FIFO"), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_fifo(settings + "/" + name));
        EXPECT_FALSE(fs::exists(dir + "/fifo-out.png")) << "nothing written";
    }
}

} // namespace
