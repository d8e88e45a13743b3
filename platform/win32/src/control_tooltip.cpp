// Win32 stand-in: tooltip windows. They keep their tools (window, id,
// rectangle, text) and whether they are active; the headless interface
// lists them. Nothing shows them by itself; shown, a tooltip paints its
// window text, else its first tool's, on the info colours in a frame.
#include "control_paint.h"
#include "user_state.h"

#include <cstddef>

namespace w32 {
namespace {

// Tools stay in the order they were added, and the first one supplies the painted text when the
// window has none of its own.
struct TooltipState : Control {
    std::vector<headless::TooltipRecord> tools;
    bool active = true;
};

std::string tool_text(const TOOLINFOA &info) {
    // The value -1 is the marker for text supplied by callback, not an address, so it has to be
    // caught before the last return reads it as a string.
    if (!info.lpszText || info.lpszText == reinterpret_cast<LPSTR>(-1))
        return "";
    // A pointer value below 65536 is a string resource id: 101 loads string 101 from `hinst`.
    if (IS_INTRESOURCE(info.lpszText)) {
        std::string s;
        load_string(info.hinst, UINT(ULONG_PTR(info.lpszText)), &s);
        return s;
    }
    return info.lpszText;
}

void paint(Window *w, const TooltipState &t) {
    ControlPaint p(w, 0, COLOR_INFOTEXT, COLOR_INFOBK);
    if (!p.dc())
        return;
    const RECT r = p.client();
    p.FillBackground(r);
    paint_frame(p.dc(), r, system_colour(COLOR_WINDOWFRAME));
    // Both empty picks the empty window text, so front() is never called on an empty list.
    const std::string &text = !w->text.empty() || t.tools.empty() ? w->text : t.tools.front().text;
    p.TextIn(text, RECT{r.left + 3, r.top + 1, r.right - 3, r.bottom - 1},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | ((w->style & TTS_NOPREFIX) ? DT_NOPREFIX : 0),
             system_colour(COLOR_INFOTEXT));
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
        // Structures that end before lParam are accepted, since only the fields ahead of it are
        // read.
        if (!info || info->cbSize < offsetof(TOOLINFOA, lParam))
            return FALSE;
        headless::TooltipRecord r;
        r.tooltip = hwnd;
        r.tool = info->hwnd;
        r.id = info->uId;
        r.flags = info->uFlags;
        r.rect = info->rect;
        // The text is resolved here, so a later change to the caller's buffer does not reach the
        // record.
        r.text = tool_text(*info);
        t.tools.push_back(std::move(r));
        return TRUE;
    }
    case TTM_DELTOOLA: {
        const TOOLINFOA *info = reinterpret_cast<const TOOLINFOA *>(lParam);
        if (!info)
            return 0;
        // A tool is matched by window and id together. Erasing invalidates the iterator, so the
        // loop must stop there; a duplicate added later stays.
        for (auto it = t.tools.begin(); it != t.tools.end(); ++it)
            if (it->tool == info->hwnd && it->id == info->uId) {
                t.tools.erase(it);
                break;
            }
        return 0;
    }
    case TTM_ACTIVATE: t.active = wParam != 0; return 0;
    case TTM_GETTOOLCOUNT: return LRESULT(t.tools.size());
    case WM_PAINT: paint(w, t); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

std::vector<headless::TooltipRecord> tooltip_records(Window *w) {
    // The class check must come before ControlState, because another class's window does not hold
    // a TooltipState.
    if (!w->cls || w->cls->name != TOOLTIPS_CLASSA)
        return {};
    TooltipState &t = ControlState<TooltipState>(w);
    std::vector<headless::TooltipRecord> out = t.tools;
    // Activity belongs to the whole window, so TTM_ADDTOOLA leaves it unset and each copy gets the
    // current value here.
    for (auto &r : out)
        r.active = t.active;
    return out;
}

} // namespace w32

extern "C" void InitCommonControls(void) {}

extern "C" BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init) {
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
