// A test fixture that binds a scripted font manager in place of the real one
// and hands the test its script. The fixture holds the library loaded of its
// own, so the script outlives binding and finishing within one test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "model/fonts/FontManagerBinding.h"
#include "scripted_font_manager.h"

class ScriptedFontManager : public ::testing::Test {
protected:
    // Loads the library at that path; the script starts available, with no
    // fonts and outlines that answer 0 without events.
    void Load(const char* path) {
        FinishFontManager();
        if (fLibrary) FreeLibrary(fLibrary);
        fLibrary = LoadLibraryA(path);
        ASSERT_NE(fLibrary, nullptr) << path;
        auto entry = reinterpret_cast<ScriptedScriptFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(fLibrary, kScriptedScriptEntry)));
        ASSERT_NE(entry, nullptr);
        fScript = entry();
        std::memset(fScript, 0, sizeof *fScript);
        fScript->properlyLoaded = 1;
        fPath = path;
    }
    bool Bind() { return BindFontManagerFrom(fPath); }
    void AddFont(const char* face, std::uint32_t flags) {
        ScriptedFont& f = fScript->fonts[fScript->fontCount++];
        std::strncpy(f.face, face, sizeof f.face - 1);
        f.flags = flags;
    }
    static void Add(ScriptedOutline& o, ScriptedEvent e) { o.events[o.count++] = e; }

    void SetUp() override { Load(SCRIPTED_FONT_MANAGER); }
    void TearDown() override {
        FinishFontManager();
        if (fLibrary) FreeLibrary(fLibrary);
    }

    HMODULE fLibrary = nullptr;
    ScriptedScript* fScript = nullptr;
    const char* fPath = nullptr;
};

// Outline events.
inline ScriptedEvent Move(std::int32_t x, std::int32_t y) {
    return {'m', {x, 0, 0}, {y, 0, 0}};
}
inline ScriptedEvent Line(std::int32_t x, std::int32_t y) {
    return {'l', {x, 0, 0}, {y, 0, 0}};
}
inline ScriptedEvent Curve(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           std::int32_t x3, std::int32_t y3) {
    return {'c', {x1, x2, x3}, {y1, y2, y3}};
}
inline ScriptedEvent CurveWithoutEnd(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                     std::int32_t y2) {
    return {'h', {x1, x2, 0}, {y1, y2, 0}};
}
inline ScriptedEvent Close() {
    return {'z', {0, 0, 0}, {0, 0, 0}};
}
