// GetGlyphOutlineA in the native format, checked against FreeType's own
// reading of the same glyphs of DejaVu Sans.
#include "font_test_support.h"
#include "win32/win32.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A point in device units. A double holds 16.16 fixed values exactly, so points read from the
// native buffer can be compared with tolerance 0.
struct Pt {
    double x, y;
};

// One piece of a contour: a line (ctrl unused) or a quadratic arc.
struct Piece {
    bool curve;
    Pt from, ctrl, to;
};
using Contour = std::vector<Piece>;

// The tolerance applies to each axis on its own; 0 asks for exact equality.
bool Near(Pt a, Pt b, double tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

// Decodes a GGO_NATIVE buffer into pieces, implied midpoints made explicit
// and the implicit closing line added; zero-length lines are dropped.
std::vector<Contour> DecodeNative(const std::vector<unsigned char>& buf) {
    // Reads a FIXED, a fraction word followed by a signed whole word, as one 32-bit number. This
    // relies on little-endian order: 98304 becomes 98304 / 65536 = 1.5.
    auto fx = [](const POINTFX& p) {
        int32_t x, y;
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        return Pt{x / 65536.0, y / 65536.0};
    };
    std::vector<Contour> out;
    size_t at = 0;
    // The buffer is a run of polygons. Each header's cb counts the header and its records, so at +
    // cb is where the next polygon starts.
    while (at < buf.size()) {
        TTPOLYGONHEADER h;
        // Headers and records are copied out because a byte buffer promises no alignment for them.
        std::memcpy(&h, buf.data() + at, sizeof h);
        EXPECT_EQ(h.dwType, DWORD(TT_POLYGON_TYPE));
        const size_t end = at + h.cb;
        EXPECT_LE(end, buf.size());
        EXPECT_GT(h.cb, sizeof h) << "a polygon without records";
        Contour c;
        const Pt start = fx(h.pfxStart);
        Pt cur = start;
        size_t r = at + sizeof h;
        while (r < end) {
            WORD type, n;
            std::memcpy(&type, buf.data() + r, 2);
            std::memcpy(&n, buf.data() + r + 2, 2);
            // A record is two words, type and point count, and then n points of 8 bytes, so point
            // i lies at r + 4 + 8 * i.
            std::vector<Pt> p(n);
            for (WORD i = 0; i < n; ++i) {
                POINTFX q;
                std::memcpy(&q, buf.data() + r + 4 + 8 * i, 8);
                p[i] = fx(q);
            }
            if (type == TT_PRIM_LINE) {
                for (const Pt& q : p) {
                    // A line to the current point adds no piece. ReadWithFreeType drops such lines
                    // too, otherwise the piece counts would differ.
                    if (!Near(cur, q, 0)) c.push_back({false, cur, {}, q});
                    cur = q;
                }
            } else {
                EXPECT_EQ(type, TT_PRIM_QSPLINE);
                EXPECT_GE(n, 2);
                // A spline record of n points gives n - 1 arcs: all points but the last are
                // controls. For p0, p1, p2 the first arc bends at p0 and ends halfway between p0
                // and p1, the second bends at p1 and ends at p2.
                for (WORD i = 0; i + 1 < n; ++i) {
                    Pt to = i + 2 < n ? Pt{(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2} : p[i + 1];
                    c.push_back({true, cur, p[i], to});
                    cur = to;
                }
            }
            r += 4 + 8 * size_t(n);
        }
        // The records must fill the polygon exactly; a wrong count or cb would leave r past its
        // end.
        EXPECT_EQ(r, end);
        // The format does not store the closing line, so it is added when the last point is not
        // the start.
        if (!Near(cur, start, 0)) c.push_back({false, cur, {}, start});
        out.push_back(c);
        at = end;
    }
    return out;
}

// FreeType's decomposition of the same glyph, scaled to an em of `em`.
struct FtReading {
    std::vector<Contour> contours;
    double advance = 0;  // device units, unrounded
    bool empty = false;
};

// Each call opens its own library and face, so the reading shares no state with the context under
// test. The outline is loaded unscaled in whole font units and scaled here in doubles, so FreeType
// does no rounding to the pixel grid.
FtReading ReadWithFreeType(FT_ULong ch, double em) {
    FtReading result;
    FT_Library lib;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(lib, fonttest::DejaVuSansPath(), 0, &face), 0);
    EXPECT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    // For an em of 32 and 2048 units per em, s is 1/64.
    const double s = em / face->units_per_EM;
    result.advance = face->glyph->advance.x * s;
    // FreeType's callbacks are plain function pointers, so the lambdas capture nothing and get
    // their state through the user pointer.
    struct Ctx {
        std::vector<Contour>* out;
        double s;
        Pt cur;
    } ctx{&result.contours, s, {}};
    FT_Outline_Funcs funcs{};
    // Starts a new contour; the later callbacks append to the last one, which FreeType guarantees
    // by calling move_to first.
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        c->out->emplace_back();
        c->cur = {to->x * c->s, to->y * c->s};
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        Pt p{to->x * c->s, to->y * c->s};
        if (!Near(c->cur, p, 0)) c->out->back().push_back({false, c->cur, {}, p});
        c->cur = p;
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* ctrl, const FT_Vector* to, void* u) {
        auto* c = static_cast<Ctx*>(u);
        Pt p{to->x * c->s, to->y * c->s};
        c->out->back().push_back({true, c->cur, {ctrl->x * c->s, ctrl->y * c->s}, p});
        c->cur = p;
        return 0;
    };
    // A nonzero result aborts the decomposition, so a cubic arc would fail the expectation below
    // instead of being skipped.
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; };
    // FreeType emits the closing line of a contour itself, which matches the one DecodeNative
    // adds.
    EXPECT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &ctx), 0);
    result.empty = face->glyph->outline.n_points == 0;
    // The face goes first, because closing the library would release its faces as well.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return result;
}

// Whether b is a as a cyclic sequence, starting anywhere.
bool SameCycle(const Contour& a, const Contour& b, double tol) {
    if (a.size() != b.size()) return false;
    // The two readers may start a contour at different points, so each rotation of b is tried. The
    // direction must agree: a reversed contour does not match.
    for (size_t shift = 0; shift < a.size(); ++shift) {
        bool all = true;
        for (size_t i = 0; all && i < a.size(); ++i) {
            const Piece &p = a[i], &q = b[(i + shift) % b.size()];
            all = p.curve == q.curve && Near(p.from, q.from, tol) && Near(p.to, q.to, tol) &&
                  (!p.curve || Near(p.ctrl, q.ctrl, tol));
        }
        if (all) return true;
    }
    // Two empty contours never enter the loop and count as equal; for others, getting here means
    // no rotation fitted.
    return a.empty();
}

// Each FIXED lists the fraction before the whole part, so {0, 1} is 1.0.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Holds one information context with a font selected at an em of 32. Tests may switch the font
// through Select, which keeps track of what has to be deleted.
class DejaVuSans : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
        // A negative height asks for the em size; a positive one would mean the cell height, and
        // the scale of 32 used for comparison would not hold.
        Select(-32);
    }
    void TearDown() override {
        // The original font goes back first, since a font that is still selected cannot be
        // deleted.
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }
    void Select(LONG height, const char* face = "DejaVu Sans") {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        // The structure is zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
        // stays terminated.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc_, f);
        // On the first call the replaced object is the context's own font, kept for TearDown. On
        // later calls it is the fixture's previous font, which can be deleted now that it is no
        // longer selected.
        if (font_) {
            DeleteObject(old);
        } else {
            previous_ = old;
        }
        font_ = f;
    }
    // Asks for the size and then for the data. An error or an empty outline returns after the
    // first call, with gm filled by that call and buf left as it was.
    DWORD Fetch(UINT ch, std::vector<unsigned char>& buf, GLYPHMETRICS& gm) {
        DWORD size = GetGlyphOutlineA(dc_, ch, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
        if (size == GDI_ERROR || size == 0) return size;
        // The nonzero filler keeps bytes that the call did not write from passing as zero
        // coordinates.
        buf.assign(size, 0xCD);
        return GetGlyphOutlineA(dc_, ch, GGO_NATIVE, &gm, size, buf.data(), &kIdentity);
    }
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(DejaVuSans, NativeOutlinesAreFreeTypesOwnContoursAtAnEmOf32) {
    // o: two contours; i: two; %: five; B: three; Q with its tail; é is a
    // composite glyph; € lies outside the single-byte range.
    const char16_t chars[] = {u'o', u'i', u'%', u'B', u'Q', u'3', u'\u00E9', u'\u20AC'};
    // Expected contour counts, index for index with chars. The é has 3: two of the e and one of
    // the accent.
    const size_t contours[] = {2, 2, 5, 3, 2, 1, 3, 1};
    for (size_t k = 0; k < std::size(chars); ++k) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(chars[k]));
        std::vector<unsigned char> buf;
        GLYPHMETRICS gm;
        DWORD size = Fetch(chars[k], buf, gm);
        ASSERT_NE(size, GDI_ERROR);
        ASSERT_GT(size, 0u);
        const auto mine = DecodeNative(buf);
        const auto ft = ReadWithFreeType(chars[k], 32);
        EXPECT_EQ(gm.gmCellIncX, SHORT(std::lround(ft.advance)));
        EXPECT_EQ(gm.gmCellIncY, 0);
        ASSERT_EQ(mine.size(), contours[k]);
        ASSERT_EQ(ft.contours.size(), contours[k]);
        // FreeType halves implied midpoints in whole font units; allow that
        // (half a unit of 2048 per em, in device units of 1/32 em).
        const double tol = 0.5 * 32 / 2048 + 1e-9;
        // Contours are paired by index, so their order must agree too; only the starting point
        // within each is free.
        for (size_t c = 0; c < mine.size(); ++c) EXPECT_TRUE(SameCycle(mine[c], ft.contours[c], tol)) << "contour " << c;
    }
}

TEST_F(DejaVuSans, ASpaceHasNoOutlineButKeepsItsAdvance) {
    std::vector<unsigned char> buf;
    GLYPHMETRICS gm;
    // Zero bytes is a success here and not GDI_ERROR.
    EXPECT_EQ(Fetch(u' ', buf, gm), 0u);
    EXPECT_EQ(gm.gmCellIncX, SHORT(std::lround(ReadWithFreeType(' ', 32).advance)));  // 651 / 2048 * 32 = 10.2
    EXPECT_EQ(gm.gmCellIncX, 10);
}

TEST_F(DejaVuSans, UnmappedCharactersGetTheMissingGlyphButLineBreaksAreBlank) {
    std::vector<unsigned char> missing, notdef;
    GLYPHMETRICS gm;
    // U+E000 (private use) is not in DejaVu Sans: the missing-glyph box, two contours.
    ASSERT_NE(Fetch(0xE000, missing, gm), GDI_ERROR);
    EXPECT_EQ(DecodeNative(missing).size(), 2u);
    // Line feed and carriage return give neither an outline nor an advance, unlike the unmapped
    // character above, which gets a visible box.
    for (UINT control : {10u, 13u}) {
        EXPECT_EQ(Fetch(control, notdef, gm), 0u);
        EXPECT_EQ(gm.gmCellIncX, 0);
    }
}

// With 2048 units per em, a font unit is 1/64 at an em of 32 and 1/32 at 64. Both are whole in
// 16.16 (1024 and 2048), so nothing is rounded and the comparison needs no tolerance.
TEST_F(DejaVuSans, DoublingTheEmDoublesEveryCoordinateExactly) {
    std::vector<unsigned char> small, large;
    GLYPHMETRICS gm;
    ASSERT_NE(Fetch(u'Q', small, gm), GDI_ERROR);
    Select(-64);
    ASSERT_NE(Fetch(u'Q', large, gm), GDI_ERROR);
    auto a = DecodeNative(small), b = DecodeNative(large);
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        ASSERT_EQ(a[c].size(), b[c].size());
        for (size_t i = 0; i < a[c].size(); ++i) {
            EXPECT_EQ(2 * a[c][i].to.x, b[c][i].to.x);
            EXPECT_EQ(2 * a[c][i].to.y, b[c][i].to.y);
        }
    }
}

TEST_F(DejaVuSans, SizeQueryAndBufferLimits) {
    GLYPHMETRICS gm;
    DWORD size = GetGlyphOutlineA(dc_, 'o', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    ASSERT_NE(size, GDI_ERROR);
    EXPECT_GT(gm.gmCellIncX, 0);  // the size query fills the metrics
    std::vector<unsigned char> buf(size);
    // A buffer one byte short is an error; no partial outline counts as success.
    EXPECT_EQ(GetGlyphOutlineA(dc_, 'o', GGO_NATIVE, &gm, size - 1, buf.data(), &kIdentity), GDI_ERROR);
    EXPECT_EQ(gm.gmCellIncX, 0);  // metrics zeroed on failure
    EXPECT_EQ(GetGlyphOutlineA(dc_, 'o', 1 /* GGO_BITMAP */, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(dc_, 'o', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
}

TEST_F(DejaVuSans, UnknownFacesAndStaleHandlesAreRefused) {
    GLYPHMETRICS gm;
    // Select does not check what it creates, so the unknown family shows only when the outline is
    // asked for.
    Select(-32, "No Such Family");
    EXPECT_EQ(GetGlyphOutlineA(dc_, 'o', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    Select(-32, "DejaVu Sans Bold");  // a full name is accepted as a face name
    EXPECT_NE(GetGlyphOutlineA(dc_, 'o', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_FALSE(DeleteObject(font_));  // still selected

    LOGFONTA lf{};
    // This font was never selected, so the first delete works. After that the handle is stale, and
    // both deleting and selecting it are refused.
    HFONT loose = CreateFontIndirectA(&lf);
    EXPECT_TRUE(DeleteObject(loose));
    EXPECT_FALSE(DeleteObject(loose));
    EXPECT_EQ(SelectObject(dc_, loose), nullptr);
}

} // namespace
