// Where emberline's files go: a FIFO or a device is written into and stays
// what it is, a symbolic link keeps its place while the file it names takes
// the picture, a replaced file keeps its permissions, owner and group (a
// file whose owner or group the user cannot give is written over in place),
// a name as long as the folder takes is written, a file the user may not
// write, two outputs naming one file and a name of another image format are
// refused, and a preview or shown picture that cannot be written exits 6.
#include "emberline_process.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cstring>

namespace {

using namespace emberline_test;
namespace fs = std::filesystem;

// Pixels whose colour differs between two RGB images of one size.
size_t ChangedPixels(const host::Image &a, const host::Image &b) {
    size_t changed = 0;
    for (size_t p = 0; p + 2 < a.pixels.size() && p + 2 < b.pixels.size(); p += 3)
        changed +=
            a.pixels[p] != b.pixels[p] || a.pixels[p + 1] != b.pixels[p + 1] || a.pixels[p + 2] != b.pixels[p + 2];
    return changed;
}

mode_t Mode(const std::string &path) {
    struct stat status = {};
    lstat(path.c_str(), &status);
    return status.st_mode;
}

// A device that takes nothing (writes fail with ENOSPC). As root, a node of
// the test's own in `dir`, so that a run that wrongly replaces it harms no
// device of the system; else /dev/full, which such a user cannot replace.
std::string FullDevice(const std::string &dir) {
    if (geteuid() != 0)
        return "/dev/full";
    const std::string node = dir + "/full.png";
    EXPECT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    return node;
}

class EmberlineOutputs : public testing::Test {
protected:
    Ended Emberline(std::vector<std::string> args, const Options &extra = {}) {
        args.insert(args.begin(), {EMBERLINE_COMMAND, dir + "/in.png"});
        Options options = extra;
        options.configHome = settings.Path();
        return RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt", options);
    }
    void SetUp() override { MakePhoto(dir + "/in.png"); }

    const Folder folder, settings;
    const std::string dir = folder.Path();
};

TEST_F(EmberlineOutputs, AFifoOrADeviceIsWrittenIntoAndStaysWhatItIs) {
    const std::string fifo = dir + "/out.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reading end, open before the run (a small PNG fits in the pipe),
    // read after it: no wait, whatever the run does.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Ended run = Emberline({"-o", fifo, "--set", "text=Ab"});
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    close(reader);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"in.png", "out.png"})) << "nothing beside it";
    Put(cvtest::test_tmp_dir() + "/from-fifo.png", got);
    const host::Image out = Load(cvtest::test_tmp_dir() + "/from-fifo.png");
    EXPECT_EQ(out.width, 48);
    EXPECT_EQ(out.height, 36);
    EXPECT_GT(ChangedPixels(out, Load(dir + "/in.png")), 20u) << "the text";

    // A device that takes nothing: the run says so, and the device stays.
    const std::string device = FullDevice(dir);
    const Ended full = Emberline({"-o", device, "--set", "text=Ab"});
    EXPECT_EQ(full.status, 6);
    EXPECT_NE(full.err.find(device + ": No space left on device"), std::string::npos) << full.err;
    EXPECT_TRUE(S_ISCHR(Mode(device)));

    // A socket cannot be written into: refused before the run.
    const std::string socketPath = dir + "/socket.png";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const Ended refused = Emberline({"-o", socketPath});
    close(sock);
    EXPECT_EQ(refused.status, 6);
    EXPECT_NE(refused.err.find("socket.png: is a socket"), std::string::npos) << refused.err;
    EXPECT_TRUE(S_ISSOCK(Mode(socketPath)));
}

TEST_F(EmberlineOutputs, LinksStayAndReplacedFilesKeepTheirPermissionsAndOwner) {
    // link.png -> pics/hop.png -> target.png (each relative to its folder);
    // dangling.png -> pics/new.png, not there yet; plain.png, 0604.
    fs::create_directory(dir + "/pics");
    Put(dir + "/pics/target.png", "old target");
    chmod((dir + "/pics/target.png").c_str(), 0640);
    fs::create_symlink("target.png", dir + "/pics/hop.png");
    fs::create_symlink("pics/hop.png", dir + "/link.png");
    fs::create_symlink("pics/new.png", dir + "/dangling.png");
    Put(dir + "/plain.png", "old plain");
    chmod((dir + "/plain.png").c_str(), 0604);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir + "/plain.png").c_str(), 65534, 65534), 0);
    }
    const mode_t mask = umask(022);
    const Ended run = Emberline({"-o", dir + "/link.png", "--preview-out", dir + "/dangling.png", "--display-out",
                                 dir + "/plain.png", "--set", "text=Ab"});
    umask(mask);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::read_symlink(dir + "/link.png"), "pics/hop.png");
    EXPECT_EQ(fs::read_symlink(dir + "/pics/hop.png"), "target.png");
    EXPECT_EQ(fs::read_symlink(dir + "/dangling.png"), "pics/new.png");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"dangling.png", "in.png", "link.png", "pics", "plain.png"}));
    EXPECT_EQ(Names(dir + "/pics"), (std::vector<std::string>{"hop.png", "new.png", "target.png"}));
    EXPECT_GT(ChangedPixels(Load(dir + "/pics/target.png"), Load(dir + "/in.png")), 20u);
    EXPECT_GT(Load(dir + "/pics/new.png").width, 0);
    EXPECT_GT(Load(dir + "/plain.png").width, 0);
    EXPECT_EQ(Mode(dir + "/pics/target.png") & 07777, 0640u);
    EXPECT_EQ(Mode(dir + "/plain.png") & 07777, 0604u);
    EXPECT_EQ(Mode(dir + "/pics/new.png") & 07777, 0644u) << "a new file: 0666 less the umask";
    struct stat plain = {};
    stat((dir + "/plain.png").c_str(), &plain);
    if (root) {
        EXPECT_EQ(plain.st_uid, 65534u);
    }
}

struct stat Status(const std::string &path) {
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST_F(EmberlineOutputs, AFileOrFolderTheUserMayNotWriteIsRefusedWithSix) {
    // As a user without privileges: a root run may write anything.
    if (const std::string why = NobodyCannotRun(dir); !why.empty())
        GTEST_SKIP() << why;
    const Options user = AsUnprivileged();
    Put(dir + "/read-only.png", "kept");
    chmod((dir + "/read-only.png").c_str(), 0444);
    fs::create_directory(dir + "/closed");
    chmod((dir + "/closed").c_str(), 0555);
    struct Case {
        std::string output;
        std::string said;
    } const cases[] = {
        {dir + "/read-only.png", "read-only.png: you may not write it: Permission denied"},
        {dir + "/closed/new.png", "new.png: no file can be made in its folder " + dir + "/closed: Permission denied"},
    };
    for (const Case &c : cases) {
        const Ended run = Emberline({"-o", c.output}, user);
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    EXPECT_EQ(Bytes(dir + "/read-only.png"), "kept");
    EXPECT_EQ(Mode(dir + "/read-only.png") & 07777, 0444u);
    EXPECT_TRUE(fs::is_empty(dir + "/closed"));
}

TEST_F(EmberlineOutputs, ANameOfAnotherImageFormatIsRefusedWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"-o", "out.jpg"},
        {"-o", "out.JPEG"},
        {"-o", "out.tif"},
        {"-o", "sub.png/out.Tiff"},
        {"-o", "out.bmp"},
        {"-o", "out.tga"},
        {"-o", "out.png", "--preview-out", "preview.gif"},
        {"-o", "out.png", "--display-out", "shown.webp"},
        {"-o", "out.png", "--screenshot", "window.tif"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c;
        for (size_t i = 1; i < args.size(); i += 2)
            args[i] = dir + "/" + args[i];
        const Ended run = Emberline(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("but emberline writes PNG"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"in.png"});
}

TEST_F(EmberlineOutputs, APreviewOrShownPictureThatCannotBeWrittenExitsSix) {
    // Found before the run: nothing is written.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } const cases[] = {
        {{"--preview-out", dir + "/missing/preview.png"}, "preview.png: no folder " + dir + "/missing"},
        {{"--display-out", dir}, dir + ": is a folder"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"-o", dir + "/out.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ended run = Emberline(args);
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"in.png"});
    }
    // Found when written: the image is applied all the same, and the run
    // says which picture is missing.
    const std::string device = FullDevice(dir);
    const Ended run = Emberline({"-o", dir + "/out.png", "--preview-out", device, "--set", "text=Ab"});
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find(device + ": No space left on device"), std::string::npos) << run.err;
    EXPECT_TRUE(S_ISCHR(Mode(device)));
    EXPECT_GT(ChangedPixels(Load(dir + "/out.png"), Load(dir + "/in.png")), 20u);
}

TEST_F(EmberlineOutputs, TwoOutputsNamingOneFileAreRefusedWithTwoBeforeTheRun) {
    // target.png (its hard link hard.png, the symbolic link alias.png to
    // it); new-link.png, a link to new.png, which is not there yet.
    Put(dir + "/target.png", "kept");
    fs::create_hard_link(dir + "/target.png", dir + "/hard.png");
    fs::create_symlink("target.png", dir + "/alias.png");
    fs::create_symlink("new.png", dir + "/new-link.png");
    fs::create_directory(dir + "/sub");
    const std::vector<std::string> before = Names(dir);
    struct Case {
        std::vector<std::string> outputs; // option, name, option, name
    } const cases[] = {
        {{"-o", "same.png", "--preview-out", "same.png"}},
        {{"-o", "out.png", "--screenshot", "out.png"}},
        {{"-o", "out.png", "--display-out", "sub/../out.png"}},
        {{"-o", "target.png", "--screenshot", "alias.png"}},
        {{"-o", "target.png", "--display-out", "hard.png"}},
        {{"-o", "new.png", "--preview-out", "new-link.png"}},
        {{"-o", "out.png", "--preview-out", "alias.png", "--display-out", "hard.png"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.outputs;
        for (size_t i = 1; i < args.size(); i += 2)
            args[i] = dir + "/" + args[i];
        args.insert(args.end(), {"--set", "text=Hi", "--press", "OK"});
        const Ended run = Emberline(args);
        EXPECT_EQ(run.status, 2) << c.outputs[1] << ": " << run.err;
        EXPECT_NE(run.err.find("names the same file as"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        EXPECT_EQ(Names(dir), before);
        EXPECT_TRUE(fs::is_empty(dir + "/sub"));
        EXPECT_EQ(Bytes(dir + "/target.png"), "kept");
    }
}

TEST_F(EmberlineOutputs, AReplacedFileKeepsItsOwnerAndGroupWhenTheUserCannotGiveThem) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another owner are made as root";
    if (const std::string why = NobodyCannotRun(dir); !why.empty())
        GTEST_SKIP() << why;
    // Each output a file nobody may write but cannot give a new file of
    // the same owner and group (the last one it can).
    struct Case {
        const char *option, *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } const cases[] = {
        {"-o", "both.png", 0, 0, 0666},                  // owner and group differ
        {"--preview-out", "group.png", 65534, 0, 0660},  // the group differs
        {"--display-out", "owner.png", 0, 65534, 0664},  // the owner differs
        {"--screenshot", "own.png", 65534, 65534, 0640}, // nobody's own: replaced
    };
    std::vector<std::string> args;
    for (const Case &c : cases) {
        const std::string path = dir + "/" + c.name;
        Put(path, "old content");
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        args.insert(args.end(), {c.option, path});
    }
    args.insert(args.end(), {"--set", "text=Ab", "--press", "OK"});
    const Ended run = Emberline(args, AsUnprivileged());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        const struct stat status = Status(path);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_GT(Load(path).width, 0) << "the whole new picture";
    }
    EXPECT_GT(ChangedPixels(Load(dir + "/both.png"), Load(dir + "/in.png")), 20u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"both.png", "group.png", "in.png", "own.png", "owner.png"}));
}

TEST_F(EmberlineOutputs, ANameAsLongAsTheFolderTakesIsWritten) {
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GE(limit, 255);
    // A name of `length` bytes ending ".png"; `wide`: "a", then two-byte
    // letters, so that a temporary name cut to the limit would end inside one.
    const auto name = [](size_t length, bool wide) {
        std::string base = "a";
        while (base.size() + 4 < length)
            base += wide && base.size() + 6 <= length ? "\xc3\xa9" : "a";
        return base + ".png";
    };
    const std::vector<std::string> outputs = {
        "-o",           name(254, false), "--preview-out", name(253, true), "--display-out", name(252, false),
        "--screenshot", name(255, true)};
    std::vector<std::string> args = outputs;
    for (size_t i = 1; i < args.size(); i += 2)
        args[i] = dir + "/" + args[i];
    args.insert(args.end(), {"--set", "text=Ab", "--press", "OK"});
    const Ended run = Emberline(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected = {"in.png"};
    for (size_t i = 1; i < outputs.size(); i += 2) {
        EXPECT_GT(Load(args[i]).width, 0) << outputs[i].size() << " bytes";
        expected.push_back(outputs[i]);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected) << "no temporary file left";
    // One byte more than the folder takes: refused before the run.
    const Ended tooLong = Emberline({"-o", dir + "/" + name(static_cast<size_t>(limit) + 1, false)});
    EXPECT_EQ(tooLong.status, 6) << tooLong.err;
    EXPECT_NE(tooLong.err.find("File name too long"), std::string::npos) << tooLong.err;
}

} // namespace
