// Every program the README names writes its PNG files as emberline does:
// a device is written into and stays a device, a symbolic link stays and
// the file it names takes the picture with its permissions and owner, and
// nothing is left beside them.
#include "emberline_process.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace emberline_test;
namespace fs = std::filesystem;

struct Program {
    const char *name;
    std::vector<std::string> args;  // "@" stands for the output (or the folder of outputs)
    std::vector<std::string> names; // the files written into the folder; empty: "@" is the file
};

std::vector<Program> Programs() {
    std::vector<Program> programs = {
        {"emberline_sample", {EMBERLINE_SAMPLE, "--size", "40x30", "@"}, {}},
        {"text_on_path", {TEXT_ON_PATH, "--font", "DejaVu Sans", "--text", "Ab", "--path", "line", "--out", "@"}, {}},
        {"radiosity_room", {RADIOSITY_ROOM, "--size", "40x30", "--steps", "2", "@"}, {}},
        {"render_facets",
         {RENDER_FACETS, "--size", "80x50", "--out-dir", "@"},
         {"facets_abuffer.png", "facets_flat.png"}},
        {"scene_view_tools",
         {SCENE_VIEW_TOOLS, "--out-dir", "@"},
         {"01-open.png", "02-orbit.png", "03-select.png", "04-scale.png", "05-rotate-held.png", "06-rotated.png"}},
        {"drawn_path_text", {DRAWN_PATH_TEXT, "--out-dir", "@"}, {"drawn-path.png", "drawn-path-text.png"}},
    };
#ifdef RENDER_Q3_SCENE
    programs.push_back({"render_q3_scene", {RENDER_Q3_SCENE, "--size", "64x48", "--out", "@"}, {}});
    programs.push_back(
        {"render_q3_scene --interactive", {RENDER_Q3_SCENE, "--interactive", "--size", "64x48", "--out", "@"}, {}});
#endif
    return programs;
}

Ended RunProgram(const Program &program, const std::string &at) {
    std::vector<std::string> args = program.args;
    for (std::string &arg : args)
        if (arg == "@")
            arg = at;
    return RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt");
}

// Each program's outputs as devices: as root private null-device nodes of
// the test (a program that replaced one harms no device of the system),
// else links to /dev/null, which such a user cannot replace.
TEST(ProgramOutputs, ADeviceIsWrittenIntoAndStaysADevice) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name);
        const Folder folder;
        const std::string dir = folder.Path();
        std::vector<std::string> names = program.names.empty() ? std::vector<std::string>{"out.png"} : program.names;
        for (const std::string &name : names) {
            const std::string node = dir + "/" + name;
            if (root) {
                ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
            } else {
                fs::create_symlink("/dev/null", node);
            }
        }
        const Ended run = RunProgram(program, program.names.empty() ? dir + "/out.png" : dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &name : names) {
            const fs::file_status status = fs::symlink_status(dir + "/" + name);
            EXPECT_TRUE(root ? fs::is_character_file(status) : fs::is_symlink(status)) << name;
        }
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Names(dir), names) << "nothing beside them";
    }
}

// Each program's outputs as symbolic links to files of another folder,
// mode 0640 (and nobody's, as root): the links stay, the files take the
// pictures and keep their mode and owner.
TEST(ProgramOutputs, ALinkIsFollowedAndTheFileKeepsItsModeAndOwner) {
    const bool root = geteuid() == 0;
    for (const Program &program : Programs()) {
        SCOPED_TRACE(program.name);
        const Folder folder;
        const std::string dir = folder.Path();
        fs::create_directory(dir + "/real");
        std::vector<std::string> links;
        for (const std::string &name : program.names.empty() ? std::vector<std::string>{"out.png"} : program.names) {
            const std::string target = dir + "/real/" + name;
            Put(target, "old");
            chmod(target.c_str(), 0640);
            if (root) {
                ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
            }
            links.push_back(dir + "/" + name);
            fs::create_symlink("real/" + name, links.back());
        }
        const Ended run = RunProgram(program, program.names.empty() ? links[0] : dir);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string &link : links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            const std::string target = dir + "/real/" + fs::path(link).filename().string();
            struct stat status = {};
            ASSERT_EQ(stat(target.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0640u) << target;
            if (root) {
                EXPECT_EQ(status.st_uid, 65534u) << target;
            }
            EXPECT_GT(Load(target).width, 0) << target;
        }
        EXPECT_EQ(Names(dir + "/real").size(), links.size()) << "nothing beside the files";
    }
}

} // namespace
