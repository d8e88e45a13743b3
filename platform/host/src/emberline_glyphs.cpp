// The characters an installed font maps (see emberline_glyphs.h).
#include "emberline_glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "win32/win_strings.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace emberline {
namespace {

constexpr char kType1Suffix[] = " (Type 1)";

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string string_of(FcPattern *p, const char *object) {
    FcChar8 *value = nullptr;
    return FcPatternGetString(p, object, 0, &value) == FcResultMatch ? reinterpret_cast<const char *>(value)
                                                                     : std::string();
}

// The font goes by the name: its family, its full name, or both with its style.
bool goes_by(FcPattern *font, const std::string &name) {
    const std::string family = lower(string_of(font, FC_FAMILY));
    const std::string full = lower(string_of(font, FC_FULLNAME));
    const std::string style = lower(string_of(font, FC_STYLE));
    return name == family || name == full || name == family + " " + style;
}

// Whether the face in the file maps any of the characters to a glyph
// through its Unicode map, as the window's fonts are read; false when the
// face does not open or has no Unicode map.
bool maps_any(FT_Library library, FcPattern *font, const std::vector<FcChar32> &characters, bool &opened) {
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    opened = FT_New_Face(library, string_of(font, FC_FILE).c_str(), index, &face) == 0;
    if (!opened)
        return false;
    bool any = false;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        for (FcChar32 c : characters)
            any = any || FT_Get_Char_Index(face, c) != 0;
    else
        opened = false;
    FT_Done_Face(face);
    return any;
}

// The text's characters as the filter looks them up: its UTF-16 code units.
std::vector<WCHAR> utf16_units(const std::string &text) {
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::vector<WCHAR> units(static_cast<size_t>(std::max(n, 0)));
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), units.data(), n);
    return units;
}

} // namespace

GlyphCoverage FontCoverage(const std::string &fontName, const std::string &text) {
    std::string name = fontName;
    const size_t suffix = sizeof kType1Suffix - 1;
    const bool type1 = name.size() > suffix && name.compare(name.size() - suffix, suffix, kType1Suffix) == 0;
    if (type1)
        name.erase(name.size() - suffix);
    name = lower(name);
    std::vector<FcChar32> characters;
    for (FcChar32 c : utf16_units(text))
        if (c > ' ' && (c < 0x7F || c > 0xA0))
            characters.push_back(c);
    if (characters.empty() || name.empty())
        return GlyphCoverage::Unknown;

    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
    // A Type 1 menu name stands for Type 1 faces only, any other for the
    // TrueType ones.
    const char *format = type1 ? "Type 1" : "TrueType";
    if (!config || !pattern || !objects ||
        !FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>(format)))
        return GlyphCoverage::Unknown;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return GlyphCoverage::Unknown;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config.get(), pattern.get(), objects.get()), FcFontSetDestroy);
    bool found = false, any = false;
    for (int i = 0; fonts && i < fonts->nfont && !any; ++i) {
        FcPattern *font = fonts->fonts[i];
        bool opened = false;
        if (goes_by(font, name)) {
            any = maps_any(library, font, characters, opened);
            found = found || opened;
        }
    }
    FT_Done_FreeType(library);
    return any ? GlyphCoverage::Some : found ? GlyphCoverage::None : GlyphCoverage::Unknown;
}

} // namespace emberline
