// What the emberline end-to-end tests share: a settings folder of a run's
// own, the command run with it, and PNG files read back.
#pragma once

#include "host/png_io.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A settings folder ($XDG_CONFIG_HOME) removed with the object. A short
// path: the font configuration library leaks in its own parser under a
// settings folder of a hundred characters or more.
class SettingsFolder {
public:
    SettingsFolder() {
        char folder[] = "/tmp/emberline-settings-XXXXXX";
        if (mkdtemp(folder) != nullptr) path_ = folder;
        EXPECT_FALSE(path_.empty());
    }
    ~SettingsFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Runs a program with XDG_CONFIG_HOME set to the given folder.
inline cvtest::Ran Spawn(std::vector<std::string> args, const std::string& configHome,
                         const std::string& errPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    return cvtest::run_program(std::move(args), errPath, envp.data());
}

inline host::Image Load(const std::string& path) {
    host::Image image;
    host::PngReadInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, image, info, error)) << path << ": " << error;
    return image;
}

} // namespace e2e
