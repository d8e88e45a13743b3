/*
 * Loads the font manager library, keeps its entry points in one process-wide table, and forwards
 * each service to the matching slot. BindFontManagerFrom fills the table and then asks the library
 * whether it started; only a non-zero answer sets the bound flag. A failed attempt is undone by
 * FinishFontManager, the same function that ends normal use. Services may be called at any time,
 * since they test their slot first and answer an error code when it is empty.
 */
#include "model/fonts/FontManagerBinding.h"

#include <string>

#include "model/fonts/FontManagerLocation.h"

namespace {

// Every entry point resolved on the 32-bit path, in this order. Only the
// first two, the enumeration and the two outline entries are called.
constexpr const char* kEntryNames[] = {
    "ATMProperlyLoaded",  "ATMFinish",          "ATMAddFontA",           "ATMBBoxBaseXYShowTextA",
    "ATMBeginFontChange", "ATMForceFontChange", "ATMEndFontChange",      "ATMEnumFontsA",
    "ATMEnumMMFontsA",    "ATMFontAvailableA",  "ATMFontSelected",       "ATMFontStatusA",
    "ATMGetBuildStrA",    "ATMGetFontBBox",     "ATMGetFontPathsA",      "ATMGetMenuNameA",
    "ATMGetOutlineA",     "ATMGetOutlineW",     "ATMGetPostScriptNameA", "ATMGetVersion",
    "ATMGetVersionExA",   "ATMMakePFMA",        "ATMMakePSSA",           "ATMRemoveFontA",
    "ATMSelectObject",    "ATMSetFlags",        "ATMXYShowTextA",
};
constexpr int kEntryCount = sizeof kEntryNames / sizeof kEntryNames[0];
// The Entry values below are positions in kEntryNames. This check catches an added or removed name
// but not a changed order, which would make a slot be called through the wrong function type.
static_assert(kEntryCount == 27);

enum Entry {
    kProperlyLoaded = 0,
    kFinish = 1,
    kEnumFonts = 7,
    kGetOutlineA = 16,
    kGetOutlineW = 17
};

using ProperlyLoadedFn = int (*)();
using FinishFn = int (*)();
using EnumFontsFn = int (*)(FontManagerEnumProc, void*);
using GetOutlineFn = int (*)(HDC, std::uint16_t, const std::int32_t*, FontManagerMoveProc,
                             FontManagerLineProc, FontManagerCurveProc, FontManagerCloseProc,
                             void*);

struct Binding {
    bool bound = false;
    bool sixteenBit = false; // the Windows 95 family: not a target here
    HMODULE library = nullptr;
    // The pointers lead into the loaded library, so they may be used only while it stays loaded.
    FARPROC entries[kEntryCount] = {};
};

Binding gBinding;

// What an unresolved entry point answers: -6 while unbound, -5 while bound.
std::int32_t MissingEntry() { return gBinding.bound ? kFontManagerNoEntry : kFontManagerUnbound; }

// An entry point as its own type; the cast goes through the generic function
// pointer type, which converts to any other.
template <typename Fn>
Fn EntryAs(Entry e) {
    // The result has to be tested before the call, because a name the library does not export
    // leaves its slot null.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(gBinding.entries[e]));
}

std::int32_t GetOutlineThrough(Entry e, HDC context, std::uint16_t character,
                               const std::int32_t matrix[6], FontManagerMoveProc moveTo,
                               FontManagerLineProc lineTo, FontManagerCurveProc curveTo,
                               FontManagerCloseProc closePath, void* data) {
    if (gBinding.sixteenBit) return kFontManagerNoEntry;
    auto fn = EntryAs<GetOutlineFn>(e);
    if (!fn) return MissingEntry();
    return fn(context, character, matrix, moveTo, lineTo, curveTo, closePath, data);
}

} // namespace

bool BindFontManager() {
    if (gBinding.bound) return true;
    const std::string path = FontManagerLibraryPath();
    return BindFontManagerFrom(path.empty() ? nullptr : path.c_str());
}

bool BindFontManagerFrom(const char* libraryPath) {
    // While a binding stands, the path is ignored; changing libraries takes a call to
    // FinishFontManager first.
    if (gBinding.bound) return true;
    OSVERSIONINFOA version{};
    // GetVersionExA reads the size to learn which structure it was given, so it must be set before
    // the call.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return false;
    gBinding.sixteenBit = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    bool available = false;
    // The 16-bit font manager of the Windows 95 family does not exist on
    // this platform: that path answers as a missing font manager.
    if (!gBinding.sixteenBit && libraryPath) {
        gBinding.library = LoadLibraryA(libraryPath);
        if (gBinding.library) {
            // A missing name does not fail the binding here; of all the entries, only the first is
            // required for it to succeed.
            for (int i = 0; i < kEntryCount; ++i)
                gBinding.entries[i] = GetProcAddress(gBinding.library, kEntryNames[i]);
            auto properlyLoaded = EntryAs<ProperlyLoadedFn>(kProperlyLoaded);
            available = properlyLoaded && properlyLoaded() != 0;
        }
    }
    if (available) {
        gBinding.bound = true;
        return true;
    }
    // Also reached with the library loaded but not started: its finish entry, if exported, is
    // still called before the library is released.
    FinishFontManager();
    return false;
}

// The order matters: the finish entry runs while the library is loaded, and the slots are cleared
// so that nothing can call into it after FreeLibrary. Uses are not counted, so one call ends the
// binding for everyone. A second call finds no finish entry and answers -6.
std::int32_t FinishFontManager() {
    auto finish = EntryAs<FinishFn>(kFinish);
    const std::int32_t answer = finish ? finish() : kFontManagerUnbound;
    for (FARPROC& entry : gBinding.entries) entry = nullptr;
    if (gBinding.library) FreeLibrary(gBinding.library);
    gBinding.library = nullptr;
    gBinding.bound = false;
    return answer;
}

// The flags argument is not used: the callback gets each font's own flags and has to do the
// filtering.
std::int32_t FontManagerEnumFonts(std::uint32_t, FontManagerEnumProc callback, void* context) {
    auto fn = EntryAs<EnumFontsFn>(kEnumFonts);
    if (!fn) return MissingEntry();
    return fn(callback, context);
}

std::int32_t FontManagerGetOutline(HDC context, std::uint16_t character,
                                   const std::int32_t matrix[6], FontManagerMoveProc moveTo,
                                   FontManagerLineProc lineTo, FontManagerCurveProc curveTo,
                                   FontManagerCloseProc closePath, void* data) {
    return GetOutlineThrough(kGetOutlineA, context, character, matrix, moveTo, lineTo, curveTo,
                             closePath, data);
}

std::int32_t FontManagerGetOutlineW(HDC context, std::uint16_t character,
                                    const std::int32_t matrix[6], FontManagerMoveProc moveTo,
                                    FontManagerLineProc lineTo, FontManagerCurveProc curveTo,
                                    FontManagerCloseProc closePath, void* data) {
    return GetOutlineThrough(kGetOutlineW, context, character, matrix, moveTo, lineTo, curveTo,
                             closePath, data);
}
