// The progress of the filter's render as a person sees it: a small window
// with a bar on the X server, and one line on standard error when that is
// a terminal; each shows the status line the filter gives with it (a
// renderer's routine note). Its close button or Escape stop the render; the
// filter's window's close button asks first whether to quit, Yes stopping it.
#pragma once

#include "win32/win_base.h"

#include <cstdint>
#include <string>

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
    // The status line shown under the percentage until the next one or the
    // render's end (shown at once when the window or line is open).
    void Note(const std::string &line);
    // Whether the person stopped the render.
    bool Stopped() const { return stopped_; }
    // The window's percentage shown, -1 before the first call.
    int Percent() const { return percent_; }
    void Close();

private:
    void Redraw();
    void WriteLine();
    void TakeInput();
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    int percent_ = -1;
    std::string note_;
    std::size_t lineWritten_ = 0; // characters of the terminal line shown
    bool lineOpen_ = false;
    bool stopped_ = false;
};

} // namespace emberline
