// BMP codec: the written file checked byte for byte; hand-built Windows
// and OS/2 bitmaps of 4, 8 and 24 bits, raw and run-length, read pixel
// for pixel; malformed files refused with the diagnostic naming them.
#include "bm_bmp.h"
#include "support/fd_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fdt;

namespace {

// Writes the picture through a window that begins at column 2 and row 5, so mixing up window and
// picture coordinates would show. The bounds are inclusive: a width of 3 gives columns 2 to 4. The
// statuses are combined with OR, so one failing call is enough to leave the result nonzero.
std::vector<uint8_t> write_bmp(const Picture &p, uint32_t *status)
{
    const std::string path = temp_path("bmp_write.bmp");
    FILE *f = fopen(path.c_str(), "w+b");
    BmWriter w{};
    uint32_t st = bm_write_begin(&w, f, 2, 2 + int32_t(p.width) - 1, 5, 5 + int32_t(p.height) - 1);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= bm_write_row(&w, 5 + int32_t(y), p.pixel(0, y));
    st |= bm_write_end(&w);
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    fclose(f);
    *status = st;
    return file_bytes(path);
}

uint32_t read_bmp(const std::vector<uint8_t> &bytes, Picture *out, const char *name = "b.bmp")
{
    // Both callbacks use this one reader, which carries what the probe learned from the headers
    // over to the decoding.
    BmReader r{};
    return read_picture(
        bytes, out,
        [&](FILE *f, uint32_t *w, uint32_t *h) { return bm_read_probe(&r, f, name, w, h); },
        [&](FdRowSink *s) { return bm_read_decode(&r, s); });
}

// A bitmap file with the given info header size (40 or 12), palette
// (red, green, blue triples) and pixel data.
std::vector<uint8_t> bmp(uint32_t info, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                         const std::vector<uint8_t> &palette, const std::vector<uint8_t> &data,
                         uint32_t colours_used = 0)
{
    // Palette entries take three bytes after a 12-byte header and four after the other. With 256
    // colours the pixel data begin at 14 + 12 + 768 = 794 or at 14 + 40 + 1024 = 1078.
    const size_t entry = info == 12 ? 3 : 4;
    const uint32_t offset = uint32_t(14 + info + palette.size() / 3 * entry);
    std::vector<uint8_t> b = {'B', 'M'};
    put32(b, uint32_t(offset + data.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, info);
    if (info == 12) {
        put16(b, uint32_t(w));
        put16(b, uint32_t(h));
        put16(b, 1);
        put16(b, bits);
    } else {
        put32(b, uint32_t(w));
        // A negative height is stored in two's complement, -2 as 0xFFFFFFFE, and marks a bitmap
        // whose top row comes first.
        put32(b, uint32_t(h));
        put16(b, 1);
        put16(b, bits);
        put32(b, compression);
        put32(b, uint32_t(data.size()));
        put32(b, 0);
        put32(b, 0);
        put32(b, colours_used);
        put32(b, 0);
        // The fields above already fill a 40-byte header, so this adds zeros only for a larger
        // one.
        b.resize(14 + info, 0);
    }
    for (size_t i = 0; i + 2 < palette.size(); i += 3) {
        // The file keeps blue before green and red, the reverse of the palette argument.
        b.push_back(palette[i + 2]);
        b.push_back(palette[i + 1]);
        b.push_back(palette[i]);
        if (entry == 4)
            b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Palette of n entries: entry i is (i, 100 + i, 200 - i).
std::vector<uint8_t> ramp(int n)
{
    std::vector<uint8_t> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(uint8_t(i));
        p.push_back(uint8_t(100 + i));
        p.push_back(uint8_t(200 - i));
    }
    return p;
}

// Must follow the same formula as ramp, including the wrap to eight bits: index 255 gives (255,
// 99, 201) in both.
std::vector<uint8_t> indices_to_rgb(const std::vector<int> &idx)
{
    std::vector<uint8_t> v;
    for (int i : idx) {
        v.push_back(uint8_t(i));
        v.push_back(uint8_t(100 + i));
        v.push_back(uint8_t(200 - i));
    }
    return v;
}

} // namespace

TEST(BmpWriter, OnePixelFileIsFiftyEightBytes)
{
    Picture p(1, 1);
    p.rgb = {10, 20, 30};
    uint32_t st = 1;
    const std::vector<uint8_t> b = write_bmp(p, &st);
    ASSERT_EQ(st, 0u);
    std::vector<uint8_t> expect = {'B', 'M'};
    put32(expect, 58);
    put32(expect, 0);
    put32(expect, 54);
    put32(expect, 40);
    put32(expect, 1);
    put32(expect, 1);
    put16(expect, 1);
    put16(expect, 24);
    // The fields so far take 30 bytes; the other 24, from the compression on, are expected to be
    // zero. Then comes the pixel as blue, green, red and one byte of padding, which makes 58.
    expect.resize(54, 0);
    expect.insert(expect.end(), {30, 20, 10, 0});
    EXPECT_EQ(b, expect);
}

TEST(BmpWriter, RowsBottomFirstPaddedToFourBytes)
{
    Picture p = pattern(5, 3);
    uint32_t st = 1;
    const std::vector<uint8_t> b = write_bmp(p, &st);
    ASSERT_EQ(st, 0u);
    const size_t stride = 16;                         // 15 bytes rounded up
    ASSERT_EQ(b.size(), 54 + 3 * stride);
    EXPECT_EQ(fd_get32le(&b[2]), 54 + 3 * stride);
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t x = 0; x < 5; ++x) {
            const uint8_t *f = &b[54 + k * stride + 3 * x];
            // Row k of the file is row 2 - k of the picture, and the three colour bytes stand in
            // reverse order.
            const uint8_t *px = p.pixel(x, 2 - k);
            EXPECT_EQ(f[0], px[2]);
            EXPECT_EQ(f[1], px[1]);
            EXPECT_EQ(f[2], px[0]);
        }
    Picture back;
    ASSERT_EQ(read_bmp(b, &back), 0u);
    EXPECT_EQ(back.rgb, p.rgb);
}

TEST(BmpWriter, RowsOutsideTheWindowAreIgnored)
{
    const std::string path = temp_path("bmp_outside.bmp");
    FILE *f = fopen(path.c_str(), "w+b");
    BmWriter w{};
    // The window covers columns 0 to 1 and rows 10 to 11, so 9 and 12 are the nearest rows outside
    // it on either side.
    ASSERT_EQ(bm_write_begin(&w, f, 0, 1, 10, 11), 0u);
    const uint8_t row[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(bm_write_row(&w, 9, row), 0x12u);
    EXPECT_EQ(bm_write_row(&w, 12, row), 0x12u);
    EXPECT_EQ(bm_write_row(&w, 10, row), 0u);
    EXPECT_EQ(bm_write_end(&w), 0u);
    fclose(f);
    const std::vector<uint8_t> b = file_bytes(path);
    // Two rows of 6 bytes padded to 8: the file has its full size although only one row was
    // written.
    ASSERT_EQ(b.size(), 54u + 16);
    // Bottom row (11) never written: zeros; top row (10) last in the file.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 62), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 62, b.begin() + 68), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    BmWriter none{};
    EXPECT_EQ(bm_write_begin(&none, nullptr, 0, 1, 0, 1), 0x40000002u);
}

TEST(BmpReader, ReadsEveryKindOfBitmap)
{
    const std::vector<uint8_t> pal16 = ramp(16), pal256 = ramp(256);
    // The data are in file order with padding: nine 4-bit pixels take 5 bytes, filled up to 8, and
    // the low half of the fifth byte is no pixel. In the case with few colours the palette has 3
    // entries, not 256, so the reader must heed the colour count to know its length.
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        uint32_t w, h;
        std::vector<uint8_t> expect;                  // top row first
    } cases[] = {
        {"24-bit bottom-up", bmp(40, 2, 2, 24, 0, {}, {3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0}),
         2, 2, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"24-bit top-down", bmp(40, 1, -2, 24, 0, {}, {3, 2, 1, 0, 6, 5, 4, 0}), 1, 2, {1, 2, 3, 4, 5, 6}},
        {"8-bit", bmp(40, 3, 1, 8, 0, pal256, {0, 255, 7, 0}), 3, 1, indices_to_rgb({0, 255, 7})},
        {"8-bit few colours", bmp(40, 2, 1, 8, 0, ramp(3), {2, 1, 0, 0}, 3), 2, 1, indices_to_rgb({2, 1})},
        {"4-bit width 9", bmp(40, 9, 1, 4, 0, pal16, {0x01, 0x23, 0x45, 0x67, 0xF0, 0, 0, 0}), 9, 1,
         indices_to_rgb({0, 1, 2, 3, 4, 5, 6, 7, 15})},
        {"OS/2 8-bit", bmp(12, 2, 1, 8, 0, pal256, {5, 6, 0, 0}), 2, 1, indices_to_rgb({5, 6})},
        // RLE8, bottom row first: row 1 = run 3 of 9, EOL; row 0 = absolute
        // run of 3 (padded), EOB.
        {"RLE8", bmp(40, 3, 2, 8, 1, pal256, {3, 9, 0, 0, 0, 3, 4, 5, 6, 0, 0, 1}), 3, 2,
         indices_to_rgb({4, 5, 6, 9, 9, 9})},
        // RLE4: row 1 = absolute 3 pixels (2 bytes, no padding), then an
        // encoded run of 2 alternating 7 and 8, EOL; row 0 = absolute 5
        // (3 bytes and a padding byte), EOB.
        {"RLE4", bmp(40, 5, 2, 4, 2, pal16, {0, 3, 0x12, 0x30, 2, 0x78, 0, 0, 0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 1}),
         5, 2, indices_to_rgb({10, 11, 12, 13, 14, 1, 2, 3, 7, 8})},
        // Encoded and absolute runs past the width are cut at the row end.
        {"RLE8 past the width", bmp(40, 2, 1, 8, 1, pal256, {5, 3, 0, 0, 0, 1}), 2, 1, indices_to_rgb({3, 3})},
        {"RLE8 absolute past the width", bmp(40, 2, 1, 8, 1, pal256, {0, 3, 1, 2, 3, 0, 0, 1}), 2, 1,
         indices_to_rgb({1, 2})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Picture got;
        ASSERT_EQ(read_bmp(c.file, &got), 0u);
        ASSERT_EQ(got.width, c.w);
        ASSERT_EQ(got.height, c.h);
        EXPECT_EQ(got.rgb, c.expect);
        EXPECT_EQ(got.rows_outside, 0);
        // Each row must be delivered exactly once, which the pixels alone would not show if a row
        // were sent twice.
        for (int hits : got.row_hits)
            EXPECT_EQ(hits, 1);
    }
}

TEST(BmpReader, RefusesWithADiagnosticNamingTheFile)
{
    const std::vector<uint8_t> pal = ramp(256);
    std::vector<uint8_t> negative_skip = bmp(40, 1, 1, 24, 0, {}, {1, 2, 3, 0});
    // Byte 14 is where the info header begins, with its own size as the first field.
    fd_put32le(&negative_skip[14], 20);               // info header of 20 bytes
    std::vector<uint8_t> offset_past_end = bmp(40, 1, 1, 24, 0, {}, {1, 2, 3, 0});
    // Byte 10 holds the offset of the pixel data, here far beyond the end of a 58-byte file.
    fd_put32le(&offset_past_end[10], 5000);
    std::vector<uint8_t> absurd = bmp(40, 1, 1, 24, 0, {}, {1, 2, 3, 0});
    // Bytes 18 and 22 hold width and height. The product of these two does not fit in 32 bits, so
    // the reader has to refuse the size itself.
    fd_put32le(&absurd[18], 0x7fffffff);
    fd_put32le(&absurd[22], 0x7fffffff);
    // The truncated file has 20 of the 48 bytes that 4 by 4 pixels need. The unended one stops
    // after a run length, before the value to repeat. The delta case holds the escape 0, 2, which
    // moves the position, and is refused.
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        int diagnostic;
    } cases[] = {
        {"mono.bmp", bmp(40, 8, 1, 1, 0, ramp(2), {0xff, 0, 0, 0}), 506},
        {"sixteen.bmp", bmp(40, 1, 1, 16, 0, {}, {0, 0, 0, 0}), 568},
        {"bitfields.bmp", bmp(40, 1, 1, 8, 3, pal, {0, 0, 0, 0}), 507},
        {"rle-24.bmp", bmp(40, 1, 1, 24, 1, {}, {1, 0, 0, 1}), 507},
        {"delta.bmp", bmp(40, 2, 2, 8, 1, pal, {0, 2, 1, 1, 0, 1}), 505},
        {"skip.bmp", negative_skip, 567},
        {"offset.bmp", offset_past_end, 567},
        {"absurd.bmp", absurd, 567},
        {"truncated.bmp", bmp(40, 4, 4, 24, 0, {}, std::vector<uint8_t>(20, 1)), 502},
        {"unended.bmp", bmp(40, 2, 2, 8, 1, pal, {2, 1, 0, 0, 2}), 502},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Recorder for each case, so the last entry cannot stem from the case before.
        Recorder rec;
        Picture got;
        EXPECT_EQ(read_bmp(c.file, &got, c.name), 0x40000000u);
        ASSERT_FALSE(rec.seen.empty());
        EXPECT_EQ(rec.seen.back().number, c.diagnostic);
        EXPECT_EQ(rec.seen.back().module, 38);
        EXPECT_EQ(rec.seen.back().severity, 0x40000000u);
        EXPECT_EQ(rec.seen.back().text, c.name);
    }
    Recorder rec;
    Picture got;
    // Without the BM signature the status is the same, but nothing may be posted.
    EXPECT_EQ(read_bmp({'P', '6', 0, 0, 0, 0}, &got, "other.ppm"), 0x40000000u);
    EXPECT_TRUE(rec.seen.empty());
}
