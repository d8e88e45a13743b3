// Win32 stand-in: window records: creation, destruction, the window tree,
// texts, window longs and the default window procedure.
#include "display.h"
#include "user_state.h"
#include "utf8.h"

#include "win32/win_gdi_dc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace w32 {

// Holds the live windows and their tree, and serves the calls that create, destroy, link and query
// them. A handle is the address of its Window record, and membership of user().live decides
// whether that address may be read; find_window and alive ask it. create_window registers and
// links a record before sending the creation messages, while DestroyWindow tells the whole tree
// first and then frees it, children before parents. A message can run a program's handler that
// destroys windows, which is why pointers are checked with alive again after sends and lists are
// copied before being walked.
UserState &user() {
    static UserState state;
    if (!state.desktop) {
        state.desktop = new Window;
        state.desktop->style = WS_VISIBLE;
        state.live.insert(state.desktop);
    }
    return state;
}

UserState::~UserState() {
    // Windows a program left behind at exit go without messages.
    for (const void *p : std::vector<const void *>(live.begin(), live.end()))
        delete static_cast<const Window *>(p);
    live.clear();
}

Window *find_window(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    UserState &s = user();
    // The handle is looked up as an address and not read, so a stale one can be tested without
    // touching freed memory.
    if (!s.live.count(hwnd))
        return nullptr;
    return reinterpret_cast<Window *>(hwnd);
}

// For public calls that must report a bad handle; find_window gives the same answer but leaves the
// last error alone.
Window *window_of(HWND hwnd) {
    Window *w = find_window(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

bool alive(const Window *w) {
    return w && user().live.count(w);
}

// The walk starts at the parent, so a window is not its own descendant. Owner links are not
// followed, and a null window gives false.
bool is_descendant(const Window *ancestor, const Window *w) {
    for (const Window *p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

Window *top_level_of(Window *w) {
    while (w && w->parent)
        w = w->parent;
    return w;
}

// Folds ASCII letters only, 'a' (97) to 'A' (65); other bytes must match exactly. When one text is
// shorter, its ending zero differs from the other's byte and ends the loop.
bool same_text_ignoring_case(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

void copy_text(const std::string &text, LPSTR buffer, INT max, INT *copied) {
    *copied = 0;
    if (!buffer || max <= 0)
        return;
    // max counts the ending zero: "Hello" with max 4 leaves room for 3 bytes and gives "Hel". A
    // two-byte character with max 2 has room for 1 byte, so nothing of it is copied.
    const size_t n = utf8_floor(text, size_t(max - 1)); // whole characters only
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    *copied = INT(n);
}

// A control without a parent reports to its owner. Only the low 16 bits of the id fit beside the
// code, so id 0x12345 arrives as 0x2345; the control's handle in lParam still tells which one it
// is.
LRESULT notify_parent_command(Window *control, WORD code) {
    Window *parent = control->parent ? control->parent : control->owner;
    if (!parent)
        return 0;
    return SendMessageA(handle_of(parent), WM_COMMAND, MAKEWPARAM(WORD(control->id), code), LPARAM(handle_of(control)));
}

// Fills in the common header itself, so a caller sets only the fields that follow it. The header
// must stay valid until the send returns, as the parent gets its address.
LRESULT notify_parent(Window *control, UINT code, NMHDR *header) {
    header->hwndFrom = handle_of(control);
    header->idFrom = control->id;
    header->code = code;
    Window *parent = control->parent ? control->parent : control->owner;
    if (!parent)
        return 0;
    return SendMessageA(handle_of(parent), WM_NOTIFY, WPARAM(control->id), LPARAM(header));
}

namespace {

// The parent pointer picks the list to search, so this must run before w->parent is changed. It
// leaves that pointer as it was; the caller then sets it or deletes the window.
void unlink(Window *w) {
    UserState &s = user();
    if (w->parent) {
        auto &c = w->parent->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    } else {
        s.topLevel.erase(std::remove(s.topLevel.begin(), s.topLevel.end(), w), s.topLevel.end());
    }
}

// WM_DESTROY once to each window of the tree, parent first. A handler may
// destroy any window meanwhile (its own, its parent, a sibling): a window
// already told is not told again (its children still are), one being
// destroyed is not destroyed again, and a window freed by the handler is
// not read after.
void send_destroy(Window *w) {
    if (!alive(w))
        return;
    // From here a handler that calls DestroyWindow on this window gets TRUE and nothing else
    // happens, which keeps the destruction from starting twice.
    w->destroying = true;
    if (!w->destroySent) {
        w->destroySent = true;
        SendMessageA(handle_of(w), WM_DESTROY, 0, 0);
        if (!alive(w))
            return;
    }
    // Handlers may change the child list during the walk. A pointer in the copy may be dead by its
    // turn, and the alive test on entry catches that before it is read.
    for (Window *child : std::vector<Window *>(w->children))
        send_destroy(child);
}

void free_tree(Window *w) {
    if (!alive(w))
        return;
    // Each call takes its window out of w->children, so looping over the list itself would break
    // the iteration. Children go first, while their parent still exists for unlink to use.
    for (Window *child : std::vector<Window *>(w->children))
        free_tree(child);
    SendMessageA(handle_of(w), WM_NCDESTROY, 0, 0);
    UserState &s = user();
    kill_timers_of(w);
    purge_messages_of(w);
    forget_window_records(w);
    reset_dc_of(w);
    if (s.focus == w)
        s.focus = nullptr;
    if (s.capture == w)
        s.capture = nullptr;
    if (s.active == w)
        s.active = nullptr;
    // Other windows may still name this one as their owner or as a dialog's last focus. These
    // links must be cleared before the delete, or they would point at freed memory.
    for (const void *p : s.live) {
        Window *other = static_cast<Window *>(const_cast<void *>(p));
        if (other->owner == w)
            other->owner = nullptr;
        if (other->dialog && other->dialog->lastFocus == handle_of(w))
            other->dialog->lastFocus = nullptr;
    }
    unlink(w);
    s.live.erase(w);
    if (w->cls)
        w->cls->windows--;
    delete w;
}

} // namespace

// Builds the record, links it, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in that
// order, and shows the window last if asked. Handlers can use the handle from the first message
// on, because the record is already live. Returns null when creation is refused or a handler
// destroys the window on the way.
HWND create_window(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param,
                   std::unique_ptr<DialogState> dialog) {
    UserState &s = user();
    WindowClass *cls = find_class(className, instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    Window *parent = nullptr;
    Window *owner = nullptr;
    // The desktop as parent counts as no parent, so a WS_CHILD window asked for on it fails below
    // with ERROR_TLW_WITH_WSCHILD.
    if (parentHandle && find_window(parentHandle) == s.desktop)
        parentHandle = nullptr;
    if (parentHandle) {
        Window *p = window_of(parentHandle);
        if (!p)
            return nullptr;
        // A window without WS_CHILD is owned by the top-level window above the one given: naming a
        // button in a dialog makes the dialog the owner.
        if (style & WS_CHILD)
            parent = p;
        else
            owner = top_level_of(p);
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (cls->name == TOOLTIPS_CLASSA)
        style = (style & ~WS_CHILD) | WS_POPUP;

    // Default placement is only for windows without a parent. A default x also discards y, and a
    // default width also discards height: a 1024x768 desktop gives 512x384. display_desktop runs
    // first because it may set the desktop size.
    if (!parent) {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT) {
            display_desktop();
            width = s.desktopWidth / 2;
            height = s.desktopHeight / 2;
        }
    }
    auto *w = new Window;
    w->cls = cls;
    w->proc = cls->proc;
    // A small integer can be passed in place of a name pointer; it must not be read as a string.
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // The visible bit is held back, so the window stays hidden during the creation messages;
    // ShowWindow at the end acts on the bit still kept in style.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->x = x;
    w->y = y;
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    w->parent = parent;
    w->owner = owner;
    // For a child the menu argument carries its control id; a window without a parent gets id 0.
    w->id = parent ? UINT_PTR(menu) : 0;
    w->instance = instance;
    w->extra.assign(size_t(cls->wndExtra), 0);
    w->dialog = std::move(dialog);
    s.live.insert(w);
    cls->windows++;
    // The two lists grow at opposite ends: a new child is appended and so composed over its older
    // siblings, while a new top-level window goes to the front.
    if (parent)
        parent->children.push_back(w);
    else
        s.topLevel.insert(s.topLevel.begin(), w);

    HWND hwnd = handle_of(w);
    // The values follow the member order of CREATESTRUCTA, which has height before width and y
    // before x.
    CREATESTRUCTA cs{
        param,       instance,   menu,      parent ? handle_of(parent) : (owner ? handle_of(owner) : nullptr),
        w->height,   w->width,   w->y,      w->x,
        LONG(style), windowName, className, exStyle};
    // Evaluation stops at the first failure: zero from WM_NCCREATE means WM_CREATE is not sent,
    // and -1 from WM_CREATE refuses the window. The alive tests between the sends keep a destroyed
    // window from being used.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, LPARAM(&cs)) || !alive(w) ||
        SendMessageA(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1 || !alive(w)) {
        if (alive(w))
            DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client_width(w), client_height(w)));
    if (!alive(w))
        return nullptr;
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (!alive(w))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return alive(w) ? hwnd : nullptr;
}

} // namespace w32

using namespace w32;

extern "C" HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, INT x, INT y,
                                INT width, INT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return create_window(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param,
                         nullptr);
}

extern "C" HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, INT x, INT y, INT width, INT height,
                              HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return create_window(0, className, windowName, style, x, y, width, height, parent, menu, instance, param, nullptr);
}

extern "C" BOOL DestroyWindow(HWND hwnd) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return FALSE;
    // A handler further down this same destruction may call again for this window; the first call
    // finishes the work.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    UserState &s = user();
    // Owned windows first.
    std::vector<Window *> owned;
    // The owned windows are collected first, since destroying them removes entries from the set
    // being walked.
    for (const void *p : s.live) {
        Window *other = static_cast<Window *>(const_cast<void *>(p));
        if (other->owner == w)
            owned.push_back(other);
    }
    // Destroying one owned window may take others with it, so each is checked at its turn. Their
    // handlers may also have freed this window, for example by destroying its parent.
    for (Window *o : owned)
        if (alive(o))
            DestroyWindow(handle_of(o));
    if (!alive(w))
        return TRUE;
    // The bit is cleared before display_hidden marks the parent for redrawing, so the next
    // composition leaves this window out.
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        move_focus_out_of(w);
    }
    display_hidden(w);
    // Capture is released while the tree is still linked, because is_descendant needs the parent
    // pointers.
    if (s.capture == w || is_descendant(w, s.capture))
        ReleaseCapture();
    // Two passes, so every window still in the tree hears WM_DESTROY before the first record is
    // freed. free_tree tests alive itself, in case a handler has already freed this window.
    send_destroy(w);
    free_tree(w);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND hwnd) {
    return find_window(hwnd) != nullptr;
}

extern "C" BOOL IsChild(HWND parentHandle, HWND hwnd) {
    Window *parent = find_window(parentHandle);
    Window *w = find_window(hwnd);
    return parent && w && is_descendant(parent, w);
}

extern "C" LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

extern "C" LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : ""; return TRUE;
    case WM_GETTEXT: {
        INT copied;
        copy_text(w->text, reinterpret_cast<LPSTR>(lParam), INT(wParam), &copied);
        return copied;
    }
    // Counts bytes, not characters: a two-byte UTF-8 character adds 2.
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    // The window may be freed by this call, so nothing reads w after it.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // In Win32 the BeginPaint and EndPaint pair validates the window; a WM_PAINT answered without
    // it would be sent again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEWHEEL: // a child passes the wheel on; a window with a vertical scroll bar scrolls 3 lines a notch
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessageA(handle_of(w->parent), WM_MOUSEWHEEL, wParam, lParam);
        if (w->style & WS_VSCROLL) {
            // The high word is signed: 0xFF88 is -120, one notch back, and sends SB_LINEDOWN three
            // times. Less than a whole notch, such as 60, divides to 0 and scrolls nothing. Each
            // line may run a handler that destroys the window, hence alive in the loop.
            const int notches = SHORT(HIWORD(wParam)) / WHEEL_DELTA;
            for (int line = 0; line < 3 * std::abs(notches) && alive(w); ++line)
                SendMessageA(hwnd, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
        // Only a window with a sizing frame, or one that is neither popup nor child, has its size
        // limited here.
        const bool sizable = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
        if (!pos || (pos->flags & SWP_NOSIZE) || !sizable)
            return 0;
        MINMAXINFO info{};
        // Starting from a minimum of 0 and the largest maximum, a handler that fills in nothing
        // leaves sizes practically unlimited.
        info.ptMaxTrackSize = POINT{INT32_MAX, INT32_MAX};
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // std::clamp needs its low bound not above its high one. If a handler asks for minimum 300
        // and maximum 200, the upper bound becomes 300 and the width is 300.
        pos->cx =
            std::clamp<LONG>(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        pos->cy =
            std::clamp<LONG>(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
        return 0;
    }
    case WM_SETCURSOR:
        if (w->cls && w->cls->cursor)
            SetCursor(w->cls->cursor);
        return FALSE;
    default: return 0;
    }
}

namespace {

// These values are pointer-sized and may not fit a 32-bit LONG, so the LONG calls refuse them.
bool pointer_index(INT index) {
    return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

// False means the index names no built-in value; callers then try the class's extra bytes.
bool get_long(Window *w, INT index, LONG_PTR *value) {
    switch (index) {
    case GWLP_WNDPROC: *value = LONG_PTR(w->proc); return true;
    case GWLP_HINSTANCE: *value = LONG_PTR(w->instance); return true;
    case GWLP_HWNDPARENT: *value = LONG_PTR(w->parent ? w->parent : w->owner); return true;
    case GWLP_ID: *value = LONG_PTR(w->id); return true;
    // The cast to LONG keeps the sign, so a style holding WS_POPUP (0x80000000) reads as a
    // negative number.
    case GWL_STYLE: *value = LONG(w->style); return true;
    case GWL_EXSTYLE: *value = LONG(w->exStyle); return true;
    case GWLP_USERDATA: *value = w->userData; return true;
    }
    // Dialog indexes are not negative and so overlap offsets into the extra bytes; they mean
    // dialog fields only when there is a dialog record.
    if (w->dialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
        *value = index == DWLP_MSGRESULT ? w->dialog->msgResult
                 : index == DWLP_DLGPROC ? LONG_PTR(w->dialog->proc)
                                         : w->dialog->user;
        return true;
    }
    return false;
}

bool set_long(Window *w, INT index, LONG_PTR value, LONG_PTR *old) {
    // Fetches the old value and vets the index at once: the DWLP cases below use w->dialog without
    // a test because get_long accepts them only when it exists.
    if (!get_long(w, index, old))
        return false;
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return true;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return true;
    case GWLP_HWNDPARENT: {
        // Only a window without a parent takes a new owner; a null or dead handle clears it.
        Window *o = find_window(reinterpret_cast<HWND>(value));
        if (!w->parent)
            w->owner = o;
        return true;
    }
    case GWLP_ID: w->id = UINT_PTR(value); return true;
    case GWL_STYLE: w->style = DWORD(value); return true;
    case GWL_EXSTYLE: w->exStyle = DWORD(value); return true;
    case GWLP_USERDATA: w->userData = value; return true;
    case DWLP_MSGRESULT: w->dialog->msgResult = value; return true;
    case DWLP_DLGPROC: w->dialog->proc = reinterpret_cast<DLGPROC>(value); return true;
    case DWLP_USER: w->dialog->user = value; return true;
    }
    return false;
}

// Extra bytes of the class (index >= 0), when there is no dialog record at
// that index.
unsigned char *extra_slot(Window *w, INT index, size_t size) {
    // The whole value must fit. With 8 extra bytes, an 8-byte value fits at index 0 but not at 4
    // (4 + 8 = 12), while a 4-byte LONG fits at 4. The sign is tested before the cast, which would
    // turn -1 into a huge offset.
    if (index < 0 || w->dialog || size_t(index) + size > w->extra.size())
        return nullptr;
    return w->extra.data() + index;
}

} // namespace

extern "C" LONG_PTR GetWindowLongPtrA(HWND hwnd, INT index) {
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    LONG_PTR v = 0;
    if (get_long(w, index, &v))
        return v;
    if (unsigned char *slot = extra_slot(w, index, sizeof v)) {
        // Copied bytewise, since the index need not be aligned for the type.
        std::memcpy(&v, slot, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

extern "C" LONG_PTR SetWindowLongPtrA(HWND hwnd, INT index, LONG_PTR value) {
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    if (set_long(w, index, value, &old))
        return old;
    if (unsigned char *slot = extra_slot(w, index, sizeof value)) {
        std::memcpy(&old, slot, sizeof old);
        std::memcpy(slot, &value, sizeof value);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

extern "C" LONG GetWindowLongA(HWND hwnd, INT index) {
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    // DWLP_DLGPROC is refused only on a dialog; elsewhere the same number is a plain offset into
    // the extra bytes.
    if (pointer_index(index) || (w->dialog && index == DWLP_DLGPROC)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v = 0;
    if (get_long(w, index, &v))
        return LONG(v);
    if (unsigned char *slot = extra_slot(w, index, sizeof(LONG))) {
        LONG l;
        std::memcpy(&l, slot, sizeof l);
        return l;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

extern "C" LONG SetWindowLongA(HWND hwnd, INT index, LONG value) {
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    if (pointer_index(index) || (w->dialog && index == DWLP_DLGPROC)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR old = 0;
    // The value widens with its sign and set_long cuts it back to a DWORD, so a style with its top
    // bit set survives the trip.
    if (set_long(w, index, value, &old))
        return LONG(old);
    if (unsigned char *slot = extra_slot(w, index, sizeof value)) {
        LONG l;
        std::memcpy(&l, slot, sizeof l);
        std::memcpy(slot, &value, sizeof value);
        return l;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// The text goes through WM_SETTEXT, so the window's own procedure can see or replace it; null text
// becomes an empty string.
extern "C" BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!window_of(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : "")) != FALSE;
}

extern "C" INT GetWindowTextA(HWND hwnd, LPSTR buffer, INT max) {
    // Cleared before anything can fail, so a bad handle, or a procedure that ignores WM_GETTEXT,
    // leaves an empty string behind.
    if (buffer && max > 0)
        buffer[0] = '\0';
    if (!window_of(hwnd) || !buffer || max <= 0)
        return 0;
    return INT(SendMessageA(hwnd, WM_GETTEXT, WPARAM(max), LPARAM(buffer)));
}

extern "C" INT GetWindowTextLengthA(HWND hwnd) {
    if (!window_of(hwnd))
        return 0;
    return INT(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" HWND GetParent(HWND hwnd) {
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    if (w->parent)
        return handle_of(w->parent);
    return w->owner ? handle_of(w->owner) : nullptr;
}

extern "C" HWND SetParent(HWND hwnd, HWND parentHandle) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return nullptr;
    Window *parent = parentHandle ? window_of(parentHandle) : nullptr;
    if (parentHandle && !parent)
        return nullptr;
    if (parent == user().desktop)
        parent = nullptr;
    // A window placed under itself or its own descendant would close a ring of parent pointers,
    // and walks such as top_level_of would not end.
    if (parent && (parent == w || is_descendant(w, parent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window *old = w->parent ? w->parent : user().desktop;
    // unlink must come first: it finds the old list through the parent pointer that the next line
    // replaces.
    unlink(w);
    w->parent = parent;
    if (parent)
        parent->children.push_back(w);
    else
        user().topLevel.insert(user().topLevel.begin(), w);
    return handle_of(old);
}

extern "C" HWND GetWindow(HWND hwnd, UINT relation) {
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    UserState &s = user();
    const std::vector<Window *> &siblings = w->parent ? w->parent->children : s.topLevel;
    // The desktop is in neither list, so the search can come back as end(); the next and previous
    // cases test for that before stepping.
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : handle_of(siblings.front());
    case GW_HWNDLAST: return siblings.empty() ? nullptr : handle_of(siblings.back());
    case GW_HWNDNEXT: return it != siblings.end() && it + 1 != siblings.end() ? handle_of(*(it + 1)) : nullptr;
    case GW_HWNDPREV: return it != siblings.end() && it != siblings.begin() ? handle_of(*(it - 1)) : nullptr;
    case GW_OWNER: return w->owner ? handle_of(w->owner) : nullptr;
    case GW_CHILD:
        if (w == s.desktop)
            return s.topLevel.empty() ? nullptr : handle_of(s.topLevel.front());
        return w->children.empty() ? nullptr : handle_of(w->children.front());
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

extern "C" HWND GetTopWindow(HWND hwnd) {
    UserState &s = user();
    // Null stands for the desktop, whose children are kept in topLevel and not in its own child
    // list.
    if (!hwnd || find_window(hwnd) == s.desktop)
        return s.topLevel.empty() ? nullptr : handle_of(s.topLevel.front());
    Window *w = window_of(hwnd);
    return w && !w->children.empty() ? handle_of(w->children.front()) : nullptr;
}

extern "C" HWND GetDesktopWindow(void) {
    return handle_of(user().desktop);
}
