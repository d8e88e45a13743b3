// The test double of the application's colour picker: it records each request
// and answers with the colour and result a test sets.
#pragma once

#include <string>

#include "framework/VColorPicker.h"

struct ColorPickerDouble {
    static inline int requests = 0;
    static inline std::string prompt;
    static inline VColorPicker16 shown{};
    // What the user does: pick this colour (true) or cancel (false).
    static inline bool picks = true;
    static inline VColorPicker16 answer{};

    static void Reset() {
        requests = 0;
        prompt.clear();
        shown = {};
        picks = true;
        answer = {};
    }
};
