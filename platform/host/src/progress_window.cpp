// The render's progress window and terminal line.
#include "progress_window.h"

#include "win32/win32.h"
#include "win32/win_display.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace emberline {
namespace {

constexpr char kClass[] = "EmberlineProgress";
// The key and mouse messages, first to last.
constexpr UINT kKeysFrom = WM_KEYDOWN, kKeysTo = WM_SYSCHAR + 1;
constexpr UINT kMouseFrom = WM_MOUSEMOVE, kMouseTo = WM_MBUTTONDBLCLK;
constexpr int kWidth = 360, kHeight = 82, kMargin = 12, kBarHeight = 16, kLineHeight = 16;
constexpr char kEllipsis[] = "...";

ProgressDisplay *gShown = nullptr; // the display whose window is open

// `text` cut at the end, with an ellipsis, to `width` pixels of the dc's font.
std::string FitWidth(HDC dc, const std::string &text, int width) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    if (size.cx <= width)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        const std::string shown = cut + kEllipsis;
        GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
        if (size.cx <= width)
            return shown;
    }
    return kEllipsis;
}

// Columns of the terminal on standard error (80 when it does not say).
std::size_t TerminalColumns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// Asks the person, in a question owned by `owner`, whether to quit as the
// filter's window asks when its close button is pressed; true for Yes.
bool ConfirmQuit(HWND owner) {
    return MessageBoxA(owner, "Are you sure you want to quit Quintara 3D EmberlineFilter?", "Emberline Alert",
                       MB_YESNO | MB_TASKMODAL | MB_ICONEXCLAMATION) == IDYES;
}

} // namespace

LRESULT ProgressDisplay::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (gShown)
            gShown->stopped_ = true;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &client, face);
        DeleteObject(face);
        const int percent = gShown ? gShown->percent_ : 0;
        const std::string text =
            gShown && gShown->stopped_ ? "Stopping..." : "Rendering: " + std::to_string(percent) + "%";
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT line{kMargin, 6, client.right - kMargin, 6 + kLineHeight};
        DrawTextA(dc, text.c_str(), int(text.size()), &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        if (gShown && !gShown->note_.empty()) {
            const std::string note = FitWidth(dc, gShown->note_, int(line.right - line.left));
            line.top += kLineHeight + 4;
            line.bottom += kLineHeight + 4;
            DrawTextA(dc, note.c_str(), int(note.size()), &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        RECT bar{kMargin, client.bottom - kMargin - kBarHeight, client.right - kMargin, client.bottom - kMargin};
        HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &bar, frame);
        DeleteObject(frame);
        RECT inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
        HBRUSH empty = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &inside, empty);
        DeleteObject(empty);
        inside.right = inside.left + (inside.right - inside.left) * percent / 100;
        HBRUSH full = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &inside, full);
        DeleteObject(full);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ProgressDisplay::~ProgressDisplay() {
    Close();
}

void ProgressDisplay::Show(std::int32_t done, std::int32_t total) {
    const int percent = total > 0 ? int(std::int64_t(std::max(0, done)) * 100 / total) : 100;
    const bool changed = percent != percent_;
    percent_ = std::min(percent, 100);
    if (!window_ && W32DisplayIsVisible()) {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSEXA wc{};
        if (!GetClassInfoExA(instance, kClass, &wc)) {
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Procedure;
            wc.hInstance = instance;
            wc.lpszClassName = kClass;
            RegisterClassExA(&wc);
        }
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        RECT outer{0, 0, kWidth, kHeight};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        gShown = this;
        // Owned by the window the person rendered from (the filter's), so
        // that it stays over it as its dialogs do.
        window_ = CreateWindowExA(0, kClass, kProgressTitle, style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, GetActiveWindow(),
                                  nullptr, instance, nullptr);
        if (window_)
            ShowWindow(window_, SW_SHOW);
    }
    if (changed) {
        Redraw();
        WriteLine();
    }
    TakeInput();
    if (done >= total)
        Close(); // the render is over: what follows is the host's
}

void ProgressDisplay::Note(const std::string &line) {
    if (line == note_)
        return;
    note_ = line;
    if (percent_ < 0)
        return; // shown when the progress is
    Redraw();
    WriteLine();
    TakeInput();
}

void ProgressDisplay::Redraw() {
    if (!window_)
        return;
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
}

// The terminal's progress line: the percentage and the status line, cut to
// the terminal's width and written over the line shown before (blanks
// cover what was longer); it ends at 100%.
void ProgressDisplay::WriteLine() {
    if (!isatty(STDERR_FILENO))
        return;
    char percent[32];
    std::snprintf(percent, sizeof percent, "emberline: rendering %3d%%", percent_);
    std::string text = percent;
    if (!note_.empty())
        text += "  " + note_;
    const std::size_t columns = TerminalColumns() - 1; // the cursor keeps off the last column
    if (text.size() > columns)
        text = text.substr(0, columns > 3 ? columns - 3 : 0) + kEllipsis;
    const std::size_t shown = text.size();
    if (shown < lineWritten_)
        text.append(lineWritten_ - shown, ' ');
    std::fprintf(stderr, "\r%s", text.c_str());
    lineWritten_ = shown;
    lineOpen_ = true;
    if (percent_ >= 100) {
        std::fputc('\n', stderr);
        lineOpen_ = false;
        lineWritten_ = 0;
    }
    std::fflush(stderr);
}

// The input that came while the filter works: a close button or Escape
// stops the render; clicks and other keys wait for no one and are dropped.
void ProgressDisplay::TakeInput() {
    if (!W32DisplayIsVisible())
        return;
    W32DisplayPump(0);
    MSG msg;
    while (!stopped_ && PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // The progress window's close button stops the render; another
        // window's (the filter's) asks first, as it does when no render runs.
        const bool stop = !msg.hwnd || msg.hwnd == window_ || ConfirmQuit(msg.hwnd);
        stopped_ = stopped_ || stop; // a close of the progress window while the question was up
    }
    while (PeekMessageA(&msg, nullptr, kKeysFrom, kKeysTo, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            stopped_ = true;
    }
    while (PeekMessageA(&msg, nullptr, kMouseFrom, kMouseTo, PM_REMOVE))
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
    if (stopped_)
        Redraw();
    W32DisplayPump(0);
}

void ProgressDisplay::Close() {
    if (lineOpen_) {
        std::fputc('\n', stderr);
        lineOpen_ = false;
    }
    lineWritten_ = 0;
    note_.clear();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (gShown == this)
        gShown = nullptr;
}

} // namespace emberline
