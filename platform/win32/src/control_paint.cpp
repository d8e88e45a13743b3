// Win32 stand-in: the paint context of a control and the shapes of the
// standard look.
#include "control_paint.h"

#include "gdi_objects.h"
#include "string_list.h"

#include "win32/win_gdi_dc.h"

#include <algorithm>
#include <cmath>

namespace w32 {
namespace {

// Supplies the drawing helpers and shared message handling that the controls build on. A
// ControlPaint object brackets one WM_PAINT: its constructor begins painting, selects the font and
// asks the parent for colours, and its destructor restores the font and ends painting. The shape
// functions work on a plain device context and mostly reduce to paint_fill over rectangles whose
// right and bottom edges are exclusive. Messages sent to the parent can destroy the window, so the
// code checks alive before touching it again. Messages a control does not handle itself end in
// control_default_proc.
bool is_brush(HBRUSH brush) {
    auto index = reinterpret_cast<uintptr_t>(brush);
    return gdi_brush(brush) || (index >= 1 && index <= 31); // a system colour index + 1
}

void line(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour) {
    paint_fill(dc, RECT{left, top, right, bottom}, colour);
}

} // namespace

COLORREF system_colour(int index) {
    return GetSysColor(index);
}

// Empty or inverted rectangles draw nothing, so callers can pass the interior of a very small box
// unchecked. The brush lives only for this call.
void paint_fill(HDC dc, const RECT &r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Four one-pixel strips just inside r; the corners are covered twice in the same colour.
void paint_frame(HDC dc, const RECT &r, COLORREF colour) {
    line(dc, r.left, r.top, r.right, r.top + 1, colour);
    line(dc, r.left, r.bottom - 1, r.right, r.bottom, colour);
    line(dc, r.left, r.top, r.left + 1, r.bottom, colour);
    line(dc, r.right - 1, r.top, r.right, r.bottom, colour);
}

// Draws two nested one-pixel rings and returns what is left inside them, so a 20 by 20 box at the
// origin gives 2, 2, 18, 18. Callers fill that rectangle as the control's face.
RECT paint_edge(HDC dc, const RECT &r, Edge edge) {
    // Colours of the outer and inner rings: top-left, then bottom-right.
    COLORREF outerTL, outerBR, innerTL, innerBR;
    const COLORREF white = system_colour(COLOR_BTNHIGHLIGHT), light = system_colour(COLOR_3DLIGHT),
                   shadow = system_colour(COLOR_BTNSHADOW), dark = system_colour(COLOR_3DDKSHADOW);
    switch (edge) {
    case Edge::Raised: outerTL = white, outerBR = dark, innerTL = light, innerBR = shadow; break;
    case Edge::Pushed: outerTL = dark, outerBR = dark, innerTL = shadow, innerBR = shadow; break;
    case Edge::Sunken: outerTL = shadow, outerBR = white, innerTL = dark, innerBR = light; break;
    case Edge::Etched:
    default: outerTL = shadow, outerBR = white, innerTL = white, innerBR = shadow; break;
    }
    RECT o = r;
    for (int ring = 0; ring < 2; ++ring) {
        const COLORREF tl = ring == 0 ? outerTL : innerTL, br = ring == 0 ? outerBR : innerBR;
        line(dc, o.left, o.bottom - 1, o.right, o.bottom, br);
        line(dc, o.right - 1, o.top, o.right, o.bottom, br);
        // The top and left strips stop one pixel short, leaving the top-right and bottom-left
        // corners in the bottom-right colour drawn just before.
        line(dc, o.left, o.top, o.right - 1, o.top + 1, tl);
        line(dc, o.left, o.top, o.left + 1, o.bottom - 1, tl);
        o = RECT{o.left + 1, o.top + 1, o.right - 1, o.bottom - 1};
    }
    return o;
}

void paint_arrow(HDC dc, const RECT &r, ArrowDirection direction, COLORREF colour) {
    // A triangle of rows 1, 3, 5 ... pixels long, as large as fits up to 4 rows.
    const bool vertical = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
    const LONG across = vertical ? r.right - r.left : r.bottom - r.top;
    const LONG along = vertical ? r.bottom - r.top : r.right - r.left;
    // The longest row is 2 * rows - 1 pixels, so `across` limits the count, and two pixels are
    // kept free along the arrow. A space 7 across and 10 along gives min(4, 3, 8) = 3 rows of 1, 3
    // and 5 pixels; a tiny one still gets a single pixel.
    const LONG rows = std::max<LONG>(1, std::min<LONG>({4, (across - 1) / 2, along - 2}));
    const LONG cx = (r.left + r.right - 1) / 2, cy = (r.top + r.bottom - 1) / 2;
    for (LONG i = 0; i < rows; ++i) {
        // Up and Left start at the tip and widen; Down and Right start with the widest row and
        // narrow to the tip.
        const LONG half = (direction == ArrowDirection::Up || direction == ArrowDirection::Left) ? i : rows - 1 - i;
        const LONG offset = i - rows / 2;
        if (vertical)
            line(dc, cx - half, cy + offset, cx + half + 1, cy + offset + 1, colour);
        else
            line(dc, cx + offset, cy - half, cx + offset + 1, cy + half + 1, colour);
    }
}

// Dots every second pixel in a solid colour rather than by inversion, so drawing it twice does not
// erase it; removing the outline takes a repaint of what lies beneath.
void paint_focus(HDC dc, const RECT &r) {
    const COLORREF ink = system_colour(COLOR_WINDOWTEXT);
    for (LONG x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, ink);
        SetPixel(dc, x, r.bottom - 1, ink);
    }
    for (LONG y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, ink);
        SetPixel(dc, r.right - 1, y, ink);
    }
}

void paint_bitmap(HDC dc, HANDLE bitmap, const RECT &area, bool centred) {
    BITMAP info{};
    if (!gdi_bitmap(bitmap) || !GetObjectA(bitmap, sizeof info, &info))
        return;
    LONG x = area.left, y = area.top;
    // A picture larger than the area gets a start before the area's edge. A 30-pixel picture in a
    // 20-pixel area at 0 starts at -5, so sx becomes 5, dx 0 and w min(25, 20) = 20: the middle
    // part shows.
    if (centred) {
        x += (area.right - area.left - info.bmWidth) / 2;
        y += (area.bottom - area.top - info.bmHeight) / 2;
    }
    // The part of the picture inside the area.
    const LONG sx = std::max<LONG>(0, area.left - x), sy = std::max<LONG>(0, area.top - y);
    const LONG dx = std::max(x, area.left), dy = std::max(y, area.top);
    const LONG w = std::min<LONG>(info.bmWidth - sx, area.right - dx),
               h = std::min<LONG>(info.bmHeight - sy, area.bottom - dy);
    if (w <= 0 || h <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, dx, dy, w, h, memory, sx, sy, SRCCOPY);
    // The bitmap belongs to the caller and must be out of the memory context before that is
    // deleted, or it stays tied up and cannot be selected elsewhere.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Indeterminate uses the same colours as disabled. A box draws its tick for any state but
// unchecked, while a circle draws its dot for BST_CHECKED only.
void paint_check_mark(HDC dc, int x, int y, UINT check, bool radio, bool disabled) {
    const COLORREF inside = system_colour(disabled || check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW);
    const COLORREF mark = system_colour(disabled || check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    if (!radio) {
        const RECT box{x, y, x + kCheckSize, y + kCheckSize};
        paint_fill(dc, paint_edge(dc, box, Edge::Sunken), inside);
        if (check == BST_UNCHECKED)
            return;
        // The tick: seven columns three pixels tall, falling then rising.
        static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
        // Column 0 covers y + 5 to y + 7, column 2 is the lowest at y + 7 to y + 9, and column 6
        // ends the rising stroke at y + 3 to y + 5.
        for (int c = 0; c < 7; ++c)
            line(dc, x + 3 + c, y + 3 + kTop[c], x + 4 + c, y + 6 + kTop[c], mark);
        return;
    }
    // The circle: two rings (shadow over light, like a sunken edge), the
    // inside, and a dot when checked.
    const double centre = (kCheckSize - 1) / 2.0;
    const COLORREF shadow = system_colour(COLOR_BTNSHADOW), white = system_colour(COLOR_BTNHIGHLIGHT),
                   dark = system_colour(COLOR_3DDKSHADOW), light = system_colour(COLOR_3DLIGHT);
    for (int j = 0; j < kCheckSize; ++j)
        for (int i = 0; i < kCheckSize; ++i) {
            // Distance from the middle picks the band: a pixel at 5.0 fails the 5.3 test, passes
            // 4.3 and belongs to the inner ring. Pixels beyond 6.3 are skipped, so the background
            // shows around the circle.
            const double d = std::hypot(i - centre, j - centre);
            // Splits the circle along the diagonal from bottom left to top right, giving the rings
            // their lit and shaded halves.
            const bool upperLeft = i + j < kCheckSize - 1;
            COLORREF c;
            if (d > 6.3)
                continue;
            if (d > 5.3)
                c = upperLeft ? shadow : white;
            else if (d > 4.3)
                c = upperLeft ? dark : light;
            else if (check == BST_CHECKED && d < 2.1)
                c = mark;
            else
                c = inside;
            SetPixel(dc, x + i, y + j, c);
        }
}

// Draws rows from `top` until the area is full. With `marks` the highlight follows each item's own
// selected flag and `current` is ignored; without it only `current` is highlighted.
void paint_list_items(HDC dc, const StringList &items, int top, const RECT &area, int itemHeight, int current,
                      bool marks, int focusItem, bool disabled) {
    for (int i = std::max(0, top); i < items.Count(); ++i) {
        const LONG y = area.top + LONG(i - top) * itemHeight;
        if (y >= area.bottom)
            break;
        // The last row may be cut off by the area's bottom, and its text is then centred in the
        // part that remains.
        const RECT row{area.left, y, area.right, std::min<LONG>(y + itemHeight, area.bottom)};
        const bool selected = marks ? items.At(i).selected : i == current;
        COLORREF ink = system_colour(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        // A disabled list shows no highlight, so its selected items look like the others.
        if (selected && !disabled) {
            paint_fill(dc, row, system_colour(COLOR_HIGHLIGHT));
            ink = system_colour(COLOR_HIGHLIGHTTEXT);
        }
        const COLORREF old = SetTextColor(dc, ink);
        RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
        DrawTextA(dc, items.At(i).text.c_str(), INT(items.At(i).text.size()), &text,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetTextColor(dc, old);
        if (i == focusItem)
            paint_focus(dc, row);
    }
}

// The defaults go into the context before the parent is asked, so its handler can override the
// text and background colours there. If BeginPaint fails the constructor stops early, and callers
// must test dc() before drawing.
ControlPaint::ControlPaint(Window *w, UINT colourMessage, int textIndex, int backgroundIndex)
    : window_(w), disabled_((w->style & WS_DISABLED) != 0) {
    HWND hwnd = handle_of(w);
    dc_ = BeginPaint(hwnd, &paint_);
    client_ = RECT{0, 0, client_width(w), client_height(w)};
    if (!dc_)
        return;
    oldFont_ = SelectObject(dc_, control_font(w));
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, system_colour(textIndex));
    SetBkColor(dc_, system_colour(backgroundIndex));
    background_ = system_colour(backgroundIndex);
    // A window without a parent asks its owner instead; a zero colourMessage skips the question
    // altogether.
    Window *parent = w->parent ? w->parent : w->owner;
    if (colourMessage && parent) {
        auto answer = reinterpret_cast<HBRUSH>(SendMessageA(
            handle_of(parent), colourMessage, reinterpret_cast<WPARAM>(dc_), reinterpret_cast<LPARAM>(hwnd)));
        if (alive(w) && is_brush(answer)) {
            // The brush remains the parent's property: it is used for filling but not deleted
            // here. Colours the parent set in the context are kept along with it.
            brush_ = answer;
        } else if (alive(w)) { // no answer: the defaults, whatever the parent set
            SetTextColor(dc_, system_colour(textIndex));
            SetBkColor(dc_, system_colour(backgroundIndex));
        }
    }
}

// When the parent's handler destroyed the window there is no handle left to end painting on.
// Otherwise the old font goes back first, because EndPaint gives up the context.
ControlPaint::~ControlPaint() {
    if (!alive(window_))
        return;
    if (dc_ && oldFont_)
        SelectObject(dc_, oldFont_);
    EndPaint(handle_of(window_), &paint_);
}

bool ControlPaint::focused() const {
    return user().focus == window_;
}

void ControlPaint::FillBackground(const RECT &r) const {
    if (brush_)
        FillRect(dc_, &r, brush_);
    else
        paint_fill(dc_, r, background_);
}

// Disabled text looks engraved: a highlight copy one pixel down and right, then the grey text over
// it. The order matters, since the later copy covers the earlier. Enabled text uses the context's
// colour, which the parent may have chosen.
void ControlPaint::Text(const std::string &text, RECT r, UINT format) const {
    if (!disabled_) {
        DrawTextA(dc_, text.c_str(), INT(text.size()), &r, format);
        return;
    }
    RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    TextIn(text, shifted, format, system_colour(COLOR_BTNHIGHLIGHT));
    TextIn(text, r, format, system_colour(COLOR_GRAYTEXT));
}

void ControlPaint::TextIn(const std::string &text, RECT r, UINT format, COLORREF colour) const {
    const COLORREF old = SetTextColor(dc_, colour);
    DrawTextA(dc_, text.c_str(), INT(text.size()), &r, format);
    SetTextColor(dc_, old);
}

// Leaves the drawing to the parent, or the owner if there is none, through WM_DRAWITEM. With
// neither, nothing is drawn, but the begin and end calls still validate the window, so it is not
// asked to paint again at once.
void paint_owner_drawn(Window *w, UINT controlType, UINT state) {
    PAINTSTRUCT ps{};
    HWND hwnd = handle_of(w);
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    DRAWITEMSTRUCT item{};
    item.CtlType = controlType;
    item.CtlID = UINT(w->id);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0) | (user().focus == w ? ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, client_width(w), client_height(w)};
    if (Window *parent = w->parent ? w->parent : w->owner)
        SendMessageA(handle_of(parent), WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
    if (alive(w))
        EndPaint(hwnd, &ps);
}

HFONT control_font(const Window *w) {
    // The program owns the font it set and may have deleted it, so the handle is checked on each
    // use; the stock font used instead needs no deleting.
    if (w->font && gdi_font(w->font))
        return w->font;
    return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measures in a temporary memory context, so it also works outside painting, as for hit tests and
// caret sizes. The height follows the control's current font, and 13 is used when no context can
// be made.
int control_line_height(const Window *w) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 13;
    HGDIOBJ old = SelectObject(dc, control_font(w));
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    SelectObject(dc, old);
    DeleteDC(dc);
    return int(m.tmHeight);
}

LRESULT control_default_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's redraw flag; without it the new font shows at the
        // next repaint.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // Painting depends on the enabled and focus state, so a change of either needs a redraw.
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
        // The default procedure runs first and its result is kept, so the repaint is requested
        // after the text has been handled.
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
