// The host program's version block: signatures, stage, system kind and the
// version answered for a family of hosts.
#include "app/host/HostVersion.h"

#include "win32/win_headless.h"
#include "win32/win_version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Describes the running test program as various hosts and checks what the host version code makes
// of it. GiveHost builds a version block and stores it under the program's own path;
// HostVersionInfo and HostVersionForFamily, called with a null first argument, then answer for
// that program. TearDown takes the block away so that no description reaches the next test. Name
// matching and the block reader are tested without the fixture.
constexpr std::uint32_t Code(const char (&c)[5]) {
    // The first character lands in the highest byte: "8BIM" gives 0x3842494D. The step through
    // uint8_t keeps a negative char from sign-extending over the bytes above it.
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// A null module asks for the executable itself. Setting and clearing the block both go through
// this path, so they reach the same entry.
std::string ProgramPath() {
    char path[1024];
    EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    return path;
}

class HostVersionTest : public ::testing::Test {
protected:
    void TearDown() override { w32::headless::SetFileVersionBlock(ProgramPath(), {}); }

    // The running program described as a host with these values.
    void GiveHost(const char* internalName, const char* fileVersion, DWORD flags, DWORD mask,
                  DWORD fileOS) {
        VS_FIXEDFILEINFO fixed{};
        fixed.dwSignature = VS_FFI_SIGNATURE;
        fixed.dwStrucVersion = 0x10000;
        fixed.dwFileFlags = flags;
        fixed.dwFileFlagsMask = mask;
        fixed.dwFileOS = fileOS;
        fixed.dwFileType = VFT_APP;
        w32::headless::SetFileVersionBlock(
            ProgramPath(), w32::headless::MakeVersionBlock(fixed, {{"CompanyName", "Somebody"},
                                                                   {"InternalName", internalName},
                                                                   {"FileVersion", fileVersion}}));
    }
};

// "PM65" also begins with "pm6", yet must give 'AD65' and not 'ALD6'. Letter case does not count,
// text may follow the name ("PM5 Pro"), and an unknown name gives 0.
TEST(HostSignatures, TheLongestMatchingNameWins) {
    struct Case {
        const char* internalName;
        std::uint32_t signature;
    } cases[] = {
        {"PM65", Code("AD65")},
        {"pm6", Code("ALD6")},
        {"PM5 Pro", Code("ALD5")},
        {"photoshp", Code("8BIM")},
        {"Adobe Premiere 5", Code("PrMr")},
        {"ADOBE AFTER EFFECTS", Code("FXTC")},
        {"PhotoDeluxe Home", Code("PHUT")},
        {"Adobe Illustrator", Code("ART5")},
        {"GIMP", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostSignatureOf(c.internalName), c.signature) << c.internalName;
}

TEST_F(HostVersionTest, ReadsTheProgramsVersionBlock) {
    GiveHost("PM65", "6.5", VS_FF_PRERELEASE, 0x3F, VOS_NT);
    HostVersionRecord info;
    ASSERT_TRUE(HostVersionInfo(nullptr, info));
    EXPECT_EQ(info.signature, Code("AD65"));
    EXPECT_EQ(info.major, 6);
    EXPECT_EQ(info.minor, 5);
    EXPECT_EQ(info.releaseStage, 2);
    EXPECT_EQ(info.fileOSKind, 10);

    // The family of 'ALD6' takes in 'AD65'; that of 'ALD5' starts before it
    // and takes it in too; 'FXTC' is a family of its own.
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("ALD6")), (6u << 24) + (5u << 16) + 10u);
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("ALD5")), (6u << 24) + (5u << 16) + 10u);
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("AD65")), (6u << 24) + (5u << 16) + 10u);
    // A family that does not take in the host answers 0; a match packs major, minor and system
    // kind, here 0x0605000A.
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("8BIM")), 0u);
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("FXTC")), 0u);
}

// A flag counts only where the mask has its bit: the debug flag masked out gives stage 3, as no
// flag at all does. With both flags valid, debug wins and gives 0 rather than the prerelease stage
// 2. System values 0 and VOS_NT_WINDOWS32 share kind 12.
TEST_F(HostVersionTest, StageAndSystemKindFollowTheMaskedFlags) {
    struct Case {
        DWORD flags, mask, fileOS;
        std::int32_t stage, kind;
    } cases[] = {
        {VS_FF_DEBUG | VS_FF_PRERELEASE, 0x3F, 1, 0, 11},
        {VS_FF_DEBUG, 0, VOS_NT_WINDOWS32, 3, 12},
        {VS_FF_PRERELEASE, VS_FF_PRERELEASE, 0x40000, 2, 10},
        {0, 0x3F, 0, 3, 12},
    };
    for (const Case& c : cases) {
        GiveHost("Photoshp", "5.0.2", c.flags, c.mask, c.fileOS);
        HostVersionRecord info;
        ASSERT_TRUE(HostVersionInfo(nullptr, info));
        EXPECT_EQ(info.releaseStage, c.stage);
        EXPECT_EQ(info.fileOSKind, c.kind);
        EXPECT_EQ(info.minor, 2) << "the text after the last full stop";
    }
}

TEST_F(HostVersionTest, AProgramWithoutABlockIsNoKnownHost) {
    HostVersionRecord info;
    // A value left from before, to show that a failing call clears the record.
    info.major = 9;
    EXPECT_FALSE(HostVersionInfo(nullptr, info));
    EXPECT_EQ(info.major, 0);
    EXPECT_EQ(HostVersionForFamily(nullptr, Code("8BIM")), 0u);
}

TEST(VersionBlocks, ADamagedBlockIsRefusedNotReadPastItsEnd) {
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    std::vector<std::uint8_t> block =
        w32::headless::MakeVersionBlock(fixed, {{"InternalName", "PM65"}});
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\InternalName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "PM65");
    // The length counts the closing NUL: four characters and one more.
    EXPECT_EQ(length, 5u);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_FALSE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));

    // Every field below the root's own length made huge in turn: the walk
    // answers, never reads beyond the block (the sanitizers watch). The
    // root's length is the block's size, which the reader has to trust.
    for (std::size_t at = 2; at + 1 < block.size(); at += 2) {
        std::vector<std::uint8_t> damaged = block;
        damaged[at] = 0xFF;
        damaged[at + 1] = 0x7F;
        // An allocation of exactly the block's size, so that a read one byte too far already falls
        // outside it. The results go unchecked: either answer will do as long as the walk stays
        // inside.
        auto* heap = new std::uint8_t[damaged.size()];
        std::copy(damaged.begin(), damaged.end(), heap);
        VerQueryValueA(heap, "\\StringFileInfo\\040904E4\\InternalName", &value, &length);
        VerQueryValueA(heap, "\\VarFileInfo\\Translation", &value, &length);
        delete[] heap;
    }
}

} // namespace
