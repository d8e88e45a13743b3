// Every program the README names writes every file it has an option for
// through the one output writer, whatever the file is: a device node stays
// a device and takes the content, a symbolic link stays and the file it
// names takes the content with its owner and mode, a file of another owner
// and mode keeps both, a full disk leaves every old file whole, and an
// ending signal at any moment leaves the old files whole (the run ended by
// it) or every file new (the run ended as it would have, 0). Nothing is
// left beside the files, and the exit status says which it was.
#include "emberline_process.h"
#include "small_disk.h"
#include "support/test_paths.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

namespace {

using namespace emberline_test;
namespace fs = std::filesystem;

struct Program {
    const char *name;
    std::vector<std::string> args;  // "@" at the start of an argument stands for the run's folder
    std::vector<std::string> names; // the files it writes into the folder
    bool shows = false;             // needs an X server
    bool settings = false;          // keeps settings (a folder of their own per run)
};

// A folder the whole table's runs share: the photograph emberline takes.
const std::string &Inputs() {
    static const std::string folder = [] {
        const std::string dir = cvtest::test_tmp_dir() + "/program_outputs_inputs";
        fs::create_directories(dir);
        MakePhoto(dir + "/in.png", 24, 18);
        return dir;
    }();
    return folder;
}

std::vector<Program> Programs() {
    std::vector<Program> programs = {
        {"emberline",
         {EMBERLINE_COMMAND, Inputs() + "/in.png", "-o", "@/out.png", "--preview-out", "@/pre.png", "--display-out",
          "@/shown.png", "--screenshot", "@/win.png", "--set", "text=Ab"},
         {"out.png", "pre.png", "shown.png", "win.png"},
         false,
         true},
        {"emberline_sample", {EMBERLINE_SAMPLE, "--size", "24x18", "@/out.png"}, {"out.png"}},
        {"text_on_path",
         {TEXT_ON_PATH, "--font", "DejaVu Sans", "--text", "Ab", "--path", "line", "--out", "@/out.png"},
         {"out.png"}},
        {"radiosity_room", {RADIOSITY_ROOM, "--size", "24x18", "--steps", "2", "@/out.png"}, {"out.png"}},
        {"render_facets",
         {RENDER_FACETS, "--size", "40x30", "--out-dir", "@"},
         {"facets_abuffer.png", "facets_flat.png"}},
        {"scene_view_tools",
         {SCENE_VIEW_TOOLS, "--out-dir", "@"},
         {"01-open.png", "02-orbit.png", "03-select.png", "04-scale.png", "05-rotate-held.png", "06-rotated.png"}},
        {"drawn_path_text", {DRAWN_PATH_TEXT, "--out-dir", "@"}, {"drawn-path.png", "drawn-path-text.png"}},
        {"win32_box_window", {WIN32_BOX_WINDOW, "--screenshot", "@/box.png"}, {"box.png"}, true},
    };
#ifdef RENDER_Q3_SCENE
    programs.push_back({"render_q3_scene", {RENDER_Q3_SCENE, "--size", "32x24", "--out", "@/out.png"}, {"out.png"}});
    programs.push_back({"render_q3_scene --interactive",
                        {RENDER_Q3_SCENE, "--interactive", "--size", "32x24", "--out", "@/out.png"},
                        {"out.png"}});
#endif
#ifdef RENDER_HELLO3D
    for (const char *suffix : {".ppm", ".tif", ".tga", ".bmp", ".cvi", ".ps"})
        programs.push_back(
            {"render_hello3d",
             {RENDER_HELLO3D, "--size", "24x18", "--execute", "flat", "--out", std::string("@/hello") + suffix},
             {std::string("hello") + suffix}});
    programs.push_back(
        {"render_hello3d --out window",
         {RENDER_HELLO3D, "--size", "24x18", "--execute", "flat", "--out", "window", "--screenshot", "@/shot.png"},
         {"shot.png"},
         true});
#endif
    return programs;
}

// The X server the programs that show windows use, started once.
const std::string &Display() {
    static pid_t xvfb = -1;
    static const std::string display = cvtest::on_path("Xvfb") ? cvtest::x_server(&xvfb) : "";
    return display;
}

class ProgramOutputs : public ::testing::Test {
protected:
    // Runs the program on the folder `at`; `options` as RunCommand takes them.
    Ended Run(const Program &program, const std::string &at, Options options = {}) {
        std::vector<std::string> args = program.args;
        for (std::string &arg : args)
            if (!arg.empty() && arg[0] == '@')
                arg = at + arg.substr(1);
        if (program.shows)
            options.env.push_back("DISPLAY=" + Display());
        const Folder config;
        if (program.settings)
            options.configHome = config.Path();
        return RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt", options);
    }
    // Whether the program can run here: one that shows a window needs an X
    // server.
    bool Runs(const Program &program) {
        if (!program.shows || !Display().empty())
            return true;
        if (cvtest::x_server_required())
            ADD_FAILURE() << program.name << ": " << cvtest::kNoXServer;
        return false;
    }
    static void PutOld(const std::string &dir, const Program &program) {
        for (const std::string &name : program.names)
            Put(dir + "/" + name, "old");
    }
    // Every file old, or every file new (written whole: a file of the
    // program's, more than the old bytes).
    static void ExpectAllOld(const std::string &dir, const Program &program) {
        for (const std::string &name : program.names)
            EXPECT_EQ(Bytes(dir + "/" + name), "old") << name;
    }
    static void ExpectAllNew(const std::string &dir, const Program &program) {
        for (const std::string &name : program.names) {
            const std::string bytes = Bytes(dir + "/" + name);
            EXPECT_GT(bytes.size(), 8u) << name;
            EXPECT_NE(bytes.substr(0, 3), "old") << name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                EXPECT_GT(Load(dir + "/" + name).width, 0) << name;
            }
        }
    }
    static void ExpectNothingBeside(const std::string &dir, const Program &program,
                                    std::vector<std::string> others = {}) {
        std::vector<std::string> names = program.names;
        names.insert(names.end(), others.begin(), others.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Names(dir), names);
    }
};

// Each program's outputs as devices: as root private null-device nodes of
// the test (a program that replaced one harms no device of the system),
// else links to /dev/null, which such a user cannot replace.
TEST_F(ProgramOutputs, ADeviceIsWrittenIntoAndStaysADevice) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        const std::string dir = folder.Path();
        for (const std::string &name : program.names) {
            const std::string node = dir + "/" + name;
            if (root) {
                ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
            } else {
                fs::create_symlink("/dev/null", node);
            }
        }
        const Ended run = Run(program, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &name : program.names) {
            const fs::file_status status = fs::symlink_status(dir + "/" + name);
            EXPECT_TRUE(root ? fs::is_character_file(status) : fs::is_symlink(status)) << name;
        }
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        ExpectNothingBeside(dir, program);
    }
}

// Each program's outputs as symbolic links to files of another folder,
// mode 0640 (and nobody's, as root): the links stay, the files take the
// content and keep their mode and owner.
TEST_F(ProgramOutputs, ALinkIsFollowedAndTheFileKeepsItsModeAndOwner) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        const std::string dir = folder.Path();
        fs::create_directory(dir + "/real");
        PutOld(dir + "/real", program);
        for (const std::string &name : program.names) {
            const std::string target = dir + "/real/" + name;
            chmod(target.c_str(), 0640);
            if (root) {
                ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
            }
            fs::create_symlink("real/" + name, dir + "/" + name);
        }
        const Ended run = Run(program, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &name : program.names) {
            EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << name;
            struct stat status = {};
            ASSERT_EQ(stat((dir + "/real/" + name).c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
            if (root) {
                EXPECT_EQ(status.st_uid, 65534u) << name;
            }
        }
        ExpectAllNew(dir + "/real", program);
        ExpectNothingBeside(dir + "/real", program);
    }
}

// Each program's outputs as files of another owner and group (as root)
// with mode 0600: each is replaced whole and keeps them.
TEST_F(ProgramOutputs, AFileOfAnotherOwnerKeepsItsOwnerAndMode) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        const std::string dir = folder.Path();
        PutOld(dir, program);
        for (const std::string &name : program.names) {
            const std::string file = dir + "/" + name;
            chmod(file.c_str(), 0600);
            if (root) {
                ASSERT_EQ(chown(file.c_str(), 1234, 2345), 0);
            }
        }
        const Ended run = Run(program, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &name : program.names) {
            struct stat status = {};
            ASSERT_EQ(lstat((dir + "/" + name).c_str(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
            EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
            if (root) {
                EXPECT_EQ(status.st_uid, 1234u) << name;
                EXPECT_EQ(status.st_gid, 2345u) << name;
            }
        }
        ExpectAllNew(dir, program);
        ExpectNothingBeside(dir, program);
    }
}

// Each program's outputs on a full disk of the test's own (a tmpfs, as
// root): the run fails, saying so in the system's words, and every old
// file is whole with nothing beside it.
TEST_F(ProgramOutputs, AFullDiskLeavesEveryOldFileWhole) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a full disk of the test's own is a tmpfs mount, which only root may make";
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        const SmallDisk disk(folder.Path() + "/disk", 1 << 20);
        ASSERT_TRUE(disk.Mounted());
        PutOld(disk.Path(), program);
        disk.FillBut(0);
        const Ended run = Run(program, disk.Path());
        EXPECT_NE(run.status, 0) << run.err;
        EXPECT_EQ(run.signal, 0);
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        ExpectAllOld(disk.Path(), program);
        ExpectNothingBeside(disk.Path(), program, {".fill"});
    }
}

// Each output of each program in turn as a full device (as root a private
// node of the full device, else a link to /dev/full) and, as root, as a
// link to an old file on a full disk of the test's own: the run fails with
// the system's reason and every other output keeps its old bytes, whichever
// output it was. The changed image of emberline leads its outputs (a
// preview that cannot be written leaves it written, exit 6), so there only
// the changed image is tried.
TEST_F(ProgramOutputs, AFullDeviceOrDiskAsAnyOutputLeavesTheOthersOld) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        if (!Runs(program))
            continue;
        const size_t tried = program.settings ? 1 : program.names.size();
        for (size_t k = 0; k < tried * (root ? 2 : 1); ++k) {
            const bool device = k < tried;
            const std::string &name = program.names[k % tried];
            SCOPED_TRACE(program.name + (" " + name) + (device ? " a full device" : " on a full disk"));
            const Folder folder;
            const std::string dir = folder.Path() + "/out";
            fs::create_directory(dir);
            PutOld(dir, program);
            const std::string full = dir + "/" + name;
            fs::remove(full);
            const SmallDisk disk(folder.Path() + "/disk", 1 << 20);
            if (device && root) {
                ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
            } else if (device) {
                fs::create_symlink("/dev/full", full);
            } else {
                ASSERT_TRUE(disk.Mounted());
                Put(disk.Path() + "/" + name, "old");
                disk.FillBut(0);
                fs::create_symlink(disk.Path() + "/" + name, full);
            }
            const Ended run = Run(program, dir);
            EXPECT_NE(run.status, 0) << run.err;
            EXPECT_EQ(run.signal, 0);
            EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
            for (size_t other = 0; other < program.names.size(); ++other)
                if (program.names[other] != name) {
                    EXPECT_EQ(Bytes(dir + "/" + program.names[other]), "old") << program.names[other];
                }
            const fs::file_status status = fs::symlink_status(full);
            EXPECT_TRUE(device && root ? fs::is_character_file(status) : fs::is_symlink(status));
            if (!device) {
                EXPECT_EQ(Bytes(disk.Path() + "/" + name), "old");
                EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{".fill", name}));
            }
            ExpectNothingBeside(dir, program);
        }
    }
}

// A device output is staged in the temporary folder: a full one is told
// by the name TMPDIR gives it, and a missing one before the program's
// work, each with the device left a device.
TEST_F(ProgramOutputs, ATemporaryFolderThatCannotTakeTheContentIsToldByName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "private device nodes and a full tmpfs need root";
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        const std::string dir = folder.Path();
        fs::create_directory(dir + "/out");
        for (const std::string &name : program.names)
            ASSERT_EQ(mknod((dir + "/out/" + name).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        const SmallDisk disk(dir + "/tmp", 1 << 20);
        ASSERT_TRUE(disk.Mounted());
        disk.FillBut(0);
        for (const std::string &tmpdir : {disk.Path(), dir + "/gone"}) {
            Options options;
            options.env = {"TMPDIR=" + tmpdir};
            const Ended run = Run(program, dir + "/out", options);
            EXPECT_NE(run.status, 0) << run.err;
            EXPECT_NE(run.err.find("the temporary folder TMPDIR names, " + tmpdir), std::string::npos) << run.err;
            for (const std::string &name : program.names)
                EXPECT_TRUE(fs::is_character_file(dir + "/out/" + name)) << name;
        }
        EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{".fill"}) << "nothing left in the temporary folder";
    }
}

// SIGTERM at several moments of a run, spread over the time the run takes:
// before the outputs are in place the run ends by it with every old file
// whole, after it the run ends as it would have with every file new.
TEST_F(ProgramOutputs, AnEndingSignalLeavesTheOldFilesOrEveryFileNew) {
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        double whole = 0; // seconds a run takes
        {
            const Folder folder;
            const auto start = std::chrono::steady_clock::now();
            const Ended run = Run(program, folder.Path());
            whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_EQ(run.status, 0) << run.err;
        }
        int ended = 0, finished = 0;
        for (double part : {0.3, 0.7, 1.0}) {
            SCOPED_TRACE(part);
            const Folder folder;
            PutOld(folder.Path(), program);
            Options options;
            options.signal = SIGTERM;
            options.after = std::chrono::microseconds(static_cast<long>(whole * part * 1e6));
            const Ended run = Run(program, folder.Path(), options);
            if (run.signal == SIGTERM) {
                ++ended;
                ExpectAllOld(folder.Path(), program);
            } else {
                ++finished;
                EXPECT_EQ(run.status, 0) << run.err;
                ExpectAllNew(folder.Path(), program);
            }
            ExpectNothingBeside(folder.Path(), program);
        }
        EXPECT_EQ(ended + finished, 3);
    }
}

// The programs whose --out-dir folder is made when missing, with its
// parents: an ending signal at several moments of the run ends it with no
// folder it made left (nothing was written), or lets it end as it would
// have with every file new in the folders made.
TEST_F(ProgramOutputs, AnEndingSignalTakesTheFoldersTheRunMade) {
    for (const Program &made : Programs()) {
        if (std::find(made.args.begin(), made.args.end(), "--out-dir") == made.args.end() || !Runs(made))
            continue;
        SCOPED_TRACE(made.name);
        Program program = made;
        for (std::string &arg : program.args)
            if (arg == "@")
                arg = "@/made/deeper";
        double whole = 0;
        {
            const Folder folder;
            const auto start = std::chrono::steady_clock::now();
            const Ended run = Run(program, folder.Path());
            whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_EQ(run.status, 0) << run.err;
            ExpectAllNew(folder.Path() + "/made/deeper", program);
        }
        for (double part : {0.2, 0.5, 0.9}) {
            SCOPED_TRACE(part);
            const Folder folder;
            Options options;
            options.signal = SIGTERM;
            options.after = std::chrono::microseconds(static_cast<long>(whole * part * 1e6));
            const Ended run = Run(program, folder.Path(), options);
            if (run.signal == SIGTERM) {
                EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});
            } else {
                EXPECT_EQ(run.status, 0) << run.err;
                ExpectAllNew(folder.Path() + "/made/deeper", program);
            }
        }
    }
}

// A run ended by SIGKILL, which nothing can catch, leaves its staged
// temporaries beside the outputs (NAME.XXXXXX); the next run of any
// program writing there takes them away, as it takes those a killed run
// left any time before (made here as such a run leaves them: a file that
// no process holds), and leaves every file new with nothing beside.
TEST_F(ProgramOutputs, TheTemporariesOfAKilledRunGoWithTheNextRun) {
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name + (" " + program.names[0]));
        if (!Runs(program))
            continue;
        const Folder folder;
        double whole = 0;
        {
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(Run(program, folder.Path()).status, 0);
            whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        for (double part : {0.5, 0.9}) {
            Options options;
            options.signal = SIGKILL;
            options.after = std::chrono::microseconds(static_cast<long>(whole * part * 1e6));
            Run(program, folder.Path(), options);
        }
        std::vector<std::string> left;
        for (const std::string &name : program.names) {
            left.push_back(name + ".k1Ll3d");
            Put(folder.Path() + "/" + left.back(), "dead run's");
        }
        const Ended run = Run(program, folder.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectAllNew(folder.Path(), program);
        ExpectNothingBeside(folder.Path(), program);
    }
}

// An output into a device is staged in the temporary folder
// (emberline-XXXXXX) and held while it is; a run killed there leaves it.
// The next run of any program writing into a FIFO or device takes away
// those no process holds (made here as such a run leaves them), and leaves
// one a live run holds (held here by the test) and files of other names.
TEST_F(ProgramOutputs, TheStagedTemporariesOfKilledRunsIntoDevicesGoWithTheNextRun) {
    int tried = 0;
    for (const Program &made : Programs()) {
        if (made.shows || made.names.empty() || !Runs(made))
            continue;
        Program program = made;
        auto out = std::find(program.args.begin(), program.args.end(), "@/" + made.names[0]);
        if (out == program.args.end())
            continue;
        *out = "/dev/null";
        SCOPED_TRACE(program.name + (" " + made.names[0]));
        ++tried;
        const Folder tmpdir, folder;
        const std::vector<std::string> dead = {"emberline-k1Ll3d", "emberline-0dead0"};
        for (const std::string &name : dead)
            Put(tmpdir.Path() + "/" + name, "dead run's");
        const std::string held = tmpdir.Path() + "/emberline-h0ld3n";
        Put(held, "a live run's");
        const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        for (const char *name : {"emberline-notours.txt", "emberline-abc"})
            Put(tmpdir.Path() + "/" + std::string(name), "not a staged output");
        Options options;
        options.env = {"TMPDIR=" + tmpdir.Path()};
        const Ended run = Run(program, folder.Path(), options);
        close(holder);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Names(tmpdir.Path()),
                  (std::vector<std::string>{"emberline-abc", "emberline-h0ld3n", "emberline-notours.txt"}));
        const std::vector<std::string> written = Names(folder.Path());
        EXPECT_EQ(std::count(written.begin(), written.end(), made.names[0]), 0) << "it went to the device";
    }
    EXPECT_GT(tried, 0);
}

// An X server that takes the connection and never answers (an Xvfb of the
// test's own, stopped with SIGSTOP) keeps no program waiting: each program
// that shows a window, and emberline --interactive, is told within the
// connection's deadline, says so and fails (emberline --interactive with
// 2, before the photo is read). A run still there after 60 s is killed.
TEST_F(ProgramOutputs, AStoppedXServerIsToldAndRefused) {
    if (!cvtest::on_path("Xvfb")) {
        if (cvtest::x_server_required())
            FAIL() << cvtest::kNoXServer;
        GTEST_SKIP() << "a server of the test's own to stop needs Xvfb";
    }
    pid_t xvfb = -1;
    std::string stopped;
    for (int attempt = 0; attempt < 5 && stopped.empty(); ++attempt) {
        stopped = cvtest::start_xvfb(&xvfb);
        if (!cvtest::x_answers(stopped))
            cvtest::stop_xvfb(&xvfb), stopped.clear();
    }
    ASSERT_FALSE(stopped.empty()) << cvtest::kNoXServer;
    ASSERT_EQ(kill(xvfb, SIGSTOP), 0);
    std::vector<Program> shown;
    for (const Program &program : Programs())
        if (program.shows)
            shown.push_back(program);
    shown.push_back({"emberline --interactive",
                     {EMBERLINE_COMMAND, Inputs() + "/in.png", "-o", "@/out.png", "--interactive"},
                     {},
                     false,
                     true});
    for (const Program &program : shown) {
        SCOPED_TRACE(program.name);
        const Folder folder;
        Options options;
        options.env.push_back("DISPLAY=" + stopped);
        options.asUser = {"/usr/bin/timeout", "-s", "KILL", "60"};
        Program run = program;
        run.shows = false; // on the stopped server, not the table's own
        const Ended ended = Run(run, folder.Path(), options);
        EXPECT_NE(ended.status, 137) << "still waiting on the stopped server after 60 s";
        EXPECT_EQ(ended.status, program.settings ? 2 : 1) << ended.err;
        EXPECT_NE(ended.err.find("did not answer within 5 s"), std::string::npos) << ended.err;
        EXPECT_NE(ended.err.find(stopped), std::string::npos) << ended.err;
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});
    }
    kill(xvfb, SIGCONT);
    cvtest::stop_xvfb(&xvfb);
}

// An X server of the test's own that takes every connection on the
// abstract socket of display :number, reads the opening request, sends
// the first byte of an answer and says no more.
class OneByteServer {
public:
    OneByteServer() {
        for (int number = 170; number < 230 && listener_ < 0; ++number) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            sockaddr_un at{};
            at.sun_family = AF_UNIX;
            std::memcpy(at.sun_path + 1, path.data(), path.size()); // abstract: no file
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&at), length) == 0 && listen(fd, 8) == 0) {
                listener_ = fd;
                display_ = ":" + std::to_string(number);
            } else if (fd >= 0) {
                close(fd);
            }
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneByteServer() {
        done_ = true;
        thread_.join();
        for (int fd : clients_)
            close(fd);
        if (listener_ >= 0)
            close(listener_);
    }
    const std::string &Name() const { return display_; }
    int Connections() const { return connections_; }

private:
    void Serve() {
        while (!done_ && listener_ >= 0) {
            pollfd wait{listener_, POLLIN, 0};
            if (poll(&wait, 1, 50) != 1)
                continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            clients_.push_back(client);
            pollfd request{client, POLLIN, 0};
            char bytes[64];
            if (poll(&request, 1, 2000) == 1 && read(client, bytes, sizeof bytes) > 0) {
                const char first = 1; // "success", and nothing after it
                (void)!write(client, &first, 1);
            }
            ++connections_;
        }
    }
    int listener_ = -1;
    std::string display_;
    std::vector<int> clients_;
    std::atomic<bool> done_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A server that takes the connection and sends only part of its answer
// keeps no program waiting either: render_hello3d showing its window and
// emberline --interactive are told within the connection's deadline, say
// so and fail. A run still there after 60 s is killed.
TEST_F(ProgramOutputs, AServerThatAnswersInPartIsToldAndRefused) {
    OneByteServer server;
    ASSERT_FALSE(server.Name().empty());
    std::vector<Program> shown = {{"emberline --interactive",
                                   {EMBERLINE_COMMAND, Inputs() + "/in.png", "-o", "@/out.png", "--interactive"},
                                   {},
                                   false,
                                   true}};
    for (const Program &program : Programs())
        if (program.shows && std::string(program.name) == "render_hello3d --out window")
            shown.push_back(program);
#ifdef RENDER_HELLO3D
    EXPECT_EQ(shown.size(), 2u);
#endif
    for (const Program &program : shown) {
        SCOPED_TRACE(program.name);
        const int before = server.Connections();
        const Folder folder;
        Options options;
        options.env.push_back("DISPLAY=" + server.Name());
        options.asUser = {"/usr/bin/timeout", "-s", "KILL", "60"};
        Program run = program;
        run.shows = false; // on the test's server, not the table's own
        const Ended ended = Run(run, folder.Path(), options);
        EXPECT_NE(ended.status, 137) << "still waiting on the server after 60 s";
        EXPECT_EQ(ended.status, program.settings ? 2 : 1) << ended.err;
        EXPECT_NE(ended.err.find("did not answer within 5 s"), std::string::npos) << ended.err;
        EXPECT_NE(ended.err.find(server.Name()), std::string::npos) << ended.err;
        EXPECT_GT(server.Connections(), before) << "the program asked the test's server";
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});
    }
}

// A size no run could hold is refused with the programs' one size check,
// its rule said, before any memory is asked for it.
TEST_F(ProgramOutputs, ASizeTooLargeIsRefusedByEveryProgramTakingOne) {
    for (const Program &made : Programs()) {
        const auto size = std::find(made.args.begin(), made.args.end(), "--size");
        if (size == made.args.end() || !Runs(made))
            continue;
        SCOPED_TRACE(made.name);
        for (const char *bad : {"100000x100000", "16385x2", "0x10", "10x", "4x4junk"}) {
            SCOPED_TRACE(bad);
            Program program = made;
            program.args[size - made.args.begin() + 1] = bad;
            const Folder folder;
            const Ended run = Run(program, folder.Path());
            EXPECT_EQ(run.signal, 0);
            EXPECT_GE(run.status, 1) << run.err;
            EXPECT_LE(run.status, 2) << run.err;
            EXPECT_NE(run.err.find("--size takes WxH, each 1 to 16384"), std::string::npos) << run.err;
            EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{});
        }
    }
}

#ifdef RENDER_HELLO3D
// render_hello3d refused by the kernel says the kernel's reason: an octree
// byte budget below one node's 36 bytes is refused when set (553), one
// above it that the scene's octree does not fit when the ray tracer
// starts (554), over seeded random budgets; and a screenshot that cannot
// be written is told once, with the system's reason, not as a window that
// could not be shown.
TEST_F(ProgramOutputs, Hello3dSaysTheKernelsReason) {
    std::mt19937 random(97);
    std::vector<long> budgets = {1, 35, 36, 5000};
    for (int k = 0; k < 4; ++k)
        budgets.push_back(std::uniform_int_distribution<long>(1, 5000)(random));
    for (long budget : budgets) {
        SCOPED_TRACE(budget);
        const Folder folder;
        const Program program = {"render_hello3d",
                                 {RENDER_HELLO3D, "--size", "24x18", "--execute", "raytrace", "--octree-bytes",
                                  std::to_string(budget), "--out", "@/out.ppm"},
                                 {"out.ppm"}};
        const Ended run = Run(program, folder.Path());
        EXPECT_EQ(run.status, 1) << run.err;
        const bool small = budget < 36;
        EXPECT_NE(run.err.find(small ? "diagnostic code 553 [ " + std::to_string(budget) + " 36 ]"
                                     : "diagnostic code 554 [ " + std::to_string(budget) + " ]"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(small ? "cannot set the octree controls" : "cannot start the ray tracer"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(folder.Path() + "/out.ppm"));
    }
    const Program window = {
        "render_hello3d --out window",
        {RENDER_HELLO3D, "--size", "24x18", "--execute", "flat", "--out", "window", "--screenshot", "/dev/full"},
        {},
        true};
    if (!Runs(window))
        return;
    const Folder folder;
    const Ended run = Run(window, folder.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "render_hello3d: cannot write /dev/full: No space left on device\n");
}
#endif

#ifdef READ_CVI
// read_cvi makes its sample in the temporary folder TMPDIR names: one that
// cannot take it (missing; as root, a full disk) is named with the
// system's reason and the run fails; in a plain one the run succeeds, and
// neither it nor an ending signal at any moment leaves the sample there.
TEST_F(ProgramOutputs, ReadCviMakesItsSampleInTheTemporaryFolder) {
    const Folder folder;
    const SmallDisk disk(folder.Path() + "/disk", 1 << 20);
    std::vector<std::pair<std::string, std::string>> refused = {{folder.Path() + "/gone", "No such file or directory"}};
    if (disk.Mounted()) {
        disk.FillBut(0);
        refused.push_back({disk.Path(), "No space left on device"});
    }
    const Program program = {"read_cvi", {READ_CVI, "--lines", "20000"}, {}};
    for (const auto &[tmpdir, why] : refused) {
        SCOPED_TRACE(tmpdir);
        Options options;
        options.env = {"TMPDIR=" + tmpdir};
        const Ended run = Run(program, folder.Path(), options);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "read_cvi: cannot write a sample file in " + tmpdir + ": " + why + "\n");
    }
    const std::string tmpdir = folder.Path() + "/tmp";
    fs::create_directory(tmpdir);
    Options options;
    options.env = {"TMPDIR=" + tmpdir};
    const auto start = std::chrono::steady_clock::now();
    const Ended whole = Run(program, folder.Path(), options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(Names(tmpdir), std::vector<std::string>{});
    for (double part : {0.2, 0.5, 0.9}) {
        SCOPED_TRACE(part);
        options.signal = SIGTERM;
        options.after = std::chrono::microseconds(static_cast<long>(seconds * part * 1e6));
        const Ended run = Run(program, folder.Path(), options);
        EXPECT_TRUE(run.signal == SIGTERM || run.status == 0) << run.err;
        EXPECT_EQ(Names(tmpdir), std::vector<std::string>{});
    }
}
#endif

} // namespace
