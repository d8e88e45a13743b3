// A Windows folder of its own for each test, under the test's build folder,
// and whole-file reading and writing in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a file in the folder.
    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
    std::vector<std::uint8_t> ReadAll(const std::string& name) const;
    void WriteAll(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    bool Exists(const std::string& name) const;

    static constexpr const char* kPreferences = "Quintara 3D EmberlineFilter Preferences";

    std::string folder_;
};
