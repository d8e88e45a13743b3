// Win32 stand-in: scanning, checking and grouping the installed TrueType
// styles (see font_catalogue.h).
#include "font_catalogue.h"
#include "utf8.h"

#include "win32/win_strings.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <tuple>
#include <sys/stat.h>

namespace w32 {
namespace {

// Lists the installed TrueType styles once, at construction, and opens their faces only when
// asked. fontconfig's listing becomes sorted candidates; FreeType checks and measures each one,
// and the scan drops repeated names, splits crowded families and sorts the rest. Resolve turns a
// requested LOGFONTA into an index in that list, and Face turns the index into an open FreeType
// face over the file's bytes in memory. Styles, faces and bytes are parallel vectors under one
// index, so the scan sets them together at its end. If FreeType does not start, the scan never
// runs and lookups find nothing.
struct Candidate {
    std::string path;
    long index = 0;
    std::string family, style, fullName;
    bool italic = false;
    bool fixedPitch = false;
};

// The last value of a multi-valued name whose language is English, or the
// last value when none is marked English. fontconfig lists a font's
// typographic family first and its legacy (per-style) family after it.
std::string pick_name(FcPattern* p, const char* object, const char* langObject) {
    FcChar8* value = nullptr;
    std::string chosen, last;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
        last = reinterpret_cast<const char*>(value);
        FcChar8* lang = nullptr;
        // Name i is paired with language i. Only the first two letters count, so "en-US" matches
        // as well as "en".
        if (FcPatternGetString(p, langObject, i, &lang) == FcResultMatch &&
            std::strncmp(reinterpret_cast<const char*>(lang), "en", 2) == 0)
            chosen = last;
    }
    return chosen.empty() ? last : chosen;
}

// Cuts a UTF-8 string to at most max bytes without splitting a character.
std::string clip_utf8(const std::string& s, size_t max) {
    return s.substr(0, w32::utf8_floor(s, max));
}

// Font files store numbers high byte first, whatever the host's order: 00 01 00 00 gives 65536.
// Each byte is widened before its shift, so a high byte of 0x80 or more does not reach an int's
// sign bit.
uint32_t read_be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Whether every table of the font's directory lies inside the file: a
// truncated file fails here before FreeType reads past what is there.
bool tables_inside_file(const std::string& path, long faceIndex) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    unsigned char head[12];
    uint64_t dirOffset = 0;
    if (std::fread(head, 1, 12, f) == 12) {
        ok = true;
        // A collection holds several fonts: the offset of each font's directory follows its
        // 12-byte header, so face 2's is read at byte 20. A plain font keeps offset 0.
        if (std::memcmp(head, "ttcf", 4) == 0) {
            uint32_t numFonts = read_be32(head + 8);
            unsigned char off[4];
            ok = faceIndex >= 0 && static_cast<uint32_t>(faceIndex) < numFonts &&
                 std::fseek(f, 12 + 4 * faceIndex, SEEK_SET) == 0 && std::fread(off, 1, 4, f) == 4;
            if (ok) dirOffset = read_be32(off);
        }
    }
    unsigned char dir[12];
    ok = ok && dirOffset + 12 <= size && std::fseek(f, static_cast<long>(dirOffset), SEEK_SET) == 0 &&
         std::fread(dir, 1, 12, f) == 12;
    if (ok) {
        unsigned numTables = (unsigned(dir[4]) << 8) | dir[5];
        // The header takes 12 bytes and each record 16, so a font of 10 tables needs 172 bytes
        // from dirOffset on.
        ok = numTables > 0 && dirOffset + 12 + 16ull * numTables <= size;
        for (unsigned i = 0; ok && i < numTables; ++i) {
            unsigned char rec[16];
            // Records are read in sequence from where the directory header ended. Offset and
            // length are added in 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and
            // pass as inside the file.
            ok = std::fread(rec, 1, 16, f) == 16 &&
                 uint64_t(read_be32(rec + 8)) + read_be32(rec + 12) <= size;
        }
    }
    std::fclose(f);
    return ok;
}

// The whole file, read at most to the length it has when opened; false for
// a file that cannot be read, is not a regular file or is empty.
bool read_whole_file(const std::string &path, std::vector<unsigned char> &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    struct stat st {};
    // The open file is measured, not its path, so the size belongs to the file being read even if
    // the name is replaced meanwhile.
    bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if (ok) {
        try {
            bytes.assign(size_t(st.st_size), 0);
        } catch (const std::bad_alloc &) {
            // A file too large for memory counts as unreadable, so the caller loses one font and
            // not the process.
            ok = false;
        }
    }
    // A file shortened since fstat reads short: refused, not padded.
    if (ok)
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok)
        bytes.clear();
    return ok;
}

// With no buffer and a length of 0, FreeType only reports the table's size. A table that is
// present but empty counts as missing.
bool has_table(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// Opens and checks one candidate; fills the entry's numbers on success.
bool check_and_measure(FT_Library library, const Candidate& c, FontStyleEntry& e) {
    // The directory check comes first, so FreeType never opens a file that fails it.
    if (!tables_inside_file(c.path, c.index)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, c.path.c_str(), c.index, &face) != 0) return false;
    // Requiring glyf and loca keeps out scalable fonts with other outline kinds. The lower bound
    // on units_per_EM also keeps the scale division below from dividing by zero.
    bool ok = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->units_per_EM >= 16 &&
              has_table(face, TTAG_glyf) && has_table(face, TTAG_loca);
    const FT_Int32 loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    // Glyph 0 is the missing-character glyph. Loading without scaling works in font units, so no
    // size has to be set on the face first.
    if (ok) ok = FT_Load_Glyph(face, 0, loadFlags) == 0;
    if (ok) {
        FT_UInt a = FT_Get_Char_Index(face, 'A');
        // A font without an 'A' maps it to 0 and is still admitted; one whose 'A' does not load is
        // refused.
        if (a != 0) ok = FT_Load_Glyph(face, a, loadFlags) == 0;
    }
    if (ok) {
        // The table belongs to the face and may be null, so every use below has a fallback and
        // comes before FT_Done_Face.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        e.unitsPerEm = face->units_per_EM;
        const double s = double(kEnumeratedEmHeight) / face->units_per_EM;
        long ascent = os2 && os2->usWinAscent ? long(os2->usWinAscent) : long(face->ascender);
        // FreeType gives the descender as negative below the baseline, while the metrics want a
        // positive depth: -200 becomes 200.
        long descent = os2 && os2->usWinDescent ? long(os2->usWinDescent) : -long(face->descender);
        long avg = os2 && os2->xAvgCharWidth > 0 ? long(os2->xAvgCharWidth) : long(face->max_advance_width) / 2;
        e.weight = os2 && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000 ? LONG(os2->usWeightClass)
                                                                                 : e.weight;
        NEWTEXTMETRICA& m = e.metrics;
        m.tmAscent = LONG(std::lround(ascent * s));
        m.tmDescent = LONG(std::lround(descent * s));
        // Summed from the rounded parts, so height equals ascent plus descent exactly, which
        // rounding the total separately would not ensure.
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = m.tmHeight - kEnumeratedEmHeight;
        // The gap is what the line height adds to the glyph extent: height 1200, ascender 900 and
        // descender -200 leave 100. A negative gap is reported as 0.
        long lineGap = long(face->height) - (long(face->ascender) - long(face->descender));
        m.tmExternalLeading = LONG(std::max(0L, std::lround(lineGap * s)));
        m.tmAveCharWidth = LONG(std::lround(avg * s));
        m.tmMaxCharWidth = LONG(std::lround(face->max_advance_width * s));
        m.tmWeight = e.weight;
        m.tmDigitizedAspectX = 96;
        m.tmDigitizedAspectY = 96;
        // Capped before narrowing to a byte: a first character of 0xF020 becomes 255, where a
        // plain cast would give 0x20.
        m.tmFirstChar = BYTE(os2 ? std::min<unsigned>(os2->usFirstCharIndex, 255) : 32);
        m.tmLastChar = BYTE(os2 ? std::min<unsigned>(os2->usLastCharIndex, 255) : 255);
        m.tmDefaultChar = m.tmFirstChar;
        m.tmBreakChar = ' ';
        m.tmItalic = c.italic ? 1 : 0;
        // TMPF_FIXED_PITCH has the reverse of its name's meaning in Win32: the bit is set for
        // variable-pitch fonts.
        m.tmPitchAndFamily = BYTE(TMPF_VECTOR | TMPF_TRUETYPE | (c.fixedPitch ? 0 : TMPF_FIXED_PITCH));
        m.tmCharSet = ANSI_CHARSET;
        m.ntmFlags = (c.italic ? NTM_ITALIC : 0) | (e.weight >= FW_BOLD ? NTM_BOLD : 0) |
                     (!c.italic && e.weight < FW_BOLD ? NTM_REGULAR : 0);
        // The ntm sizes stay in font units, unlike the tm fields, which are scaled to the
        // enumerated em height.
        m.ntmSizeEM = face->units_per_EM;
        m.ntmCellHeight = UINT(ascent + descent);
        m.ntmAvgWidth = UINT(avg);
    }
    FT_Done_Face(face);
    return ok;
}

// Ignores case for ASCII letters only; other UTF-8 bytes must match exactly. fold_name follows the
// same rule, so names that match here also have equal keys in the scan's sets.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

std::string fold_name(const std::string& s) {
    std::string r = s;
    for (char& ch : r)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return r;
}

// Zero-fills the field and copies at most size - 1 bytes, so the text always ends in a zero. The
// size must be at least 1.
void copy_field(void* dst, size_t size, const std::string& s) {
    std::memset(dst, 0, size);
    std::memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

std::vector<Candidate> list_candidates() {
    std::vector<Candidate> out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_STYLE,
                                            FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG, FC_SLANT,
                                            FC_SPACING, FC_VARIABLE, FC_OUTLINE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        // These defaults stand when a pattern lacks the property, since the results of the getters
        // below are not checked.
        int index = 0, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
        FcBool variable = FcFalse, outline = FcTrue;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
        FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
        // Named instances of variable fonts (index above 0xFFFF) and the
        // variable pattern itself are not single static styles.
        if (variable || !outline || (index >> 16) != 0) continue;
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
        Candidate c;
        c.path = reinterpret_cast<const char*>(file);
        c.index = index;
        c.family = pick_name(p, FC_FAMILY, FC_FAMILYLANG);
        c.style = pick_name(p, FC_STYLE, FC_STYLELANG);
        c.fullName = pick_name(p, FC_FULLNAME, FC_FULLNAMELANG);
        // Without a full name one is composed: family "Foo" and style "Bold" give "Foo Bold". The
        // scan relies on this name for uniqueness.
        if (c.fullName.empty()) c.fullName = c.style.empty() ? c.family : c.family + " " + c.style;
        // Oblique styles count as italic too.
        c.italic = slant != FC_SLANT_ROMAN;
        c.fixedPitch = spacing >= FC_MONO;
        if (!c.family.empty()) out.push_back(std::move(c));
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // Sorting brings repeats of a file and index together for the unique step. It also fixes the
    // order of the scan, where the first candidate to claim a name or slot keeps it.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.path != b.path ? a.path < b.path : a.index < b.index;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Candidate& a, const Candidate& b) {
                              return a.path == b.path && a.index == b.index;
                          }),
              out.end());
    return out;
}

} // namespace

FontCatalogue::FontCatalogue() {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    scan();
}

FontCatalogue::~FontCatalogue() {
    // Faces go before the library that owns them. The file bytes they read from are members, freed
    // only after this body ends.
    for (FT_Face f : faces_)
        if (f) FT_Done_Face(f);
    if (library_) FT_Done_FreeType(library_);
}

void FontCatalogue::scan() {
    std::vector<FontStyleEntry> admitted;
    std::set<std::string> fullNames;                   // folded, for uniqueness
    std::set<std::tuple<std::string, LONG, bool>> slots; // (folded family, weight, italic)
    for (const Candidate& c : list_candidates()) {
        FontStyleEntry e;
        // Also sets the weight, which the slot test below needs.
        if (!check_and_measure(library_, c, e)) continue;
        e.path = c.path;
        e.faceIndex = c.index;
        // One byte less than the field, so the whole clipped name fits in copy_field with its
        // ending zero.
        e.style = clip_utf8(c.style, LF_FACESIZE - 1);
        e.fullName = clip_utf8(c.fullName, LF_FULLFACESIZE - 1);
        e.italic = c.italic;
        e.fixedPitch = c.fixedPitch;
        if (!fullNames.insert(fold_name(e.fullName)).second) continue;
        // A second style in the same weight and italic slot of a family gets
        // a family of its own, named by its full name.
        e.family = clip_utf8(c.family, LF_FACESIZE - 1);
        // If "Foo" already has an upright 400, a second one with the full name "Foo Display"
        // becomes the family "Foo Display". If that slot is taken as well, the style is dropped.
        if (!slots.insert({fold_name(e.family), e.weight, e.italic}).second) {
            e.family = clip_utf8(e.fullName, LF_FACESIZE - 1);
            if (!slots.insert({fold_name(e.family), e.weight, e.italic}).second) continue;
        }
        admitted.push_back(std::move(e));
    }
    // Within a family, lighter weights come first, and upright before italic at the same weight.
    // Resolve's ties go to the earlier entry, so this order decides them.
    std::stable_sort(admitted.begin(), admitted.end(), [](const FontStyleEntry& a, const FontStyleEntry& b) {
        int byFamily = lstrcmpA(fold_name(a.family).c_str(), fold_name(b.family).c_str());
        if (byFamily != 0) return byFamily < 0;
        if (a.weight != b.weight) return a.weight < b.weight;
        return !a.italic && b.italic;
    });
    for (FontStyleEntry& e : admitted) {
        LOGFONTA& lf = e.description.elfLogFont;
        // A negative height means the em height, not the cell height, to GDI.
        lf.lfHeight = -kEnumeratedEmHeight;
        lf.lfWeight = e.weight;
        lf.lfItalic = e.italic ? 1 : 0;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_STROKE_PRECIS;
        lf.lfClipPrecision = CLIP_STROKE_PRECIS;
        lf.lfQuality = DRAFT_QUALITY;
        lf.lfPitchAndFamily = BYTE((e.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | FF_DONTCARE);
        copy_field(lf.lfFaceName, sizeof lf.lfFaceName, e.family);
        copy_field(e.description.elfFullName, sizeof e.description.elfFullName, e.fullName);
        copy_field(e.description.elfStyle, sizeof e.description.elfStyle, e.style);
    }
    styles_ = std::move(admitted);
    // A null face means not opened yet; Face fills it on first use.
    faces_.assign(styles_.size(), nullptr);
    faceBytes_.assign(styles_.size(), {});
}

// Answers an index for Face, or -1 for an empty or unknown name. A family match always wins over a
// full-name match, and the closest style is taken however far its weight is.
int FontCatalogue::Resolve(const LOGFONTA& font) const {
    // A name that fills the field may have no ending zero, so the length is bounded.
    std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    if (face.empty()) return -1;
    const LONG weight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;
    const bool italic = font.lfItalic != 0;
    int best = -1;
    long bestScore = 0;
    for (size_t i = 0; i < styles_.size(); ++i) {
        if (!same_name(styles_[i].family, face)) continue;
        // A wrong slant outweighs any ordinary weight difference. For an upright 700, an upright
        // 400 scores 300 and an italic 700 scores 100000, so the upright one wins.
        long score = std::labs(long(styles_[i].weight) - weight) + (styles_[i].italic != italic ? 100000 : 0);
        if (best < 0 || score < bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    if (best >= 0) return best;
    // A full name already identifies one style, so weight and slant are ignored here.
    for (size_t i = 0; i < styles_.size(); ++i)
        if (same_name(styles_[i].fullName, face)) return int(i);
    return -1;
}

// The catalogue keeps ownership of the face: callers must not free it or use it after the
// catalogue is gone. Null means a bad index or a font that did not open.
FT_Face FontCatalogue::Face(int index) {
    if (index < 0 || size_t(index) >= styles_.size() || !library_) return nullptr;
    if (!faces_[index]) {
        // FreeType reads from this buffer without copying it, so the bytes must stay unchanged for
        // as long as the face is open.
        std::vector<unsigned char> &bytes = faceBytes_[size_t(index)];
        FT_Face face = nullptr;
        // The file is read again and may have changed or gone since the scan. A failure leaves the
        // slot null, so the next call tries again.
        if (read_whole_file(styles_[index].path, bytes) &&
            FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), styles_[index].faceIndex, &face) == 0)
            faces_[index] = face;
        else
            bytes.clear();
    }
    return faces_[index];
}

} // namespace w32
