// The font manager stand-in: start, end of use and font enumeration.
#include "atm/atm.h"
#include "manager_state.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace atm {

ManagerState &manager_state() {
    static ManagerState state;
    return state;
}

bool manager_start(ManagerState &state) {
    if (state.library)
        return true;
    // fontconfig starts when its configuration loads; each listing loads it
    // again, so that it sees the configuration of the moment.
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return false;
    FcConfigDestroy(config);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    state.library = library;
    return true;
}

} // namespace atm

using namespace atm;

extern "C" int ATMProperlyLoaded(void) {
    ManagerState &state = manager_state();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    return manager_start(state) ? 1 : 0;
}

extern "C" int ATMFinish(void) {
    ManagerState &state = manager_state();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    state.catalogue.Clear();
    if (state.library)
        FT_Done_FreeType(state.library);
    state.library = nullptr;
    return ATM_NOERR;
}

extern "C" int ATMEnumFontsA(ATMEnumFontsProc callback, void *context) {
    if (!callback)
        return ATM_BAD_ARGUMENT;
    ManagerState &state = manager_state();
    std::lock_guard<std::recursive_mutex> hold(state.lock);
    if (!manager_start(state) || !state.catalogue.Scan(state.library))
        return ATM_ENUM_FAILED;
    // A copy, so that a callback that asks for outlines (and so may rescan)
    // cannot pull the list from under the loop.
    const std::vector<Type1Face> faces = state.catalogue.Faces();
    for (const Type1Face &f : faces) {
        LOGFONTA font{};
        font.lfHeight = -1;
        font.lfWeight = f.weight;
        font.lfItalic = f.italic ? 1 : 0;
        font.lfCharSet = ANSI_CHARSET;
        font.lfOutPrecision = OUT_STROKE_PRECIS;
        font.lfClipPrecision = CLIP_STROKE_PRECIS;
        font.lfQuality = DRAFT_QUALITY;
        font.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
        std::memcpy(font.lfFaceName, f.name.c_str(), f.name.size() + 1);
        if (callback(&font, f.name.c_str(), ATM_FLAG_TYPE1, context) == 0)
            break;
    }
    return ATM_NOERR;
}
