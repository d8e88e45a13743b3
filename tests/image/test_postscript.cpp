// PostScript writer: header lines and bounding box as laid out, hex rows
// whose dither is recomputed with the C library's own rand48, vectors,
// escaping of outside texts, and (where Ghostscript is installed) the
// EPS rendered back to the same pixels.
#include "support/fd_test_support.h"
#include "ps_postscript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace fdt;

namespace {

// Checks the PostScript writer by calling its functions on temporary files and comparing the text
// they leave. Doc ties one writer to one file: its constructor opens the file and begins the
// display, the test draws, and finish ends the display, releases the writer, closes the file and
// returns its content, so it is called once and last. Expected pixels come from a separate
// computation of the dither, not from the writer. Two tests also run the result through
// Ghostscript and skip that part where it is absent.
struct Doc {
    PsWriter w{};
    std::string path;
    FILE *f = nullptr;
    explicit Doc(const std::string &name, bool eps)
    {
        path = temp_path(name);
        f = fopen(path.c_str(), "w+b");
        ps_writer_init(&w);
        w.file = f;
        w.encapsulated = eps;
        ps_display_begin(&w);
    }
    std::string finish()
    {
        ps_display_end(&w);
        ps_writer_release(&w);
        // Closing flushes the stdio buffer, so file_bytes sees the whole document.
        fclose(f);
        const std::vector<uint8_t> b = file_bytes(path);
        return std::string(b.begin(), b.end());
    }
};

// Sends a whole picture through begin, rows and end. The window ends are inclusive, hence width -
// 1 and height - 1. Statuses are joined with OR, so a failure at one step still shows in the
// result after the later steps have run.
uint32_t write_picture(Doc &d, const Picture &p, const char *title, const char *user)
{
    uint32_t st = ps_image_begin(&d.w, 0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1, title, user);
    for (uint32_t y = 0; y < p.height; ++y)
        st |= ps_write_row(&d.w, int32_t(y), p.pixel(0, y));
    return st | ps_image_end(&d.w);
}

// getline removes the newline but keeps a carriage return, so a stray one in a header line makes a
// comparison fail.
std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// The values the writer should put in the image: each byte moved by -1,
// 0 or +1 from the rand48 sequence seeded with 123456, as nrand48 gives it.
std::vector<int> dithered(const Picture &p)
{
    // nrand48 takes its 48-bit state low word first: the constant 0x330E that srand48 uses, then
    // the seed's low and high halves. 123456 is 1 * 65536 + 57920, so the words after it are 57920
    // and 1.
    unsigned short state[3] = {0x330E, uint16_t(123456 & 0xffff), uint16_t(123456 >> 16)};
    std::vector<int> out;
    for (uint8_t b : p.rgb) {
        // The two lowest bits decide: 0 subtracts 1, 3 adds 1, and 1 or 2 leave the byte alone.
        // One number is drawn per byte, also where the result gets clamped, or later bytes would
        // fall out of step.
        const long r = nrand48(state) & 3;
        int v = b + (r == 0 ? -1 : r == 3 ? 1 : 0);
        out.push_back(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return out;
}

std::string hex_of(const std::vector<int> &v)
{
    std::string s;
    char buf[3];
    for (int x : v) {
        snprintf(buf, sizeof buf, "%02x", x);
        s += buf;
    }
    return s;
}

// The search resumes one character after each match, so overlapping matches count as well.
size_t count_of(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// The result is 0 when the shell found gs and it exited normally; a missing program gives a
// non-zero status.
bool have_ghostscript()
{
    return system("gs --version > /dev/null 2>&1") == 0;
}

} // namespace

TEST(PostScriptWriter, EncapsulatedHeaderImageAndTrailer)
{
    Doc d("ps_two.eps", true);
    Picture p(2, 1);
    p.rgb = {0, 16, 255, 128, 1, 254};
    ASSERT_EQ(write_picture(d, p, nullptr, "erin"), 0u);
    const std::vector<std::string> l = lines(d.finish());
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[0], "%!PS-Adobe-3.0 EPSF-3.0");
    // The box gives width and height, not the inclusive window ends 1 and 0 that were passed to
    // begin.
    EXPECT_EQ(l[1], "%%BoundingBox : 0 0 2 1");
    EXPECT_EQ(l[2], "%%Creator : erin");
    EXPECT_EQ(l[3], "%%Title : (No title)");
    EXPECT_EQ(l[4], "%%EndComments");
    EXPECT_EQ(l[5], "%%EndProlog");
    EXPECT_EQ(l[6], "%%Page : 1 1");
    std::vector<std::string> tail(l.end() - 12, l.end());
    // The matrix [ 2 0 0 -1 0 1] has a negative y scale, so the first row written appears at the
    // top. "2 1 scale" then stretches the unit square to the picture's size in points.
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "np", "/picstr 2 string def",
                        "/colour_image { 2 1 8 [ 2 0 0 -1 0 1] { currentfile picstr readhexstring pop }",
                        "false 3 colorimage } def", "gsave", "2 1 scale", "colour_image",
                        hex_of(dithered(p)), "grestore", "grestore", "showpage", "%%Trailer"}));
    EXPECT_EQ(tail[7].size(), 12u);
}

TEST(PostScriptWriter, RowsWrapAfterFortyOneValuesAndCloseTheImage)
{
    Doc d("ps_wrap.eps", true);
    Picture p = pattern(20, 3);                        // 60 values a row
    ASSERT_EQ(write_picture(d, p, "t", nullptr), 0u);
    const std::string s = d.finish();
    const std::string hex = hex_of(dithered(p));
    std::string expect;
    for (uint32_t y = 0; y < 3; ++y) {
        // A row of 60 values is 120 hex digits. It breaks after 41 values, or 82 digits, leaving
        // 19 values on a second line, and the next row starts on a line of its own.
        const std::string row = hex.substr(size_t(y) * 120, 120);
        expect += row.substr(0, 82) + "\n" + row.substr(82) + "\n";
    }
    EXPECT_NE(s.find("colour_image\n" + expect + "grestore\n"), std::string::npos);
    // The slash appears where the string is defined but not where it is used, so a count of 1
    // means one definition for all the rows.
    EXPECT_EQ(count_of(s, "/picstr"), 1u);
}

TEST(PostScriptWriter, OutsideTextsCannotAddOperatorsOrComments)
{
    // The texts carry what could end a string or a header line early: parentheses, a backslash, a
    // newline and a carriage return.
    const char *title = "a) show (x\\\n%%EndComments\r";
    const char *user = "bob\n%%BoundingBox : 0 0 1 1";
    Doc eps("ps_inject.eps", true);
    ASSERT_EQ(write_picture(eps, pattern(2, 2), title, user), 0u);
    const std::vector<std::string> l = lines(eps.finish());
    EXPECT_EQ(l[1], "%%BoundingBox : 0 0 2 2");
    // Header comments lose their line breaks, so the second bounding box stays inside the creator
    // line instead of starting one of its own. Parentheses and the backslash have no meaning there
    // and are kept.
    EXPECT_EQ(l[2], "%%Creator : bob%%BoundingBox : 0 0 1 1");
    EXPECT_EQ(l[3], "%%Title : a) show (x\\%%EndComments");
    EXPECT_EQ(l[4], "%%EndComments");

    Doc page("ps_inject.ps", false);
    ASSERT_EQ(write_picture(page, pattern(2, 2), title, user), 0u);
    const std::string s = page.finish();
    // Here the title is a PostScript string: parentheses and the backslash get a backslash in
    // front, the newline becomes \012 and the carriage return \015.
    EXPECT_NE(s.find("( a\\) show \\(x\\\\\\012%%EndComments\\015 ) true charpath gsave\n"), std::string::npos);
    EXPECT_NE(s.find("%%DocumentFonts : AvantGarde-Demi\n"), std::string::npos);
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    // The nullpage device draws nothing, so this run tests whether the interpreter accepts the
    // program. Its error stream is merged into the output that is read below.
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + page.path + " 2>&1";
    FILE *out = popen(cmd.c_str(), "r");
    ASSERT_TRUE(out);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, out))
        said += buf;
    EXPECT_EQ(pclose(out), 0) << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
}

TEST(PostScriptWriter, GhostscriptRendersTheSamePixels)
{
    if (!have_ghostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey);
        Doc d(grey ? "ps_render_grey.eps" : "ps_render.eps", true);
        d.w.grey = grey;
        Picture p = pattern(7, 5, 3);
        ASSERT_EQ(write_picture(d, p, "render", "u"), 0u);
        // Ghostscript reads the file by its path, so it has to be finished and closed before the
        // command runs.
        d.finish();
        const std::string ppm = temp_path(grey ? "ps_render_grey.ppm" : "ps_render.ppm");
        // At 72 dots per inch a point is one pixel, and the fixed 7 by 5 point page gives one
        // output pixel per picture pixel.
        const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 "
                                "-dDEVICEWIDTHPOINTS=7 -dDEVICEHEIGHTPOINTS=5 -dFIXEDMEDIA -sOutputFile=" +
                                ppm + " " + d.path + " > /dev/null 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::vector<uint8_t> b = file_bytes(ppm);
        // Drop the comment lines Ghostscript puts in the header.
        std::string text(b.begin(), b.end());
        // The erased count runs from the '#' through the end of its line, after which the search
        // starts again. The limit of 64 keeps pixel bytes that happen to look like a comment from
        // being removed.
        for (size_t at; (at = text.find("\n#")) != std::string::npos && at < 64;)
            text.erase(at + 1, text.find('\n', at + 1) - at);
        const std::string head = "P6\n7 5\n255\n";
        ASSERT_GE(text.size(), head.size() + 7 * 5 * 3);
        ASSERT_EQ(text.substr(0, head.size()), head);
        b.assign(text.begin(), text.end());
        const uint8_t *px = b.data() + head.size();
        for (size_t i = 0; i < p.rgb.size(); ++i) {
            // i - i % 3 is the first byte of the pixel: for i = 7 it is 6, so bytes 6, 7 and 8 are
            // averaged.
            const int want = grey ? (p.rgb[i - i % 3] + p.rgb[i - i % 3 + 1] + p.rgb[i - i % 3 + 2]) / 3 : p.rgb[i];
            // The dither moves a value by at most 1, hence the tolerance.
            EXPECT_LE(std::abs(int(px[i]) - want), 1) << i;
        }
    }
}

TEST(PostScriptWriter, VectorsWidthsAndDashes)
{
    Recorder rec;
    Doc d("ps_vector.eps", true);
    ASSERT_EQ(ps_image_begin(&d.w, 0, 9, 0, 9, "v", nullptr), 0u);
    // The last point repeats the first. The four segments join into one path, and the one that
    // returns to the start is written as a close.
    const int32_t sq[5][2] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ps_draw_line(&d.w, sq[i], sq[i + 1]), 0u);
    const int32_t a[2] = {0, 0}, b[2] = {9, 9};
    ps_draw_line(&d.w, a, b);                          // flushes the square
    // Width 0 comes out as a line width of 1, not 0.
    ps_line_width(&d.w, 0);                            // flushes the segment
    ps_line_width(&d.w, 2);
    // The count passed with these is in pairs of dash and gap. An equal pair is written as one
    // number, since PostScript uses it for both; a gap of 0 is refused with notice 600.
    const float equal[2] = {3, 3}, pair[4] = {4, 2, 1, 2}, zero[2] = {1, 0};
    ps_dash_pattern(&d.w, equal, 1);
    ps_dash_pattern(&d.w, pair, 2);
    EXPECT_EQ(ps_dash_pattern(&d.w, zero, 1), 0x12u);
    EXPECT_TRUE(rec.has(600));
    const int32_t tri[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    // Kind 0x600 asks for fill and outline, so the triangle's path is written twice, first filled,
    // then closed and stroked.
    ps_view_data(&d.w, 0x600, 3, &tri[0][0]);
    ps_set_logical_units(&d.w, 1);
    ps_line_width(&d.w, -1);
    ps_image_end(&d.w);
    const std::string s = d.finish();
    // H = 10: a point (x, y) lies at (x, 10 - y).
    EXPECT_NE(s.find("1 9 mt\n5 9 lt\n5 5 lt\n1 5 lt\ncp\nst\n0 10 9 1 l\n1 setlinewidth\n2 setlinewidth\n"
                     "[   3 ]0 setdash\n[   4   2   1   2 ]0 setdash\n"
                     "0 10 mt\n4 10 lt\n0 6 lt\n0 10 lt\nfill\n0 10 mt\n4 10 lt\n0 6 lt\n0 10 lt\ncp\nst\n"
                     "0.708661 setlinewidth\n"),
              std::string::npos)
        << s;
}

TEST(PostScriptWriter, RefusesBadWindowsAndMissingFile)
{
    PsWriter w{};
    ps_writer_init(&w);
    // The writer has no file in all three calls. The first two still answer 0x12, so the window is
    // checked before the file; the third window is valid and shows the missing file's status.
    EXPECT_EQ(ps_image_begin(&w, 3, 2, 0, 5, nullptr, nullptr), 0x12u);
    EXPECT_EQ(ps_image_begin(&w, 0, 5, 0, -1, nullptr, nullptr), 0x12u);
    EXPECT_EQ(ps_image_begin(&w, 0, 5, 0, 5, nullptr, nullptr), 0x40000002u);
    ps_writer_release(&w);
}
