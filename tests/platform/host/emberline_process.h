// The emberline command as a process of its own: started with a settings
// folder of its own, optionally as another user, signalled while it runs,
// and what ended it (an exit status, or the signal that ended it).
#pragma once

#include "host/png_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace emberline_test {

// A PNG file the command wrote, empty (with a failure) when it cannot be read.
inline host::Image Load(const std::string &path) {
    host::Image image;
    host::PngReadInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, image, info, error)) << path << ": " << error;
    return image;
}


struct Ended {
    int status = -1; // the exit status, -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string err;
};

struct Options {
    std::string configHome;          // XDG_CONFIG_HOME, empty: this process's
    std::vector<std::string> asUser; // a command put before it (setpriv ...)
    int signal = 0;                  // sent after `after`, when not 0
    std::chrono::microseconds after{0};
    std::vector<std::string> env; // NAME=VALUE, set over this process's
};

// Runs `args` (args[0] the program); standard output is thrown away,
// standard error read back from `errPath`.
inline Ended RunCommand(std::vector<std::string> args, const std::string &errPath, const Options &options = {}) {
    args.insert(args.begin(), options.asUser.begin(), options.asUser.end());
    std::vector<std::string> set = options.env;
    if (!options.configHome.empty())
        set.push_back("XDG_CONFIG_HOME=" + options.configHome);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string &s) {
            return entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char *> argv, envp;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Ended ended;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (options.signal != 0) {
            std::this_thread::sleep_for(options.after);
            kill(pid, options.signal);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    ended.err = text.str();
    return ended;
}

// A folder removed with the object, under a short path in /tmp that every
// user may enter (the font configuration library leaks in its own parser
// under a settings folder of a hundred characters or more).
class Folder {
public:
    Folder() {
        char folder[] = "/tmp/emberline-test-XXXXXX";
        if (mkdtemp(folder) != nullptr)
            path_ = folder;
        EXPECT_FALSE(path_.empty());
        chmod(path_.c_str(), 0777);
    }
    ~Folder() {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// A small photograph with every byte different from its neighbours.
inline void MakePhoto(const std::string &path, int width = 48, int height = 36) {
    host::Image image(width, height, 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
    std::string error;
    ASSERT_TRUE(host::WritePng(path, image, error)) << error;
}

inline std::string Bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void Put(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the command as nobody (uid and gid 65534, no other group) when the
// tests run as root; as the user itself otherwise.
inline Options AsUnprivileged() {
    Options user;
    if (geteuid() == 0) {
        EXPECT_TRUE(std::filesystem::exists("/usr/bin/setpriv")) << "util-linux's setpriv runs the command as nobody";
        user.asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    return user;
}

// The first folder above path that nobody (uid and gid 65534) may not pass
// through, or "" when it may reach path. A checkout in a folder only root
// may enter (as mktemp -d makes) keeps emberline and its libraries from it.
inline std::string FolderNobodyCannotPass(const std::string &path) {
    for (std::filesystem::path folder = std::filesystem::absolute(path).parent_path();; folder = folder.parent_path()) {
        struct stat status = {};
        if (stat(folder.c_str(), &status) != 0)
            return folder.string();
        const bool passes = (status.st_mode & S_IXOTH) || (status.st_uid == 65534 && (status.st_mode & S_IXUSR)) ||
                            (status.st_gid == 65534 && (status.st_mode & S_IXGRP));
        if (!passes)
            return folder.string();
        if (folder == folder.root_path())
            return "";
    }
}

// Why a run as nobody cannot start, or "" when it can: as root, nobody must
// reach the program and the test's folder.
inline std::string NobodyCannotRun(const std::string &dir, const std::string &program = EMBERLINE_COMMAND) {
    if (geteuid() != 0)
        return "";
    for (const std::string &reached : {program, dir + "/x"})
        if (const std::string closed = FolderNobodyCannotPass(reached); !closed.empty())
            return "nobody (uid 65534) cannot pass through " + closed + " to run " +
                   std::filesystem::path(program).filename().string() +
                   " unprivileged; check the tree out where others may enter";
    return "";
}

} // namespace emberline_test
