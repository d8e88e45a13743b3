// Targa codec: written files checked byte for byte against the header,
// extension area and footer layout; hand-built files of every origin,
// raw and run-length, read pixel for pixel.
#include "support/fd_test_support.h"
#include "tg_targa.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fdt;

namespace {

// Returns the bytes of the finished file and leaves in *status the OR of every begin, row and end
// status, so one failing step is enough to make it nonzero. `rows` may be smaller than p.height,
// which is how the short-image test stops early.
std::vector<uint8_t> write_targa(const Picture &p, int compression, const char *title,
                                 const char *user, uint32_t rows, uint32_t *status)
{
    const std::string path = temp_path("targa_write.tga");
    FILE *f = fopen(path.c_str(), "w+b");
    TgWriter w{};
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so this is 14 December 2026, the date the
    // extension area test expects.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 17;
    t.tm_min = 30;
    t.tm_sec = 59;
    // The window is inclusive at both ends: a picture 3 wide spans columns 4 to 6. Starting at 4
    // rather than 0 shows that the header width comes from the difference of the edges.
    uint32_t st = tg_write_begin(&w, f, compression, 4, 4 + int32_t(p.width) - 1, 0,
                                 int32_t(p.height) - 1, title);
    for (uint32_t y = 0; y < rows; ++y)
        st |= tg_write_row(&w, p.pixel(0, y));
    st |= tg_write_end(&w, user, &t);
    // The file must be closed before file_bytes reads it by path, or buffered output could be
    // missing.
    fclose(f);
    *status = st;
    return file_bytes(path);
}

// Both callbacks capture the same TgReader, so the decode carries on from the state the probe left
// in it. `name` goes to the probe and is the text the diagnostics are expected to carry.
uint32_t read_targa(const std::vector<uint8_t> &bytes, Picture *out, const char *name = "t.tga")
{
    TgReader r{};
    return read_picture(
        bytes, out,
        [&](FILE *f, uint32_t *w, uint32_t *h) { return tg_read_probe(&r, f, name, w, h); },
        [&](FdRowSink *s) { return tg_read_decode(&r, s); });
}

// Builds the 18 header bytes in file order: width lands at offset 12, height at 14, depth at 16
// and descriptor at 17. The ID length in byte 0 is left at 0, so a test that adds an ID must patch
// that byte itself.
std::vector<uint8_t> header(uint8_t type, uint16_t w, uint16_t h, uint8_t descriptor,
                            uint8_t depth = 24, uint8_t map_type = 0, uint16_t map_length = 0,
                            uint8_t map_size = 0)
{
    std::vector<uint8_t> b = {0, map_type, type};
    put16(b, 0);
    put16(b, map_length);
    b.push_back(map_size);
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    put16(b, h);
    b.push_back(depth);
    b.push_back(descriptor);
    return b;
}

// Pictures hold red, green, blue while the file stores blue first: {200, 0, 0} is appended as 0,
// 0, 200.
void bgr(std::vector<uint8_t> &b, const uint8_t *rgb)
{
    b.push_back(rgb[2]);
    b.push_back(rgb[1]);
    b.push_back(rgb[0]);
}

} // namespace

TEST(TargaWriter, HeaderRowsExtensionAndFooterAsLaidOut)
{
    Picture p = pattern(3, 2);
    uint32_t st = 0;
    const std::vector<uint8_t> b = write_targa(p, 0, "ab", "carol", 2, &st);
    ASSERT_EQ(st, 0u);
    // Descriptor 32 (0x20) marks a top-left origin, so the expected rows follow from y = 0
    // downwards.
    std::vector<uint8_t> expect = header(2, 3, 2, 32);
    expect[0] = 2;                                  // ID length
    expect.push_back('a');
    expect.push_back('b');
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            bgr(expect, p.pixel(x, y));
    // The extension area starts right after the pixels: 18 header + 2 ID + 18 pixel bytes puts E
    // at 38, and the whole file at 559 bytes.
    const size_t E = expect.size();
    // This has to be an ASSERT, because the pointers below read up to the last footer byte and
    // would run past a shorter file.
    ASSERT_EQ(b.size(), E + 495 + 26);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + long(E)), expect);
    const uint8_t *x = &b[E];
    EXPECT_EQ(fd_get16le(x), 495u);
    EXPECT_STREQ(reinterpret_cast<const char *>(x + 2), "carol");
    // Six 16-bit words in the order month, day, year, hour, minute, second.
    const uint32_t stamp[6] = {12, 14, 2026, 17, 30, 59};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fd_get16le(x + 367 + 2 * i), stamp[i]);
    EXPECT_STREQ(reinterpret_cast<const char *>(x + 426), "cvdrvtga");
    EXPECT_EQ(fd_get16le(x + 467), 48u);
    // Whatever follows the version number up to the end of the 495-byte area has to be zero.
    for (size_t i = 469; i < 495; ++i)
        EXPECT_EQ(x[i], 0) << i;
    const uint8_t *foot = x + 495;
    // The footer's first word is the file offset of the extension area; the second, for a
    // developer directory, is 0 because none is written.
    EXPECT_EQ(fd_get32le(foot), uint32_t(E));
    EXPECT_EQ(fd_get32le(foot + 4), 0u);
    // Comparing 18 bytes takes in the final dot and the zero byte after it, which ends the 26-byte
    // footer.
    EXPECT_EQ(0, memcmp(foot + 8, "TRUEVISION-XFILE.\0", 18));

    // Without a title the ID length is 0, and compression turns image type 2 into 10.
    const std::vector<uint8_t> anon = write_targa(p, 1, nullptr, nullptr, 2, &st);
    EXPECT_EQ(anon[0], 0);
    EXPECT_EQ(anon[2], 10);
    // The area is located from the end of the file, since the length of the packed pixels is not
    // worked out here; + 2 steps over its size word.
    EXPECT_STREQ(reinterpret_cast<const char *>(&anon[anon.size() - 26 - 495 + 2]), "Unknown");
}

// A packet head holds the pixel count less one in its low seven bits, with the high bit set for a
// run. So 200 equal pixels become 0xFF (128) and 0xC7 (72). Two equal neighbours are already
// enough for a run, as {A, B, B, C} shows, and a raw packet stops short of a run that follows it.
TEST(TargaWriter, RunLengthPackets)
{
    const uint8_t A[3] = {1, 2, 3}, B[3] = {4, 5, 6}, C[3] = {7, 8, 9};
    auto row = [](std::initializer_list<const uint8_t *> px) {
        std::vector<uint8_t> r;
        for (const uint8_t *p : px)
            r.insert(r.end(), p, p + 3);
        return r;
    };
    // Takes pixels as RGB and stores them as BGR. For a run only the one repeated pixel is listed.
    auto packet = [](uint8_t h, std::initializer_list<const uint8_t *> px) {
        std::vector<uint8_t> r{h};
        for (const uint8_t *p : px)
            bgr(r, p);
        return r;
    };
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> equal200;
    for (int i = 0; i < 200; ++i)
        equal200.insert(equal200.end(), A, A + 3);
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {equal200, cat(packet(0xFF, {A}), packet(0xC7, {A}))},
        {row({A, B, B, C}), cat(cat(packet(0x00, {A}), packet(0x81, {B})), packet(0x00, {C}))},
        {row({A}), packet(0x00, {A})},
        {row({A, B, C}), packet(0x02, {A, B, C})},
        {row({A, B, A, A}), cat(packet(0x01, {A, B}), packet(0x81, {A}))},
    };
    for (const Case &c : cases) {
        // Room for the worst case, a head byte for each 3-byte pixel, plus 4 spare: 200 pixels get
        // 804 bytes.
        std::vector<uint8_t> out(4 * c.in.size() / 3 + 4);
        const size_t n = tg_rle_encode(c.in.data(), c.in.size() / 3, out.data());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(n)), c.out);
    }
}

// The window promises 5 rows but only 3 or none arrive. Ending the image must still succeed,
// correct the header to what was written and report the shortfall once.
TEST(TargaWriter, ShortImageIsClosedAsAValidFile)
{
    Picture p = pattern(4, 5);
    for (uint32_t rows : {3u, 0u}) {
        SCOPED_TRACE(rows);
        Recorder rec;
        // Starts nonzero so that the 0 checked below must have come from write_targa.
        uint32_t st = 1;
        const std::vector<uint8_t> b = write_targa(p, 1, nullptr, nullptr, rows, &st);
        EXPECT_EQ(st, 0u);
        // Bytes 14 and 15 are the header height: rows delivered, not the 5 announced.
        EXPECT_EQ(fd_get16le(&b[14]), rows);
        // With no rows at all the image type drops to 0, which stands for no image data.
        EXPECT_EQ(b[2], rows ? 10 : 0);
        ASSERT_EQ(rec.seen.size(), 1u);
        EXPECT_EQ(rec.seen[0].number, 551);
        EXPECT_EQ(rec.seen[0].module, 39);
        // The diagnostic carries the rows written first and the rows expected second.
        EXPECT_EQ(rec.seen[0].a, int32_t(rows));
        EXPECT_EQ(rec.seen[0].b, 5);
        Picture back;
        const uint32_t read = read_targa(b, &back, "short.tga");
        if (rows) {
            ASSERT_EQ(read, 0u);
            // Only the leading rows can come back: 3 rows of 4 pixels are the first 36 bytes.
            EXPECT_EQ(back.rgb, std::vector<uint8_t>(p.rgb.begin(), p.rgb.begin() + 3 * 4 * rows));
        } else {
            EXPECT_EQ(read, 2u);                     // no image data: 550
            EXPECT_TRUE(rec.has(550));
            EXPECT_EQ(rec.seen.back().text, "short.tga");
        }
    }
}

TEST(TargaReader, EveryOriginRawAndRunLength)
{
    // File order pixels F(c, r); a run-length packet crosses each row end.
    const uint16_t W = 3, H = 2;
    Picture file_order = pattern(W, H, 7);
    struct Case {
        // Bit 0x10 means columns run right to left, and bit 0x20 means rows run top to bottom.
        // With neither set the first stored row is the bottom one, hence flip_y for 0x00.
        uint8_t descriptor;
        bool flip_x, flip_y;
    } cases[] = {{0x00, false, true}, {0x10, true, true}, {0x20, false, false}, {0x30, true, false}};
    for (const Case &c : cases) {
        for (bool rle : {false, true}) {
            SCOPED_TRACE(int(c.descriptor) * 10 + rle);
            std::vector<uint8_t> b = header(rle ? 10 : 2, W, H, c.descriptor);
            if (rle) {
                // Raw packet of 4 pixels (row 0 and the first of row 1),
                // then the last two pixels as raw packet of 2.
                b.push_back(3);
                for (int i = 0; i < 4; ++i)
                    bgr(b, file_order.rgb.data() + 3 * i);
                b.push_back(1);
                for (int i = 4; i < 6; ++i)
                    bgr(b, file_order.rgb.data() + 3 * i);
            } else {
                for (int i = 0; i < 6; ++i)
                    bgr(b, file_order.rgb.data() + 3 * i);
            }
            Picture got;
            ASSERT_EQ(read_targa(b, &got), 0u);
            for (uint32_t r = 0; r < H; ++r)
                for (uint32_t col = 0; col < W; ++col) {
                    // Maps a stored pixel to its place in the upright picture: for 0x10 the first
                    // stored pixel, (0, 0), belongs at (2, 1).
                    const uint32_t x = c.flip_x ? W - 1 - col : col, y = c.flip_y ? H - 1 - r : r;
                    EXPECT_EQ(0, memcmp(got.pixel(x, y), file_order.pixel(col, r), 3));
                }
        }
    }
}

TEST(TargaReader, RunCarriedIntoTheNextRowAndColourMapSkipped)
{
    // 2 x 2 top-left, one run packet of 3 then one raw pixel; a type-1
    // colour map of 2 entries of 24 bits sits before the pixel data.
    std::vector<uint8_t> b = header(10, 2, 2, 0x20, 24, 1, 2, 24);
    b[0] = 1;                                       // an ID byte too
    // The ID byte and the map's 2 x 3 bytes hold values that appear nowhere in the expected
    // pixels, so skipping too few bytes would show up in the result.
    b.push_back(0xEE);
    for (int i = 0; i < 6; ++i)
        b.push_back(0xAA);
    const uint8_t red[3] = {200, 0, 0}, blue[3] = {0, 0, 90};
    // 0x82 is a run of 3: it fills row 0 and the first pixel of row 1, so the count left over has
    // to survive the row change.
    b.push_back(0x82);
    bgr(b, red);
    b.push_back(0x00);
    bgr(b, blue);
    Picture got;
    ASSERT_EQ(read_targa(b, &got), 0u);
    EXPECT_EQ(got.rgb, (std::vector<uint8_t>{200, 0, 0, 200, 0, 0, 200, 0, 0, 0, 0, 90}));
}

// Two kinds of refusal: files of a form the reader does not support answer 0x102 with diagnostic
// 587, and malformed ones answer 2. A diagnostic of 0 in the table means the messages are not
// checked.
TEST(TargaReader, RefusesUnsupportedAndMalformedFiles)
{
    Recorder rec;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint32_t status;
        int diagnostic;
    } cases[] = {
        {"eight-bit", header(2, 2, 2, 0x20, 8), 0x102, 587},
        {"mapped", header(1, 2, 2, 0x20, 8, 1, 256, 24), 0x102, 587},
        {"bad-type", header(5, 2, 2, 0x20), 2, 0},
        {"map-fields-without-map", header(2, 2, 2, 0x20, 24, 0, 4, 0), 2, 0},
        {"zero-width", header(2, 0, 2, 0x20), 2, 0},
        {"truncated-header", std::vector<uint8_t>(17, 0), 2, 0},
        {"pixels-missing", header(2, 600, 600, 0x20), 2, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so earlier messages must go before the count of 1
        // can hold.
        rec.seen.clear();
        // 12 bytes are the pixels of a full 2 x 2 image at 24 bits, so such a case is not refused
        // merely for missing data. The 17-byte header stays unpadded, or it would no longer be
        // truncated; 600 x 600 still lacks nearly all its pixels.
        if (c.bytes.size() >= 18)
            c.bytes.resize(c.bytes.size() + 12, 0);
        Picture got;
        EXPECT_EQ(read_targa(c.bytes, &got, c.name), c.status);
        if (c.diagnostic) {
            ASSERT_EQ(rec.seen.size(), 1u);
            EXPECT_EQ(rec.seen[0].number, c.diagnostic);
            EXPECT_EQ(rec.seen[0].text, c.name);
        }
    }
}

TEST(TargaRoundTrip, ReaderReadsTheWriter)
{
    for (int compression : {0, 1}) {
        // The compressed case is 300 pixels wide, more than the 128 one packet can cover.
        Picture p = compression ? runs(300, 6) : pattern(17, 3);
        uint32_t st = 1;
        const std::vector<uint8_t> b = write_targa(p, compression, "t", nullptr, p.height, &st);
        ASSERT_EQ(st, 0u);
        Picture back;
        ASSERT_EQ(read_targa(b, &back), 0u);
        EXPECT_EQ(back.rgb, p.rgb);
    }
}

// An image end with no image begun (the begin refused an empty window)
// writes nothing into the file and answers the failure, rather than
// closing an image that never started as if it had.
TEST(TargaWriter, ImageEndWithoutABegunImageWritesNothing)
{
    const std::string path = temp_path("targa_unbegun.tga");
    FILE *f = fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    TgWriter w{};
    Recorder rec;
    // Left edge 5 lies beyond right edge 4, so the inclusive window has no columns.
    EXPECT_EQ(tg_write_begin(&w, f, 1, 5, 4, 0, 3, nullptr), 0x12u);
    EXPECT_EQ(tg_write_end(&w, nullptr, nullptr), 0x12u);
    fclose(f);
    EXPECT_TRUE(file_bytes(path).empty());
    // 551 is the short-image message; it must not appear for an image that never began.
    EXPECT_FALSE(rec.has(551));
}
