// Win32 stand-in: tooltip windows. They keep their tools (window, id,
// rectangle, text) and whether they are active, and show nothing; the
// headless interface lists them.
#include "user_state.h"

#include <cstddef>

namespace w32 {
namespace {

struct TooltipState : Control {
    std::vector<headless::TooltipRecord> tools;
    bool active = true;
};

std::string tool_text(const TOOLINFOA &info) {
    if (!info.lpszText || info.lpszText == reinterpret_cast<LPSTR>(-1))
        return "";
    if (IS_INTRESOURCE(info.lpszText)) {
        std::string s;
        load_string(info.hinst, UINT(ULONG_PTR(info.lpszText)), &s);
        return s;
    }
    return info.lpszText;
}

} // namespace

LRESULT tooltip_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    TooltipState &t = ControlState<TooltipState>(w);
    switch (message) {
    case TTM_ADDTOOLA: {
        const TOOLINFOA *info = reinterpret_cast<const TOOLINFOA *>(lParam);
        if (!info || info->cbSize < offsetof(TOOLINFOA, lParam))
            return FALSE;
        headless::TooltipRecord r;
        r.tooltip = hwnd;
        r.tool = info->hwnd;
        r.id = info->uId;
        r.flags = info->uFlags;
        r.rect = info->rect;
        r.text = tool_text(*info);
        t.tools.push_back(std::move(r));
        return TRUE;
    }
    case TTM_DELTOOLA: {
        const TOOLINFOA *info = reinterpret_cast<const TOOLINFOA *>(lParam);
        if (!info)
            return 0;
        for (auto it = t.tools.begin(); it != t.tools.end(); ++it)
            if (it->tool == info->hwnd && it->id == info->uId) {
                t.tools.erase(it);
                break;
            }
        return 0;
    }
    case TTM_ACTIVATE: t.active = wParam != 0; return 0;
    case TTM_GETTOOLCOUNT: return LRESULT(t.tools.size());
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<headless::TooltipRecord> tooltip_records(Window *w) {
    if (!w->cls || w->cls->name != TOOLTIPS_CLASSA)
        return {};
    TooltipState &t = ControlState<TooltipState>(w);
    std::vector<headless::TooltipRecord> out = t.tools;
    for (auto &r : out)
        r.active = t.active;
    return out;
}

} // namespace w32

extern "C" void InitCommonControls(void) {}

extern "C" BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init) {
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
