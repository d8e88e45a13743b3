#include "model/fonts/FontManagerBinding.h"

namespace {

// The binding's state. Nothing can be bound on this platform yet, so the
// entry points stay unresolved and bound stays false.
struct Binding {
    bool bound = false;
};

Binding gBinding;

// What an unresolved entry point answers: -6 while unbound, -5 while bound.
std::int32_t MissingEntry() { return gBinding.bound ? kFontManagerNoEntry : kFontManagerUnbound; }

} // namespace

bool BindFontManager() {
    if (gBinding.bound) return true;
    // No font manager library is installed beside the filter: finish what
    // was not bound and report the manager as unavailable.
    FinishFontManager();
    return false;
}

std::int32_t FinishFontManager() {
    gBinding.bound = false;
    return kFontManagerUnbound;
}

std::int32_t FontManagerEnumFonts(std::uint32_t, FontManagerEnumProc, void*) { return MissingEntry(); }

std::int32_t FontManagerGetOutline(HDC, std::uint16_t, const std::int32_t[6], FontManagerMoveProc,
                                   FontManagerLineProc, FontManagerCurveProc, FontManagerCloseProc, void*) {
    return MissingEntry();
}

std::int32_t FontManagerGetOutlineW(HDC, std::uint16_t, const std::int32_t[6], FontManagerMoveProc,
                                    FontManagerLineProc, FontManagerCurveProc, FontManagerCloseProc, void*) {
    return MissingEntry();
}
