// The font manager stand-in: glyph outlines.
//
// FreeType's unscaled, unhinted outline is walked contour by contour. A
// contour's move to is held back until its first segment, so a contour of
// one point sends nothing; the line FreeType adds to close a contour back to
// its start is held back too and dropped, as close path draws it. Quadratic
// pieces (not found in Type 1 fonts) are sent as the equal cubics. A glyph
// whose points do not fit 16.16 at the asked size is refused (bad glyph).
#include "atm/atm.h"
#include "manager_state.h"
#include "win32/win_gdi_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>

namespace {

struct Walk {
    // Font units to 16.16 before the matrix.
    double scale;
    const ATMFixedMatrix *matrix;
    ATMMoveToProc moveTo;
    ATMLineToProc lineTo;
    ATMCurveToProc curveTo;
    ATMClosePathProc closePath;
    void *context;

    bool open = false;     // a contour has begun
    bool moveSent = false; // its move to went out
    bool lineHeld = false; // a line to is held back
    FT_Vector start{}, current{}, held{};
    bool cancelled = false;

    ATMFixedPoint Map(double x, double y) const {
        const double fx = x * scale, fy = y * scale;
        const double a = matrix->a / 65536.0, b = matrix->b / 65536.0;
        const double c = matrix->c / 65536.0, d = matrix->d / 65536.0;
        return {static_cast<int32_t>(std::lround(a * fx + c * fy + matrix->tx)),
                static_cast<int32_t>(std::lround(b * fx + d * fy + matrix->ty))};
    }
    ATMFixedPoint Map(const FT_Vector &v) const { return Map(double(v.x), double(v.y)); }

    // Whether every point of the outline maps into the 16.16 range: the
    // mapping is affine, so the corners of the control box, which holds
    // every point and every control point, bound it.
    bool FitsFixed(const FT_Outline &outline) const {
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const double a = matrix->a / 65536.0, b = matrix->b / 65536.0;
        const double c = matrix->c / 65536.0, d = matrix->d / 65536.0;
        const double limit = 2147483647.0 - 1.0;
        for (const FT_Pos x : {box.xMin, box.xMax})
            for (const FT_Pos y : {box.yMin, box.yMax}) {
                const double fx = double(x) * scale, fy = double(y) * scale;
                const double mx = a * fx + c * fy + matrix->tx, my = b * fx + d * fy + matrix->ty;
                if (!(std::fabs(mx) <= limit) || !(std::fabs(my) <= limit))
                    return false;
            }
        return true;
    }

    bool Go(int answer) {
        if (answer == 0)
            cancelled = true;
        return !cancelled;
    }
    bool SendMove() {
        if (moveSent)
            return true;
        moveSent = true;
        const ATMFixedPoint p = Map(start);
        return Go(moveTo(&p, context));
    }
    bool SendHeldLine() {
        if (!lineHeld)
            return true;
        lineHeld = false;
        const ATMFixedPoint p = Map(held);
        return SendMove() && Go(lineTo(&p, context));
    }
    // Ends the open contour: a held line back to the start is dropped.
    bool EndContour() {
        if (!open)
            return true;
        open = false;
        if (lineHeld && held.x == start.x && held.y == start.y)
            lineHeld = false;
        if (!SendHeldLine())
            return false;
        if (!moveSent)
            return true; // a lone point
        moveSent = false;
        return Go(closePath(context));
    }
};

int OnMove(const FT_Vector *to, void *user) {
    auto *w = static_cast<Walk *>(user);
    if (!w->EndContour())
        return 1;
    w->open = true;
    w->start = w->current = *to;
    return 0;
}

int OnLine(const FT_Vector *to, void *user) {
    auto *w = static_cast<Walk *>(user);
    if (!w->SendHeldLine())
        return 1;
    w->lineHeld = true;
    w->held = w->current = *to;
    return 0;
}

int SendCubic(Walk *w, double x1, double y1, double x2, double y2, const FT_Vector &to) {
    if (!w->SendHeldLine() || !w->SendMove())
        return 1;
    const ATMFixedPoint c1 = w->Map(x1, y1), c2 = w->Map(x2, y2), end = w->Map(to);
    w->current = to;
    return w->Go(w->curveTo(&c1, &c2, &end, w->context)) ? 0 : 1;
}

int OnCubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
    return SendCubic(static_cast<Walk *>(user), double(c1->x), double(c1->y), double(c2->x), double(c2->y), *to);
}

int OnConic(const FT_Vector *control, const FT_Vector *to, void *user) {
    auto *w = static_cast<Walk *>(user);
    const double px = double(w->current.x), py = double(w->current.y);
    const double qx = double(control->x), qy = double(control->y);
    return SendCubic(w, px + 2.0 / 3.0 * (qx - px), py + 2.0 / 3.0 * (qy - py),
                     double(to->x) + 2.0 / 3.0 * (qx - double(to->x)), double(to->y) + 2.0 / 3.0 * (qy - double(to->y)),
                     *to);
}

int GetOutline(HDC hdc, uint16_t character, const ATMFixedMatrix *matrix, ATMMoveToProc moveTo, ATMLineToProc lineTo,
               ATMCurveToProc curveTo, ATMClosePathProc closePath, void *context) {
    if (!matrix || !moveTo || !lineTo || !curveTo || !closePath)
        return ATM_BAD_ARGUMENT;
    LOGFONTA font{};
    HGDIOBJ selected = GetCurrentObject(hdc, OBJ_FONT);
    if (!selected || GetObjectA(selected, sizeof font, &font) != sizeof font)
        return ATM_NO_FONT;
    const std::string name(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));

    atm::ManagerState &state = atm::manager_state();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (!atm::manager_start(state))
        return ATM_NOT_STARTED;
    if (!state.catalogue.IsScanned() && !state.catalogue.Scan(state.library))
        return ATM_NO_FONT;
    const atm::Type1Face *f = state.catalogue.Find(name);
    if (!f)
        return ATM_NO_FONT;
    const FT_UInt glyph = FT_Get_Char_Index(f->face, character);
    if (glyph == 0)
        return ATM_NO_GLYPH;
    if (FT_Load_Glyph(f->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return ATM_BAD_GLYPH;

    const double emHeight = font.lfHeight == 0 ? 1.0 : std::fabs(double(font.lfHeight));
    Walk walk{65536.0 * emHeight / f->face->units_per_EM, matrix, moveTo, lineTo, curveTo, closePath, context};
    const FT_Outline_Funcs funcs{OnMove, OnLine, OnConic, OnCubic, 0, 0};
    // The outline is copied: a callback may call back in and load another
    // glyph into the same slot.
    FT_Outline outline{};
    if (FT_Outline_New(state.library, f->face->glyph->outline.n_points, f->face->glyph->outline.n_contours, &outline) !=
        0)
        return ATM_BAD_GLYPH;
    FT_Outline_Copy(&f->face->glyph->outline, &outline);
    if (!walk.FitsFixed(outline)) {
        // Coordinates beyond what 16.16 holds would wrap: the glyph is
        // refused before anything is sent.
        FT_Outline_Done(state.library, &outline);
        return ATM_BAD_GLYPH;
    }
    const FT_Error error = FT_Outline_Decompose(&outline, &funcs, &walk);
    FT_Outline_Done(state.library, &outline);
    if (walk.cancelled)
        return ATM_CANCELLED;
    if (error != 0)
        return ATM_BAD_GLYPH;
    if (!walk.EndContour())
        return ATM_CANCELLED;
    return ATM_NOERR;
}

} // namespace

extern "C" int ATMGetOutlineA(HDC hdc, uint16_t character, const ATMFixedMatrix *matrix, ATMMoveToProc moveTo,
                              ATMLineToProc lineTo, ATMCurveToProc curveTo, ATMClosePathProc closePath, void *context) {
    return GetOutline(hdc, character, matrix, moveTo, lineTo, curveTo, closePath, context);
}

extern "C" int ATMGetOutlineW(HDC hdc, uint16_t character, const ATMFixedMatrix *matrix, ATMMoveToProc moveTo,
                              ATMLineToProc lineTo, ATMCurveToProc curveTo, ATMClosePathProc closePath, void *context) {
    return GetOutline(hdc, character, matrix, moveTo, lineTo, curveTo, closePath, context);
}
