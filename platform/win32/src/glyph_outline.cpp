// Win32 stand-in: GetGlyphOutlineA in the GGO_NATIVE format.
//
// The glyph is loaded unscaled and unhinted, and every coordinate is scaled
// straight into 16.16 device units (font units x em / units-per-em), so the
// outline is as exact as the font: at an em of 32 and 2048 units per em one
// font unit is exactly 1024/65536 of a device unit. The advance is rounded to
// whole device units, as GDI's cell increment is.
//
// Contour conversion: each contour starts at its first on-curve point (or,
// for a contour of off-curve points only, at the implied midpoint of its last
// and first points). Runs of on-curve points become one TT_PRIM_LINE record;
// a run of off-curve points and the on-curve point that ends it become one
// TT_PRIM_QSPLINE record. The closing line back to the start is left
// implicit; a closing curve necessarily ends on the start point. A contour of
// a single point has no extent and is left out, so that every polygon has at
// least one record.
#include "gdi_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <vector>

using namespace w32;

namespace {

int32_t fixed_value(FIXED f) { return int32_t(uint32_t(uint16_t(f.value)) << 16 | f.fract); }

FIXED to_fixed(int32_t v) {
    FIXED f;
    f.fract = WORD(uint32_t(v) & 0xFFFF);
    f.value = SHORT(int16_t(uint16_t(uint32_t(v) >> 16)));
    return f;
}

struct Scaler {
    double unitToFixed;      // font units to 16.16 device units
    double m11, m12, m21, m22;
    bool identity;

    POINTFX point(double ux, double uy) const {
        double x = ux * unitToFixed, y = uy * unitToFixed;
        if (!identity) {
            double tx = m11 * x + m21 * y;
            double ty = m12 * x + m22 * y;
            x = tx;
            y = ty;
        }
        POINTFX p;
        p.x = to_fixed(int32_t(std::llround(std::fmax(-2147483648.0, std::fmin(2147483647.0, x)))));
        p.y = to_fixed(int32_t(std::llround(std::fmax(-2147483648.0, std::fmin(2147483647.0, y)))));
        return p;
    }
};

// Writes the GGO_NATIVE form of an outline into out (grown as needed).
// Answers false for an outline that is not quadratic.
bool build_native(const FT_Outline& outline, const Scaler& scaler, std::vector<unsigned char>& out) {
    auto put = [&out](const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        out.insert(out.end(), b, b + size);
    };
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points) return false;
        const int count = last - first + 1;
        const FT_Vector* pts = outline.points + first;
        const char* tags = outline.tags + first;
        first = last + 1;
        for (int i = 0; i < count; ++i)
            if (FT_CURVE_TAG(tags[i]) == FT_CURVE_TAG_CUBIC) return false;
        if (count < 2) continue;

        auto on = [&](int i) { return FT_CURVE_TAG(tags[i]) == FT_CURVE_TAG_ON; };
        int start = -1;
        for (int i = 0; i < count; ++i)
            if (on(i)) {
                start = i;
                break;
            }
        double sx, sy;
        if (start >= 0) {
            sx = double(pts[start].x);
            sy = double(pts[start].y);
        } else { // only off-curve points: start at an implied midpoint
            sx = (double(pts[count - 1].x) + double(pts[0].x)) / 2;
            sy = (double(pts[count - 1].y) + double(pts[0].y)) / 2;
            start = count - 1; // walk from point 0 on
        }

        const size_t headerAt = out.size();
        TTPOLYGONHEADER header{};
        header.dwType = TT_POLYGON_TYPE;
        header.pfxStart = scaler.point(sx, sy);
        put(&header, sizeof header);

        std::vector<POINTFX> run;
        WORD runType = 0;
        auto flush = [&]() {
            if (run.empty()) return;
            WORD head[2] = {runType, WORD(run.size())};
            put(head, sizeof head);
            put(run.data(), run.size() * sizeof(POINTFX));
            run.clear();
        };
        // Visit every point after the start once around (all of them when the
        // start is implied), then close back at the start.
        const bool startIsImplied = !on(start);
        const int visits = startIsImplied ? count : count - 1;
        for (int step = 1; step <= visits; ++step) {
            const int i = (start + step) % count;
            const POINTFX p = scaler.point(double(pts[i].x), double(pts[i].y));
            if (on(i)) {
                if (runType == TT_PRIM_QSPLINE) {
                    run.push_back(p);
                    flush();
                    runType = 0;
                } else {
                    if (runType != TT_PRIM_LINE) {
                        flush();
                        runType = TT_PRIM_LINE;
                    }
                    run.push_back(p);
                }
            } else {
                if (runType != TT_PRIM_QSPLINE) {
                    flush();
                    runType = TT_PRIM_QSPLINE;
                }
                run.push_back(p);
            }
        }
        if (runType == TT_PRIM_QSPLINE) run.push_back(header.pfxStart);
        flush();
        const DWORD cb = DWORD(out.size() - headerAt);
        if (cb == sizeof(TTPOLYGONHEADER)) { // nothing but a closing line: drop it
            out.resize(headerAt);
            continue;
        }
        std::memcpy(out.data() + headerAt, &cb, sizeof cb);
    }
    return true;
}

// Pixels per em of a logical font on a face.
double em_of(const LOGFONTA& lf, FT_Face face) {
    if (lf.lfHeight < 0) return -double(lf.lfHeight);
    if (lf.lfHeight == 0) return double(kEnumeratedEmHeight);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double cell = os2 && (os2->usWinAscent + os2->usWinDescent) > 0
                      ? double(os2->usWinAscent) + os2->usWinDescent
                      : double(face->ascender) - face->descender;
    return cell > 0 ? double(lf.lfHeight) * face->units_per_EM / cell : double(lf.lfHeight);
}

} // namespace

extern "C" DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cbBuffer,
                                  LPVOID lpvBuffer, const MAT2* lpmat2) {
    if (lpgm) std::memset(lpgm, 0, sizeof *lpgm);
    DeviceContext* dc = gdi_device_context(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    if (fuFormat != GGO_NATIVE || !lpgm || !lpmat2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    const LOGFONTA& lf = dc->font->logFont;
    if (dc->resolvedStyle == -2 || std::memcmp(&dc->resolvedFor, &lf, sizeof lf) != 0) {
        dc->resolvedFor = lf;
        dc->resolvedStyle = gdi_fonts(dc).Resolve(lf);
    }
    FT_Face face = gdi_fonts(dc).Face(dc->resolvedStyle);
    if (!face) return GDI_ERROR;

    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(uChar));
    if (glyph == 0 && uChar < 0x20) {
        // A control character the font does not map (a line break) is
        // blank: no outline, no advance, rather than the missing-glyph box.
        GLYPHMETRICS blank{};
        blank.gmBlackBoxX = blank.gmBlackBoxY = 1;
        *lpgm = blank;
        return 0;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return GDI_ERROR;

    const double em = em_of(lf, face);
    Scaler scaler{};
    scaler.unitToFixed = em * 65536.0 / face->units_per_EM;
    scaler.m11 = fixed_value(lpmat2->eM11) / 65536.0;
    scaler.m12 = fixed_value(lpmat2->eM12) / 65536.0;
    scaler.m21 = fixed_value(lpmat2->eM21) / 65536.0;
    scaler.m22 = fixed_value(lpmat2->eM22) / 65536.0;
    scaler.identity = scaler.m11 == 1 && scaler.m12 == 0 && scaler.m21 == 0 && scaler.m22 == 1;

    // Metrics in whole device units.
    const double unitToDevice = em / face->units_per_EM;
    const double advance = double(face->glyph->advance.x) * unitToDevice;
    GLYPHMETRICS gm{};
    gm.gmCellIncX = SHORT(std::lround(std::fmax(-32768.0, std::fmin(32767.0, scaler.m11 * advance))));
    gm.gmCellIncY = SHORT(std::lround(std::fmax(-32768.0, std::fmin(32767.0, scaler.m12 * advance))));
    const FT_Outline& outline = face->glyph->outline;
    if (outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const double l = std::floor(box.xMin * unitToDevice), r = std::ceil(box.xMax * unitToDevice);
        const double b = std::floor(box.yMin * unitToDevice), t = std::ceil(box.yMax * unitToDevice);
        gm.gmBlackBoxX = UINT(std::fmax(1.0, r - l));
        gm.gmBlackBoxY = UINT(std::fmax(1.0, t - b));
        gm.gmptGlyphOrigin.x = LONG(l);
        gm.gmptGlyphOrigin.y = LONG(t);
    } else {
        gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    }

    std::vector<unsigned char> native;
    if (!build_native(outline, scaler, native)) return GDI_ERROR;
    *lpgm = gm;
    if (native.empty()) return 0;
    if (cbBuffer == 0 || !lpvBuffer) return DWORD(native.size());
    if (cbBuffer < native.size()) {
        std::memset(lpgm, 0, sizeof *lpgm);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return GDI_ERROR;
    }
    std::memcpy(lpvBuffer, native.data(), native.size());
    return DWORD(native.size());
}
