// The progress of the filter's render as a person sees it: a small window
// with a bar on the X server, and one line on standard error when that is
// a terminal. Its close button, the filter's window's close button or
// Escape stop the render.
#pragma once

#include "win32/win_base.h"

#include <cstdint>

namespace emberline {

// Title of the progress window.
inline constexpr char kProgressTitle[] = "Rendering";

class ProgressDisplay {
public:
    ProgressDisplay() = default;
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay &) = delete;
    ProgressDisplay &operator=(const ProgressDisplay &) = delete;

    // `done` of `total` (the window opens at the first call, the line ends
    // when done reaches total); then the input that came is taken.
    void Show(std::int32_t done, std::int32_t total);
    // Whether the person stopped the render.
    bool Stopped() const { return stopped_; }
    // The window's percentage shown, -1 before the first call.
    int Percent() const { return percent_; }
    void Close();

private:
    void TakeInput();
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    int percent_ = -1;
    bool lineOpen_ = false;
    bool stopped_ = false;
};

} // namespace emberline
