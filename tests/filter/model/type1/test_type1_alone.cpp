// A system whose only font is a Type 1 font: the font list holds it and its
// letters have their outlines, though no TrueType font is there to lend its
// information context. A binary of its own, as the font sets are made once
// per process and this one must see fontconfig list only the Type 1 font.
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "support/test_paths.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// FreeType's reading of a character of the font file: its contour count and
// its advance as the Type 1 builder gives it, 1.1 times the width of the
// box taken with the origin, in ems.
struct Reading {
    int contours;
    double advance;
};

Reading ReadFreeType(const char* path, FT_ULong character) {
    Reading r{};
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, path, 0, &face), 0);
    EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    EXPECT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    const double em = double(face->units_per_EM);
    r.contours = face->glyph->outline.n_contours;
    r.advance = 1.1 * (std::max(box.xMax / em, 0.0) - std::min(box.xMin / em, 0.0));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return r;
}

int Contours(const GlyphOutline& g) {
    int n = 0;
    for (const OutlineContour* o = g.outlines; o; o = o->next) {
        ++n;
        for (const HoleContour* h = o->holes; h; h = h->next) ++n;
    }
    return n;
}

TEST(Type1Alone, TheOnlyFontIsListedAndDrawsItsLetters) {
    // fontconfig lists one folder holding one Type 1 font, before anything
    // in this process asks for fonts.
    const std::filesystem::path dir = cvtest::test_tmp_dir();
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file(kNimbusSans, dir / "fonts" / "NimbusSans-Regular.t1",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string conf = (dir / "fonts.conf").string();
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").string()
                        << "</dir><cachedir>" << (dir / "cache").string()
                        << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);

    ASSERT_TRUE(GetType1FontSet().IsBound()) << "no font manager beside the test program";
    ASSERT_EQ(GetTrueTypeFontSet().GetCount(), 0u) << "a TrueType font is installed after all";
    BuildFontList(nullptr);
    KList* list = GetFontList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_STREQ(static_cast<FontListEntry*>(list->GetAt(1))->name, "Nimbus Sans Regular (Type 1)");
    SelectFont(1);
    ASSERT_EQ(GetCurrentFontKind(), kFontKindType1);
    SetSmoothnessLevel(1);

    GlyphOutline* head = nullptr;
    ASSERT_TRUE(BuildTextOutlines("Ax", 1, 0, 0, 1.0f, kAlignLeft, &head));
    const GlyphOutline* g = head;
    for (const char c : {'A', 'x'}) {
        SCOPED_TRACE(c);
        ASSERT_NE(g, nullptr);
        const Reading want = ReadFreeType(kNimbusSans, static_cast<unsigned char>(c));
        EXPECT_EQ(Contours(*g), want.contours);
        EXPECT_NEAR(g->advance, want.advance, 1e-5);
        g = g->next;
    }
    EXPECT_EQ(g, nullptr);
    FreeGlyphOutlines(head);
    FreeFontList();
    unsetenv("FONTCONFIG_FILE");
}

} // namespace
