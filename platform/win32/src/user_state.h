// Win32 stand-in: the records behind USER handles and the window system's
// process-wide state.
//
// A window is a Window record; its handle is the record's address, valid
// while the record is in the live set. Control families keep their state in
// a Control subclass of their own, made on first use (ControlState<T>).
// Everything runs on one thread; nothing here locks.
#pragma once

#include "win32/win_dialogs.h"
#include "win32/win_headless.h"
#include "win32/win_resources.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace w32 {

struct Surface;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool builtin = false;
    int windows = 0; // live windows of the class
};

// Per-family state of a control window.
struct Control {
    virtual ~Control() = default;
};

struct DialogState {
    DLGPROC proc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR user = 0;
    std::string templateName;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defaultId = 0; // 0: none set (IDOK is then the default)
    HWND lastFocus = nullptr;
    HFONT font = nullptr; // the template's font, given to every item

    DialogState() = default;
    DialogState(const DialogState &) = delete;
    DialogState &operator=(const DialogState &) = delete;
    ~DialogState(); // deletes the font
};

struct ScrollBar {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};

struct Window {
    WindowClass *cls = nullptr;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Window rectangle: relative to the parent's client area for a child,
    // on the screen for a top-level window.
    int x = 0, y = 0, width = 0, height = 0;
    Window *parent = nullptr;
    Window *owner = nullptr;
    std::vector<Window *> children; // in creation (tab) order
    UINT_PTR id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;
    bool destroying = false;  // DestroyWindow has begun on it or an ancestor
    bool destroySent = false; // WM_DESTROY has been sent to it
    bool invalid = false;     // needs WM_PAINT
    std::unique_ptr<DialogState> dialog;
    std::unique_ptr<Control> control;
    ScrollBar hscroll, vscroll;
    HDC ownDC = nullptr;
    std::vector<HDC> commonDCs;       // contexts from GetDC not yet released
    std::shared_ptr<Surface> surface; // the client area's pixels, made on first use
    unsigned long displayWindow = 0;  // the X window showing a top-level window
    HFONT font = nullptr;             // a control's text font (WM_SETFONT); null: DEFAULT_GUI_FONT
    // A part of the client area the window leaves unpainted, where what lies
    // beneath shows through (a group box's inside, an empty static).
    RECT seeThrough{};
    // A picture drawn over every window of the top-level window, its top
    // left at `popupAt` in this window's client coordinates (a combo box's
    // open list); null when none.
    HBITMAP popup = nullptr;
    POINT popupAt{0, 0};
};

struct Timer {
    Window *window; // null for a thread timer
    UINT_PTR id;
    UINT interval;
    uint32_t due;
    TIMERPROC proc;
};

// A modal dialog's loop and the script it runs.
struct ModalFrame {
    Window *dialog = nullptr;
    std::string templateName;
    std::vector<headless::Step> steps;
    size_t next = 0;
    bool scripted = false;
};

struct UserState {
    std::unordered_set<const void *> live; // window records
    std::vector<Window *> topLevel;        // top of the Z order first
    std::vector<std::unique_ptr<WindowClass>> classes;
    Window *desktop = nullptr;
    Window *focus = nullptr;
    Window *capture = nullptr;
    Window *active = nullptr;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    bool quitIsDiagnostic = false; // the quit ends a wait nothing could end
    std::vector<Timer> timers;
    int failingTimers = 0; // SetTimer calls still to fail
    uint32_t clock = 0;
    DWORD lastMessageTime = 0;
    // The desktop's size: as the program set it (desktopChosen), else the X
    // screen's when windows show on an X server, else 1024 x 768.
    int desktopWidth = 1024;
    int desktopHeight = 768;
    bool desktopChosen = false;
    BYTE keys[256] = {};
    HCURSOR cursor = nullptr;
    POINT cursorPos{0, 0};
    std::vector<ModalFrame *> modal; // innermost last
    std::function<bool()> idleHook;
    // A person works the windows: the clock is real time since liveSince
    // (liveClock then).
    bool personAtWindows = false;
    uint64_t liveSince = 0; // milliseconds of the monotonic clock
    uint32_t liveClock = 0;

    ~UserState();
};

UserState &user();

// While a person works the windows, moves the clock to real time.
void live_clock();
// How long a wait may last before the next timer is due: -1 without
// timers, 0 when one is due.
int live_wait_milliseconds();
// Asks the person in a window of its own (W32SetLiveUser): a message box's
// answer, and an open-file dialog's chosen path (empty when cancelled).
int ask_message_box(HWND owner, const std::string &text, const std::string &caption, UINT type);
// `patterns`: the names the list shows ("*.bmp", ...; none: every file).
std::string ask_open_file(HWND owner, const std::string &initial, const std::vector<std::string> &patterns);

// The live record behind a handle, or null with ERROR_INVALID_WINDOW_HANDLE.
Window *window_of(HWND hwnd);
// The same without touching the last error.
Window *find_window(HWND hwnd);
inline HWND handle_of(const Window *w) {
    return reinterpret_cast<HWND>(const_cast<Window *>(w));
}
bool alive(const Window *w);
bool is_descendant(const Window *ancestor, const Window *w);
Window *top_level_of(Window *w);

template <class T>
T &ControlState(Window *w) {
    if (!w->control)
        w->control = std::make_unique<T>();
    return static_cast<T &>(*w->control);
}

// Frame sizes of a window style (left, top, right, bottom insets), its own
// scroll bars included.
RECT frame_insets(DWORD style, DWORD exStyle);
// The part of those that the window's own scroll bars take (right, bottom).
RECT scroll_bar_insets(DWORD style);
// The client area's origin on the screen.
POINT client_origin(const Window *w);
int client_width(const Window *w);
int client_height(const Window *w);

// Moves the focus out of a window that is hidden, disabled or destroyed.
void move_focus_out_of(Window *w);

// Messages to a control's parent.
LRESULT notify_parent_command(Window *control, WORD code);
LRESULT notify_parent(Window *control, UINT code, NMHDR *header);

// Case-insensitive ASCII comparison of class, resource and item names.
bool same_text_ignoring_case(const char *a, const char *b);
void copy_text(const std::string &text, LPSTR buffer, INT max, INT *copied);

// Classes and creation used by the dialog manager.
WindowClass *find_class(LPCSTR name, HINSTANCE instance);
HWND create_window(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param, std::unique_ptr<DialogState> dialog);

// The built-in window procedures, one per control family.
LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT combo_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT updown_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tab_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tooltip_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
extern const char kDialogClass[];

// A headless user's choice in a list-like control (wParam: the item index)
// and a step of an up-down control (wParam: signed steps). Private messages
// of the control classes.
constexpr UINT kUserSelect = WM_USER + 0x3F01;
constexpr UINT kUserSpin = WM_USER + 0x3F02;

// Queue internals.
void post_front(const MSG &msg);
void purge_messages_of(Window *w);
void kill_timers_of(Window *w);
// Waits for input on an empty queue: a script step or the idle hook; false
// when nothing could come.
bool wait_for_input();
void update_key_state(const MSG &msg);

// Responder internals.
void record_diagnostic(const std::string &text);
bool run_script_step();
ModalFrame *innermost_modal();
void take_script(ModalFrame &frame, const std::string &templateName);
void take_modeless_script(HWND dialog, const std::string &templateName);
void record_dialog_run(const ModalFrame &frame, INT_PTR result, uint32_t startedAt, RECT rect, bool byDiagnostic);
void forget_window_records(Window *w);
void reset_common_dialogs();
// Forgets the version blocks given for files (version_info.cpp).
void reset_version_blocks();
std::vector<headless::TooltipRecord> tooltip_records(Window *w);
void reset_dc_of(Window *w);

// Resources.
const W32ResourceTable *resource_table_of(HINSTANCE instance);
// Names compare without case; "#12" and MAKEINTRESOURCEA(12) are the same.
bool same_resource_name(LPCSTR a, LPCSTR b);
const W32DialogTemplate *find_dialog_template(HINSTANCE instance, LPCSTR name);
std::string resource_name_text(LPCSTR name);
bool load_string(HINSTANCE instance, UINT id, std::string *text);
void destroy_all_menus();
void destroy_all_accelerators();
size_t live_menus();
size_t live_accelerators();

} // namespace w32
