// The scratch Windows folder of the persistence tests.
#include "scratch_folder.h"

#include "win32/win_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

// Gives each test an empty folder named after it and makes that the Windows folder until TearDown,
// so that the code under test and the helpers here work on the same files.
void ScratchFolderTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterized tests hold slashes, which would otherwise nest folders.
    for (char& c : name)
        if (c == '/') c = '_';
    folder_ = std::string(CV_TEST_BUILD_DIR) + "/persist-scratch/" + name;
    // Clears what an interrupted run may have left.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(W32SetWindowsDirectory(folder_.c_str()));
}

void ScratchFolderTest::TearDown() {
    W32SetWindowsDirectory(nullptr);
    std::filesystem::remove_all(folder_);
}

std::vector<std::uint8_t> ScratchFolderTest::ReadAll(const std::string& name) const {
    // A missing file reads as an empty one; Exists tells them apart.
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchFolderTest::WriteAll(const std::string& name,
                                 const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool ScratchFolderTest::Exists(const std::string& name) const {
    return std::filesystem::exists(PathOf(name));
}
