// The help window (dialog 155, modeless): the help page, taller than the
// window, scrolled inside it by its scroll bars, the wheel and the keys
// (arrows, Page Up, Page Down, Home, End) down to the end of its text and
// no further. A bar along the window's bottom holds Close beside the page,
// never over it; the page shows above the bar, and Page Up and Page Down
// move it by what shows. The window is at most the page's text, the bar and
// the frame, and at least 200 x 200 pixels; Close (and Escape) closes it.
// Its creation parameter is the variable that holds its handle, cleared
// when it closes.
#include "app/resources/HelpPage.h"
#include "app/resources/ResourceIds.h"
#include "app/window/DialogControls.h"
#include "app/window/Panels.h"

#include <algorithm>

namespace {

constexpr int kLine = 5;
constexpr int kWheelStep = 50; // a notch of the wheel
constexpr int kSmallest = 200;
constexpr int kCloseMargin = 6;

struct HelpState {
    HWND* handle = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    int pageHeight = 0; // down to the margin below the text's last line
};

HelpState gHelp;

SIZE PictureSize(HWND window) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, ctl::kHelpPicture), &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The height of the bar that holds Close: the button and its margins.
int BarHeight(HWND window) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, IDCANCEL), &rect);
    return (rect.bottom - rect.top) + 2 * kCloseMargin;
}

// How far down the page's text reaches, laid out at the picture's width:
// the scroll range and the tallest window.
int PageHeight(SIZE picture) {
    const int text = HelpPageHeight(picture.cx);
    return text > 0 ? std::min(text, static_cast<int>(picture.cy)) : static_cast<int>(picture.cy);
}

// The bar keeps to the client area's bottom, across it, and Close to the
// bar's right, whatever the scroll.
void PlaceClose(HWND window) {
    HWND close = GetDlgItem(window, IDCANCEL);
    RECT client{}, rect{};
    GetClientRect(window, &client);
    GetWindowRect(close, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int bar = BarHeight(window);
    if (HWND strip = GetDlgItem(window, ctl::kHelpCloseBar))
        SetWindowPos(strip, nullptr, 0, client.bottom - bar, client.right, bar,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(close, nullptr, client.right - width - kCloseMargin,
                 client.bottom - height - kCloseMargin, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnSize(HWND window, int clientWidth, int clientHeight);

void Setup(HWND window, LPARAM parameter) {
    gHelp.handle = reinterpret_cast<HWND*>(parameter);
    gHelp.pageHeight = PageHeight(PictureSize(window));
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    gHelp.frameWidth = (frame.right - frame.left) - client.right;
    gHelp.frameHeight = (frame.bottom - frame.top) - client.bottom;
    const int width = PictureSize(window).cx + gHelp.frameWidth;
    const int height = std::min(static_cast<int>(frame.bottom - frame.top),
                                gHelp.pageHeight + BarHeight(window) + gHelp.frameHeight);
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER);
    GetClientRect(window, &client);
    OnSize(window, client.right, client.bottom); // the ranges as the page's height gives them
    ShowWindow(window, SW_SHOW);
}

// Keeps the dragged edge within the page's size (its text), the bar and
// the frame, and at least the smallest size.
void Constrain(HWND window, WPARAM edge, RECT& rect) {
    const SIZE picture = PictureSize(window);
    const int maxWidth = picture.cx + gHelp.frameWidth,
              maxHeight = gHelp.pageHeight + BarHeight(window) + gHelp.frameHeight;
    const int width = std::clamp(static_cast<int>(rect.right - rect.left), kSmallest,
                                 std::max(kSmallest, maxWidth));
    const int height = std::clamp(static_cast<int>(rect.bottom - rect.top), kSmallest,
                                  std::max(kSmallest, maxHeight));
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        rect.left = rect.right - width;
    else
        rect.right = rect.left + width;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
        rect.top = rect.bottom - height;
    else
        rect.bottom = rect.top + height;
}

void ScrollTo(HWND window, int bar, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage));
    position = std::clamp(position, 0, last);
    if (position == info.nPos) return;
    const int delta = info.nPos - position;
    if (bar == SB_HORZ)
        ScrollWindowEx(window, delta, 0, nullptr, nullptr, nullptr, nullptr,
                       SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    else
        ScrollWindowEx(window, 0, delta, nullptr, nullptr, nullptr, nullptr,
                       SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    SetScrollPos(window, bar, position, TRUE);
    PlaceClose(window);
}

void OnSize(HWND window, int clientWidth, int clientHeight) {
    const SIZE picture = PictureSize(window);
    const int ranges[2] = {std::max(0, static_cast<int>(picture.cx)),
                           std::max(0, gHelp.pageHeight)};
    // The page shows above the bar.
    const int pages[2] = {clientWidth, std::max(0, clientHeight - BarHeight(window))};
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(window, bar, &info);
        const int old = info.nPos;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = ranges[bar];
        info.nPage = static_cast<UINT>(std::max(0, pages[bar]));
        SetScrollInfo(window, bar, &info, TRUE);
        // Back to where it was and then to the clamped place, scrolling by the difference.
        const int last = std::max(0, ranges[bar] - pages[bar]);
        const int clamped = std::clamp(old, 0, last);
        if (clamped != old) {
            SetScrollPos(window, bar, old, FALSE);
            ScrollTo(window, bar, clamped);
        }
    }
    PlaceClose(window);
}

void OnScroll(HWND window, int bar, int code, int thumb) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    int position = info.nPos;
    switch (code) {
    case SB_LINEUP:
        position -= kLine;
        break;
    case SB_LINEDOWN:
        position += kLine;
        break;
    case SB_PAGEUP: // by what shows
        position -= std::max(kLine, static_cast<int>(info.nPage));
        break;
    case SB_PAGEDOWN:
        position += std::max(kLine, static_cast<int>(info.nPage));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = thumb;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return; // the end of a scroll
    }
    ScrollTo(window, bar, position);
}

void OnKey(HWND window, WPARAM key) {
    switch (key) {
    case VK_PRIOR:
        SendMessageA(window, WM_VSCROLL, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
    case VK_LEFT:
        SendMessageA(window, WM_HSCROLL, SB_LINELEFT, 0);
        break;
    case VK_RIGHT:
        SendMessageA(window, WM_HSCROLL, SB_LINERIGHT, 0);
        break;
    case VK_UP:
        SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    case VK_HOME:
        SendMessageA(window, WM_VSCROLL, SB_TOP, 0);
        break;
    case VK_END:
        SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
        break;
    default:
        break;
    }
}

} // namespace

INT_PTR HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDialogTitle(window, str::kHelpTitle);
        Setup(window, lParam);
        return TRUE;
    case WM_SIZING:
        Constrain(window, wParam, *reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case WM_SIZE:
        OnSize(window, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_HSCROLL:
        OnScroll(window, SB_HORZ, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_VSCROLL:
        OnScroll(window, SB_VERT, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_KEYDOWN:
        OnKey(window, wParam);
        return TRUE;
    case WM_MOUSEWHEEL: { // kWheelStep pixels a notch
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(window, SB_VERT, &info);
        const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
        ScrollTo(window, SB_VERT, info.nPos - notches * kWheelStep);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            SetScrollPos(window, SB_HORZ, 0, FALSE);
            SetScrollPos(window, SB_VERT, 0, FALSE);
            HWND* handle = gHelp.handle;
            gHelp.handle = nullptr;
            DestroyWindow(window);
            if (handle) *handle = nullptr;
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (gHelp.handle && *gHelp.handle == window) *gHelp.handle = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
