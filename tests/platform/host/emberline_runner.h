// Runs the emberline command as a user does, with a settings folder of its
// own and, when asked, on an X server: its environment is this process's
// without the settings and display variables, then those given.
#pragma once

#include "host/png_io.h"
#include "support/run_program.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace emberline_test {

// A settings folder under a short path (the font configuration library
// leaks in its own parser under a folder of a hundred characters or more),
// removed at the end.
class Settings {
public:
    Settings() {
        char folder[] = "/tmp/emberline-settings-XXXXXX";
        if (mkdtemp(folder))
            path_ = folder;
        EXPECT_FALSE(path_.empty());
    }
    ~Settings() {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;
    const std::string &Path() const { return path_; }
    // The folder the filter keeps its files in.
    std::string Files() const { return path_ + "/emberline"; }

private:
    std::string path_;
};

// emberline with `args`, its settings in `settings`, on the X server named
// `display` (headless when empty); run by the command `through` (a program
// and its arguments, emberline's path and `args` following) when given. Its
// standard error goes to `errPath` (a file of the test's folder when empty).
inline cvtest::Ran RunEmberline(const std::vector<std::string> &args, const Settings &settings,
                                const std::string &display = "", const std::vector<std::string> &through = {},
                                const std::string &errPath = "") {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
            entry.rfind("EMBERLINE_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + settings.Path());
    if (!display.empty()) {
        env.push_back("DISPLAY=" + display);
        env.push_back("EMBERLINE_DISPLAY=x11");
    }
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = through;
    all.push_back(EMBERLINE_COMMAND);
    all.insert(all.end(), args.begin(), args.end());
    return cvtest::run_program(all, errPath.empty() ? cvtest::test_tmp_dir() + "/stderr.txt" : errPath, envp.data());
}

// A file's bytes (none when it cannot be read).
inline std::vector<char> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline host::Image Load(const std::string &path) {
    host::Image image;
    host::PngReadInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, image, info, error)) << path << ": " << error;
    return image;
}

// The names of the paths a custom paths file counts, read as its format
// says: chunks of a 4-byte length, the data and a 4-byte sum; the magic, the
// count, then per path a 312-byte header (the name from byte 9), the points
// and the knots. What lies behind the counted paths is not read.
inline std::vector<std::string> CountedPathNames(const std::string &path) {
    const std::vector<char> file = ReadAll(path);
    size_t at = 0;
    auto chunk = [&](std::string &data) {
        if (at + 4 > file.size())
            return false;
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t(std::uint8_t(file[at + size_t(i)])) << (8 * i);
        if (at + 8 + length > file.size())
            return false;
        data.assign(file.data() + at + 4, length);
        at += 8 + length;
        return true;
    };
    std::vector<std::string> names;
    std::string data;
    if (!chunk(data) || !chunk(data) || data.size() != 4)
        return {"(no count)"};
    const std::uint32_t count = std::uint8_t(data[0]) | std::uint8_t(data[1]) << 8 | std::uint8_t(data[2]) << 16 |
                                std::uint32_t(std::uint8_t(data[3])) << 24;
    for (std::uint32_t p = 0; p < count; ++p) {
        std::string points, knots;
        if (!chunk(data) || data.size() != 312 || !chunk(points) || !chunk(knots))
            return {"(damaged)"};
        names.emplace_back(data.c_str() + 9);
    }
    return names;
}

// The sample photograph, `size` ("WxH"), at `path`.
inline void MakePhoto(const std::string &path, const std::string &size) {
    ASSERT_EQ(
        cvtest::run_program({EMBERLINE_SAMPLE, "--size", size, path}, cvtest::test_tmp_dir() + "/sample-stderr.txt")
            .status,
        0);
}

} // namespace emberline_test
