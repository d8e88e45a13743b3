// The font manager stand-in: listing and opening the Type 1 faces (see
// type1_catalogue.h).
#include "type1_catalogue.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cstring>

namespace atm {
namespace {

struct Candidate {
    std::string name, path;
    int index = 0;
    LONG weight = 400;
    bool italic = false;
};

// Cuts to at most max bytes without splitting a character. s[n] is the first byte dropped; while
// it is a continuation byte the cut moves back. With max 31 and a two-byte character at bytes 30
// and 31, the result has 30 bytes.
std::string clip_utf8(const std::string &s, size_t max) {
    if (s.size() <= max)
        return s;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

// Takes the property's first value, or an empty string when there is none. The pattern owns the
// characters, so they are copied before the font set is destroyed.
std::string string_of(FcPattern *p, const char *object) {
    FcChar8 *value = nullptr;
    return FcPatternGetString(p, object, 0, &value) == FcResultMatch ? reinterpret_cast<const char *>(value)
                                                                     : std::string();
}

// A usable face: scalable, Type 1, with a Unicode map selected.
FT_Face open_face(FT_Library library, const Candidate &c) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, c.path.c_str(), c.index, &face) != 0)
        return nullptr;
    const char *format = FT_Get_Font_Format(face);
    // GetOutline divides by units_per_EM, so zero is refused here, and its character lookup goes
    // through the charmap selected here.
    if (!FT_IS_SCALABLE(face) || !format || std::strcmp(format, "Type 1") != 0 || face->units_per_EM == 0 ||
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

} // namespace

Type1Catalogue::~Type1Catalogue() {
    Clear();
}

void Type1Catalogue::Clear() {
    // The library that opened these faces must still be running at this point.
    for (Type1Face &f : faces_)
        if (f.face)
            FT_Done_Face(f.face);
    faces_.clear();
    scanned_ = false;
}

bool Type1Catalogue::Scan(FT_Library library) {
    Clear();
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return false;
    FcPattern *pattern = FcPatternCreate();
    // The listed patterns carry only the properties named here, so one read in the loop below must
    // be added here too.
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *set = nullptr;
    if (pattern && objects && FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("Type 1")))
        set = FcFontList(config, pattern, objects);
    std::vector<Candidate> candidates;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        Candidate c;
        c.path = string_of(p, FC_FILE);
        c.name = string_of(p, FC_FULLNAME);
        if (c.name.empty()) {
            const std::string family = string_of(p, FC_FAMILY), style = string_of(p, FC_STYLE);
            c.name = style.empty() ? family : family + " " + style;
        }
        c.name = clip_utf8(c.name, LF_FACESIZE - 1);
        if (c.path.empty() || c.name.empty())
            continue;
        // A missing property leaves the variable as it was, so the defaults stand: index 0,
        // regular, roman.
        FcPatternGetInteger(p, FC_INDEX, 0, &c.index);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        // Converts fontconfig's own scale, where regular is 80 and bold 200, to 400 and 700.
        c.weight = std::clamp<LONG>(FcWeightToOpenType(weight), 100, 900);
        c.italic = slant != FC_SLANT_ROMAN;
        candidates.push_back(std::move(c));
    }
    const bool listed = set != nullptr;
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // An empty list still counts as scanned; a failed one leaves the catalogue empty and
    // unscanned, so GetOutline tries again.
    if (!listed)
        return false;

    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.name != b.name)
            return a.name < b.name;
        return a.path != b.path ? a.path < b.path : a.index < b.index;
    });
    for (const Candidate &c : candidates) {
        // Compares with the last face opened, not the last candidate, so when a name's first file
        // fails to open its next one is tried.
        if (!faces_.empty() && faces_.back().name == c.name)
            continue;
        FT_Face face = open_face(library, c);
        if (!face)
            continue;
        faces_.push_back({c.name, c.path, c.weight, c.italic, face});
    }
    scanned_ = true;
    return true;
}

const Type1Face *Type1Catalogue::Find(const std::string &name) const {
    // The binary search relies on Scan's sort by name. The pointer returned lasts until the next
    // Scan or Clear.
    auto at = std::lower_bound(faces_.begin(), faces_.end(), name,
                               [](const Type1Face &f, const std::string &n) { return f.name < n; });
    return at != faces_.end() && at->name == name ? &*at : nullptr;
}

} // namespace atm
