// Texture pictures: reading a .bmp into the holder's pixmap, the dialog when
// no path is given, and putting the texture on groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Q3FrameworkTest.h"
#include "ServiceDoubles.h"
#include "WindowRig.h"
#include "framework/DTextureStorage.h"

namespace {

// A 24-bit bottom-up .bmp of one row: the given 0x00RRGGBB pixels.
void WriteBmp(const std::string& path, std::initializer_list<std::uint32_t> row) {
    const std::uint32_t width = static_cast<std::uint32_t>(row.size());
    // Rows in a .bmp are padded to a multiple of four bytes. Two pixels take 6 bytes, and (6 + 3)
    // & ~3 gives 8, so the whole file has 54 + 8 = 62 bytes. The vector starts as zeros, which
    // supplies the padding.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> b(54 + rowBytes, 0);
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    // The pixels begin after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means that rows are stored from the bottom up; with one row the order
    // can't be seen.
    put32(22, 1);
    // The plane count and the bits per pixel are 16-bit fields. Both values fit the low byte, and
    // the high byte is already zero.
    b[26] = 1;
    b[28] = 24;
    put32(34, rowBytes);
    std::size_t at = 54;
    for (std::uint32_t p : row) {
        // Pixels are stored blue, green, red, so 0xFF0000 is written as 00 00 FF.
        b[at++] = static_cast<std::uint8_t>(p);
        b[at++] = static_cast<std::uint8_t>(p >> 8);
        b[at++] = static_cast<std::uint8_t>(p >> 16);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when WriteBmp returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Gives a view into the storage's own buffer, not a copy: the caller must not free it and must
// keep the storage alive while reading. Null means that the storage would not give its buffer.
const std::uint32_t* Words(TQ3StorageObject storage) {
    unsigned char* buffer = nullptr;
    TQ3Uns32 valid = 0, size = 0;
    if (Q3MemoryStorage_GetBuffer(storage, &buffer, &valid, &size) != kQ3Success) return nullptr;
    return reinterpret_cast<const std::uint32_t*>(buffer);
}

// Walks the group and counts its texture shaders. If first is given, it is set at each one found
// to whether that shader stood at the first position. It stays untouched when there is none, and
// the last shader found decides when there are several.
int CountTextureShaders(TQ3GroupObject group, bool* first) {
    int count = 0;
    TQ3GroupPosition position = nullptr;
    Q3Group_GetFirstPosition(group, &position);
    for (bool isFirst = true; position != nullptr;
         Q3Group_GetNextPosition(group, &position), isFirst = false) {
        TQ3Object object = nullptr;
        Q3Group_GetPositionObject(group, position, &object);
        if (Q3Object_IsType(object, kQ3SurfaceShaderTypeTexture) == kQ3True) {
            ++count;
            if (first != nullptr) *first = isFirst;
        }
        // The group hands out a new reference for each position, which has to be released here
        // even when the object is of no interest.
        Q3Object_Dispose(object);
    }
    return count;
}

class TextureTest : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        // The double is a global shared by all tests, so its call count and queued answers are
        // reset before each one.
        gOpenFileDialog = OpenFileDialogDouble{};
        // The test's name is part of the directory, so tests of this fixture do not write into or
        // remove each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("textures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        redBlue_ = (dir_ / "red-blue.bmp").string();
        WriteBmp(redBlue_, {0xFF0000u, 0x0000FFu});
        rig_ = std::make_unique<WindowRig>(20, 20);
    }
    void TearDown() override {
        rig_.reset();
        std::filesystem::remove_all(dir_);
        Q3FrameworkTest::TearDown();
    }

    std::filesystem::path dir_;
    std::string redBlue_;
    std::unique_ptr<WindowRig> rig_;
};

TEST_F(TextureTest, ABmpBecomesOpaqueWordsTopRowFirst) {
    DTextureStorage holder;
    char path[261] = {};
    std::strcpy(path, redBlue_.c_str());
    ASSERT_TRUE(holder.LoadBitmapFile(path));
    EXPECT_EQ(gOpenFileDialog.calls, 0);
    EXPECT_EQ(holder.width, 2u);
    EXPECT_EQ(holder.height, 1u);
    // Two pixels of four bytes each. The padded row in the file is also 8 bytes long, but it holds
    // 6 bytes of colour, so the pixels are converted and not just copied.
    EXPECT_EQ(holder.rowBytes, 8u);
    EXPECT_EQ(holder.pixelSize, 32u);
    EXPECT_EQ(holder.pixelType, kQ3PixelTypeRGB32);
    const std::uint32_t* words = Words(holder.image);
    ASSERT_NE(words, nullptr);
    // The file has no alpha, so the top byte is filled with FF: red 0xFF0000 becomes 0xFFFF0000.
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[1], 0xFF0000FFu);
}

TEST_F(TextureTest, AnEmptyPathAsksTheUserAndKeepsTheChosenName) {
    DTextureStorage holder;
    char path[261] = {};
    // With no answer queued the dialog double acts as a cancelled dialog. The path must stay
    // empty, or the second load below would not ask again.
    EXPECT_FALSE(holder.LoadBitmapFile(path)) << "cancelled";
    EXPECT_EQ(gOpenFileDialog.calls, 1);
    EXPECT_EQ(gOpenFileDialog.lastOwner, nullptr);
    EXPECT_EQ(gOpenFileDialog.lastFilter, "Bitmap files (*.bmp)|*.bmp|All Files (*.*)|*.*|");
    EXPECT_FALSE(holder.IsLoaded());

    gOpenFileDialog.answers.push_back(redBlue_);
    EXPECT_TRUE(holder.LoadBitmapFile(path));
    EXPECT_EQ(std::string(path), redBlue_);
}

TEST_F(TextureTest, AMissingFileOrAnOverlongPathAnswersFalseWithoutADialog) {
    DTextureStorage holder;
    // Larger than the 261 bytes used elsewhere because the overlong path has to fit in it as well.
    char path[600] = {};
    std::strcpy(path, redBlue_.c_str());
    ASSERT_TRUE(holder.LoadBitmapFile(path));
    std::strcpy(path, (dir_ / "missing.bmp").string().c_str());
    EXPECT_FALSE(holder.LoadBitmapFile(path));
    EXPECT_TRUE(holder.IsLoaded()) << "a load failing before the conversion keeps the picture";
    // The slash and 260 letters make 261 characters, or 262 with the terminator: one more than a
    // 261-byte path buffer can hold.
    std::string tooLong = "/" + std::string(260, 'x');
    std::strcpy(path, tooLong.c_str());
    EXPECT_FALSE(holder.LoadBitmapFile(path));
    EXPECT_EQ(std::string(path), tooLong) << "the caller's buffer is left alone";
    EXPECT_EQ(gOpenFileDialog.calls, 0);
}

TEST_F(TextureTest, ApplyingTwiceLeavesOneTextureShaderFirstAndItOutlivesTheHolder) {
    TQ3GroupObject group = Q3DisplayGroup_New();
    TQ3AttributeSet set = Q3AttributeSet_New();
    // Gives the group something in its first position, so the texture shader has to be put in
    // front of it rather than merely added. The group keeps its own reference, so the test drops
    // its own right after.
    Q3Group_AddObject(group, set);
    Q3Object_Dispose(set);
    {
        DTextureStorage empty;
        empty.ApplyToGroup(group);
        EXPECT_EQ(CountTextureShaders(group, nullptr), 0) << "nothing loaded: nothing applied";
    }
    {
        DTextureStorage holder;
        char path[261] = {};
        std::strcpy(path, redBlue_.c_str());
        ASSERT_TRUE(holder.LoadBitmapFile(path));
        holder.ApplyToGroup(group);
        // The second call must replace the shader of the first; adding another would make the
        // count 2.
        holder.ApplyToGroup(group);
        bool first = false;
        EXPECT_EQ(CountTextureShaders(group, &first), 1);
        EXPECT_TRUE(first);
        // A failed reload does not touch the texture already applied.
        std::strcpy(path, (dir_ / "missing.bmp").string().c_str());
        EXPECT_FALSE(holder.LoadBitmapFile(path));
    }
    TQ3GroupPosition position = nullptr;
    Q3Group_GetFirstPosition(group, &position);
    TQ3Object shader = nullptr;
    // The first position is known to hold the shader from the check above, so it can be passed to
    // the texture shader call without testing its type.
    Q3Group_GetPositionObject(group, position, &shader);
    TQ3TextureObject texture = nullptr;
    ASSERT_EQ(Q3TextureShader_GetTexture(shader, &texture), kQ3Success);
    TQ3StoragePixmap pixmap{};
    ASSERT_EQ(Q3PixmapTexture_GetPixmap(texture, &pixmap), kQ3Success);
    const std::uint32_t* words = Words(pixmap.image);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 0xFFFF0000u) << "the pixels live on after the holder";
    EXPECT_EQ(words[1], 0xFF0000FFu);
    // The texture and the image each came with a reference of their own, released here along with
    // the shader. The words point into the image's buffer, so they have to be read before this
    // line.
    Q3Object_Dispose(pixmap.image);
    Q3Object_Dispose(texture);
    Q3Object_Dispose(shader);
    Q3Object_Dispose(group);
}

TEST_F(TextureTest, AnOrderedGroupsShaderIsReplacedAndOtherGroupsAreLeftAlone) {
    DTextureStorage holder;
    char path[261] = {};
    std::strcpy(path, redBlue_.c_str());
    ASSERT_TRUE(holder.LoadBitmapFile(path));

    TQ3GroupObject ordered = Q3OrderedDisplayGroup_New();
    // An illumination shader is a shader without being a texture shader, so it must neither be
    // counted nor be replaced.
    TQ3ShaderObject phong = Q3PhongIllumination_New();
    Q3Group_AddObject(ordered, phong);
    Q3Object_Dispose(phong);
    EXPECT_TRUE(ApplyPixmapTexture(ordered, &holder));
    EXPECT_EQ(CountTextureShaders(ordered, nullptr), 1);
    EXPECT_TRUE(ApplyPixmapTexture(ordered, &holder));
    EXPECT_EQ(CountTextureShaders(ordered, nullptr), 1);
    Q3Object_Dispose(ordered);

    TQ3GroupObject plain = Q3Group_New();
    // A group that is not a display group is answered with true although nothing is added, so the
    // result alone doesn't say that a texture was applied.
    EXPECT_TRUE(ApplyPixmapTexture(plain, &holder));
    EXPECT_EQ(CountTextureShaders(plain, nullptr), 0);
    Q3Object_Dispose(plain);
}

} // namespace
