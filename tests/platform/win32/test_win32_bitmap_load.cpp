// Bitmap loading: .bmp files made by hand in every depth and row order, the
// malformed ones that must answer null without reading past their bytes,
// and bitmaps from a module's resources.
#include "user_test_support.h"

#include "support/test_paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using user_test::UserTest;

using Bytes = std::vector<unsigned char>;

// Appends the low byte first, the order .bmp fields use: 54 becomes 36 00 00 00 in hex. Signed
// sizes arrive cast to unsigned, so a height of -2 is stored as FE FF FF FF and keeps its sign for
// the reader.
void Put32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes &b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A .bmp file: 14-byte file header, 40-byte info header, then the extra
// bytes (masks or palette) and the pixel rows as given.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes &extra, const Bytes &rows,
          uint32_t colorsUsed = 0) {
    // Both sizes are worked out from the arguments, so a plain call gives a consistent header; the
    // malformed cases patch or cut the bytes afterwards, or pass arguments that contradict each
    // other.
    Bytes b{'B', 'M'};
    Put32(b, uint32_t(54 + extra.size() + rows.size()));
    Put32(b, 0);
    // Offset of the pixels, at byte 10 of the file. The extra bytes sit between the headers and
    // the rows, so a two-entry palette of 8 bytes moves the pixels from 54 to 62.
    Put32(b, uint32_t(54 + extra.size()));
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    // Image size and the two resolutions, all left at zero.
    for (int i = 0; i < 3; ++i)
        Put32(b, 0);
    // Zero stands for the full palette of the depth, 256 entries at 8 bits; a shorter palette must
    // give its own count.
    Put32(b, colorsUsed);
    Put32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

class BitmapLoadTest : public UserTest {
protected:
    std::string Write(const Bytes &bytes, const std::string &name = "image.bmp") {
        std::string path = cvtest::test_tmp_dir() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the path. Opening truncates, so cases that share the default
        // name leave no bytes of a longer file behind.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Loads the file and answers its pixels as COLORREFs, row by row.
    std::vector<COLORREF> Load(const Bytes &bytes, int width, int height) {
        HANDLE image = LoadImageA(nullptr, Write(bytes).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // recorded here and an empty vector goes back, which then also fails the caller's
        // comparison.
        EXPECT_NE(image, nullptr);
        std::vector<COLORREF> out;
        if (!image)
            return out;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(GetPixel(dc, x, y));
        // One pixel past each edge must be outside the bitmap. Without this, a bitmap made too
        // large would still pass the pixel comparison.
        EXPECT_EQ(GetPixel(dc, width, 0), CLR_INVALID) << "wider than the file says";
        EXPECT_EQ(GetPixel(dc, 0, height), CLR_INVALID) << "taller than the file says";
        // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(image));
        return out;
    }
};

TEST_F(BitmapLoadTest, A24BitBottomUpFileLoadsWithItsFirstStoredRowAtTheBottom) {
    // rows of 9 bytes padded to 12, blue-green-red
    const Bytes rows = {0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0,  // stored first: red green blue
                        255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0}; // stored last: white black grey
    // The expected list runs from the top row down, so the row stored second comes first. The
    // stored triple 0, 0, 255 is blue, green, red and reads back as RGB(255, 0, 0).
    EXPECT_EQ(Load(Bmp(3, 2, 24, BI_RGB, {}, rows), 3, 2),
              (std::vector<COLORREF>{RGB(255, 255, 255), 0, RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),
                                     RGB(0, 0, 255)}));
}

TEST_F(BitmapLoadTest, EveryDepthAndRowOrderDecodes) {
    const Bytes twoColours = {0, 0, 0, 0, 255, 255, 255, 0}; // black, white
    // Palette entries are blue, green, red and a spare byte, so the last one, 10 20 30, is
    // expected as RGB(30, 20, 10).
    const Bytes fourColours = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 10, 20, 30, 0};
    Bytes grey256;
    for (int i = 0; i < 256; ++i)
        grey256.insert(grey256.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    // Packed pixels start at the high bits: 0xA0 is 101, white black white, and 0x01 0x30 gives
    // the indices 0, 1, 3. In the masks case the pixel bytes 11 22 33 44 form 0x44332211; the
    // masks take red 0x44, green 0x33 and blue 0x22, and the low byte 0x11 belongs to no channel.
    // The second pixel has only that low byte set, so it is black.
    const struct {
        const char *name;
        Bytes file;
        int width, height;
        std::vector<COLORREF> pixels;
    } cases[] = {
        {"1 bit, top-down",
         Bmp(3, -2, 1, BI_RGB, twoColours, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
         3,
         2,
         {RGB(255, 255, 255), 0, RGB(255, 255, 255), 0, RGB(255, 255, 255), 0}},
        {"4 bits, 4 colours used",
         Bmp(3, 1, 4, BI_RGB, fourColours, {0x01, 0x30, 0, 0}, 4),
         3,
         1,
         {RGB(255, 0, 0), RGB(0, 255, 0), RGB(30, 20, 10)}},
        {"8 bits, bottom-up",
         Bmp(2, 2, 8, BI_RGB, grey256, {7, 9, 0, 0, 200, 255, 0, 0}),
         2,
         2,
         {RGB(200, 200, 200), RGB(255, 255, 255), RGB(7, 7, 7), RGB(9, 9, 9)}},
        {"an index past a short palette reads black",
         Bmp(2, 1, 8, BI_RGB, twoColours, {1, 5, 0, 0}, 2),
         2,
         1,
         {RGB(255, 255, 255), 0}},
        {"32 bits BI_RGB", Bmp(1, 1, 32, BI_RGB, {}, {0x56, 0x34, 0x12, 0xFF}), 1, 1, {RGB(0x12, 0x34, 0x56)}},
        {"32 bits BI_BITFIELDS, red in the high byte, blue in the second",
         Bmp(2, -1, 32, BI_BITFIELDS, {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0},
             {0x11, 0x22, 0x33, 0x44, 0xFF, 0, 0, 0}),
         2,
         1,
         {RGB(0x44, 0x33, 0x22), RGB(0, 0, 0)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.file, c.width, c.height), c.pixels);
    }
}

TEST_F(BitmapLoadTest, MalformedFilesAnswerNullAndReadNothingPastTheirBytes) {
    // The header asks for 1000 rows of 3000 bytes, but the file ends at byte 100.
    Bytes huge = Bmp(1000, 1000, 24, BI_RGB, {}, {});
    huge.resize(100, 0);
    // Claims 200 palette entries, 800 bytes, while only 4 bytes follow the headers.
    Bytes paletteOut = Bmp(2, 2, 8, BI_RGB, {0, 0, 0, 0}, {}, 200);
    // The file is 58 bytes long; patching the low byte of the pixel offset changes it from 54 to
    // 240.
    Bytes offsetOut = Bmp(1, 1, 24, BI_RGB, {}, {1, 2, 3, 0});
    offsetOut[10] = 0xF0; // pixels "at" 240
    Bytes headerOut = Bmp(1, 1, 24, BI_RGB, {}, {1, 2, 3, 0});
    headerOut[14] = 0xFF; // a header longer than the file
    // The file stops at byte 54, just where the three colour masks would begin.
    Bytes noMasks = Bmp(1, 1, 32, BI_BITFIELDS, {}, {});
    // Where a case tests one field, the rest is filled in: the compressed file has its full
    // 1024-byte palette, and the 1-bit file really holds the 12 bytes for its 3 claimed colours,
    // so a short file is not what gets it refused.
    const struct {
        const char *name;
        Bytes file;
    } cases[] = {
        {"1000 x 1000 in 100 bytes", huge},
        {"width 0", Bmp(0, 1, 24, BI_RGB, {}, {0, 0, 0, 0})},
        {"negative width", Bmp(-2, 1, 24, BI_RGB, {}, {0, 0, 0, 0, 0, 0, 0, 0})},
        {"height 0", Bmp(1, 0, 24, BI_RGB, {}, {0, 0, 0, 0})},
        {"bit count 7", Bmp(1, 1, 7, BI_RGB, {}, {0, 0, 0, 0})},
        {"run-length compression", Bmp(1, 1, 8, 1, Bytes(1024, 0), {0, 0, 0, 0})},
        {"a palette past the end", paletteOut},
        {"more colours than the depth has", Bmp(1, 1, 1, BI_RGB, Bytes(12, 0), {0, 0, 0, 0}, 3)},
        {"pixels past the end", offsetOut},
        {"a header past the end", headerOut},
        {"masks past the end", noMasks},
        {"not a bitmap", Bytes{'P', 'K', 3, 4}},
        {"empty", Bytes{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // the bytes are copied to the heap at their exact size, so that a
        // read past them is seen by AddressSanitizer
        std::string path = Write(c.file);
        EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    }
    EXPECT_EQ(LoadImageA(nullptr, "/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(BitmapLoadTest, BackslashesInAFilePathAreSeparators) {
    std::string path = Write(Bmp(1, 1, 24, BI_RGB, {}, {3, 2, 1, 0}), "back.bmp");
    std::string windowsStyle = path;
    // Every separator is turned, the leading one included, so the path must be translated as a
    // whole to be found.
    for (char &ch : windowsStyle)
        if (ch == '/')
            ch = '\\';
    HANDLE image = LoadImageA(nullptr, windowsStyle.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(DeleteObject(image));
}

// These pixels have red in the high byte, while a COLORREF has it in the low one. Even columns are
// therefore blue and odd columns red when read back with GetPixel.
void PaintStripes(DWORD *pixels, INT width, INT height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = x % 2 ? 0x00FF0000u : 0x000000FFu; // 0x00RRGGBB
}

TEST_F(BitmapLoadTest, ResourceBitmapsArePaintedOrDecoded) {
    static const W32BitmapResource painted[] = {{MAKEINTRESOURCEA(7), 2, 2, PaintStripes}};
    // Must be defined before the table below, which takes its data pointer and size. It is a whole
    // .bmp with its 14-byte file header.
    static const Bytes embedded = Bmp(1, 1, 24, BI_RGB, {}, {30, 20, 10, 0});
    static const W32DataResource data[] = {{RT_BITMAP, "EMBEDDED", embedded.data(), DWORD(embedded.size())}};
    W32ResourceTable table{};
    table.bitmaps = painted;
    table.bitmapCount = 1;
    table.data = data;
    table.dataCount = 1;
    HINSTANCE module = W32RegisterModule("bitmap-test-module", &table);
    ASSERT_NE(module, nullptr);
    // The text "#7" names the integer resource 7, the same one MAKEINTRESOURCEA(7) registered.
    HBITMAP stripes = LoadBitmapA(module, "#7");
    // Asked for in lower case though registered as "EMBEDDED": resource names match without regard
    // to case.
    HBITMAP decoded = static_cast<HBITMAP>(LoadImageA(module, "embedded", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    ASSERT_NE(stripes, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(LoadBitmapA(module, "missing"), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, stripes);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    SelectObject(dc, decoded);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
    // Selecting the second bitmap already released the first; putting the original back releases
    // the second, so both can be deleted below.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(stripes));
    EXPECT_TRUE(DeleteObject(decoded));
    EXPECT_TRUE(W32UnregisterModule(module));
}

} // namespace
