// Win32 stand-in: tab controls. Only a user's choice of a tab notifies the
// parent (TCN_SELCHANGING, which may refuse it, then TCN_SELCHANGE);
// TCM_SETCURSEL does not.
#include "user_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace w32 {
namespace {

struct Tab {
    std::string text;
    LPARAM param = 0;
};

struct TabState : Control {
    std::vector<Tab> tabs;
    int current = -1;
};

void choose(Window *w, int index) {
    TabState &t = ControlState<TabState>(w);
    if (index < 0 || index >= int(t.tabs.size()) || index == t.current)
        return;
    NMHDR nm{};
    if (notify_parent(w, TCN_SELCHANGING, &nm) || !alive(w))
        return;
    ControlState<TabState>(w).current = index;
    NMHDR done{};
    notify_parent(w, TCN_SELCHANGE, &done);
}

} // namespace

LRESULT tab_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    TabState &t = ControlState<TabState>(w);
    INT index = INT(wParam);
    int count = int(t.tabs.size());
    switch (message) {
    case TCM_INSERTITEMA: {
        const TCITEMA *item = reinterpret_cast<const TCITEMA *>(lParam);
        if (!item || index < 0)
            return -1;
        int at = index > count ? count : index;
        Tab tab;
        if ((item->mask & TCIF_TEXT) && item->pszText)
            tab.text = item->pszText;
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        t.tabs.insert(t.tabs.begin() + at, std::move(tab));
        if (t.current >= at)
            t.current++;
        if (t.current < 0)
            t.current = 0; // the first tab is chosen
        return at;
    }
    case TCM_GETITEMA: {
        TCITEMA *item = reinterpret_cast<TCITEMA *>(lParam);
        if (!item || index < 0 || index >= count)
            return FALSE;
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            INT copied;
            copy_text(t.tabs[size_t(index)].text, item->pszText, item->cchTextMax, &copied);
        }
        if (item->mask & TCIF_PARAM)
            item->lParam = t.tabs[size_t(index)].param;
        return TRUE;
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_DELETEITEM:
        if (index < 0 || index >= count)
            return FALSE;
        t.tabs.erase(t.tabs.begin() + index);
        if (t.current == index)
            t.current = -1;
        else if (t.current > index)
            t.current--;
        return TRUE;
    case TCM_DELETEALLITEMS:
        t.tabs.clear();
        t.current = -1;
        return TRUE;
    case TCM_GETCURSEL: return t.current;
    case TCM_SETCURSEL: {
        int old = t.current;
        if (index < 0 || index >= count)
            return -1;
        t.current = index;
        return old;
    }
    case kUserSelect: choose(w, index); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RIGHT)
            choose(w, t.current + 1);
        else if (wParam == VK_LEFT)
            choose(w, t.current - 1);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
