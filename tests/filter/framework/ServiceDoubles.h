// Doubles of the application's services for the framework's tests: the
// compositing follows the documented formula, the open-file dialog answers
// from a queue and counts its calls, and the switch and instance are plain
// variables the tests set.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "framework/ApplicationServices.h"

struct OpenFileDialogDouble {
    // Answers front first; an empty queue or a nullopt cancels.
    std::deque<std::optional<std::string>> answers;
    int calls = 0;
    HWND lastOwner = reinterpret_cast<HWND>(1);
    std::string lastFilter;
};

extern OpenFileDialogDouble gOpenFileDialog;
