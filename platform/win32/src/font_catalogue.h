// Win32 stand-in: the list of installed TrueType styles behind an information
// context.
//
// Built once per context from fontconfig's font list. Each candidate file is
// opened with FreeType and checked before it is admitted (fonts are untrusted
// input): it must be an sfnt with 'glyf' and 'loca' tables, every table of
// its directory must lie inside the file, and its first glyphs must load.
// Styles are grouped into GDI-like families (one style per weight and italic
// pair), named by the legacy family name, and given the metrics that the
// enumeration reports. Faces are opened again lazily for outlines and kept
// open until the context is deleted.
#pragma once

#include "win32/win_gdi_text.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace w32 {

// The em, in device units, of every logical font the enumeration reports.
constexpr LONG kEnumeratedEmHeight = 32;

struct FontStyleEntry {
    std::string family;    // legacy family name, at most LF_FACESIZE - 1 bytes
    std::string style;     // style name
    std::string fullName;  // unique within the list
    std::string path;
    long faceIndex = 0;
    LONG weight = FW_NORMAL;
    bool italic = false;
    bool fixedPitch = false;
    unsigned unitsPerEm = 0;
    ENUMLOGFONTA description{};
    NEWTEXTMETRICA metrics{};
};

// A character of a sized font: its advance and its monochrome glyph as
// drawn (one byte a pixel of SizedFont::ink from `at`, 1 where inked).
struct SizedGlyph {
    bool loaded = false;
    LONG advance = 0, left = 0, top = 0;
    unsigned width = 0, rows = 0;
    size_t at = 0;
};

// A logical font at its pixel size: metrics, and characters loaded through
// FreeType once, the first time they are asked for (0-255 in a table, the
// rest by code point).
struct SizedFont {
    LOGFONTA logFont{}; // what it was made for
    int index = -1;     // the style, -1 without fonts
    unsigned em = 0;    // pixels
    TEXTMETRICA metrics{};
    char32_t replacement = '?'; // drawn for an ill-formed sequence: U+FFFD where the font has it
    SizedGlyph glyph[256];
    std::unordered_map<char32_t, SizedGlyph> beyond;
    std::vector<unsigned char> ink;
};

class FontCatalogue {
public:
    // Scans the installed fonts; a catalogue without FreeType is empty.
    FontCatalogue();
    ~FontCatalogue();
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    // Styles in enumeration order: families by name, then by weight and
    // italic within a family.
    const std::vector<FontStyleEntry>& Styles() const { return styles_; }

    // The style a logical font resolves to, or -1.
    int Resolve(const LOGFONTA& font) const;

    // The FreeType face of a style, opened on first use; null when it no
    // longer opens. The face reads a copy of the file the catalogue holds
    // (never a mapping of the file), so a file shortened, emptied, replaced
    // or removed while the face lives changes nothing the face reads.
    FT_Face Face(int index);

    // The logical font at its pixel size, kept for the catalogue's life
    // (font_sized.cpp), with the glyph of `c` loaded.
    SizedFont &Sized(const LOGFONTA &font);
    const SizedGlyph &Glyph(SizedFont &font, char32_t c);

private:
    void scan();

    std::vector<std::unique_ptr<SizedFont>> sized_;

    FT_Library library_ = nullptr;
    std::vector<FontStyleEntry> styles_;
    std::vector<FT_Face> faces_;
    // The bytes each open face reads, read whole from its file when opened.
    std::vector<std::vector<unsigned char>> faceBytes_;
};

} // namespace w32
