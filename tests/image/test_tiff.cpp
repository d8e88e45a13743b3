// TIFF codec: files written are read back by libtiff pixel for pixel;
// files libtiff writes (both byte orders, raw and PackBits, every
// orientation, several rows per strip) are read by our reader.
#include "support/fd_test_support.h"
#include "tf_tiff.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

using namespace fdt;

namespace {

// 7 March 2026, 09:05:03. The one-digit month, day, hour, minute and second make the DateTime
// check cover zero padding too.
struct tm fixed_time()
{
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

// Writes `p` through our writer at window origin (ox, oy).
uint32_t write_tiff(const std::string &path, const Picture &p, int compression, const char *title,
                    const char *user, int32_t ox = 0, int32_t oy = 0)
{
    FILE *f = fopen(path.c_str(), "w+b");
    TfWriter w{};
    struct tm t = fixed_time();
    // Holds pointers to the caller's strings and to the local `t`, which stay valid until this
    // function returns. The platform text reappears inside the Software tag.
    TfWriteTexts texts{title, user, "linux-x86_64", &t};
    uint32_t st = tf_write_begin(&w, f, compression, ox, ox + int32_t(p.width) - 1, oy,
                                 oy + int32_t(p.height) - 1, &texts);
    // Rows are numbered in window coordinates while the picture counts from 0: with oy = 20,
    // picture row 0 is written as row 20. The loop stops at the first failing status, which is
    // then returned.
    for (uint32_t y = 0; y < p.height && st == 0; ++y)
        st |= tf_write_row(&w, oy + int32_t(y), p.pixel(0, y));
    // Runs after a failed begin or row as well, and while the file is still open.
    tf_write_release(&w);
    fclose(f);
    return st;
}

// Reads a file with libtiff, row by row, as written.
Picture read_with_libtiff(const std::string &path)
{
    // A file that cannot be opened gives back this default picture; a scanline that fails sets the
    // width to 0. Callers therefore compare the width before they trust the pixels.
    Picture out;
    TIFF *t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return out;
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    // Sized for three 8-bit samples per pixel, which is what lets TIFFReadScanline write straight
    // into a picture row.
    out = Picture(w, h);
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(t, out.row(y), y, 0) < 0)
            out.width = 0;
    TIFFClose(t);
    return out;
}

std::string tiff_text(const std::string &path, ttag_t tag)
{
    TIFF *t = TIFFOpen(path.c_str(), "r");
    char *s = nullptr;
    // libtiff owns the string it hands out, so it is copied here, before TIFFClose frees it.
    std::string r = (t && TIFFGetField(t, tag, &s) && s) ? s : "<none>";
    if (t)
        TIFFClose(t);
    return r;
}

// Reads a file with our reader into a picture.
uint32_t read_with_tf(const std::string &path, Picture *out)
{
    // 99 marks a file that could not be opened, apart from the reader statuses the tests expect.
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return 99;
    TfReader r{};
    uint32_t w = 0, h = 0;
    uint32_t st = tf_read_probe(&r, f, &w, &h);
    if (st == 0) {
        *out = Picture(w, h);
        // The sink is taken only after *out has been replaced by a picture of the probed size, so
        // the decode fills the new picture.
        FdRowSink s = out->sink();
        st = tf_read_decode(&r, &s);
    }
    // The reader is released whether or not the probe succeeded, and before its file is closed.
    tf_read_release(&r);
    fclose(f);
    return st;
}

} // namespace

// Each file is checked through libtiff first and through our own reader second, so an error shared
// by our writer and reader cannot hide. Null and empty titles or users must both leave the tag
// out.
TEST(TiffWriter, LibtiffReadsEveryPixelAndTag)
{
    struct Case {
        uint32_t w, h;
        int compression;
        const char *title, *user;
    } cases[] = {
        {1, 1, 0, nullptr, nullptr}, {7, 5, 0, "a title", "ann"}, {7, 5, 1, "", "bob"},
        {300, 4, 1, "packed", nullptr}, {2, 9, 1, nullptr, ""},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(i);
        const std::string path = temp_path("tiff_write_" + std::to_string(i++) + ".tif");
        // The 300-wide packed case gets runs, the others a pattern. `i` has already been advanced
        // above, so the pattern argument starts at 1.
        Picture p = c.w == 300 ? runs(c.w, c.h) : pattern(c.w, c.h, uint32_t(i));
        // The origin (10, 20) must not leak into the file: the size read back is still w by h.
        ASSERT_EQ(write_tiff(path, p, c.compression, c.title, c.user, 10, 20), 0u);
        Picture back = read_with_libtiff(path);
        ASSERT_EQ(back.width, c.w);
        ASSERT_EQ(back.height, c.h);
        EXPECT_EQ(back.rgb, p.rgb);
        EXPECT_EQ(tiff_text(path, TIFFTAG_IMAGEDESCRIPTION),
                  c.title && *c.title ? c.title : "<none>");
        EXPECT_EQ(tiff_text(path, TIFFTAG_ARTIST), c.user && *c.user ? c.user : "<none>");
        EXPECT_EQ(tiff_text(path, TIFFTAG_SOFTWARE), "cvdrvtif: Ver. 336200.16 :: linux-x86_64/sos_");
        EXPECT_EQ(tiff_text(path, TIFFTAG_DATETIME), "2026:03:07 09:05:03");
        TIFF *t = TIFFOpen(path.c_str(), "r");
        uint16_t comp = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
        EXPECT_EQ(comp, c.compression ? COMPRESSION_PACKBITS : COMPRESSION_NONE);
        TIFFClose(t);
        Picture ours;
        EXPECT_EQ(read_with_tf(path, &ours), 0u);
        EXPECT_EQ(ours.rgb, p.rgb);
    }
}

// Checks the exact layout of the smallest image. With a single strip, the strip entries hold the
// offset and byte count themselves instead of pointing to a table.
TEST(TiffWriter, OnePixelKeepsItsStripInTheEntries)
{
    const std::string path = temp_path("tiff_one.tif");
    Picture p(1, 1);
    p.rgb = {11, 22, 33};
    ASSERT_EQ(write_tiff(path, p, 0, nullptr, nullptr), 0u);
    const std::vector<uint8_t> b = file_bytes(path);
    // 8 header bytes, 2 for the entry count and 16 entries of 12 bytes; the fixed offsets below
    // rely on at least this much.
    ASSERT_GE(b.size(), 10u + 12 * 16);
    EXPECT_EQ(fd_get16le(&b[8]), 16u);                      // no title, no artist
    const size_t soft = strlen("cvdrvtif: Ver. 336200.16 :: linux-x86_64/sos_") + 1;
    // With the 46-byte Software text, zero included, S is 212, R is 220 and the strip starts at
    // 302, so the file ends at 305.
    const uint32_t S = 20 + 12 * 16, R = S + 8, strip = R + 36 + uint32_t(soft);
    // Entry 6 is StripOffsets, entry 9 StripByteCounts (tags in order).
    const uint8_t *offsets = &b[10 + 12 * 6], *counts = &b[10 + 12 * 9];
    EXPECT_EQ(fd_get16le(offsets), 273u);
    EXPECT_EQ(fd_get32le(offsets + 4), 1u);
    EXPECT_EQ(fd_get32le(offsets + 8), strip);
    EXPECT_EQ(fd_get16le(counts), 279u);
    EXPECT_EQ(fd_get32le(counts + 8), 3u);
    ASSERT_EQ(b.size(), strip + 3u);
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 3, b.end()), p.rgb);
    // Resolutions follow the 8 reserved bytes.
    EXPECT_EQ(fd_get32le(&b[R]), 1u);
    EXPECT_EQ(fd_get32le(&b[R + 12]), 1u);
}

// The window holds rows 5 and 6, so 4 and 7 are the nearest rows outside it. The lowest int32_t is
// tried as well, since subtracting the top row from it would overflow.
TEST(TiffWriter, RowsOutsideTheWindowAreRefused)
{
    const std::string path = temp_path("tiff_outside.tif");
    FILE *f = fopen(path.c_str(), "w+b");
    TfWriter w{};
    // Passing no texts at all is allowed.
    ASSERT_EQ(tf_write_begin(&w, f, 1, 0, 3, 5, 6, nullptr), 0u);
    Picture p = pattern(4, 1);
    // The position after the begin is compared with the file end later, to show that the refused
    // rows added nothing.
    const long before = ftell(f);
    EXPECT_EQ(tf_write_row(&w, 4, p.row(0)), 0x12u);
    EXPECT_EQ(tf_write_row(&w, 7, p.row(0)), 0x12u);
    EXPECT_EQ(tf_write_row(&w, -2147483647 - 1, p.row(0)), 0x12u);
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), before);
    // Right edge 2 is left of left edge 3. The missing file on the next call has a status of its
    // own.
    EXPECT_EQ(tf_write_begin(&w, f, 0, 3, 2, 0, 0, nullptr), 0x12u);   // empty window
    EXPECT_EQ(tf_write_begin(&w, nullptr, 0, 0, 1, 0, 1, nullptr), 0x40000002u);
    tf_write_release(&w);
    fclose(f);
}

// A head byte n up to 127 is followed by n + 1 literal bytes; from 129 upwards the next byte is
// repeated 257 - n times. So 0xF5 means 12 copies, 0xFE means 3 and 0xFD means 4.
TEST(TiffPackBits, PacketsAsTheFormatDefines)
{
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {std::vector<uint8_t>(12, 7), {0xF5, 7}},
        {{1, 2, 3, 4, 5, 6}, {5, 1, 2, 3, 4, 5, 6}},
        {{9, 9, 9, 4}, {0xFE, 9, 0, 4}},
        {{4, 9, 9}, {2, 4, 9, 9}},                 // two equal bytes stay literal
        {{1, 2, 5, 5, 5, 5}, {1, 1, 2, 0xFD, 5}},
    };
    for (const Case &c : cases) {
        uint8_t out[64];
        const size_t n = tf_packbits_encode(c.in.data(), c.in.size(), out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.out);
    }
    // Both inputs exceed the 128 bytes one packet can cover. The run of 130 splits into 0x81 for
    // 128 copies and a literal packet for the 2 bytes left.
    std::vector<uint8_t> long_run(130, 1), literal(200);
    for (size_t i = 0; i < literal.size(); ++i)
        literal[i] = uint8_t(i);
    uint8_t out[512];
    size_t n = tf_packbits_encode(long_run.data(), long_run.size(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), (std::vector<uint8_t>{0x81, 1, 1, 1, 1}));
    n = tf_packbits_encode(literal.data(), literal.size(), out);
    ASSERT_EQ(n, 202u);                                        // 128 + 72 literal
    EXPECT_EQ(out[0], 127);
    // The first packet fills bytes 0 to 128, so the second head sits at 129 and its 71 stands for
    // 72 bytes.
    EXPECT_EQ(out[129], 71);
}

namespace {

// Writes `p` with libtiff in file order; `big` for "MM".
bool libtiff_write(const std::string &path, const Picture &p, bool big, uint16_t compression,
                   uint16_t orientation, uint32_t rows_per_strip, bool thumbnail_first = false)
{
    // In a libtiff mode the letters b and l choose big-endian or little-endian output; b does not
    // mean binary here.
    TIFF *t = TIFFOpen(path.c_str(), big ? "wb" : "wl");
    if (!t)
        return false;
    // Puts a 2 x 1 red image, marked as reduced, in the first directory, ahead of the real one.
    if (thumbnail_first) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        uint8_t thumb[6] = {255, 0, 0, 255, 0, 0};
        TIFFWriteScanline(t, thumb, 0, 0);
        // Closes the thumbnail's directory and starts an empty one, so every tag has to be set
        // again below.
        TIFFWriteDirectory(t);
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // Only the tag changes: libtiff stores the rows as given, and it is up to the reader to turn
    // them.
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    TIFFSetField(t, TIFFTAG_SOFTWARE, "an independent writer");
    bool ok = true;
    // After one failed scanline the rest are skipped. The cast is needed because TIFFWriteScanline
    // takes a non-const buffer.
    for (uint32_t y = 0; y < p.height; ++y)
        ok = ok && TIFFWriteScanline(t, const_cast<uint8_t *>(p.pixel(0, y)), y, 0) >= 0;
    TIFFClose(t);
    return ok;
}

} // namespace

TEST(TiffReader, ReadsLibtiffFilesInEveryLayout)
{
    // Rows per strip vary against a height of 7: 3 gives strips of 3, 3 and 1 rows, while 5 and 4
    // leave a shorter last strip, and 100 puts everything in one.
    struct Case {
        bool big;
        uint16_t compression, orientation;
        uint32_t rows_per_strip;
    } cases[] = {
        {false, COMPRESSION_NONE, 1, 1},     {true, COMPRESSION_NONE, 1, 4},
        {false, COMPRESSION_PACKBITS, 1, 3}, {true, COMPRESSION_PACKBITS, 1, 100},
        {false, COMPRESSION_NONE, 2, 2},     {true, COMPRESSION_PACKBITS, 3, 1},
        {false, COMPRESSION_PACKBITS, 4, 5},
    };
    const uint32_t W = 150, H = 7;   // rows wider than one PackBits packet
    Picture file_order = runs(W, H);
    // Changes the red byte of every fifth pixel, so the packed rows mix literals with runs.
    for (uint32_t i = 0; i < W * H; i += 5)
        file_order.rgb[3 * i] = uint8_t(i);  // some noise between the runs
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(i);
        const std::string path = temp_path("tiff_libtiff_" + std::to_string(i++) + ".tif");
        ASSERT_TRUE(libtiff_write(path, file_order, c.big, c.compression, c.orientation, c.rows_per_strip));
        Picture got;
        ASSERT_EQ(read_with_tf(path, &got), 0u);
        ASSERT_EQ(got.width, W);
        ASSERT_EQ(got.height, H);
        // Orientation 2 mirrors columns, 4 mirrors rows and 3 does both; 1 is already upright.
        const bool flip_x = c.orientation == 2 || c.orientation == 3;
        const bool flip_y = c.orientation == 3 || c.orientation == 4;
        for (uint32_t r = 0; r < H; ++r)
            for (uint32_t col = 0; col < W; ++col) {
                const uint32_t x = flip_x ? W - 1 - col : col, y = flip_y ? H - 1 - r : r;
                ASSERT_EQ(0, memcmp(got.pixel(x, y), file_order.pixel(col, r), 3)) << col << "," << r;
            }
        // Each row must be delivered exactly once. A row sent twice with the same pixels would
        // pass the comparison above.
        for (int hits : got.row_hits)
            EXPECT_EQ(hits, 1);
    }
}

TEST(TiffReader, PassesOverAThumbnailToTheImage)
{
    const std::string path = temp_path("tiff_thumb.tif");
    Picture p = pattern(5, 4);
    ASSERT_TRUE(libtiff_write(path, p, false, COMPRESSION_NONE, 1, 2, true));
    Picture got;
    ASSERT_EQ(read_with_tf(path, &got), 0u);
    // Reading the thumbnail by mistake would give a width of 2.
    EXPECT_EQ(got.width, 5u);
    EXPECT_EQ(got.rgb, p.rgb);
}

// libtiff writes these files, but each differs from uncompressed or PackBits 8-bit RGB in its
// sample count, depth, colour model or compression. Status 2 has to come back for all of them.
TEST(TiffReader, RefusesWhatItCannotRead)
{
    struct Case {
        const char *name;
        uint16_t bits, samples, photometric, compression;
    } cases[] = {
        {"grey", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE},
        {"sixteen", 16, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE},
        {"lzw", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
        {"rgba", 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path(std::string("tiff_refuse_") + c.name + ".tif");
        TIFF *t = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
        // RGB accounts for three samples, so the fourth must be declared as an extra one.
        if (c.samples == 4) {
            uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // 3 pixels of 4 samples at 2 bytes, 24 bytes in all, is enough for a scanline of any case.
        std::vector<uint8_t> row(3 * 4 * 2, 50);
        for (uint32_t y = 0; y < 2; ++y)
            TIFFWriteScanline(t, row.data(), y, 0);
        TIFFClose(t);
        Picture got;
        EXPECT_EQ(read_with_tf(path, &got), 2u);
    }
}

// Three rows at one row per strip need three strips, but StripOffsets lists one.
TEST(TiffReader, RefusesStripsThatDoNotCoverTheImage)
{
    // A hand-built little-endian file: 2 x 3 RGB, one strip of one row.
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    put32(b, 8);
    // Type 3 is a 16-bit value and 4 a 32-bit one. Writing a 16-bit value with put32 works because
    // in little-endian order it lands in the first two bytes of the field.
    struct E { uint16_t tag, type; uint32_t count, value; } e[] = {
        {256, 3, 1, 2}, {257, 3, 1, 3}, {258, 3, 1, 8}, {262, 3, 1, 2},
        {273, 4, 1, 200}, {277, 3, 1, 3}, {278, 3, 1, 1},
    };
    put16(b, 7);
    for (const E &x : e) {
        put16(b, x.tag);
        put16(b, x.type);
        put32(b, x.count);
        put32(b, x.value);
    }
    // A next-directory offset of 0 ends the chain, so there is no later image to fall back on.
    put32(b, 0);
    // Extends the file to byte 200, where the strip starts, plus 18 bytes, as much as a full 2 x 3
    // RGB image takes. The file is thus long enough for all three rows.
    b.resize(200 + 18, 9);
    FILE *f = open_mem(b);
    TfReader r{};
    uint32_t w, h;
    EXPECT_EQ(tf_read_probe(&r, f, &w, &h), 2u);
    tf_read_release(&r);
    close_mem(f);
}
