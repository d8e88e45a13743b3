// Where the binding looks for the font manager: beside the program, or
// beside the library that holds the binding.
#include "model/fonts/FontManagerLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win32/win32.h"

namespace {

// Checks that FontManagerLibraryPath names libATMLIB.so in the folder of whichever module holds
// the binding: the test program itself, then a probe library loaded at run time. Canonical
// resolves links on the expected side and throws if the path does not exist.
std::string Canonical(const std::filesystem::path& p) {
    return std::filesystem::canonical(p).string();
}

TEST(FontManagerLocation, BesideTheProgramThatHoldsTheBinding) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(FontManagerLibraryPath(), Canonical(program.parent_path()) + "/libATMLIB.so");
}

TEST(FontManagerLocation, BesideTheLibraryThatHoldsTheBinding) {
    HMODULE probe = LoadLibraryA(LOCATION_PROBE);
    ASSERT_NE(probe, nullptr);
    using ProbeFn = void (*)(char*, unsigned);
    auto fn = reinterpret_cast<ProbeFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(probe, "FontManagerLocationProbe")));
    ASSERT_NE(fn, nullptr);
    char path[4096];
    // The probe copies its answer into this buffer, so the text does not depend on the library
    // staying loaded.
    fn(path, sizeof path);
    EXPECT_EQ(path,
              Canonical(std::filesystem::path(LOCATION_PROBE).parent_path()) + "/libATMLIB.so");
    FreeLibrary(probe);
}

} // namespace
