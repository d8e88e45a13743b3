// Running the emberline command and its sample maker as a user does, with
// a settings folder of the test's own, and reading the pictures they write.
#pragma once

#include "host/png_io.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emberlinetest {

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

} // namespace emberlinetest
