// Win32 stand-in: tab controls. Only a user's choice of a tab (a click on
// its label, the arrow keys, the headless select step) notifies the parent
// (TCN_SELCHANGING, which may refuse it, then TCN_SELCHANGE); TCM_SETCURSEL
// does not.
//
// Painting: the labels in a row along the top, each as wide as its text
// and a margin; the selected one stands two pixels higher and wider and
// opens into the raised frame of the page area below, which the page's
// controls (the tab control's later siblings) are drawn over.
#include "control_paint.h"
#include "user_state.h"

#include <algorithm>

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

constexpr int kLabelMargin = 6; // pixels each side of a label's text
constexpr int kRise = 2;        // how far the selected label stands out

void repaint(Window *w) {
    InvalidateRect(handle_of(w), nullptr, TRUE);
}

int label_height(const Window *w) {
    return control_line_height(w) + 6;
}

// The labels' rectangles, in order, in the row below the selected label's rise.
std::vector<RECT> label_rects(const Window *w, const TabState &t) {
    std::vector<RECT> out;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return out;
    HGDIOBJ old = SelectObject(dc, control_font(w));
    LONG x = kRise;
    const LONG top = kRise, bottom = kRise + label_height(w);
    for (const Tab &tab : t.tabs) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, tab.text.data(), INT(tab.text.size()), &size);
        const LONG width = size.cx + 2 * kLabelMargin;
        out.push_back(RECT{x, top, x + width, bottom});
        x += width;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// A label's raised outline: light left and top, shadowed right, open below.
void paint_label_frame(HDC dc, const RECT &r) {
    const COLORREF white = system_colour(COLOR_BTNHIGHLIGHT), shadow = system_colour(COLOR_BTNSHADOW),
                   dark = system_colour(COLOR_3DDKSHADOW);
    paint_fill(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, white);
    paint_fill(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, white);
    paint_fill(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, white);
    paint_fill(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.top + 2}, dark);
    paint_fill(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, dark);
    paint_fill(dc, RECT{r.right - 2, r.top + 2, r.right - 1, r.bottom}, shadow);
}

void paint(Window *w, const TabState &t) {
    ControlPaint p(w, 0, COLOR_BTNTEXT, COLOR_BTNFACE);
    if (!p.dc())
        return;
    HDC dc = p.dc();
    const RECT r = p.client();
    p.FillBackground(r);
    const std::vector<RECT> labels = label_rects(w, t);
    const LONG pageTop = kRise + label_height(w);
    paint_edge(dc, RECT{r.left, pageTop - 1, r.right, r.bottom}, Edge::Raised);
    for (size_t i = 0; i < labels.size(); ++i) {
        const bool selected = int(i) == t.current;
        RECT label = labels[i];
        if (selected) // stands out above and to the sides, over the page's top line
            label = RECT{label.left - kRise, label.top - kRise, label.right + kRise, label.bottom + 1};
        paint_fill(dc, RECT{label.left, label.top, label.right, label.bottom}, system_colour(COLOR_BTNFACE));
        paint_label_frame(dc, label);
        RECT text{label.left + 1, label.top + 1, label.right - 1, label.bottom - 1};
        p.Text(t.tabs[i].text, text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        if (selected && p.focused())
            paint_focus(dc, RECT{text.left + 2, text.top + 2, text.right - 2, text.bottom - 2});
    }
}

void choose(Window *w, int index) {
    TabState &t = ControlState<TabState>(w);
    if (index < 0 || index >= int(t.tabs.size()) || index == t.current)
        return;
    NMHDR nm{};
    if (notify_parent(w, TCN_SELCHANGING, &nm) || !alive(w))
        return;
    ControlState<TabState>(w).current = index;
    repaint(w);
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
        repaint(w);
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
        repaint(w);
        return TRUE;
    case TCM_DELETEALLITEMS:
        t.tabs.clear();
        t.current = -1;
        repaint(w);
        return TRUE;
    case TCM_GETCURSEL: return t.current;
    case TCM_SETCURSEL: {
        int old = t.current;
        if (index < 0 || index >= count)
            return -1;
        t.current = index;
        repaint(w);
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
    case WM_LBUTTONDOWN: {
        const POINT at{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
        const std::vector<RECT> labels = label_rects(w, t);
        for (size_t i = 0; i < labels.size(); ++i)
            if (PtInRect(&labels[i], at)) {
                choose(w, int(i));
                break;
            }
        return 0;
    }
    case WM_PAINT: paint(w, t); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
