// Every reader meets truncated and bit-flipped copies of a valid file (a
// fixed seed): each copy is answered, no row lands outside the picture
// the probe announced, and a copy cut inside the pixel data is refused.
// Run under AddressSanitizer in CI, this also proves no read or write
// leaves its buffer and nothing leaks.
#include "bm_bmp.h"
#include "ci_cvi.h"
#include "support/fd_test_support.h"
#include "tf_tiff.h"
#include "tg_targa.h"

#include <gtest/gtest.h>

#include <random>

using namespace fdt;

namespace {

// Reads `bytes` with one reader into `out`; answers the reader's status.
typedef uint32_t (*ReadFn)(FILE *f, Picture *out);

// The release runs whether or not the probe and decode succeed, so a file refused halfway must not
// leak what the reader had allocated. The picture is sized from the probe before its sink is
// taken, since the sink delivers rows into it.
uint32_t read_tiff(FILE *f, Picture *out)
{
    TfReader r{};
    uint32_t w = 0, h = 0;
    uint32_t st = tf_read_probe(&r, f, &w, &h);
    if (st == 0) {
        *out = Picture(w, h);
        FdRowSink s = out->sink();
        st = tf_read_decode(&r, &s);
    }
    tf_read_release(&r);
    return st;
}

uint32_t read_targa(FILE *f, Picture *out)
{
    TgReader r{};
    uint32_t w = 0, h = 0;
    uint32_t st = tg_read_probe(&r, f, "fuzz.tga", &w, &h);
    if (st == 0) {
        *out = Picture(w, h);
        FdRowSink s = out->sink();
        st = tg_read_decode(&r, &s);
    }
    return st;
}

uint32_t read_bmp(FILE *f, Picture *out)
{
    BmReader r{};
    uint32_t w = 0, h = 0;
    uint32_t st = bm_read_probe(&r, f, "fuzz.bmp", &w, &h);
    if (st == 0) {
        *out = Picture(w, h);
        FdRowSink s = out->sink();
        st = bm_read_decode(&r, &s);
    }
    return st;
}

// The window of the current image block. The default x1 = -1 makes it empty, so a row arriving
// before any image begin counts as outside.
struct Bounds {
    Picture *pic;
    int32_t x0 = 0, x1 = -1;
};

// A CVI file is replayed as a series of driver calls instead of being decoded into a sink, so this
// function supplies the callbacks and does its own bounds check. Only image begin and row writing
// do anything; the others just answer 0.
uint32_t read_cvi(FILE *f, Picture *out)
{
    uint32_t w = 0, h = 0;
    uint32_t st = ci_read_probe(f, &w, &h);
    if (st)
        return st;
    *out = Picture(w, h);
    Bounds b{out};
    CiReplay rp{
        &b,
        [](void *c, int32_t x0, int32_t x1, int32_t, int32_t) -> uint32_t {
            auto *k = static_cast<Bounds *>(c);
            k->x0 = x0;
            k->x1 = x1;
            return 0;
        },
        [](void *) -> uint32_t { return 0; },
        [](void *c, int32_t y, const uint8_t *rgb) -> uint32_t {
            auto *k = static_cast<Bounds *>(c);
            // Negative values are tested before the casts to unsigned, and x1 must not precede x0,
            // so the copy below has a positive length and stays within one row. A bad row is
            // counted, not written, and answered with 0x12.
            if (y < 0 || uint32_t(y) >= k->pic->height || k->x0 < 0 || k->x1 < k->x0 ||
                uint32_t(k->x1) >= k->pic->width) {
                ++k->pic->rows_outside;
                return 0x12;
            }
            memcpy(k->pic->row(uint32_t(y)) + 3 * k->x0, rgb, 3 * size_t(k->x1 - k->x0 + 1));
            return 0;
        },
        [](void *, const uint8_t *) -> uint32_t { return 0; },
        [](void *, const uint8_t *) -> uint32_t { return 0; },
        [](void *) -> uint32_t { return 0; },
        [](void *, int32_t, int32_t, int32_t, int32_t) -> uint32_t { return 0; },
    };
    return ci_read_replay(f, w, h, &rp);
}

// Gives the reader an in-memory stream. The 0xdead answer is non-zero, so a stream that cannot be
// opened never passes for a successful read.
uint32_t run(ReadFn fn, const std::vector<uint8_t> &bytes, Picture *out)
{
    FILE *f = open_mem(bytes);
    if (!f)
        return 0xdead;
    const uint32_t st = fn(f, out);
    close_mem(f);
    return st;
}

// The file is closed before it is read back, because buffered bytes reach it only then.
std::vector<uint8_t> written(const std::string &name, uint32_t (*write)(FILE *, const Picture &),
                             const Picture &p)
{
    const std::string path = temp_path(name);
    FILE *f = fopen(path.c_str(), "w+b");
    EXPECT_EQ(write(f, p), 0u);
    fclose(f);
    return file_bytes(path);
}

// Unlike the other three writers, this one has no end call; the release returns no status, so the
// result rests on the begin and row calls alone.
uint32_t write_tiff(FILE *f, const Picture &p)
{
    TfWriter w{};
    uint32_t st = tf_write_begin(&w, f, 1, 0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1, nullptr);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= tf_write_row(&w, int32_t(y), p.pixel(0, y));
    tf_write_release(&w);
    return st;
}

uint32_t write_targa(FILE *f, const Picture &p)
{
    TgWriter w{};
    uint32_t st = tg_write_begin(&w, f, 1, 0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1, "fz");
    for (uint32_t y = 0; y < p.height; ++y)
        st |= tg_write_row(&w, p.pixel(0, y));
    return st | tg_write_end(&w, "u", nullptr);
}

uint32_t write_bmp(FILE *f, const Picture &p)
{
    BmWriter w{};
    uint32_t st = bm_write_begin(&w, f, 0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= bm_write_row(&w, int32_t(y), p.pixel(0, y));
    return st | bm_write_end(&w);
}

uint32_t write_cvi(FILE *f, const Picture &p)
{
    CiWriter w{};
    // The stream is assigned after the reset and before the begin call, which takes no file
    // argument. The second reset follows the end call, once the writer is finished.
    ci_write_reset(&w);
    w.file = f;
    CiBeginArgs args{true, true, "fz", "u", nullptr};
    uint32_t st = ci_write_begin(&w, 0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1, &args);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= ci_write_row(&w, p.pixel(0, y));
    st |= ci_write_end(&w, nullptr);
    ci_write_reset(&w);
    return st;
}

// An RLE8 bitmap: 8 x 4, encoded and absolute runs on each row.
std::vector<uint8_t> rle_bitmap()
{
    std::vector<uint8_t> data;
    // Each row is 12 bytes: a run of three pixels of value y, then an absolute run of five pixels
    // with a padding byte to keep it even, then the end-of-line pair 0 0. That makes 3 + 5 = 8
    // pixels.
    for (int y = 0; y < 4; ++y)
        data.insert(data.end(), {3, uint8_t(y), 0, 5, 1, 2, 3, 4, 5, 0, 0, 0});
    // The end-of-bitmap pair; the data is now 4 * 12 + 2 = 50 bytes.
    data.insert(data.end(), {0, 1});
    std::vector<uint8_t> b = {'B', 'M'};
    // File header, info header and 256 palette entries of four bytes: 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    put32(b, uint32_t(offset + data.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, 8);
    put32(b, 4);
    put16(b, 1);
    put16(b, 8);
    put32(b, 1);
    put32(b, uint32_t(data.size()));
    // The fields written so far take 38 bytes; the remaining 16 of the headers are filled with
    // zeros.
    b.resize(14 + 40, 0);
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// `data_end` is the length below which a truncated copy must be refused. From there on only
// closing records are missing and either answer is allowed. The intact file is read first, since
// refusals would prove nothing if it failed too.
void fuzz(const char *name, ReadFn fn, const std::vector<uint8_t> &valid, size_t data_end)
{
    SCOPED_TRACE(name);
    Picture whole;
    ASSERT_EQ(run(fn, valid, &whole), 0u) << "the valid file must read";
    // The fixed seed makes a failing cut or flip repeatable with the same standard library.
    std::mt19937 gen(20261214);
    // Truncations: every length up to 64 bytes, then 150 spread lengths.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < valid.size() && n < 64; ++n)
        cuts.push_back(n);
    // The upper bound is size - 1, so each cut removes at least one byte.
    for (int i = 0; i < 150; ++i)
        cuts.push_back(std::uniform_int_distribution<size_t>(0, valid.size() - 1)(gen));
    for (size_t n : cuts) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + long(n));
        Picture out;
        const uint32_t st = run(fn, cut, &out);
        EXPECT_EQ(out.rows_outside, 0) << "cut " << n;
        if (n < data_end) {
            EXPECT_NE(st, 0u) << "cut inside the data at " << n;
        }
    }
    // Bit flips: 1 to 4 bits, 300 copies.
    for (int i = 0; i < 300; ++i) {
        // The status is ignored because a flipped bit may merely change a colour and leave a valid
        // file; only the row bounds are checked. The same bit can be drawn twice, which restores
        // it.
        std::vector<uint8_t> flipped = valid;
        const int bits = std::uniform_int_distribution<int>(1, 4)(gen);
        for (int k = 0; k < bits; ++k) {
            const size_t at = std::uniform_int_distribution<size_t>(0, valid.size() - 1)(gen);
            flipped[at] ^= uint8_t(1u << std::uniform_int_distribution<int>(0, 7)(gen));
        }
        Picture out;
        run(fn, flipped, &out);
        EXPECT_EQ(out.rows_outside, 0) << "flip copy " << i;
    }
}

} // namespace

TEST(ReaderFuzz, TruncatedAndBitFlippedCopiesAreAnsweredSafely)
{
    const Picture p = runs(45, 7);
    const std::vector<uint8_t> tiff = written("fuzz.tif", write_tiff, p);
    // Passing the whole size means that no cut is tolerated, not even of the last byte.
    fuzz("tiff", read_tiff, tiff, tiff.size());
    const std::vector<uint8_t> tga = written("fuzz.tga", write_targa, p);
    // The Targa extension area (495 bytes) and footer (26 bytes) follow the pixels and may be
    // lost.
    fuzz("targa", read_targa, tga, tga.size() - 495 - 26);
    const std::vector<uint8_t> bmp = written("fuzz.bmp", write_bmp, p);
    fuzz("bmp", read_bmp, bmp, bmp.size());
    const std::vector<uint8_t> rle = rle_bitmap();
    // The last two bytes are the end-of-bitmap pair; all four rows are complete without it.
    fuzz("bmp rle8", read_bmp, rle, rle.size() - 2);
    const std::vector<uint8_t> cvi = written("fuzz.cvi", write_cvi, p);
    // The closing date and mark records (2 + 24 + 5 bytes) may go.
    fuzz("cvi", read_cvi, cvi, cvi.size() - 31);
}
