/*
 * Makes one tool-tip window per row of a fixed table and keeps the handles in a file-wide array
 * that runs parallel to it, so the window for row i sits in slot i. CreateToolTips fills the
 * slots, ActivateToolTips switches the tips that exist, and DestroyToolTips empties the slots
 * again. A null slot stands for a tip that is not there and is passed over.
 */
#include "app/window/ToolTips.h"

#include <array>

namespace {

struct ToolTipRow {
    int control;
    int stringId;
};

constexpr std::array<ToolTipRow, kToolTipCount> kToolTips = {{
    {1010, 18200},
    {1007, 18201},
    {1009, 18202},
    {1008, 18203},
    {1063, 18400},
    {1064, 18401},
    {1065, 18402},
    {1066, 18403},
    {1067, 18404},
    {1068, 18405},
    {1069, 18406},
    {1006, 18500},
    {1004, 18501},
    {1005, 18502},
    {1003, 18503},
    {1002, 18600},
    {1001, 18601},
}};

std::array<HWND, kToolTipCount> gToolTips{};

} // namespace

HWND CreateToolTip(HWND control, int stringId) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(control, GWLP_HINSTANCE));
    char text[81] = {};
    LoadStringA(instance, static_cast<UINT>(stringId), text, sizeof text);
    InitCommonControls();
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                               nullptr, instance, nullptr);
    if (!tip) return nullptr;
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = 0;
    // The tool is the client rectangle as measured here, so a control resized later keeps the old
    // hot area until its tip is made again.
    GetClientRect(control, &tool.rect);
    tool.hinst = instance;
    tool.lpszText = text;
    if (!SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(tip);
        return nullptr;
    }
    return tip;
}

void CreateToolTips(HWND dialog) {
    DestroyToolTips();
    for (std::size_t i = 0; i < kToolTips.size(); ++i)
        gToolTips[i] =
            CreateToolTip(GetDlgItem(dialog, kToolTips[i].control), kToolTips[i].stringId);
}

void ActivateToolTips(bool on) {
    for (HWND tip : gToolTips)
        if (tip) SendMessageA(tip, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

void DestroyToolTips() {
    for (HWND& tip : gToolTips) {
        // The tips have no owner window, so closing the dialog does not take them along. IsWindow
        // passes over a handle whose window is already gone.
        if (tip && IsWindow(tip)) DestroyWindow(tip);
        tip = nullptr;
    }
}
