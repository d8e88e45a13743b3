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
};

// Runs `args` (args[0] the program); standard output is thrown away,
// standard error read back from `errPath`.
inline Ended RunCommand(std::vector<std::string> args, const std::string &errPath, const Options &options = {}) {
    args.insert(args.begin(), options.asUser.begin(), options.asUser.end());
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (options.configHome.empty() || std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.emplace_back(*e);
    if (!options.configHome.empty())
        env.push_back("XDG_CONFIG_HOME=" + options.configHome);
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

} // namespace emberline_test
