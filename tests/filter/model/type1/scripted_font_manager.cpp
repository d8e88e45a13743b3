// The scripted Type 1 font manager (see scripted_font_manager.h). Built twice:
// with and without the wide outline entry (SCRIPTED_NO_WIDE_OUTLINE).
#include "scripted_font_manager.h"

#include <cstring>

#include "win32/win_gdi_objects.h"

// Stands in for the font manager: the entry points answer from one global script, which a test
// fetches through ScriptedFontManagerScript and fills in. Enumeration hands the script's fonts to
// a callback. Both outline entries go through Play, which records what it was given and then
// replays the scripted events. Finish and outline calls are counted as well, so a test can check
// how often the manager was reached.
#define SCRIPTED_API extern "C" __attribute__((visibility("default")))

namespace {

// Callers get the address of this object, so their pointer is good only while the library stays
// loaded.
ScriptedScript gScript{};

struct Point {
    std::int32_t x, y;
};
using MoveFn = int (*)(const Point*, void*);
using CurveFn = int (*)(const Point*, const Point*, const Point*, void*);
using CloseFn = int (*)(void*);
using EnumFn = int (*)(const LOGFONTA*, const char*, std::uint32_t, void*);

// Calls one callback per event, in script order, and gives up with -1 as soon as one answers 0;
// the scripted result is then not used. A script without events calls nothing and answers its
// result at once.
int Play(ScriptedOutline& outline, HDC hdc, std::uint16_t character, const std::int32_t* matrix,
         MoveFn moveTo, MoveFn lineTo, CurveFn curveTo, CloseFn closePath, void* context) {
    ++outline.calls;
    gScript.character = character;
    std::memcpy(gScript.matrix, matrix, sizeof gScript.matrix);
    // Cleared first, so that a context without a font leaves zeros here and not the font of an
    // earlier call.
    std::memset(&gScript.selectedFont, 0, sizeof gScript.selectedFont);
    if (HGDIOBJ font = GetCurrentObject(hdc, OBJ_FONT))
        GetObjectA(font, sizeof gScript.selectedFont, &gScript.selectedFont);
    for (int i = 0; i < outline.count; ++i) {
        const ScriptedEvent& e = outline.events[i];
        const Point p[3] = {{e.x[0], e.y[0]}, {e.x[1], e.y[1]}, {e.x[2], e.y[2]}};
        int go = 1;
        switch (e.op) {
        case 'm':
            go = moveTo(&p[0], context);
            break;
        case 'l':
            go = lineTo(&p[0], context);
            break;
        case 'c':
            go = curveTo(&p[0], &p[1], &p[2], context);
            break;
        case 'h':
            // A curve without an end reaches the callback as a null third point.
            go = curveTo(&p[0], &p[1], nullptr, context);
            break;
        case 'z':
            go = closePath(context);
            break;
        default:
            break;
        }
        if (!go) return -1;
    }
    return outline.result;
}

} // namespace

SCRIPTED_API ScriptedScript* ScriptedFontManagerScript() {
    return &gScript;
}

SCRIPTED_API int ATMProperlyLoaded() {
    return gScript.properlyLoaded;
}

SCRIPTED_API int ATMFinish() {
    ++gScript.finishCalls;
    return gScript.finishAnswer;
}

SCRIPTED_API int ATMEnumFontsA(EnumFn callback, void* context) {
    for (int i = 0; i < gScript.fontCount; ++i) {
        LOGFONTA font{};
        font.lfHeight = -1;
        font.lfWeight = 400;
        std::memcpy(font.lfFaceName, gScript.fonts[i].face, sizeof font.lfFaceName);
        // A callback that answers 0 ends the list early, but the call still answers enumResult.
        if (!callback(&font, gScript.fonts[i].face, gScript.fonts[i].flags, context)) break;
    }
    return gScript.enumResult;
}

SCRIPTED_API int ATMGetOutlineA(HDC hdc, std::uint16_t character, const std::int32_t* matrix,
                                MoveFn moveTo, MoveFn lineTo, CurveFn curveTo, CloseFn closePath,
                                void* context) {
    return Play(gScript.outlineA, hdc, character, matrix, moveTo, lineTo, curveTo, closePath,
                context);
}

#ifndef SCRIPTED_NO_WIDE_OUTLINE
SCRIPTED_API int ATMGetOutlineW(HDC hdc, std::uint16_t character, const std::int32_t* matrix,
                                MoveFn moveTo, MoveFn lineTo, CurveFn curveTo, CloseFn closePath,
                                void* context) {
    return Play(gScript.outlineW, hdc, character, matrix, moveTo, lineTo, curveTo, closePath,
                context);
}
#endif
