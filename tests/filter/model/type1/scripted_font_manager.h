// A scripted Type 1 font manager: a small library with the font manager's
// entry points whose answers a test writes into its script. It reports the
// fonts of the script and plays the outline events of the script for every
// character, one script for the outline call and one for the wide one.
#pragma once

#include <cstdint>

#include "win32/win_gdi_text.h"

struct ScriptedEvent {
    char op; // 'm' move to, 'l' line to, 'c' curve to, 'h' curve to without end, 'z' close path
    std::int32_t x[3];
    std::int32_t y[3];
};

struct ScriptedFont {
    char face[32];
    std::uint32_t flags;
};

struct ScriptedOutline {
    int count;
    ScriptedEvent events[32];
    int result; // answered after the events
    int calls;
};

struct ScriptedScript {
    int properlyLoaded; // the answer to the availability question
    int finishAnswer;
    int finishCalls;
    int fontCount;
    ScriptedFont fonts[8];
    int enumResult;
    ScriptedOutline outlineA, outlineW;
    // What the last outline call saw.
    LOGFONTA selectedFont;
    std::uint16_t character;
    std::int32_t matrix[6];
};

// The name under which a test finds the script.
inline constexpr const char* kScriptedScriptEntry = "ScriptedFontManagerScript";
using ScriptedScriptFn = ScriptedScript* (*)();
