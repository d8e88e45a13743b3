// CVI codec: the record stream checked by an independent walk over the
// bytes; runs, origins, long texts; the reader's replay of colours,
// clears, lines and blocks; truncated and malformed streams refused.
#include "ci_cvi.h"
#include "support/fd_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fdt;

namespace {

// One decoded record of the stream. `ints` holds the big-endian numbers in stream order, `text` a
// length-prefixed string without its length byte, and `bytes` either one three-byte colour or a
// block's four-byte runs (count, red, green, blue) without the closing zero run. Fields a tag does
// not carry stay empty, so tests can compare whole members.
struct Record {
    int tag;
    std::vector<int32_t> ints;
    std::string text;
    std::vector<uint8_t> bytes;      // colours, or the runs of a block
};

// Needs four bytes from `at` onwards. Each of the upper three bytes is widened to unsigned before
// its shift, so a top byte of 0x80 or more never shifts into the sign of an int. The bytes 3f 80
// 00 00 give 0x3f800000.
int32_t be32(const std::vector<uint8_t> &b, size_t at)
{
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// Splits a stream written by the writer into records (only the tags the
// writer uses).
std::vector<Record> records(const std::vector<uint8_t> &b)
{
    // `i` is the single read position. The tag is taken first and the two lambdas below move `i`
    // past whatever they read, so each case must consume exactly its own record or every later tag
    // is misread.
    std::vector<Record> out;
    size_t i = 0;
    while (i < b.size()) {
        Record r{b[i++], {}, {}, {}};
        auto ints = [&](int n) {
            for (int k = 0; k < n; ++k, i += 4)
                r.ints.push_back(be32(b, i));
        };
        // The length is one byte, so a text has at most 255 characters and no terminator in the
        // stream.
        auto text = [&] {
            const size_t n = b[i++];
            r.text.assign(reinterpret_cast<const char *>(&b[i]), n);
            i += n;
        };
        switch (r.tag) {
        case 0: case 1: case 11: ints(r.tag == 11 ? 4 : 2); break;
        case 6: case 7: r.bytes.assign(b.begin() + long(i), b.begin() + long(i) + 3); i += 3; break;
        case 8: break;
        case 17:
            ints(3);
            // A run count of zero marks the end of the block, which is why a real run can never
            // have that count. The end marker is a full four bytes, so it is skipped whole after
            // the loop.
            while (b[i] != 0) {
                r.bytes.insert(r.bytes.end(), b.begin() + long(i), b.begin() + long(i) + 4);
                i += 4;
            }
            i += 4;
            break;
        case 19: ints(1); break;
        case 21: case 22: case 23: case 25: text(); break;
        case 24: text(); ints(1); break;
        // The length of an unknown record cannot be told, so the walk stops here and hands back
        // what it has.
        default: ADD_FAILURE() << "unexpected tag " << r.tag; return out;
        }
        out.push_back(r);
    }
    return out;
}

// Writes `p` at the given corner and returns the bytes. With `file` set the output goes to that
// path and the result is empty, so only `status` tells anything. The statuses of begin, rows and
// end are or-ed together: zero means that every call succeeded.
std::vector<uint8_t> write_cvi(const Picture &p, int32_t x0, int32_t y0, bool at_origin, bool clear,
                               const char *title, const char *user, uint32_t *status,
                               const char *file = nullptr)
{
    const std::string path = file ? file : temp_path("cvi_write.cvi");
    FILE *f = fopen(path.c_str(), "w+b");
    CiWriter w{};
    ci_write_reset(&w);
    w.file = f;
    struct tm t {};
    // Fields of `struct tm` count years from 1900 and months from 0, so this is Friday 4 December
    // 2026, 07:08:09. A fixed time keeps the date text predictable.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 4;
    t.tm_wday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    CiBeginArgs args{at_origin, clear, title, user, &t};
    // The window bounds are inclusive: a 3 x 2 picture at (10, 20) covers columns 10 to 12 and
    // rows 20 to 21.
    uint32_t st = ci_write_begin(&w, x0, x0 + int32_t(p.width) - 1, y0, y0 + int32_t(p.height) - 1, &args);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= ci_write_row(&w, p.pixel(0, y));
    st |= ci_write_end(&w, &t);
    ci_write_reset(&w);
    fclose(f);
    *status = st;
    return file ? std::vector<uint8_t>() : file_bytes(path);
}

// A replay sink that draws into a picture: rows inside the current
// window, clears to the last background; lines are only recorded.
struct Canvas {
    Picture pic;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    uint8_t fg[3] = {0, 0, 0}, bg[3] = {0, 0, 0};
    std::vector<std::vector<int32_t>> lines;
    int begins = 0, ends = 0;

    static Canvas *of(void *c) { return static_cast<Canvas *>(c); }
    // The callbacks are matched to the members of CiReplay by position, so their order must follow
    // that struct. They capture nothing and reach the canvas through the context pointer, so the
    // canvas must stay in place for as long as the replay is used.
    CiReplay replay()
    {
        return CiReplay{
            this,
            [](void *c, int32_t a, int32_t b, int32_t d, int32_t e) -> uint32_t {
                Canvas *k = of(c);
                k->x0 = a; k->x1 = b; k->y0 = d; k->y1 = e;
                ++k->begins;
                return 0;
            },
            [](void *c) -> uint32_t { ++of(c)->ends; return 0; },
            [](void *c, int32_t y, const uint8_t *rgb) -> uint32_t {
                Canvas *k = of(c);
                // Rows outside the window or the picture are refused before the copy, which takes
                // its length from the window and not from the picture.
                if (y < k->y0 || y > k->y1 || y >= int32_t(k->pic.height) || k->x1 >= int32_t(k->pic.width))
                    return 0x12;
                memcpy(k->pic.row(uint32_t(y)) + 3 * k->x0, rgb, 3 * size_t(k->x1 - k->x0 + 1));
                return 0;
            },
            [](void *c, const uint8_t *rgb) -> uint32_t { memcpy(of(c)->fg, rgb, 3); return 0; },
            [](void *c, const uint8_t *rgb) -> uint32_t { memcpy(of(c)->bg, rgb, 3); return 0; },
            [](void *c) -> uint32_t {
                Canvas *k = of(c);
                // Clears the whole picture whatever the current window is; `i % 3` picks the
                // channel of the packed pixels.
                for (size_t i = 0; i < k->pic.rgb.size(); ++i)
                    k->pic.rgb[i] = k->bg[i % 3];
                return 0;
            },
            [](void *c, int32_t a, int32_t b, int32_t d, int32_t e) -> uint32_t {
                of(c)->lines.push_back({a, b, d, e});
                return 0;
            },
        };
    }
};

uint32_t read_cvi(const std::vector<uint8_t> &bytes, Canvas *canvas)
{
    FILE *f = open_mem(bytes);
    uint32_t w = 0, h = 0;
    uint32_t st = ci_read_probe(f, &w, &h);
    if (st == 0) {
        // The picture gets its size from the probe before the replay starts, because the row
        // callback copies straight into it. A failed probe leaves the canvas untouched and its
        // status is returned.
        canvas->pic = Picture(w, h);
        CiReplay rp = canvas->replay();
        st = ci_read_replay(f, w, h, &rp);
    }
    close_mem(f);
    return st;
}

void tag(std::vector<uint8_t> &b, int t) { b.push_back(uint8_t(t)); }
void be(std::vector<uint8_t> &b, int32_t v)
{
    // Most significant byte first, the inverse of be32.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(uint32_t(v) >> s));
}

} // namespace

TEST(CviWriter, RecordsInOrderWithOriginOnAndOff)
{
    Picture p = pattern(3, 2);
    struct Case {
        // At the origin the size is the picture's own and the block starts at (0, 0). Otherwise
        // the block keeps its corner and the size grows to reach its far edge: 10 + 3 = 13 wide,
        // 20 + 2 = 22 high.
        bool at_origin;
        int32_t w, h, bx, by;
    } cases[] = {{true, 3, 2, 0, 0}, {false, 13, 22, 10, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at_origin);
        uint32_t st = 1;
        const std::vector<Record> r = records(write_cvi(p, 10, 20, c.at_origin, true, "T", "", &st));
        ASSERT_EQ(st, 0u);
        std::vector<int> tags;
        for (const Record &x : r)
            tags.push_back(x.tag);
        EXPECT_EQ(tags, (std::vector<int>{24, 21, 23, 22, 25, 19, 1, 0, 7, 6, 8, 17, 25, 19}));
        // Stops the test before the indexing below could run past the records.
        ASSERT_EQ(tags.size(), 14u);
        EXPECT_EQ(r[0].text, CI_IDENT_TEXT);
        EXPECT_EQ(r[0].text.size(), 49u);
        EXPECT_EQ(r[0].ints, std::vector<int32_t>{1});
        EXPECT_EQ(r[1].text, "Corvane_driver");
        // The empty user name passed in is written as this placeholder.
        EXPECT_EQ(r[2].text, "(null)");
        EXPECT_EQ(r[3].text, "T");
        // Blanks become underscores, and the one-digit day is padded to two places, hence the
        // double underscore.
        EXPECT_EQ(r[4].text, "Fri_Dec__4_07:08:09_2026");
        EXPECT_EQ(r[6].ints, (std::vector<int32_t>{c.w, c.h}));
        // 0x3f800000 is the bit pattern of the float 1.0.
        EXPECT_EQ(r[7].ints, (std::vector<int32_t>{0x3f800000, 0x3f800000}));
        EXPECT_EQ(r[8].bytes, (std::vector<uint8_t>{255, 255, 255}));
        EXPECT_EQ(r[9].bytes, (std::vector<uint8_t>{0, 0, 0}));
        // The third number is the block's width; its height is not stored.
        EXPECT_EQ(r[11].ints, (std::vector<int32_t>{c.bx, c.by, 3}));
        std::vector<uint8_t> runs;                      // all pixels differ
        for (size_t i = 0; i < p.rgb.size(); i += 3)
            runs.insert(runs.end(), {1, p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]});
        EXPECT_EQ(r[11].bytes, runs);
    }
}

TEST(CviWriter, RunsArePowersOfTwoWithinTheRow)
{
    auto lengths = [](const std::vector<int> &colours) {
        std::vector<uint8_t> rgb;
        for (int c : colours)
            rgb.insert(rgb.end(), {uint8_t(c), 0, 0});
        // Worst case: no two neighbours are equal, so each pixel needs a run of four bytes.
        std::vector<uint8_t> out(4 * colours.size());
        const size_t n = ci_run_encode(rgb.data(), colours.size(), out.data());
        std::vector<int> l;
        for (size_t i = 0; i < n; i += 4)
            l.push_back(out[i]);
        return l;
    };
    // A stretch of equal pixels is split into falling powers of two, 128 at most: 200 = 128 + 64 +
    // 8, and 7 = 4 + 2 + 1.
    struct Case {
        std::vector<int> colours, runs;
    } cases[] = {
        {std::vector<int>(5, 1), {4, 1}},
        {{1, 2, 1, 2}, {1, 1, 1, 1}},
        {std::vector<int>(200, 3), {128, 64, 8}},
        {{1, 1, 1, 2}, {2, 1, 1}},
        {{4, 4, 4, 4, 4, 4, 4, 5}, {4, 2, 1, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lengths(c.colours), c.runs);
}

TEST(CviWriter, LongTitleIsCutAndWriteFailureReported)
{
    // 300 characters do not fit the one-byte length, so 255 remain.
    const std::string title(300, 'x');
    uint32_t st = 1;
    const std::vector<Record> r = records(write_cvi(pattern(1, 1), 0, 0, true, false, title.c_str(), "dora", &st));
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[2].text, "dora");
    EXPECT_EQ(r[3].text, std::string(255, 'x'));
    // A full disk: every write is buffered, the flush at image end fails.
    FILE *probe = fopen("/dev/full", "w");
    if (!probe)
        GTEST_SKIP() << "no /dev/full";
    fclose(probe);
    write_cvi(pattern(4, 4), 0, 0, true, false, "t", "u", &st, "/dev/full");
    EXPECT_EQ(st, 2u);
}

TEST(CviReader, ReadsWhatTheWriterWrote)
{
    Picture p = runs(300, 5);
    uint32_t st = 1;
    const std::vector<uint8_t> b = write_cvi(p, 0, 0, true, false, "t", "u", &st);
    ASSERT_EQ(st, 0u);
    Canvas c;
    ASSERT_EQ(read_cvi(b, &c), 0u);
    EXPECT_EQ(c.pic.rgb, p.rgb);
    EXPECT_EQ(c.begins, c.ends);
}

TEST(CviReader, ReplaysColoursClearLinesAndBlocks)
{
    std::vector<uint8_t> b;
    tag(b, 1); be(b, 4); be(b, 3);
    // This record has no length byte; its text runs up to the newline.
    tag(b, 20); for (char ch : std::string("a comment\n")) b.push_back(uint8_t(ch));
    tag(b, 7); b.insert(b.end(), {10, 20, 30});
    tag(b, 6); b.insert(b.end(), {1, 2, 3});
    tag(b, 8);
    tag(b, 11); be(b, 0); be(b, 1); be(b, 3); be(b, 2);
    // A block of width 2 at (1, 1): a run of 3 crosses the row end.
    tag(b, 17); be(b, 1); be(b, 1); be(b, 2);
    // The run of 3 covers (1, 1), (2, 1) and (1, 2), and the single 7 lands on (2, 2).
    b.insert(b.end(), {3, 9, 9, 9, 1, 7, 7, 7, 0, 0, 0, 0});
    // The pixel check below expects this record to leave no mark: row 0 stays at the background's
    // 10.
    tag(b, 16); be(b, 1); be(b, 0); be(b, 0); b.insert(b.end(), {1, 1, 1});
    Canvas c;
    ASSERT_EQ(read_cvi(b, &c), 0u);
    EXPECT_EQ(c.fg[0], 1);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0], (std::vector<int32_t>{0, 1, 3, 2}));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t *px = c.pic.pixel(x, y);
            const bool in = y >= 1 && x >= 1 && x <= 2;
            const uint8_t want = !in ? 10 : (y == 2 && x == 2) ? 7 : 9;
            EXPECT_EQ(px[0], want) << x << "," << y;
        }
    EXPECT_EQ(c.x0, 0);                               // whole picture again
    EXPECT_EQ(c.x1, 3);
}

TEST(CviReader, RefusesMalformedStreams)
{
    // A well-formed start, an identification and a 2 x 2 size, so that each stream built on it
    // fails only for what is appended.
    auto sized = [] {
        std::vector<uint8_t> b;
        tag(b, 24); b.push_back(2); b.push_back('i'); b.push_back('d'); be(b, 1);
        tag(b, 1); be(b, 2); be(b, 2);
        return b;
    };
    std::vector<uint8_t> header_only = sized();
    std::vector<uint8_t> bad_tag = sized();
    tag(bad_tag, 29);
    std::vector<uint8_t> outside = sized();
    // Column 1 plus width 2 would reach column 2, but the last column is 1.
    tag(outside, 17); be(outside, 1); be(outside, 0); be(outside, 2);
    outside.insert(outside.end(), {1, 0, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> below = sized();
    tag(below, 17); be(below, 0); be(below, 0); be(below, 2);
    // Five pixels, where two rows of two hold only four.
    below.insert(below.end(), {5, 1, 1, 1, 0, 0, 0, 0});
    std::vector<uint8_t> unended = sized();
    tag(unended, 17); be(unended, 0); be(unended, 0); be(unended, 2);
    // The run fills row 0 exactly, then the stream stops without the zero run.
    unended.insert(unended.end(), {2, 1, 1, 1});
    std::vector<uint8_t> cut_line = sized();
    // One of the four coordinates a line needs.
    tag(cut_line, 11); be(cut_line, 0);
    std::vector<uint8_t> no_size;
    tag(no_size, 17); be(no_size, 0); be(no_size, 0); be(no_size, 1);
    std::vector<uint8_t> absurd;
    // About 4.6e18 pixels; the size must be refused, not allocated.
    tag(absurd, 1); be(absurd, 0x7fffffff); be(absurd, 0x7fffffff); tag(absurd, 8);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header only", header_only}, {"tag 29", bad_tag}, {"block past the width", outside},
        {"runs past the bottom", below}, {"block without end", unended}, {"cut line", cut_line},
        {"no size", no_size}, {"absurd size", absurd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        EXPECT_EQ(read_cvi(c.bytes, &canvas), 2u);
    }
}
