// The Win32 stand-in's system version, run-time libraries and the font a
// context has selected.
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_paths.h"

namespace {

// The caller states the structure's size and the call accepts it by that value. 148 is five 4-byte
// fields and a 128-byte string.
TEST(GetVersionExA, ReportsTheNtPlatformForTheSizeOf148Only) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.dwOSVersionInfoSize, 148u);
    // Only the size changes, so the refusal can come from nothing else. 156 is the size of the
    // extended structure.
    info.dwOSVersionInfoSize = 156;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

// The working folder holds a copy of a library; only its absolute path loads.
class Libraries : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working folder belongs to the whole process, so TearDown must restore it for the
        // tests that follow.
        fPrevious = cwd;
        fFolder = std::filesystem::path(cvtest::test_tmp_dir());
        std::filesystem::create_directories(fFolder);
        // The setup runs for each test, so a copy left by an earlier one is overwritten instead of
        // raising an error.
        std::filesystem::copy_file(ATM_LIBRARY, fFolder / "libATMLIB.so",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(chdir(fFolder.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(fPrevious.c_str()), 0); }

    std::string fPrevious;
    std::filesystem::path fFolder;
};

TEST_F(Libraries, ABareOrRelativeNameIsRefusedEvenWithTheLibraryInTheWorkingFolder) {
    // The file is present in the working folder, so a loader that searched there would find some
    // of these names. They must be refused for their form, before any search.
    for (const char *name : {"ATMLIB", "libATMLIB.so", "./libATMLIB.so", "ATMLIB.DLL", ""}) {
        SCOPED_TRACE(name);
        // Cleared on each round, so the error of the previous name cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    // An absolute path passes the check of its form and fails on the absent file, hence the
    // different error.
    EXPECT_EQ(LoadLibraryA((fFolder / "missing.so").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Libraries, AnAbsolutePathLoadsResolvesNamesAndCountsItsLoads) {
    const std::string path = (fFolder / "libATMLIB.so").string();
    HMODULE first = LoadLibraryA(path.c_str());
    ASSERT_NE(first, nullptr);
    // A second load gives the same handle and raises its count, so two FreeLibrary calls are
    // needed to unload.
    HMODULE second = LoadLibraryA(path.c_str());
    EXPECT_EQ(second, first);
    EXPECT_NE(GetProcAddress(first, "ATMProperlyLoaded"), nullptr);
    EXPECT_EQ(GetProcAddress(first, "ATMGetVersion"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // An ordinal arrives as a small integer in the pointer argument and must not be read as a
    // string.
    EXPECT_EQ(GetProcAddress(first, reinterpret_cast<LPCSTR>(std::uintptr_t{5})), nullptr); // no ordinals
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, "ATMFinish"), nullptr); // one load remains
    EXPECT_TRUE(FreeLibrary(second));
    // The count has reached zero. first and second hold the same value, so both are invalid now.
    EXPECT_EQ(GetProcAddress(first, "ATMFinish"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(GetCurrentObject, AnswersTheSelectedFontAndGetObjectItsDescription) {
    HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Kept to be selected again at the end, so that the test's font can be deleted.
    HGDIOBJ stock = GetCurrentObject(dc, OBJ_FONT);
    ASSERT_NE(stock, nullptr);
    // Zeroed in full, because the memcmp below also covers the bytes after the end of the face
    // name.
    LOGFONTA asked{};
    asked.lfHeight = -1;
    asked.lfWeight = 700;
    std::strcpy(asked.lfFaceName, "Nimbus Sans Bold");
    HFONT font = CreateFontIndirectA(&asked);
    EXPECT_EQ(SelectObject(dc, font), stock);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), static_cast<HGDIOBJ>(font));
    // With no buffer the call answers the size it would need.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<INT>(sizeof(LOGFONTA)));
    LOGFONTA got{};
    ASSERT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof got, &got), static_cast<INT>(sizeof got));
    EXPECT_EQ(std::memcmp(&got, &asked, sizeof got), 0);
    LOGFONTA part{};
    // Eight bytes cover lfHeight and lfWidth. lfWeight lies at offset 16, so it keeps the zero
    // from the initialisation.
    EXPECT_EQ(GetObjectA(font, 8, &part), 8); // a short buffer gets what fits
    EXPECT_EQ(part.lfHeight, -1);
    EXPECT_EQ(part.lfWeight, 0);
    EXPECT_EQ(GetCurrentObject(dc, 3), nullptr); // not a kind a context selects
    EXPECT_EQ(GetCurrentObject(nullptr, OBJ_FONT), nullptr);
    // A device context is a valid handle but has no description to give, so the answer is 0 bytes.
    EXPECT_EQ(GetObjectA(dc, sizeof got, &got), 0);
    SelectObject(dc, stock);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectA(font, sizeof got, &got), 0);
    DeleteDC(dc);
}

} // namespace
