// Reading files from anywhere: the work a file can cause is bounded by what
// its records draw, every pixel of a picture read is defined, devices and
// pipes are refused at once, and pictures no file of that length could
// describe are refused as damaged.
#include "driver_fixture.h"
#include "ci_cvi.h"
#include "cv_file_drivers.h"
#include "support/fd_test_support.h"
#include "tf_tiff.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

class UntrustedReadTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        for (CtEntryQuery q :
             {&tf_module_query, &tg_module_query, &bm_module_query, &ci_module_query})
            ASSERT_EQ(ss_module_register(q), 0u);
        ASSERT_EQ(ss_modules_initialise(), 0u);
        posted_diagnostics().clear();
        // Fresh heap blocks come filled with a non-zero byte (the
        // sanitizer's allocator does that on its own).
        mallopt(M_PERTURB, 0x5a);
    }
    void TearDown() override
    {
        mallopt(M_PERTURB, 0);
        DriverTest::TearDown();
    }

    CtImage read(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        const std::string path = fdt::temp_path(name);
        fdt::write_bytes(path, bytes);
        return CvImageRead(path.c_str());
    }
};

// Every byte of the picture's pixels.
std::vector<uint8_t> pixels_of(CtImage image)
{
    std::vector<uint8_t> v;
    for (uint32_t y = 0; y < image->height; ++y)
        v.insert(v.end(), image->pixels + size_t(y) * size_t(image->stride),
                 image->pixels + size_t(y) * size_t(image->stride) + 3 * size_t(image->width));
    return v;
}

// An 8-bit run-length BMP of w x h with a grey palette and the given stream.
std::vector<uint8_t> rle8_bmp(uint32_t w, uint32_t h, const std::vector<uint8_t> &stream)
{
    std::vector<uint8_t> v{'B', 'M'};
    const uint32_t offset = 14 + 40 + 256 * 4;
    fdt::put32(v, offset + uint32_t(stream.size()));
    fdt::put32(v, 0);
    fdt::put32(v, offset);
    fdt::put32(v, 40);
    fdt::put32(v, w);
    fdt::put32(v, h);
    fdt::put16(v, 1);
    fdt::put16(v, 8);
    fdt::put32(v, 1); // run-length, 8 bits
    fdt::put32(v, uint32_t(stream.size()));
    fdt::put32(v, 2835);
    fdt::put32(v, 2835);
    fdt::put32(v, 0);
    fdt::put32(v, 0);
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            v.push_back(k < 3 ? uint8_t(i) : 0);
    v.insert(v.end(), stream.begin(), stream.end());
    return v;
}

// Counts what a CVI replay asks of its sink.
struct Counts {
    int clears = 0, lines = 0, rows = 0;
};
uint32_t count_begin(void *, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}
uint32_t count_end(void *)
{
    return 0;
}
uint32_t count_row(void *c, int32_t, const uint8_t *)
{
    return ++static_cast<Counts *>(c)->rows, 0u;
}
uint32_t count_colour(void *, const uint8_t *)
{
    return 0;
}
uint32_t count_clear(void *c)
{
    return ++static_cast<Counts *>(c)->clears, 0u;
}
uint32_t count_line(void *c, int32_t, int32_t, int32_t, int32_t)
{
    return ++static_cast<Counts *>(c)->lines, 0u;
}

uint32_t replay(const std::vector<uint8_t> &bytes, Counts *counts)
{
    FILE *f = fdt::open_mem(bytes);
    uint32_t w = 0, h = 0;
    uint32_t st = ci_read_probe(f, &w, &h);
    if (st == 0) {
        const CiReplay rp{counts,       count_begin,  count_end,   count_row,
                          count_colour, count_colour, count_clear, count_line};
        st = ci_read_replay(f, w, h, &rp);
    }
    fdt::close_mem(f);
    return st;
}

std::vector<uint8_t> cvi_size(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v{CI_TAG_SIZE};
    for (uint32_t x : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(uint8_t(x >> s));
    return v;
}

} // namespace

TEST_F(UntrustedReadTest, RepeatedClearsOfAHugeCviPictureCostOneClear)
{
    // 18 918 x 18 918 (just under the size cap) and four clears: 14 bytes
    // cannot pay for painting 358 million pixels, so the file is refused
    // as damaged before a pixel is touched.
    const std::vector<uint8_t> bomb{0x01, 0x00, 0x00, 0x49, 0xe6, 0x00, 0x00,
                                    0x49, 0xe6, 0x08, 0x08, 0x08, 0x08, 0x1c};
    Counts counts;
    EXPECT_NE(replay(bomb, &counts), 0u);
    EXPECT_EQ(counts.clears, 0);
    EXPECT_EQ(read("clear_bomb.cvi", bomb), nullptr);
    EXPECT_EQ(driver_diagnostics(518).size(), 1u);

    // A picture the file's length pays for is cleared, once for all its
    // clears: 1 000 x 1 000 from 14 bytes (a million pixels per byte).
    const std::vector<uint8_t> paid{0x01, 0x00, 0x00, 0x03, 0xe8, 0x00, 0x00,
                                    0x03, 0xe8, 0x08, 0x08, 0x08, 0x08, 0x1c};
    counts = Counts();
    EXPECT_EQ(replay(paid, &counts), 0u);
    EXPECT_EQ(counts.clears, 1);
    CtImage image = read("clear_paid.cvi", paid);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 1000u);
    const uint8_t *last = image->pixels + size_t(999) * size_t(image->stride) + 3 * size_t(999);
    EXPECT_EQ(last[0] + last[1] + last[2], 3 * 255); // cleared to the default white
    CvImageDestroy(image);

    // Sixteen thousand clears replay as one.
    std::vector<uint8_t> many = cvi_size(300, 200);
    many.insert(many.end(), 16000, CI_TAG_CLEAR);
    many.push_back(28);
    counts = Counts();
    EXPECT_EQ(replay(many, &counts), 0u);
    EXPECT_EQ(counts.clears, 1);
}

TEST_F(UntrustedReadTest, ACviFileAskingForMoreWorkThanItsSizeWarrantsIsRefused)
{
    // Each background change makes the next clear real: 2 000 of them over
    // 300 x 200 pixels is far more than the picture and the file's bytes.
    std::vector<uint8_t> file = cvi_size(300, 200);
    for (int i = 0; i < 2000; ++i)
        file.insert(file.end(), {CI_TAG_BACKGROUND, uint8_t(i), 0, 0, CI_TAG_CLEAR});
    Counts counts;
    EXPECT_NE(replay(file, &counts), 0u);
    EXPECT_LE(counts.clears, 10);
    EXPECT_EQ(read("busy.cvi", file), nullptr);
    EXPECT_EQ(driver_diagnostics(518).size(), 1u);

    // A drawing cleared again in another colour and drawn over is ordinary.
    std::vector<uint8_t> drawing = cvi_size(300, 200);
    for (int i = 0; i < 2; ++i) {
        drawing.insert(drawing.end(),
                       {CI_TAG_BACKGROUND, uint8_t(i), 0, 0, CI_TAG_CLEAR, CI_TAG_LINE});
        for (int k = 0; k < 4; ++k)
            drawing.insert(drawing.end(), {0, 0, 0, uint8_t(k & 1 ? 199 : 0)});
    }
    counts = Counts{};
    EXPECT_EQ(replay(drawing, &counts), 0u);
    EXPECT_EQ(counts.clears, 2);
    EXPECT_EQ(counts.lines, 2);
}

TEST_F(UntrustedReadTest, PixelsAFileNeverDeliversAreBlack)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint32_t width, height;
    };
    const Case cases[] = {
        // The run-length stream ends the bitmap before its first row.
        {"empty_rle.bmp", rle8_bmp(5, 4, {0x00, 0x01}), 5, 4},
        // A size and no clear.
        {"no_clear.cvi", {0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0c, 0x1c}, 16, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CtImage image = read(c.name, c.bytes);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        EXPECT_EQ(pixels_of(image), std::vector<uint8_t>(size_t(c.width) * c.height * 3, 0));
        CvImageDestroy(image);
    }
}

TEST_F(UntrustedReadTest, APictureFarLargerThanItsRunLengthStreamIsRefused)
{
    // 107 x 2 752 780 pixels from under 2 KB.
    std::vector<uint8_t> stream(700, 0);
    for (size_t i = 0; i + 1 < stream.size(); i += 2)
        stream[i] = 255;
    stream.push_back(0);
    stream.push_back(1);
    EXPECT_EQ(read("tall.bmp", rle8_bmp(107, 2752780, stream)), nullptr);
    ASSERT_EQ(driver_diagnostics(518).size(), 1u);
    EXPECT_EQ(driver_diagnostics(518)[0].strings,
              std::vector<std::string>{fdt::temp_path("tall.bmp")});

    // The same stream describes a small picture.
    CtImage image = read("short.bmp", rle8_bmp(107, 3, stream));
    ASSERT_NE(image, nullptr);
    CvImageDestroy(image);
}

TEST_F(UntrustedReadTest, DevicesAndPipesAreRefusedAtOnce)
{
    const std::string fifo = fdt::temp_path("pipe.cvi");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        posted_diagnostics().clear();
        EXPECT_EQ(CvImageRead(path.c_str()), nullptr);
        ASSERT_EQ(driver_diagnostics(517).size(), 1u);
        EXPECT_EQ(driver_diagnostics(517)[0].strings, std::vector<std::string>{path});
    }
    unlink(fifo.c_str());

    // The CVI probe itself stops at the stream's length on an endless device.
    FILE *zero = fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    uint32_t w = 0, h = 0;
    EXPECT_NE(ci_read_probe(zero, &w, &h), 0u);
    fclose(zero);
}

namespace {

// A read-only stream over `bytes` that counts the bytes it hands out, so a
// test can see how many times over a reader reads its file.
struct CountedBytes {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    uint64_t delivered = 0;
};

FILE *open_counted(CountedBytes *c)
{
    cookie_io_functions_t io{};
    io.read = [](void *p, char *buf, size_t n) -> ssize_t {
        auto *c = static_cast<CountedBytes *>(p);
        const size_t k = std::min(n, c->bytes.size() - std::min(c->at, c->bytes.size()));
        memcpy(buf, c->bytes.data() + c->at, k);
        c->at += k;
        c->delivered += k;
        return ssize_t(k);
    };
    io.seek = [](void *p, off64_t *offset, int whence) -> int {
        auto *c = static_cast<CountedBytes *>(p);
        const off64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? off64_t(c->at)
                                                  : off64_t(c->bytes.size());
        if (base + *offset < 0)
            return -1;
        c->at = size_t(base + *offset);
        *offset = off64_t(c->at);
        return 0;
    };
    FILE *f = fopencookie(c, "rb", io);
    if (f)
        setvbuf(f, nullptr, _IOFBF, 4096);
    return f;
}

// Bytes the TIFF probe reads of `bytes`, and whether it accepts them.
uint64_t tiff_probe_reads(const std::vector<uint8_t> &bytes, bool *accepted)
{
    CountedBytes counted{bytes};
    FILE *f = open_counted(&counted);
    TfReader r{};
    uint32_t w = 0, h = 0;
    *accepted = tf_read_probe(&r, f, &w, &h) == 0;
    tf_read_release(&r);
    fclose(f);
    return counted.delivered;
}

// A little-endian TIFF entry.
void tiff_entry(std::vector<uint8_t> &v, uint32_t tag, uint32_t type, uint32_t count,
                uint32_t value)
{
    fdt::put16(v, tag);
    fdt::put16(v, type);
    fdt::put32(v, count);
    fdt::put32(v, value);
}

// One IFD at offset 8 of `n` entries of `tag` that each claim an array or
// text of nearly the file's length at offset 8, and whose next IFD is
// itself.
std::vector<uint8_t> tiff_repeated_tag(uint32_t tag, uint32_t type, uint32_t n)
{
    const uint32_t length = 14 + 12 * n;
    std::vector<uint8_t> v{'I', 'I', 42, 0};
    fdt::put32(v, 8);
    fdt::put16(v, n);
    for (uint32_t i = 0; i < n; ++i)
        tiff_entry(v, tag, type, type == 4 ? length / 4 - 4 : length - 16, 8);
    fdt::put32(v, 8);
    return v;
}

// Two IFDs of `n` distinct private tags each, each naming the other as next.
std::vector<uint8_t> tiff_ifd_loop(uint32_t n)
{
    const uint32_t second = 8 + 6 + 12 * n;
    std::vector<uint8_t> v{'I', 'I', 42, 0};
    fdt::put32(v, 8);
    for (uint32_t next : {second, 8u}) {
        fdt::put16(v, n);
        for (uint32_t i = 0; i < n; ++i)
            tiff_entry(v, 40000 + i, 3, 1, i);
        fdt::put32(v, next);
    }
    return v;
}

// A w x h 8-bit RGB TIFF in one strip whose data are `data` bytes.
std::vector<uint8_t> tiff_one_strip(uint32_t w, uint32_t h, uint32_t compression, size_t data)
{
    std::vector<uint8_t> v{'I', 'I', 42, 0};
    fdt::put32(v, 8);
    const uint32_t entries = 9, bits_at = 8 + 2 + 12 * entries + 4, strip_at = bits_at + 6;
    fdt::put16(v, entries);
    tiff_entry(v, 256, 4, 1, w);
    tiff_entry(v, 257, 4, 1, h);
    tiff_entry(v, 258, 3, 3, bits_at);
    tiff_entry(v, 259, 3, 1, compression);
    tiff_entry(v, 262, 3, 1, 2);
    tiff_entry(v, 273, 4, 1, strip_at);
    tiff_entry(v, 277, 3, 1, 3);
    tiff_entry(v, 278, 4, 1, h);
    tiff_entry(v, 279, 4, 1, uint32_t(data));
    fdt::put32(v, 0);
    for (int i = 0; i < 3; ++i)
        fdt::put16(v, 8);
    v.resize(v.size() + data, 0x80);
    return v;
}

} // namespace

TEST_F(UntrustedReadTest, TiffFilesAreProbedInAFewReadsOfTheirLength)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const Case hostile[] = {
        {"strip offsets repeated", tiff_repeated_tag(273, 4, 1000)},
        {"software text repeated", tiff_repeated_tag(305, 2, 1000)},
        {"two IFDs in a loop", tiff_ifd_loop(2000)},
    };
    for (const Case &c : hostile) {
        SCOPED_TRACE(c.name);
        bool accepted = true;
        const uint64_t reads = tiff_probe_reads(c.bytes, &accepted);
        EXPECT_FALSE(accepted);
        // Reading the file a few times over, not once for every entry.
        EXPECT_LE(reads, 8 * c.bytes.size() + 128 * 1024);
    }

    // An ordinary picture, read once.
    bool accepted = false;
    const std::vector<uint8_t> small = tiff_one_strip(5, 4, 1, 5 * 4 * 3);
    EXPECT_LE(tiff_probe_reads(small, &accepted), 8 * small.size() + 128 * 1024);
    EXPECT_TRUE(accepted);
    CtImage image = read("one_strip.tif", small);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->pixels[3 * 4 + 2], 0x80);
    CvImageDestroy(image);
}

TEST_F(UntrustedReadTest, ATiffPictureItsFileCannotHoldIsRefusedAtTheProbe)
{
    // 18 000 x 18 000 RGB (nearly a gigabyte) declared by a file of a few
    // hundred bytes: refused before the picture is made, raw or PackBits.
    for (uint32_t compression : {1u, 32773u}) {
        SCOPED_TRACE(compression);
        bool accepted = true;
        tiff_probe_reads(tiff_one_strip(18000, 18000, compression, 150), &accepted);
        EXPECT_FALSE(accepted);
    }
    // The last row one byte short; then a PackBits picture of 2 rows of
    // 200 pixels needs at least 2 x 10 bytes (600-byte rows, runs of 128).
    bool accepted = true;
    tiff_probe_reads(tiff_one_strip(5, 4, 1, 5 * 4 * 3 - 1), &accepted);
    EXPECT_FALSE(accepted);
    tiff_probe_reads(tiff_one_strip(200, 2, 32773, 19), &accepted);
    EXPECT_FALSE(accepted);
    tiff_probe_reads(tiff_one_strip(200, 2, 32773, 20), &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(read("huge.tif", tiff_one_strip(18000, 18000, 1, 150)), nullptr);
}

TEST_F(UntrustedReadTest, CviLinesOverAHugePictureAreRefusedAndOthersCostTheirOwnPixels)
{
    // 4 000 lines from corner to corner of an 18 918 x 18 918 picture, 68
    // KB: no image block draws the picture, so it is refused at the probe
    // before a line is drawn or a pixel allocated.
    const auto corner_lines = [](uint32_t side, int lines) {
        std::vector<uint8_t> file = cvi_size(side, side);
        for (int i = 0; i < lines; ++i) {
            file.push_back(CI_TAG_LINE);
            for (uint32_t v : {0u, 0u, side - 1, side - 1})
                for (int s = 24; s >= 0; s -= 8)
                    file.push_back(uint8_t(v >> s));
        }
        file.push_back(28);
        return file;
    };
    Counts counts;
    EXPECT_NE(replay(corner_lines(18918, 4000), &counts), 0u);
    EXPECT_EQ(counts.lines, 0);
    // Over the largest picture lines alone may draw, every line is drawn
    // and costs its own pixels and rows, worked out by hand: 4 096 pixels
    // and 40 units for each of its 4 096 rows.
    FILE *f = fdt::open_mem(corner_lines(4096, 300));
    uint32_t w = 0, h = 0;
    ASSERT_EQ(ci_read_probe(f, &w, &h), 0u);
    uint64_t work = 0;
    CiReplay rp{&counts,      count_begin,  count_end,   count_row,
                count_colour, count_colour, count_clear, count_line};
    rp.work = &work;
    EXPECT_EQ(ci_read_replay(f, w, h, &rp), 0u);
    fdt::close_mem(f);
    EXPECT_EQ(counts.lines, 300);
    EXPECT_EQ(work, 300u * (4096 + 40 * 4096));
}

namespace {

// A w x h PackBits RGB TIFF of `rows` rows a strip whose strips all start
// at one offset (shared) or one after another, each as long as its rows
// are at their most compact (two bytes for every 128 bytes of a row).
std::vector<uint8_t> tiff_strips(uint32_t w, uint32_t h, uint32_t rows, bool shared)
{
    const uint32_t strips = (h + rows - 1) / rows, entries = 10;
    const uint32_t strip_bytes = rows * 2 * ((w * 3 + 127) / 128);
    const uint32_t bits_at = 8 + 2 + 12 * entries + 4, offsets_at = bits_at + 6,
                   counts_at = offsets_at + 4 * strips, data_at = counts_at + 4 * strips;
    std::vector<uint8_t> v{'I', 'I', 42, 0};
    fdt::put32(v, 8);
    fdt::put16(v, entries);
    tiff_entry(v, 256, 4, 1, w);
    tiff_entry(v, 257, 4, 1, h);
    tiff_entry(v, 258, 3, 3, bits_at);
    tiff_entry(v, 259, 3, 1, 32773);
    tiff_entry(v, 262, 3, 1, 2);
    tiff_entry(v, 273, 4, strips, offsets_at);
    tiff_entry(v, 277, 3, 1, 3);
    tiff_entry(v, 278, 4, 1, rows);
    tiff_entry(v, 279, 4, strips, counts_at);
    tiff_entry(v, 284, 3, 1, 1);
    fdt::put32(v, 0);
    for (int i = 0; i < 3; ++i)
        fdt::put16(v, 8);
    for (uint32_t s = 0; s < strips; ++s)
        fdt::put32(v, data_at + (shared ? 0 : s * strip_bytes));
    for (uint32_t s = 0; s < strips; ++s)
        fdt::put32(v, strip_bytes);
    // Runs of 128 copies of one byte: -127, 0x40.
    for (uint32_t k = 0; k < (shared ? 1 : strips) * strip_bytes / 2; ++k)
        v.insert(v.end(), {0x81, 0x40});
    return v;
}

} // namespace

// Strips that share their data pay for one strip's rows: a picture whose
// strips all start at one offset is refused at the probe, before a pixel
// is allocated, at any size.
TEST_F(UntrustedReadTest, TiffStripsThatShareTheirDataAreRefusedAtTheProbe)
{
    const struct {
        const char *name;
        uint32_t w, h, rows;
        bool shared, accepted;
    } cases[] = {
        {"18 000 x 18 000 at one offset", 18000, 18000, 6, true, false},
        {"64 x 12 at one offset", 64, 12, 6, true, false},
        {"64 x 12 one strip after another", 64, 12, 6, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = tiff_strips(c.w, c.h, c.rows, c.shared);
        bool accepted = !c.accepted;
        const uint64_t reads = tiff_probe_reads(file, &accepted);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_LE(reads, 8 * file.size() + 128 * 1024);
        CtImage image = read("strips.tif", file);
        EXPECT_EQ(image != nullptr, c.accepted);
        if (image) {
            EXPECT_EQ(image->pixels[3 * (c.w * c.h - 1)], 0x40); // the last pixel's red
            CvImageDestroy(image);
        }
    }
}

// A CVI picture larger than CI_FREE_PIXELS is taken only when image blocks
// draw a quarter of it at least, whatever the file's length: a clear of a
// larger picture, padded or drawn over, is refused at the probe before the
// picture is allocated, and one within it is read however short the file.
TEST_F(UntrustedReadTest, ACviPictureNoBlockDrawsIsRefusedAtTheProbe)
{
    const auto padded = [](uint32_t w, uint32_t h, size_t length, uint8_t filler) {
        std::vector<uint8_t> v = cvi_size(w, h);
        v.push_back(CI_TAG_CLEAR);
        while (v.size() + 1 < length)
            v.push_back(filler);
        v.push_back(28);
        return v;
    };
    // A block of w x rows in runs of 128 pixels.
    const auto blocks = [](uint32_t w, uint32_t h, uint32_t rows) {
        std::vector<uint8_t> v = cvi_size(w, h);
        v.push_back(CI_TAG_BLOCK);
        for (uint32_t x : {0u, 0u, w})
            for (int s = 24; s >= 0; s -= 8)
                v.push_back(uint8_t(x >> s));
        for (uint64_t k = 0; k < uint64_t(w) * rows / 128; ++k)
            v.insert(v.end(), {128, 9, 9, 9});
        v.insert(v.end(), {0, 0, 0, 0, 28});
        return v;
    };
    const uint32_t side = 4096; // side x side is CI_FREE_PIXELS
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"413 bytes, a clear of 18 000 x 18 000", padded(18000, 18000, 413, CI_TAG_CLEAR), false},
        {"200 000 bytes of padding, a clear of 4 097 x 4 096",
         padded(side + 1, side, 200000, CI_TAG_CLEAR), false},
        {"14 bytes, a clear of 4 096 x 4 096", padded(side, side, 14, CI_TAG_CLEAR), true},
        {"4 224 x 4 096, blocks drawing a quarter of it", blocks(4224, side, side / 4), true},
        {"4 224 x 4 096, blocks drawing less than a quarter", blocks(4224, side, side / 4 - 2),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *f = fdt::open_mem(c.bytes);
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ci_read_probe(f, &w, &h) == 0, c.accepted);
        fdt::close_mem(f);
        if (!c.accepted) {
            posted_diagnostics().clear();
            EXPECT_EQ(read("claim.cvi", c.bytes), nullptr);
            EXPECT_EQ(driver_diagnostics(518).size(), 1u);
        }
    }
}

// Files under 2 KB made to cost the most: the largest picture lines may
// draw, cleared, drawn over and padded with comments; clears between short
// lines; clears in changing colours; corner lines; a huge picture. Each is
// refused at the probe or replays within 2^26 units of work (a picture of
// at most CI_FREE_PIXELS pixels, 48 MB), whatever its length.
TEST_F(UntrustedReadTest, SmallCviFilesCostAFewPicturesAtMost)
{
    const uint32_t side = 4096;
    const auto line = [](std::vector<uint8_t> &v, uint32_t x0, uint32_t y0, uint32_t x1,
                         uint32_t y1) {
        v.push_back(CI_TAG_LINE);
        for (uint32_t x : {x0, y0, x1, y1})
            for (int s = 24; s >= 0; s -= 8)
                v.push_back(uint8_t(x >> s));
    };
    // Repeats `add` (when it adds anything) while 24 bytes are left, then
    // pads with a comment to `length`.
    const auto until = [](std::vector<uint8_t> v, size_t length, uint8_t tag, auto add) {
        for (size_t before = 0; v.size() + 24 < length && v.size() != before;) {
            before = v.size();
            add(v, tag);
        }
        if (v.size() + 3 < length) {
            v.push_back(CI_TAG_COMMENT);
            while (v.size() + 2 < length)
                v.push_back('x');
            v.push_back('\n');
        }
        v.push_back(28);
        return v;
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (size_t length : {1000u, 2047u}) {
        std::vector<uint8_t> head = cvi_size(side, side);
        head.push_back(CI_TAG_CLEAR);
        line(head, 0, 0, side - 1, side - 1);
        files.push_back({"clear, line, padding", until(head, length, 0, [](auto &, uint8_t) {})});
        files.push_back({"clears between short lines", until(cvi_size(side, side), length, 0,
                                                             [&](std::vector<uint8_t> &v, uint8_t) {
                                                                 v.push_back(CI_TAG_CLEAR);
                                                                 line(v, 0, 0, 1, 0);
                                                             })});
        files.push_back(
            {"clears in changing colours",
             until(cvi_size(side, side), length, 0, [](std::vector<uint8_t> &v, uint8_t) {
                 v.insert(v.end(), {CI_TAG_BACKGROUND, uint8_t(v.size()), 0, 0, CI_TAG_CLEAR});
             })});
        files.push_back({"corner lines", until(cvi_size(side, side), length, 0,
                                               [&](std::vector<uint8_t> &v, uint8_t) {
                                                   line(v, 0, 0, side - 1, side - 1);
                                               })});
        std::vector<uint8_t> huge = cvi_size(18918, 18918);
        huge.push_back(CI_TAG_CLEAR);
        files.push_back(
            {"18 918 x 18 918, clear and padding", until(huge, length, 0, [](auto &, uint8_t) {})});
    }
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name + ", " + std::to_string(bytes.size()) + " bytes");
        ASSERT_LT(bytes.size(), 2048u);
        FILE *f = fdt::open_mem(bytes);
        uint32_t w = 0, h = 0;
        const bool huge = name.starts_with("18 918");
        EXPECT_EQ(ci_read_probe(f, &w, &h) == 0, !huge);
        if (!huge) {
            EXPECT_LE(uint64_t(w) * h, CI_FREE_PIXELS);
            Counts counts;
            uint64_t work = 0;
            CiReplay rp{&counts,      count_begin,  count_end,   count_row,
                        count_colour, count_colour, count_clear, count_line};
            rp.work = &work;
            ci_read_replay(f, w, h, &rp);
            EXPECT_LE(work, uint64_t(1) << 26);
            EXPECT_LE(counts.clears, 3);
        }
        fdt::close_mem(f);
    }
}

// Every picture the CVI writer makes reads back, small and large: filled
// rows (image blocks, beyond CI_FREE_PIXELS too), line drawings (4 000 x
// 3 000 from a file of a few hundred bytes, and the largest the lines may
// draw), long texts and a window away from the origin. A line drawing the
// reader would refuse is not begun.
TEST_F(UntrustedReadTest, EveryPictureTheCviWriterMakesReadsBack)
{
    const uint8_t red[3] = {255, 0, 0};
    struct Case {
        const char *name;
        int mode; // 2: rows into an image block, else lines
        int32_t x0, x1, y0, y1;
        bool at_origin;
        std::string text;
        uint32_t width, height; // the picture read back
    };
    const Case cases[] = {
        {"small fill", 2, 0, 63, 0, 47, true, "t", 64, 48},
        {"fill beyond the free size", 2, 0, 4223, 0, 4095, true, "t", 4224, 4096},
        {"small lines", 0, 0, 63, 0, 47, true, "t", 64, 48},
        {"lines at 4 000 x 3 000", 0, 0, 3999, 0, 2999, true, "t", 4000, 3000},
        {"lines at the free size", 0, 0, 4095, 0, 4095, true, "t", 4096, 4096},
        {"long texts", 2, 0, 199, 0, 99, true, std::string(300, 'T'), 200, 100},
        {"a window away from the origin", 2, 1000, 3999, 500, 2999, false, "t", 4000, 3000},
    };
    struct tm now {};
    now.tm_year = 126;
    now.tm_mday = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fdt::temp_path("written.cvi");
        CiWriter w{};
        ci_write_reset(&w);
        w.file = fopen(path.c_str(), "wb");
        ASSERT_NE(w.file, nullptr);
        w.mode = c.mode;
        ASSERT_EQ(ci_write_foreground(&w, red), 0u);
        const CiBeginArgs args{c.at_origin, true, c.text.c_str(), c.text.c_str(), &now};
        ASSERT_EQ(ci_write_begin(&w, c.x0, c.x1, c.y0, c.y1, &args), 0u);
        const int32_t wide = c.x1 - c.x0 + 1;
        std::vector<uint8_t> row(3 * size_t(wide));
        if (c.mode == 2) {
            for (int32_t y = c.y0; y <= c.y1; ++y) {
                for (int32_t x = 0; x < wide; ++x)
                    row[3 * size_t(x)] = uint8_t(x + y), row[3 * size_t(x) + 1] = uint8_t(y),
                            row[3 * size_t(x) + 2] = 7;
                ASSERT_EQ(ci_write_row(&w, row.data()), 0u);
            }
        } else {
            // A triangle: along the top row, down the left side, back across.
            ASSERT_EQ(ci_write_line(&w, c.x0, c.y0, c.x1, c.y0), 0u);
            ASSERT_EQ(ci_write_line(&w, c.x0, c.y0, c.x0, c.y1), 0u);
            ASSERT_EQ(ci_write_line(&w, c.x0, c.y1, c.x1, c.y0), 0u);
        }
        ASSERT_EQ(ci_write_end(&w, &now), 0u);
        ASSERT_EQ(fclose(w.file), 0);
        ci_write_reset(&w);
        CtImage image = CvImageRead(path.c_str());
        ASSERT_NE(image, nullptr) << "refused: " << driver_diagnostics(518).size();
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        const auto pixel = [&](uint32_t x, uint32_t y) {
            const uint8_t *p = image->pixels + size_t(y) * size_t(image->stride) + 3 * size_t(x);
            return std::vector<uint8_t>{p[0], p[1], p[2]};
        };
        if (c.mode == 2) {
            // The last pixel of the window, as written.
            const int32_t x = wide - 1, y = c.y1;
            EXPECT_EQ(pixel(uint32_t(c.x1), uint32_t(y)),
                      (std::vector<uint8_t>{uint8_t(x + y), uint8_t(y), 7}));
        } else {
            EXPECT_EQ(pixel(c.width / 2, 0), (std::vector<uint8_t>{255, 0, 0}))
                << "on the top line";
            EXPECT_EQ(pixel(0, c.height / 2), (std::vector<uint8_t>{255, 0, 0}))
                << "on the left line";
            EXPECT_EQ(pixel(c.width - 1, c.height - 1), (std::vector<uint8_t>{255, 255, 255}))
                << "cleared";
        }
        CvImageDestroy(image);
    }
    // One pixel more than lines may draw: the writer does not begin it.
    CiWriter w{};
    ci_write_reset(&w);
    const std::string path = fdt::temp_path("refused.cvi");
    w.file = fopen(path.c_str(), "wb");
    ASSERT_NE(w.file, nullptr);
    w.mode = 0;
    const CiBeginArgs args{true, true, "t", "u", &now};
    EXPECT_EQ(ci_write_begin(&w, 0, 4096, 0, 4095, &args), uint32_t(CV_STATUS_FAILED_ARGUMENT));
    fclose(w.file);
    ci_write_reset(&w);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

namespace {

// A CVI line record.
void cvi_line(std::vector<uint8_t> &v, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    v.push_back(CI_TAG_LINE);
    for (int32_t x : {x0, y0, x1, y1})
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(uint8_t(uint32_t(x) >> s));
}

// An image block at (0, 0), `w` wide, of `pixels` pixels in runs of 128.
void cvi_block(std::vector<uint8_t> &v, uint32_t w, uint64_t pixels)
{
    v.push_back(CI_TAG_BLOCK);
    for (uint32_t x : {0u, 0u, w})
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(uint8_t(x >> s));
    for (uint64_t k = 0; k < pixels / 128; ++k)
        v.insert(v.end(), {128, 9, 9, 9});
    v.insert(v.end(), {0, 0, 0, 0});
}

} // namespace

// Files made to cost the most for their length, of every shape of picture:
// tall and wide pictures crossed by lines their whole length, a picture
// larger than the free size made legal by image blocks and then crossed by
// lines, lines that miss the picture between clears, clears in changing
// colours, and a seeded random line drawing as the writer makes them. Each
// replays within a few pictures' work and a fixed number of units a byte of
// the file; what would go past that is refused before it is drawn.
TEST_F(UntrustedReadTest, EveryShapeOfCviFileCostsAFewPicturesAndItsBytesAtMost)
{
    const uint32_t tall = uint32_t(CI_FREE_PIXELS), side = 4096;
    const auto until = [](std::vector<uint8_t> v, size_t length, auto add) {
        while (v.size() + 24 < length)
            add(v);
        v.push_back(28);
        return v;
    };
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"1 x 16 777 216, its height in lines",
         until(cvi_size(1, tall), 1013, [&](auto &v) { cvi_line(v, 0, 0, 0, int32_t(tall) - 1); }),
         false});
    cases.push_back(
        {"16 777 216 x 1, its width in lines",
         until(cvi_size(tall, 1), 3866, [&](auto &v) { cvi_line(v, 0, 0, int32_t(tall) - 1, 0); }),
         false});
    // 2^25 pixels, a quarter drawn by one block, then lines down its height.
    std::vector<uint8_t> legal = cvi_size(1, 2 * tall);
    cvi_block(legal, 1, tall / 2);
    cases.push_back({"1 x 33 554 432 drawn by a block, its height in lines",
                     until(legal, legal.size() + 1700,
                           [&](auto &v) { cvi_line(v, 0, 0, 0, 2 * int32_t(tall) - 1); }),
                     false});
    // Lines far outside the picture draw nothing and pay for no clear.
    cases.push_back(
        {"clears between lines that miss the picture",
         until(cvi_size(side, side), 60000,
               [&](auto &v) {
                   v.insert(v.end(), {CI_TAG_BACKGROUND, uint8_t(v.size()), 0, 0, CI_TAG_CLEAR});
                   for (int k = 0; k < 64; ++k)
                       cvi_line(v, -2000000000, -2000000000 + k, 2000000000, -2000000000 + k);
               }),
         false});
    cases.push_back(
        {"clears in changing colours",
         until(cvi_size(side, side), 20000,
               [](auto &v) {
                   v.insert(v.end(), {CI_TAG_BACKGROUND, uint8_t(v.size()), 0, 0, CI_TAG_CLEAR});
               }),
         false});
    // 3 000 lines between random points of a 640 x 480 picture, and
    // around it.
    std::vector<uint8_t> drawing = cvi_size(640, 480);
    drawing.push_back(CI_TAG_CLEAR);
    uint32_t seed = 95;
    const auto random = [&seed](int32_t low, int32_t high) {
        seed = seed * 1103515245u + 12345u;
        return low + int32_t((seed >> 8) % uint32_t(high - low + 1));
    };
    for (int k = 0; k < 3000; ++k)
        cvi_line(drawing, random(-100, 740), random(-100, 580), random(-100, 740),
                 random(-100, 580));
    drawing.push_back(28);
    cases.push_back({"a random line drawing", drawing, true});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + ", " + std::to_string(c.bytes.size()) + " bytes");
        FILE *f = fdt::open_mem(c.bytes);
        uint32_t w = 0, h = 0;
        ASSERT_EQ(ci_read_probe(f, &w, &h), 0u);
        Counts counts;
        uint64_t work = 0;
        CiReplay rp{&counts,      count_begin,  count_end,   count_row,
                    count_colour, count_colour, count_clear, count_line};
        rp.work = &work;
        EXPECT_EQ(ci_read_replay(f, w, h, &rp) == 0, c.accepted);
        fdt::close_mem(f);
        const uint64_t pixels = uint64_t(w) * h;
        EXPECT_LE(work, CI_WORK_PICTURES * pixels + CI_WORK_PER_BYTE * c.bytes.size());
        EXPECT_LE(counts.clears, 2) << "more than the two clears a picture has free";
        if (c.accepted) {
            EXPECT_EQ(counts.lines, 3000);
        }
    }

    // A tall picture's file read as a user reads it (1 x 1 048 576, lines
    // down its height): refused as damaged after a few pictures' work.
    const std::vector<uint8_t> lines =
        until(cvi_size(1, 1 << 20), 1013, [](auto &v) { cvi_line(v, 0, 0, 0, (1 << 20) - 1); });
    EXPECT_EQ(read("tall_lines.cvi", lines), nullptr);
    EXPECT_EQ(driver_diagnostics(518).size(), 1u);
}

namespace {

// An image block at (0, 0), `w` wide, of `pixels` pixels in runs of `run`
// pixels (1 to 255) in changing colours.
void cvi_runs(std::vector<uint8_t> &v, uint32_t w, uint64_t pixels, uint8_t run)
{
    v.push_back(CI_TAG_BLOCK);
    for (uint32_t x : {0u, 0u, w})
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(uint8_t(x >> s));
    for (uint64_t k = 0; k < (pixels + run - 1) / run; ++k)
        v.insert(v.end(), {run, uint8_t(k), uint8_t(k >> 8), 7});
    v.insert(v.end(), {0, 0, 0, 0});
}

// The pixels each line handed to the sink draws: all of them lie inside
// the picture, so a line of steps dx, dy draws max(|dx|, |dy|) + 1.
struct Plots {
    int lines = 0;
    uint64_t pixels = 0;
};
uint32_t plot_line(void *c, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Plots *p = static_cast<Plots *>(c);
    p->lines++;
    p->pixels += uint64_t(std::max(std::abs(int64_t(x2) - x1), std::abs(int64_t(y2) - y1))) + 1;
    return 0;
}

} // namespace

// A picture larger than the free size made legal by image blocks and then
// crossed by lines, as the writer never makes it: blocks drawing a quarter
// of it in runs of 255 pixels, 20 lines across it. Its memory (every pixel
// of which the lines or a clear may touch) is more than its file's length
// pays for, and it is refused at the probe, before anything is allocated;
// the same picture drawn by the writer's runs of 128 is read, with lines
// or without, and the reader then holds no more than its file pays for.
TEST_F(UntrustedReadTest, ACviPictureTakesNoMoreMemoryThanItsFileLengthPaysFor)
{
    const uint32_t w = 4224, h = 4096; // a little over the free size
    std::mt19937 random(103);
    const auto file = [&](uint8_t run, int lines) {
        std::vector<uint8_t> v = cvi_size(w, h);
        cvi_runs(v, w, uint64_t(w) * h / 4, run);
        for (int k = 0; k < lines; ++k)
            cvi_line(v, int32_t(random() % w), 0, int32_t(random() % w), int32_t(h) - 1);
        v.push_back(28);
        return v;
    };
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"runs of 255 and 20 lines", file(255, 20), false},
        {"runs of 255", file(255, 0), false},
        {"runs of 128 and 20 lines", file(128, 20), true},
        {"runs of 128", file(128, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + std::string(", ") + std::to_string(c.bytes.size()) + " bytes");
        // The picture's bytes, and a megabyte for the reader's own buffers.
        const uint64_t allowed = 3 * CI_PIXELS_PER_BYTE * c.bytes.size() + (1 << 20);
        posted_diagnostics().clear();
        const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        CtImage image = read("memory.cvi", c.bytes);
        const size_t held = mallinfo2().uordblks + mallinfo2().hblkhd - before;
        EXPECT_EQ(image != nullptr, c.accepted);
        if (!image) {
            EXPECT_EQ(driver_diagnostics(518).size(), 1u);
            continue;
        }
        EXPECT_EQ(image->width, w);
        EXPECT_LE(uint64_t(image->stride) * image->height, allowed);
        EXPECT_LE(held, allowed);
        CvImageDestroy(image);
    }
}

// Files of long lines over the pictures where a line costs the least per
// pixel it draws (1 048 576 x 16, every line across its width, as a fuzzer
// made them, of 4 to 64 KB), over the largest free square (corner to
// corner) and at random: the lines the replay hands on draw no more pixels
// than CI_FREE_PLOTS and CI_PLOTS_PER_BYTE a byte of the file allow, so a
// file's time is bounded by its length whatever the picture.
TEST_F(UntrustedReadTest, TheLinesOfACviFileDrawNoMorePixelsThanItsLengthPaysFor)
{
    std::mt19937 random(105);
    struct Case {
        std::string name;
        uint32_t w, h;
        size_t bytes;
        bool random;
    };
    const Case cases[] = {
        {"1 048 576 x 16, 4 KB", 1 << 20, 16, 4096, false},
        {"1 048 576 x 16, 32 KB", 1 << 20, 16, 32768, false},
        {"1 048 576 x 16, 64 KB", 1 << 20, 16, 65536, false},
        {"4 096 x 4 096, 64 KB", 4096, 4096, 65536, false},
        {"640 x 480 at random, 64 KB", 640, 480, 65536, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> v = cvi_size(c.w, c.h);
        v.push_back(CI_TAG_CLEAR);
        for (int k = 0; v.size() + 18 < c.bytes; ++k) {
            if (c.random)
                cvi_line(v, int32_t(random() % c.w), int32_t(random() % c.h),
                         int32_t(random() % c.w), int32_t(random() % c.h));
            else if (k % 2)
                cvi_line(v, int32_t(c.w) - 1, 0, 0, int32_t(c.h) - 1);
            else
                cvi_line(v, 0, 0, int32_t(c.w) - 1, int32_t(c.h) - 1);
        }
        v.push_back(28);
        FILE *f = fdt::open_mem(v);
        uint32_t w = 0, h = 0;
        ASSERT_EQ(ci_read_probe(f, &w, &h), 0u);
        Plots plots;
        // No block: nothing is handed to count_row; a clear ends nothing.
        const CiReplay rp{&plots,       count_begin,  count_end, count_row,
                          count_colour, count_colour, count_end, plot_line};
        const uint32_t st = ci_read_replay(f, w, h, &rp);
        fdt::close_mem(f);
        EXPECT_GT(plots.lines, 0);
        EXPECT_LE(plots.pixels, CI_FREE_PLOTS + CI_PLOTS_PER_BYTE * v.size());
        if (c.random) {
            // A drawing as the writer makes it is read whole.
            EXPECT_EQ(st, 0u);
            EXPECT_EQ(uint64_t(plots.lines), (v.size() - 11) / 17);
        }
    }
}
