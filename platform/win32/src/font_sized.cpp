// Win32 stand-in: logical fonts at their pixel sizes, kept by the font
// catalogue so that text is measured and drawn without going back to
// FreeType for every character: each character's advance and monochrome
// glyph are loaded once per font and size.
#include "font_catalogue.h"
#include "utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {
namespace {

constexpr LONG kDefaultPixels = 16; // the em of a font that names no height
constexpr size_t kMostSized = 64;   // sizes kept before the cache starts again

bool is_sans(const std::string &family) {
    return family.find("Sans") != std::string::npos && family.find("Mono") == std::string::npos;
}

// The style of a logical font: a regular sans-serif one when it names no
// installed face.
int resolve(const FontCatalogue &fonts, const LOGFONTA &lf) {
    int index = fonts.Resolve(lf);
    const auto &styles = fonts.Styles();
    for (size_t i = 0; i < styles.size() && index < 0; ++i)
        if (is_sans(styles[i].family) && styles[i].weight == FW_NORMAL && !styles[i].italic)
            index = int(i);
    if (index < 0 && !styles.empty())
        index = 0;
    return index;
}

unsigned em_of(FT_Face face, const LOGFONTA &lf) {
    LONG em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (lf.lfHeight > 0 && face->units_per_EM && face->height > 0) // a cell height
        em = std::max<LONG>(1, LONG(double(lf.lfHeight) * face->units_per_EM / face->height + 0.5));
    return unsigned(em == 0 ? kDefaultPixels : em);
}

void metrics_of(FT_Face face, LONG x_advance, TEXTMETRICA *m) {
    *m = TEXTMETRICA{};
    if (!face) {
        m->tmHeight = 16, m->tmAscent = 13, m->tmDescent = 3, m->tmAveCharWidth = 8, m->tmMaxCharWidth = 8;
    } else {
        const FT_Size_Metrics &s = face->size->metrics;
        m->tmAscent = LONG((s.ascender + 63) >> 6);
        m->tmDescent = LONG((-s.descender + 63) >> 6);
        m->tmHeight = m->tmAscent + m->tmDescent;
        m->tmExternalLeading = std::max<LONG>(0, LONG((s.height >> 6)) - m->tmHeight);
        m->tmAveCharWidth = x_advance;
        m->tmMaxCharWidth = LONG((s.max_advance + 63) >> 6);
    }
    m->tmWeight = FW_NORMAL;
    m->tmFirstChar = 32, m->tmLastChar = 255, m->tmDefaultChar = '?', m->tmBreakChar = ' ';
    m->tmDigitizedAspectX = m->tmDigitizedAspectY = 96;
}

// The advance a character's glyph is drawn with at the face's size, 0 when
// it does not load (as Glyph gives it).
LONG advance_of(FT_Face face, char32_t c) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return 0;
    return LONG((face->glyph->advance.x + 32) >> 6);
}

// A face that reads its file as FreeType asks, through pread on a
// descriptor it holds: a file cut short under it reads short, which
// FreeType refuses, and nothing is mapped that could fault. It lives only
// while a font is measured.
class MeasuringFace {
public:
    MeasuringFace(FT_Library library, const FontStyleEntry &style) {
        fd_ = open(style.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
            return;
        stream_.size = static_cast<unsigned long>(st.st_size);
        stream_.descriptor.value = fd_;
        stream_.read = &MeasuringFace::read;
        stream_.close = &MeasuringFace::close;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &stream_;
        if (FT_Open_Face(library, &args, style.faceIndex, &face_) != 0)
            face_ = nullptr;
    }
    ~MeasuringFace() {
        if (face_)
            FT_Done_Face(face_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    MeasuringFace(const MeasuringFace &) = delete;
    MeasuringFace &operator=(const MeasuringFace &) = delete;
    FT_Face face() const { return face_; }

private:
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char *buffer, unsigned long count) {
        if (count == 0) // a seek: refused past the end
            return offset > stream->size ? 1 : 0;
        if (offset >= stream->size)
            return 0;
        count = std::min(count, stream->size - offset);
        unsigned long done = 0;
        while (done < count) {
            const ssize_t got = pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
            if (got <= 0)
                break;
            done += static_cast<unsigned long>(got);
        }
        return done;
    }
    static void close(FT_Stream) {} // the descriptor is closed with the face's holder

    int fd_ = -1;
    FT_StreamRec stream_{};
    FT_Face face_ = nullptr;
};

} // namespace

// A font is measured from its face as the catalogue already holds it, or
// else from the file read as the measuring asks; the file is copied whole
// only when a glyph of the style is first drawn (Face), so a context that
// asks only for metrics (a window sized to its text before anything is
// written) holds no copy of the file.
SizedFont &FontCatalogue::Sized(const LOGFONTA &lf) {
    for (const auto &s : sized_)
        if (std::memcmp(&s->logFont, &lf, sizeof lf) == 0)
            return *s;
    if (sized_.size() >= kMostSized)
        sized_.clear();
    auto made = std::make_unique<SizedFont>();
    SizedFont &s = *made;
    s.logFont = lf;
    s.index = resolve(*this, lf);
    const bool opened = s.index >= 0 && size_t(s.index) < faces_.size() && faces_[size_t(s.index)];
    std::unique_ptr<MeasuringFace> measuring;
    if (!opened && s.index >= 0 && size_t(s.index) < styles_.size() && library_)
        measuring = std::make_unique<MeasuringFace>(library_, styles_[size_t(s.index)]);
    FT_Face face = opened ? Face(s.index) : measuring ? measuring->face() : nullptr;
    if (face) {
        s.em = em_of(face, lf);
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(s.em)) != 0)
            face = nullptr, s.index = -1;
    } else {
        s.index = -1;
    }
    if (face && FT_Get_Char_Index(face, kReplacementCharacter) != 0)
        s.replacement = kReplacementCharacter;
    sized_.push_back(std::move(made));
    metrics_of(face, face ? advance_of(face, 'x') : 8, &s.metrics);
    return s;
}

const SizedGlyph &FontCatalogue::Glyph(SizedFont &font, char32_t c) {
    SizedGlyph &g = c < 256 ? font.glyph[c] : font.beyond[c];
    if (g.loaded)
        return g;
    g.loaded = true;
    FT_Face face = font.index >= 0 ? Face(font.index) : nullptr;
    if (!face) {
        g.advance = 8;
        return g;
    }
    // The face is shared by every size: this one's is set again.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.em)) != 0 ||
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return g; // nothing drawn, no advance
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &b = slot->bitmap;
    g.advance = LONG((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = b.width;
    g.rows = b.rows;
    g.at = font.ink.size();
    font.ink.resize(g.at + size_t(b.width) * b.rows);
    for (unsigned j = 0; j < b.rows; ++j) {
        const unsigned char *row = b.buffer + size_t(j) * size_t(std::abs(b.pitch));
        for (unsigned k = 0; k < b.width; ++k)
            font.ink[g.at + size_t(j) * b.width + k] = b.pixel_mode == FT_PIXEL_MODE_MONO
                                                           ? (row[k / 8] >> (7 - k % 8)) & 1
                                                           : b.pixel_mode == FT_PIXEL_MODE_GRAY && row[k] >= 128;
    }
    return g;
}

} // namespace w32
