// Win32 stand-in: what the standard controls share to paint themselves.
//
// A ControlPaint spans one WM_PAINT: BeginPaint, the control's font
// selected, the parent asked for the colours (WM_CTLCOLOR*), EndPaint at the
// end. The shapes of the standard look (three-dimensional edges, check box
// and radio button marks, arrows, focus rectangles, pictures) are drawn
// through the stand-in's own GDI calls, so that a control's pixels land in
// its window surface like any window's.
#pragma once

#include "user_state.h"

#include "win32/win_gdi_objects.h"
#include "win32/win_gdi_textout.h"

#include <string>

namespace w32 {

class StringList;

// The look of a two-pixel edge: raised (a button), pushed (a button held
// down), sunken (a field) or etched (a group box's line).
enum class Edge {
    Raised,
    Pushed,
    Sunken,
    Etched
};

enum class ArrowDirection {
    Up,
    Down,
    Left,
    Right
};

class ControlPaint {
public:
    // `colourMessage` is the WM_CTLCOLOR* message asked of the parent, with
    // the defaults for no answer: text `textIndex` on `backgroundIndex`
    // (system colour indices).
    ControlPaint(Window *w, UINT colourMessage, int textIndex, int backgroundIndex);
    ~ControlPaint();
    ControlPaint(const ControlPaint &) = delete;
    ControlPaint &operator=(const ControlPaint &) = delete;

    HDC dc() const { return dc_; }
    const RECT &client() const { return client_; }
    bool disabled() const { return disabled_; }
    bool focused() const;
    // The parent's brush, or the default background.
    void FillBackground(const RECT &r) const;
    // Text in the parent's colour, or greyed (embossed) when disabled.
    void Text(const std::string &text, RECT r, UINT format) const;
    // Text in the given colour, whatever the state.
    void TextIn(const std::string &text, RECT r, UINT format, COLORREF colour) const;

private:
    Window *window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    RECT client_{};
    bool disabled_ = false;
    HBRUSH brush_ = nullptr; // the parent's, not ours to delete
    COLORREF background_ = 0;
};

COLORREF system_colour(int index);
void paint_fill(HDC dc, const RECT &r, COLORREF colour);
// A one-pixel outline just inside `r`.
void paint_frame(HDC dc, const RECT &r, COLORREF colour);
// A two-pixel edge just inside `r`; answers the rectangle inside it.
RECT paint_edge(HDC dc, const RECT &r, Edge edge);
// A filled triangle centred in `r`.
void paint_arrow(HDC dc, const RECT &r, ArrowDirection direction, COLORREF colour);
// A dotted outline just inside `r` (the keyboard focus).
void paint_focus(HDC dc, const RECT &r);
// A bitmap placed in `area` (its top left corner, or centred), cut to the
// area; nothing for a handle that is not a live bitmap.
void paint_bitmap(HDC dc, HANDLE bitmap, const RECT &area, bool centred);
// A check box's square or a radio button's circle with its mark, 13 pixels
// across, top left at (x, y).
void paint_check_mark(HDC dc, int x, int y, UINT check, bool radio, bool disabled);
constexpr int kCheckSize = 13;
// The rows of a list from item `top` down through `area`, each
// `itemHeight` tall: selected rows (the item `current`, or every item
// marked selected when `marks`) in the highlight colours, a focus outline
// round item `focusItem` (-1: none), greyed text when disabled.
void paint_list_items(HDC dc, const StringList &items, int top, const RECT &area, int itemHeight, int current,
                      bool marks, int focusItem, bool disabled);

// An owner-drawn control's paint: BeginPaint, WM_DRAWITEM to the parent
// with the whole client area to draw and `state` (ODS_*), EndPaint.
void paint_owner_drawn(Window *w, UINT controlType, UINT state);

// The font a control draws with (its WM_SETFONT font, else DEFAULT_GUI_FONT).
HFONT control_font(const Window *w);
// The height of a line of text in the control's font.
int control_line_height(const Window *w);
// Messages every control answers alike: WM_SETFONT and WM_GETFONT, and a
// repaint after WM_ENABLE, WM_SETTEXT and focus changes; then
// DefWindowProcA.
LRESULT control_default_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace w32
