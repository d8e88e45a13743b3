// PNG in and out: what comes back of each kind of file, and a failed write
// leaves nothing behind.
#include "host/png_io.h"
#include "support/test_paths.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using host::Image;

// Writes a PNG of any colour type and depth through libpng's simplified
// writer, independently of the code under test.
void WriteRaw(const std::string &path, int width, int height, png_uint_32 format, const void *pixels,
              const void *colormap = nullptr, int entries = 0) {
    // libpng wants the structure zeroed and its version set before use. The colour map and its
    // entry count matter only for the palette formats.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(entries);
    // The first 0 turns off conversion to 8 bits, and the second is the row stride, which tells
    // libpng that the rows are packed without padding.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap));
}

TEST(PngIo, RgbAndRgbaRoundTrip) {
    const std::string dir = cvtest::test_tmp_dir();
    for (int channels : {3, 4}) {
        // Width and height differ, so swapping them would show.
        Image image(5, 3, channels);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(i * 13);
        std::string error;
        const std::string path = dir + "/round" + std::to_string(channels) + ".png";
        ASSERT_TRUE(host::WritePng(path, image, error)) << error;
        Image back;
        host::PngReadInfo info;
        ASSERT_TRUE(host::ReadPng(path, back, info, error)) << error;
        EXPECT_EQ(back, image);
        EXPECT_FALSE(info.reducedFrom16Bits);
    }
}

TEST(PngIo, GreyPaletteAndSixteenBitBecomeEightBitRgb) {
    const std::string dir = cvtest::test_tmp_dir();
    std::string error;
    // The same image and info serve all four reads below, so the pixel checks also show that
    // nothing of the previous picture is left over.
    Image image;
    host::PngReadInfo info;

    const std::uint8_t grey[2] = {0, 200};
    WriteRaw(dir + "/grey.png", 2, 1, PNG_FORMAT_GRAY, grey);
    ASSERT_TRUE(host::ReadPng(dir + "/grey.png", image, info, error)) << error;
    EXPECT_TRUE(info.convertedFromGrey);
    EXPECT_EQ(image.channels, 3);
    // Each grey value is repeated for red, green and blue, so 200 becomes 200, 200, 200.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 0, 0, 200, 200, 200}));

    const std::uint8_t greyAlpha[4] = {50, 128, 60, 255};
    WriteRaw(dir + "/greyalpha.png", 2, 1, PNG_FORMAT_GA, greyAlpha);
    ASSERT_TRUE(host::ReadPng(dir + "/greyalpha.png", image, info, error)) << error;
    EXPECT_EQ(image.channels, 4);
    // Alpha is carried over unchanged as the fourth channel and is not multiplied into the colour.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{50, 50, 50, 128, 60, 60, 60, 255}));

    const std::uint8_t colours[6] = {255, 0, 0, 0, 0, 255};
    const std::uint8_t indices[3] = {1, 0, 1};
    WriteRaw(dir + "/palette.png", 3, 1, PNG_FORMAT_RGB_COLORMAP, indices, colours, 2);
    ASSERT_TRUE(host::ReadPng(dir + "/palette.png", image, info, error)) << error;
    EXPECT_TRUE(info.convertedFromPalette);
    // The indices 1, 0, 1 pick the second, first and second colour of the map: blue, red, blue.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 0, 0, 255}));

    // 16-bit channels are written big-endian by hand: libpng's simplified
    // writer would take 16-bit data as linear light.
    {
        const std::string path = dir + "/deep.png";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop pinfo = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, pinfo, 1, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pinfo);
        // One pixel of three channels with two bytes each. Both bytes of a channel are equal, so
        // dropping the low byte and scaling by 257 agree: 0x8080 becomes 128 either way.
        std::uint8_t row[6] = {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00};
        png_write_row(png, row);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &pinfo);
        // Closing flushes the buffered bytes to disk, which has to happen before ReadPng opens the
        // file.
        std::fclose(f);
        ASSERT_TRUE(host::ReadPng(path, image, info, error)) << error;
        EXPECT_TRUE(info.reducedFrom16Bits);
        EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{255, 128, 0}));
    }
}

TEST(PngIo, TruncatedAndForeignFilesAreRefused) {
    const std::string dir = cvtest::test_tmp_dir();
    Image image(64, 64, 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    std::string error;
    ASSERT_TRUE(host::WritePng(dir + "/whole.png", image, error));
    const auto size = fs::file_size(dir + "/whole.png");
    fs::copy_file(dir + "/whole.png", dir + "/cut.png", fs::copy_options::overwrite_existing);
    fs::resize_file(dir + "/cut.png", size / 2);
    Image back;
    host::PngReadInfo info;
    EXPECT_FALSE(host::ReadPng(dir + "/cut.png", back, info, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir + "/text.png") << "hello";
    EXPECT_FALSE(host::ReadPng(dir + "/text.png", back, info, error));
    EXPECT_EQ(error, "not a PNG file");
    EXPECT_FALSE(host::ReadPng(dir + "/missing.png", back, info, error));
}

// A 45-byte file whose header promises 16896 x 8448 pixels: refused before
// its 428 MB of pixels are allocated, as no 45 bytes of deflate data hold them.
TEST(PngIo, AHeaderPromisingMoreThanItsDataCanHoldIsRefused) {
    const unsigned char bomb[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                  0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00, 0x21, 0x00,
                                  0x02, 0x00, 0x00, 0x00, 0x00, 0xb3, 0xbe, 0xa9, 0x69, 0x00, 0xe8, 0x00,
                                  0x1e, 0x49, 0x44, 0x41, 0x54, 0x03, 0x83, 0x60, 0x82};
    const std::string path = cvtest::test_tmp_dir() + "/bomb.png";
    // Binary mode keeps newline bytes from being translated on platforms that do so. Deflate
    // expands by at most about 1032 to 1, so even 45 bytes of it would give only some 46 KB.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bomb), sizeof bomb);
    Image back;
    host::PngReadInfo info;
    std::string error;
    EXPECT_FALSE(host::ReadPng(path, back, info, error));
    EXPECT_EQ(error, "bad PNG data: image larger than its data");
    // The caller's image must stay empty after the refusal.
    EXPECT_TRUE(back.pixels.empty());
}

TEST(PngIo, AFailedWriteLeavesNoFileAndTheOldOneIntact) {
    const std::string dir = cvtest::test_tmp_dir();
    Image image(2, 2, 3);
    std::string error;
    EXPECT_FALSE(host::WritePng(dir + "/no/such/folder/out.png", image, error));
    // WritePng must not create missing parent folders on its way to failing.
    EXPECT_FALSE(fs::exists(dir + "/no"));

    std::ofstream(dir + "/kept.png") << "old";
    // An empty image has to be refused before the existing file is touched, which the read below
    // confirms.
    EXPECT_FALSE(host::WritePng(dir + "/kept.png", Image(), error)); // nothing to write
    std::ifstream in(dir + "/kept.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    ASSERT_TRUE(host::WritePng(dir + "/kept.png", image, error));
    // Counts everything in the directory after one refused and one successful write to kept.png.
    // The total of 1 relies on the directory being empty when the test starts.
    int files = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1); // no temporary left beside it
}

} // namespace
