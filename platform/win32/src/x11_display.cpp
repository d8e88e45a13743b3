// Win32 stand-in: the X11 display.
//
// One connection; one X window per shown top-level window, the size of its
// client area and its own scroll bars (the rest of its frame is the window
// manager's). The user may resize a window with a sizing frame, within the
// client sizes its WM_GETMINMAXINFO allows; the new size is offered to the
// window like any other (SetWindowPos), and the X window takes the size the
// window kept. Windows use a TrueColor visual of the screen (the default
// one when it is TrueColor, else one of the default depth, else the
// deepest), and composed pixels go
// to the server with XPutImage in that visual's own pixel format. A screen
// without a TrueColor visual leaves the windows headless. Changes are
// gathered and sent when the loop waits or runs a script step, at GdiFlush
// and UpdateWindow, or when the server asks (Expose); a window is painted
// (WM_PAINT) before its pixels go, from the moment it shows: a window maps
// with its painted pixels as its background, so no blank frame is ever on
// the screen. A key press types what the keyboard's keysyms and the X input
// method make of it (UTF-8, a WM_CHAR a byte through TranslateMessage).
#include "display.h"
#include "gdi_surface.h"
#include "key_text.h"
#include "utf8.h"
#include "x11_selection.h"

#include "win32/win_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>

#include <chrono>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <string>
#include <unordered_map>

namespace w32 {
namespace {

constexpr Time kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 4;

struct ClickMemory {
    Window *target = nullptr;
    unsigned button = 0;
    Time time = 0;
    int x = 0, y = 0;
};

struct X11 {
    Display *dpy = nullptr;
    int screen = 0;
    Visual *visual = nullptr; // TrueColor, the windows' own
    int depth = 0;
    Colormap colormap = 0; // for the visual; the default one when it is the default visual
    bool ownColormap = false;
    Atom wmProtocols = 0, wmDelete = 0;
    Atom windowType = 0, windowTypeDialog = 0, windowState = 0, stateModal = 0;
    bool environmentRead = false;
    std::unordered_map<::Window, Window *> windows;
    std::unordered_map<::Window, std::pair<int, int>> sizes; // as the server last said or was told
    std::set<Window *> dirty;
    ClickMemory lastClick;
    Time lastInput = CurrentTime; // of the last key or button, for taking the clipboard
    std::vector<uint32_t> composed;
    GC gc = nullptr;                            // for drawables of the visual's depth
    XIM im = nullptr;                           // the input method, none when the server's locale has none
    std::unordered_map<::Window, XIC> contexts; // each window's input context
};

X11 &x11() {
    static X11 state;
    return state;
}

// A request the server refused is said on stderr and otherwise ignored:
// no X error ends the program. Requests that may fail check error_count.
int error_count = 0;

int on_x_error(Display *dpy, XErrorEvent *e) {
    ++error_count;
    char text[160] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "win32: the X server refused request %d.%d: %s\n", int(e->request_code), int(e->minor_code),
                 text);
    return 0;
}

// A connection that breaks (the server went away) ends the program: Xlib
// can go on with none. The program's own word first, else one of ours.
W32DisplayLostProc display_lost = nullptr;

int on_x_io_error(Display *dpy) {
    const char *name = DisplayString(dpy);
    if (display_lost)
        display_lost(name);
    std::fprintf(stderr, "win32: the X server \"%s\" the windows showed on went away\n", name ? name : "");
    std::exit(1);
}

const char *visual_class_name(const Visual *visual) {
    switch (visual->c_class) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    }
    return "of an unknown class";
}

// The windows' visual: the screen's default when it is TrueColor, else a
// TrueColor visual of the default depth (so that the root window's pixels
// read back in it), else the deepest TrueColor one. False when the screen
// has none.
bool choose_visual(X11 &x) {
    Visual *fallback = DefaultVisual(x.dpy, x.screen);
    const int defaultDepth = DefaultDepth(x.dpy, x.screen);
    x.ownColormap = false;
    if (fallback->c_class == TrueColor) {
        x.visual = fallback;
        x.depth = defaultDepth;
        x.colormap = DefaultColormap(x.dpy, x.screen);
        return true;
    }
    XVisualInfo wanted{};
    wanted.screen = x.screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(x.dpy, VisualScreenMask | VisualClassMask, &wanted, &count);
    const XVisualInfo *best = nullptr;
    for (int i = 0; i < count; ++i) {
        const XVisualInfo &v = found[i];
        if (!best || (v.depth == defaultDepth) > (best->depth == defaultDepth) ||
            ((v.depth == defaultDepth) == (best->depth == defaultDepth) && v.depth > best->depth))
            best = &v;
    }
    if (best) {
        x.visual = best->visual;
        x.depth = best->depth;
        x.colormap = XCreateColormap(x.dpy, RootWindow(x.dpy, x.screen), best->visual, AllocNone);
        x.ownColormap = true;
    }
    if (found)
        XFree(found);
    return best != nullptr;
}

// The input method the environment names (XMODIFIERS), else Xlib's own,
// which composes from the keyboard's keysyms; none when neither opens.
XIM open_input_method(Display *dpy) {
    if (XSetLocaleModifiers("")) {
        if (XIM im = XOpenIM(dpy, nullptr, nullptr, nullptr))
            return im;
    }
    if (XSetLocaleModifiers("@im=none")) {
        if (XIM im = XOpenIM(dpy, nullptr, nullptr, nullptr))
            return im;
    }
    std::fprintf(stderr, "win32: no X input method opens; keys type what their keysyms name\n");
    return nullptr;
}

// How long an X server has to answer a connection before it is taken as
// not answering (a stopped server takes the connection and never replies).
constexpr int kAnswerSeconds = 5;

// A socket connected to the X server `name` ("[host]:number[.screen]"),
// within the deadline (ms left in *left); -1 when none is.
int connect_to_server(const std::string &name, int *left) {
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return -1;
    const std::string host = name.substr(0, colon);
    const int number = std::atoi(name.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        // The abstract socket Linux servers listen on, then the file.
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int abstract = 1; abstract >= 0; --abstract) {
            sockaddr_un at{};
            at.sun_family = AF_UNIX;
            if (path.size() + 2 > sizeof at.sun_path)
                return -1;
            std::memcpy(at.sun_path + abstract, path.data(), path.size());
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + path.size());
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&at), length) == 0)
                return fd;
            if (fd >= 0)
                close(fd);
        }
        return -1;
    }
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (errno != EINPROGRESS || poll(&wait, 1, *left) != 1 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Milliseconds from now to `end`, 0 once it has passed.
int ms_until(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// The probe's connection: -1 when the server cannot be reached at all
// (left for Xlib to tell); otherwise the connected socket, and *answered
// false when the server took the connection and did not give the whole
// answer to its opening request (no authorization offered: a refusal is an
// answer too, and so is a connection it closes) within kAnswerSeconds. The
// answer's first 8 bytes give the length of the rest; a server that sends
// part of it and stops has not answered. A signal (Ctrl-C's handler
// included) cuts no wait short of its deadline.
int probe_server(const std::string &name, bool *answered) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    int left = kAnswerSeconds * 1000;
    *answered = true;
    const int fd = connect_to_server(name, &left);
    if (fd < 0)
        return -1;
    // Byte order 'l', protocol 11.0, no authorization name or data.
    static const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != ssize_t(sizeof request))
        return fd;
    unsigned char head[8];
    size_t got = 0, whole = sizeof head; // known once the head is read
    *answered = false;
    while (got < whole) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, ms_until(end));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1)
            return fd; // the deadline passed
        unsigned char rest[4096];
        const size_t want = got < sizeof head ? sizeof head - got : std::min(sizeof rest, whole - got);
        const ssize_t n = recv(fd, got < sizeof head ? head + got : rest, want, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            break; // closed or failed: Xlib will be told at once
        got += size_t(n);
        if (got == sizeof head && whole == sizeof head)
            whole = sizeof head + 4 * size_t(head[6] | head[7] << 8); // in our byte order
    }
    *answered = true;
    return fd;
}

} // namespace

extern "C" Display *W32OpenXDisplay(LPCSTR name) {
    const char *named = name ? name : std::getenv("DISPLAY");
    bool answered = true;
    const int probe = named && *named ? probe_server(named, &answered) : -1;
    Display *dpy = nullptr;
    if (answered)
        dpy = XOpenDisplay(name);
    else
        std::fprintf(stderr, "win32: the X server at \"%s\" took the connection but did not answer within %d s\n",
                     named, kAnswerSeconds);
    // The probe leaves only now: a server that resets when its last client
    // leaves is not resetting while the display opens.
    if (probe >= 0)
        close(probe);
    return dpy;
}

namespace {

bool open_display(const char *name) {
    X11 &x = x11();
    if (x.dpy)
        return true;
    x.dpy = W32OpenXDisplay(name);
    if (!x.dpy) {
        const char *shown = name ? name : std::getenv("DISPLAY");
        std::fprintf(stderr, "win32: no X server answered at \"%s\"; windows stay headless\n", shown ? shown : "");
        return false;
    }
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    x.screen = DefaultScreen(x.dpy);
    if (!choose_visual(x)) {
        std::fprintf(stderr,
                     "win32: the X server's screen offers no TrueColor visual (its default visual is %s, %d bits "
                     "deep); windows stay headless\n",
                     visual_class_name(DefaultVisual(x.dpy, x.screen)), DefaultDepth(x.dpy, x.screen));
        XCloseDisplay(x.dpy);
        x.dpy = nullptr;
        x.environmentRead = true;
        return false;
    }
    x.wmProtocols = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
    x.wmDelete = XInternAtom(x.dpy, "WM_DELETE_WINDOW", False);
    x.windowType = XInternAtom(x.dpy, "_NET_WM_WINDOW_TYPE", False);
    x.windowTypeDialog = XInternAtom(x.dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    x.windowState = XInternAtom(x.dpy, "_NET_WM_STATE", False);
    x.stateModal = XInternAtom(x.dpy, "_NET_WM_STATE_MODAL", False);
    x.im = open_input_method(x.dpy);
    return true;
}

bool display_on() {
    X11 &x = x11();
    if (!x.dpy && !x.environmentRead) {
        x.environmentRead = true;
        const char *wanted = std::getenv("EMBERLINE_DISPLAY");
        if (wanted && std::strcmp(wanted, "x11") == 0)
            open_display(nullptr);
    }
    return x.dpy != nullptr;
}

int mask_shift(unsigned long mask) {
    return mask ? __builtin_ctzl(mask) : 0;
}

// One channel of a TrueColor visual: where it lies in a pixel and its
// largest value. 8-bit values go in and come out rounded.
struct Channel {
    int shift = 0;
    unsigned long most = 0;

    explicit Channel(unsigned long mask) : shift(mask_shift(mask)), most(mask >> mask_shift(mask)) {}
    unsigned long put(uint32_t value) const { return (value * most + 127) / 255 << shift; }
    uint32_t get(unsigned long pixel) const {
        return most ? uint32_t((((pixel >> shift) & most) * 255 + most / 2) / most) : 0;
    }
};

// The client sizes the user may give the window: any within its tracking
// sizes when it has a sizing frame, else only the present one.
void set_size_hints(Window *w, ::Window xw, int width, int height) {
    X11 &x = x11();
    XSizeHints *hints = XAllocSizeHints();
    if (!hints)
        return;
    const POINT origin = client_origin(w);
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->x = origin.x, hints->y = origin.y;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    if (w->style & WS_THICKFRAME) {
        MINMAXINFO info{};
        info.ptMinTrackSize = POINT{1, 1};
        info.ptMaxTrackSize = POINT{32767, 32767};
        SendMessageA(handle_of(w), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        const RECT in = frame_insets(w->style, w->exStyle), bars = scroll_bar_insets(w->style);
        const int fw = in.left + in.right - bars.right, fh = in.top + in.bottom - bars.bottom;
        hints->min_width = std::max(1, int(info.ptMinTrackSize.x) - fw);
        hints->min_height = std::max(1, int(info.ptMinTrackSize.y) - fh);
        hints->max_width = std::max(hints->min_width, int(info.ptMaxTrackSize.x) - fw);
        hints->max_height = std::max(hints->min_height, int(info.ptMaxTrackSize.y) - fh);
    }
    XSetWMNormalHints(x.dpy, xw, hints);
    XFree(hints);
}

void put_pixels(Drawable target, int width, int height);

// Puts the window's composed pixels on the server.
void put_window(Window *w) {
    X11 &x = x11();
    if (!w->displayWindow)
        return;
    // The server is sent painted windows only: what needs painting is
    // painted first, so no window shows unpainted while the program works.
    paint_pending(w);
    if (!alive(w) || !w->displayWindow)
        return;
    x.dirty.erase(w); // its paint is in what goes now
    int width, height;
    compose_shown(w, x.composed, width, height);
    if (width <= 0 || height <= 0)
        return;
    std::pair<int, int> &shown = x.sizes[w->displayWindow];
    if (shown != std::pair<int, int>{width, height}) {
        set_size_hints(w, w->displayWindow, width, height);
        XResizeWindow(x.dpy, w->displayWindow, unsigned(width), unsigned(height));
        shown = {width, height};
    }
    put_pixels(w->displayWindow, width, height);
}

// Puts the composed pixels (width x height) on a drawable of the visual's
// depth.
void put_pixels(Drawable target, int width, int height) {
    X11 &x = x11();
    XImage *image =
        XCreateImage(x.dpy, x.visual, unsigned(x.depth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    if (!image)
        return;
    std::vector<char> data(size_t(image->bytes_per_line) * size_t(height));
    image->data = data.data();
    const bool native = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    if (native) {
        for (int y = 0; y < height; ++y)
            std::memcpy(data.data() + size_t(y) * size_t(image->bytes_per_line), &x.composed[size_t(y) * size_t(width)],
                        size_t(width) * 4);
    } else {
        // The visual's own masks, whatever its depth (8, 15, 16, 24, 30 ...).
        const Channel r(x.visual->red_mask), g(x.visual->green_mask), b(x.visual->blue_mask);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width; ++i) {
                uint32_t p = x.composed[size_t(y) * size_t(width) + size_t(i)];
                XPutPixel(image, i, y, r.put((p >> 16) & 0xFF) | g.put((p >> 8) & 0xFF) | b.put(p & 0xFF));
            }
    }
    if (!x.gc)
        x.gc = XCreateGC(x.dpy, target, 0, nullptr);
    XPutImage(x.dpy, target, x.gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    image->data = nullptr; // the vector's
    XDestroyImage(image);
}

void flush_dirty() {
    X11 &x = x11();
    static bool flushing = false; // a paint while flushing waits for this flush
    if (!x.dpy || flushing)
        return;
    flushing = true;
    std::set<Window *> dirty;
    dirty.swap(x.dirty);
    for (Window *w : dirty)
        if (alive(w))
            put_window(w);
    // Handled by the server before the program goes on: what it does next
    // (work, a wait, another client's look) finds the windows shown.
    if (!dirty.empty())
        XSync(x.dpy, False);
    else
        XFlush(x.dpy);
    flushing = false;
}

// A window is painted before it maps: its first picture on the screen is
// its painted pixels (the X window's background while it maps), never a
// blank one. Afterwards it has no background, so that nothing the server
// does blanks it while its next pixels are on their way.
void create_x_window(Window *w) {
    X11 &x = x11();
    const RECT bars = scroll_bar_insets(w->style);
    int width = std::max(1, client_width(w) + int(bars.right)),
        height = std::max(1, client_height(w) + int(bars.bottom));
    POINT origin = client_origin(w);
    ::Window root = RootWindow(x.dpy, x.screen);
    XSetWindowAttributes attributes{};
    attributes.colormap = x.colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    ::Window xw = XCreateWindow(x.dpy, root, origin.x, origin.y, unsigned(width), unsigned(height), 0, x.depth,
                                InputOutput, x.visual, CWColormap | CWBorderPixel | CWBackPixmap, &attributes);
    XSelectInput(x.dpy, xw,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    XStoreName(x.dpy, xw, w->text.c_str());
    XSetWMProtocols(x.dpy, xw, &x.wmDelete, 1);
    if (XWMHints *hints = XAllocWMHints()) { // the window takes the keyboard's focus
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(x.dpy, xw, hints);
        XFree(hints);
    }
    if (x.im) {
        XIC ic = XCreateIC(x.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xw, XNFocusWindow,
                           xw, nullptr);
        if (ic) {
            XSetICFocus(ic);
            x.contexts[xw] = ic;
        }
    }
    set_size_hints(w, xw, width, height);
    // An owned window (a dialog) stays over its owner; a window manager
    // sees a dialog, or any owned window with a caption, as a dialog, and a
    // modal one as modal.
    if (w->owner && w->owner->displayWindow)
        XSetTransientForHint(x.dpy, xw, w->owner->displayWindow);
    if (w->owner && (w->dialog || (w->style & WS_CAPTION) == WS_CAPTION)) {
        XChangeProperty(x.dpy, xw, x.windowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&x.windowTypeDialog), 1);
        if (w->dialog && w->dialog->modal)
            XChangeProperty(x.dpy, xw, x.windowState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&x.stateModal), 1);
    }
    w->displayWindow = xw;
    x.windows[xw] = w;
    x.sizes[xw] = {width, height};

    // Painted while unmapped: a paint that hides or destroys the window
    // leaves nothing to map.
    paint_pending(w);
    if (!alive(w) || w->displayWindow != xw)
        return;
    int paintedWidth = 0, paintedHeight = 0;
    compose_shown(w, x.composed, paintedWidth, paintedHeight);
    if (paintedWidth > 0 && paintedHeight > 0) {
        if (paintedWidth != width || paintedHeight != height) {
            set_size_hints(w, xw, paintedWidth, paintedHeight);
            XResizeWindow(x.dpy, xw, unsigned(paintedWidth), unsigned(paintedHeight));
            x.sizes[xw] = {paintedWidth, paintedHeight};
        }
        Pixmap picture = XCreatePixmap(x.dpy, xw, unsigned(paintedWidth), unsigned(paintedHeight), unsigned(x.depth));
        put_pixels(picture, paintedWidth, paintedHeight);
        XSetWindowBackgroundPixmap(x.dpy, xw, picture);
        XFreePixmap(x.dpy, picture); // the window holds it while it is its background
    }
    XMapWindow(x.dpy, xw);
    XEvent ev;
    do
        XWindowEvent(x.dpy, xw, StructureNotifyMask, &ev);
    while (ev.type != MapNotify);
    XSetWindowBackgroundPixmap(x.dpy, xw, None);
    put_window(w);
    // A person's new window takes the keyboard (a dialog over its owner).
    if (user().personAtWindows && alive(w) && w->displayWindow == xw)
        XSetInputFocus(x.dpy, xw, RevertToParent, CurrentTime);
    XSync(x.dpy, False);
}

void destroy_x_window(Window *w) {
    X11 &x = x11();
    if (!w->displayWindow)
        return;
    x.windows.erase(w->displayWindow);
    x.sizes.erase(w->displayWindow);
    if (auto ic = x.contexts.find(w->displayWindow); ic != x.contexts.end()) {
        XDestroyIC(ic->second);
        x.contexts.erase(ic);
    }
    x.dirty.erase(w);
    // The keyboard goes back to the owner a person's dialog was over, else
    // to the active window or another window still shown.
    if (user().personAtWindows) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x.dpy, &focus, &revert);
        ::Window next = 0;
        if (w->owner && alive(w->owner) && w->owner->displayWindow)
            next = w->owner->displayWindow;
        else if (Window *active = user().active; active && alive(active) && active != w)
            next = top_level_of(active) ? top_level_of(active)->displayWindow : 0;
        for (auto it = x.windows.begin(); !next && it != x.windows.end(); ++it)
            if (it->second != w)
                next = it->first;
        if (focus == w->displayWindow && next && next != w->displayWindow)
            XSetInputFocus(x.dpy, next, RevertToParent, CurrentTime);
    }
    XDestroyWindow(x.dpy, w->displayWindow);
    XFlush(x.dpy);
    w->displayWindow = 0;
    if (x.lastClick.target && !alive(x.lastClick.target))
        x.lastClick = ClickMemory{};
}

void set_modifiers(unsigned state) {
    BYTE *keys = user().keys;
    auto set = [keys](int vk, bool down) { keys[vk] = BYTE(down ? keys[vk] | 0x80 : keys[vk] & ~0x80); };
    set(VK_SHIFT, state & ShiftMask);
    set(VK_CONTROL, state & ControlMask);
    set(VK_MENU, state & Mod1Mask);
}

WPARAM mouse_flags(unsigned state) {
    WPARAM f = 0;
    if (state & Button1Mask)
        f |= MK_LBUTTON;
    if (state & Button2Mask)
        f |= MK_MBUTTON;
    if (state & Button3Mask)
        f |= MK_RBUTTON;
    if (state & ShiftMask)
        f |= MK_SHIFT;
    if (state & ControlMask)
        f |= MK_CONTROL;
    return f;
}

// The deepest visible, enabled window under a point of `w`'s client area;
// `w` itself for a point outside it (on its scroll bars).
Window *window_at(Window *w, int x, int y) {
    if (x < 0 || y < 0 || x >= client_width(w) || y >= client_height(w))
        return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window *c = *it;
        if (!(c->style & WS_VISIBLE) || x < c->x || y < c->y || x >= c->x + c->width || y >= c->y + c->height)
            continue;
        if (c->style & WS_DISABLED)
            return w;
        RECT inset = frame_insets(c->style, c->exStyle);
        return window_at(c, x - c->x - inset.left, y - c->y - inset.top);
    }
    return w;
}

bool post_mouse(Window *top, int type, unsigned button, unsigned state, int x, int y, Time time) {
    UserState &s = user();
    POINT origin = client_origin(top);
    POINT screen{origin.x + x, origin.y + y};
    s.cursorPos = screen;
    set_modifiers(state);
    Window *target = s.capture && alive(s.capture) ? s.capture : window_at(top, x, y);
    POINT at = client_origin(target);
    // A window's own scroll bars take the left button before the window.
    const UINT barMessage = type == MotionNotify  ? WM_MOUSEMOVE
                            : button != Button1   ? 0
                            : type == ButtonPress ? WM_LBUTTONDOWN
                                                  : WM_LBUTTONUP;
    if (barMessage && scroll_bar_mouse(target, barMessage, POINT{screen.x - at.x, screen.y - at.y}))
        return true;
    LPARAM where = MAKELPARAM(WORD(SHORT(screen.x - at.x)), WORD(SHORT(screen.y - at.y)));
    HWND h = handle_of(target);
    WPARAM flags = mouse_flags(state);
    if (type == MotionNotify)
        return PostMessageA(h, WM_MOUSEMOVE, flags, where);
    UINT down, up, dbl;
    WPARAM own;
    switch (button) {
    case Button1: down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, dbl = WM_LBUTTONDBLCLK, own = MK_LBUTTON; break;
    case Button2: down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, dbl = WM_MBUTTONDBLCLK, own = MK_MBUTTON; break;
    case Button3: down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, dbl = WM_RBUTTONDBLCLK, own = MK_RBUTTON; break;
    case Button4: // the wheel, away from the user and back, one step a press
    case Button5:
        if (type != ButtonPress)
            return false;
        return PostMessageA(h, WM_MOUSEWHEEL,
                            MAKEWPARAM(WORD(flags), WORD(SHORT(button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA))),
                            MAKELPARAM(WORD(SHORT(screen.x)), WORD(SHORT(screen.y))));
    default: return false; // extra buttons
    }
    if (type == ButtonRelease)
        return PostMessageA(h, up, flags & ~own, where);
    ClickMemory &last = x11().lastClick;
    bool dblclk = target->cls && (target->cls->style & CS_DBLCLKS) && last.target == target && last.button == button &&
                  time - last.time <= kDoubleClickTime && std::abs(last.x - screen.x) <= kDoubleClickDistance &&
                  std::abs(last.y - screen.y) <= kDoubleClickDistance;
    last = dblclk ? ClickMemory{} : ClickMemory{target, button, time, screen.x, screen.y};
    return PostMessageA(h, dblclk ? dbl : down, flags | own, where);
}

// The virtual key of a key, from its keysym without modifiers: 0 for a
// key that has none (one that only types characters).
int virtual_key(KeySym k) {
    if (k >= XK_a && k <= XK_z)
        return int('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z)
        return int('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9)
        return int('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F12)
        return int(VK_F1 + (k - XK_F1));
    if (k >= XK_KP_0 && k <= XK_KP_9)
        return int(VK_NUMPAD0 + (k - XK_KP_0));
    switch (k) {
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_semicolon: return VK_OEM_1;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_less: return VK_OEM_102;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal:
    case XK_KP_Separator: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Left: return VK_LEFT;
    case XK_KP_Right: return VK_RIGHT;
    case XK_KP_Up: return VK_UP;
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Home: return VK_HOME;
    case XK_KP_End: return VK_END;
    case XK_KP_Prior: return VK_PRIOR;
    case XK_KP_Next: return VK_NEXT;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Return:
    case XK_Linefeed:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_Delete: return VK_DELETE;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    }
    return 0;
}

// What a key press types, in UTF-8: through the window's input context
// (its input method composes accents and the like), else from the keysym
// the modifiers choose (Latin-1 and Unicode keysyms, control characters).
// Delete types nothing, as in a text field it deletes.
std::string typed_text(XKeyEvent &e) {
    X11 &x = x11();
    std::string text;
    auto ic = x.contexts.find(e.window);
    if (ic != x.contexts.end()) {
        char buffer[64];
        KeySym keysym = NoSymbol;
        Status status = 0;
        int n = Xutf8LookupString(ic->second, &e, buffer, int(sizeof buffer), &keysym, &status);
        if (status == XBufferOverflow) {
            std::string more(size_t(n), '\0');
            n = Xutf8LookupString(ic->second, &e, more.data(), n, &keysym, &status);
            text = more.substr(0, size_t(std::max(n, 0)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, size_t(std::max(n, 0)));
        }
    } else {
        char buffer[8];
        KeySym keysym = NoSymbol;
        const int n = XLookupString(&e, buffer, int(sizeof buffer), &keysym, nullptr);
        if (n == 1 && static_cast<unsigned char>(buffer[0]) < 0x80)
            text.assign(buffer, 1);
        else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
            append_utf8(text, char32_t(keysym));
        else if ((keysym & 0xFF000000) == 0x01000000 && (keysym & 0xFFFFFF) <= 0x10FFFF)
            append_utf8(text, char32_t(keysym & 0xFFFFFF));
    }
    text.erase(std::remove(text.begin(), text.end(), '\x7F'), text.end());
    return text;
}

// A key press posts WM_KEYDOWN (WM_SYSKEYDOWN with Alt) with the characters
// it typed kept for TranslateMessage; a key with no virtual key of its own
// that types is VK_PACKET.
bool post_key(Window *top, XKeyEvent &e, bool down) {
    set_modifiers(e.state);
    const KeySym plain = XLookupKeysym(&e, 0);
    int vk = virtual_key(plain);
    const std::string text = down ? typed_text(e) : std::string();
    if (!vk && (!text.empty() || (!down && plain != NoSymbol)))
        vk = VK_PACKET;
    if (!vk)
        return false;
    UserState &s = user();
    Window *target = s.focus && alive(s.focus) ? s.focus : top;
    UINT message = (s.keys[VK_MENU] & 0x80) && vk != VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                                             : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM info = down ? keep_key_text(text) : LPARAM(0xC0000001u);
    return PostMessageA(handle_of(target), message, WPARAM(vk), info);
}

// The keyboard goes where the person works: a window the server gave it
// (a window manager's choice) or the person clicked becomes the active
// window, its focus where it was; one under a modal dialog hands the
// keyboard to the dialog, raised over it, so that the window that looks
// active is the one the keys answer. `clicked`: the person clicked it (the
// server gives it the keyboard as a window manager would).
void take_keyboard(Window *top, bool clicked) {
    X11 &x = x11();
    UserState &s = user();
    if (!s.personAtWindows)
        return;
    if (top->style & WS_DISABLED) {
        Window *over = nullptr;
        if (ModalFrame *frame = innermost_modal(); frame && alive(frame->dialog))
            over = top_level_of(frame->dialog);
        else if (s.active && alive(s.active) && s.active != top && !(s.active->style & WS_DISABLED))
            over = s.active;
        if (over && over->displayWindow) {
            XRaiseWindow(x.dpy, over->displayWindow);
            XSetInputFocus(x.dpy, over->displayWindow, RevertToParent, CurrentTime);
        }
        return;
    }
    if (clicked)
        XSetInputFocus(x.dpy, top->displayWindow, RevertToParent, CurrentTime);
    if (!(s.focus && alive(s.focus) && top_level_of(s.focus) == top))
        SetFocus(handle_of(top));
}

// Handles one event; true when it posted a message.
bool handle_event(XEvent &ev) {
    X11 &x = x11();
    if (ev.type == MappingNotify) { // the keyboard's keysyms changed
        XRefreshKeyboardMapping(&ev.xmapping);
        return false;
    }
    if (x11_selection_event(x.dpy, ev))
        return false;
    auto found = x.windows.find(ev.xany.window);
    if (found == x.windows.end())
        return false;
    Window *top = found->second;
    if (ev.type == ButtonPress || ev.type == ButtonRelease)
        x.lastInput = ev.xbutton.time;
    else if (ev.type == KeyPress || ev.type == KeyRelease)
        x.lastInput = ev.xkey.time;
    // A window under a modal dialog takes no input.
    const bool disabled = (top->style & WS_DISABLED) && !(user().capture && alive(user().capture));
    switch (ev.type) {
    case Expose:
        if (ev.xexpose.count == 0)
            x.dirty.insert(top);
        return false;
    case ClientMessage:
        if (Atom(ev.xclient.data.l[0]) == x.wmDelete && !disabled)
            return PostMessageA(handle_of(top), WM_CLOSE, 0, 0);
        return false;
    case FocusIn:
        if ((ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed) &&
            ev.xfocus.detail != NotifyPointer && ev.xfocus.detail != NotifyInferior)
            take_keyboard(top, false);
        return false;
    case ButtonPress:
    case ButtonRelease:
        if (ev.type == ButtonPress && ev.xbutton.button == Button1)
            take_keyboard(top, true);
        if (disabled || !alive(top))
            return false;
        return post_mouse(top, ev.type, ev.xbutton.button, ev.xbutton.state, ev.xbutton.x, ev.xbutton.y,
                          ev.xbutton.time);
    case MotionNotify:
        if (disabled)
            return false;
        return post_mouse(top, ev.type, 0, ev.xmotion.state, ev.xmotion.x, ev.xmotion.y, ev.xmotion.time);
    case KeyPress:
    case KeyRelease: return post_key(top, ev.xkey, ev.type == KeyPress);
    case ConfigureNotify:
        x.sizes[ev.xconfigure.window] = {ev.xconfigure.width, ev.xconfigure.height};
        if (const RECT bars = scroll_bar_insets(top->style); ev.xconfigure.width != client_width(top) + bars.right ||
                                                             ev.xconfigure.height != client_height(top) + bars.bottom) {
            const RECT in = frame_insets(top->style, top->exStyle);
            SetWindowPos(handle_of(top), nullptr, 0, 0, ev.xconfigure.width + in.left + in.right - bars.right,
                         ev.xconfigure.height + in.top + in.bottom - bars.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (alive(top))
                x.dirty.insert(top); // the X window takes the size the window kept
        }
        return false;
    }
    return false;
}

// Handles what is queued, then waits up to `timeout` ms (-1: for ever) for
// more until a message is posted.
bool pump(int timeout) {
    X11 &x = x11();
    bool posted = false;
    for (;;) {
        // One message at a time: the keys' state GetKeyState answers (Shift,
        // Ctrl, Alt) is set from each event as it posts its message, so the
        // events after it wait until that message has been taken.
        while (!posted && XPending(x.dpy)) {
            XEvent ev;
            XNextEvent(x.dpy, &ev);
            if (XFilterEvent(&ev, None)) // taken by the input method (a key of a composed character)
                continue;
            posted = handle_event(ev);
        }
        flush_dirty();
        // Sending the pixels may have read events into Xlib's queue; the
        // socket would not wake a poll for them.
        if (!posted && XEventsQueued(x.dpy, QueuedAlready) > 0)
            continue;
        if (posted || timeout == 0 || x.windows.empty())
            return posted;
        pollfd fd{ConnectionNumber(x.dpy), POLLIN, 0};
        if (poll(&fd, 1, timeout) <= 0)
            return posted;
        if (timeout > 0)
            timeout = 0; // one wait, then what came
    }
}

} // namespace

void display_shown(Window *w) {
    if (!display_on())
        return;
    if (w->parent) {
        display_changed(w);
        return;
    }
    if (!w->displayWindow)
        create_x_window(w);
}

void display_hidden(Window *w) {
    if (!x11().dpy)
        return;
    if (w->parent)
        display_changed(w->parent);
    else
        destroy_x_window(w);
}

void display_changed(Window *w) {
    X11 &x = x11();
    if (!x.dpy)
        return;
    Window *top = top_level_of(w);
    if (top && top->displayWindow)
        x.dirty.insert(top);
}

void display_flush() {
    flush_dirty();
}

void display_desktop() {
    UserState &s = user();
    if (s.desktopChosen || !display_on())
        return;
    X11 &x = x11();
    s.desktopWidth = s.desktop->width = DisplayWidth(x.dpy, x.screen);
    s.desktopHeight = s.desktop->height = DisplayHeight(x.dpy, x.screen);
}

void display_selection_own(const std::string &text) {
    X11 &x = x11();
    if (x.dpy)
        x11_selection_own(x.dpy, x.lastInput, text);
}

SelectionRead display_selection_read(std::string *text) {
    X11 &x = x11();
    if (!x.dpy)
        return SelectionRead::Headless;
    return x11_selection_read(x.dpy, x.lastInput, text);
}

bool display_refresh() {
    X11 &x = x11();
    if (!x.dpy)
        return false;
    return pump(0);
}

bool display_wait(int timeout) {
    X11 &x = x11();
    if (!x.dpy || x.windows.empty()) {
        if (timeout < 0)
            return false;
        poll(nullptr, 0, timeout); // only a timer can end the wait
        return true;
    }
    pump(timeout);
    return true;
}

} // namespace w32

using namespace w32;

extern "C" BOOL W32UseX11Display(LPCSTR displayName) {
    if (!open_display(displayName))
        return FALSE;
    for (w32::Window *w : user().topLevel)
        if ((w->style & WS_VISIBLE) && !w->displayWindow)
            create_x_window(w);
    return TRUE;
}

extern "C" void W32OnDisplayLost(W32DisplayLostProc lost) {
    display_lost = lost;
}

extern "C" BOOL W32DisplayIsVisible(void) {
    return x11().dpy != nullptr;
}

extern "C" void W32CloseDisplay(void) {
    X11 &x = x11();
    if (!x.dpy)
        return;
    std::vector<w32::Window *> shown;
    for (auto &entry : x.windows)
        shown.push_back(entry.second);
    for (w32::Window *w : shown)
        destroy_x_window(w);
    x11_selection_forget(x.dpy);
    if (x.gc)
        XFreeGC(x.dpy, x.gc);
    if (x.im)
        XCloseIM(x.im);
    if (x.ownColormap)
        XFreeColormap(x.dpy, x.colormap);
    XCloseDisplay(x.dpy);
    x = X11{};
    x.environmentRead = true; // closed on purpose: stay headless
}

extern "C" BOOL W32DisplayPump(DWORD milliseconds) {
    if (!x11().dpy)
        return FALSE;
    return pump(int(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
}

extern "C" BOOL W32ComposeWindow(HWND hwnd, DWORD *pixels, INT width, INT height) {
    w32::Window *w = window_of(hwnd);
    if (!w || !pixels)
        return FALSE;
    paint_pending(w);
    if (!alive(w))
        return FALSE;
    std::vector<uint32_t> composed;
    int cw, ch;
    compose_window(w, composed, cw, ch);
    if (cw != width || ch != height)
        return FALSE;
    std::copy(composed.begin(), composed.end(), pixels);
    return TRUE;
}

extern "C" BOOL W32DisplayScreenshot(HWND hwnd, DWORD *pixels, INT width, INT height) {
    X11 &x = x11();
    w32::Window *w = window_of(hwnd);
    if (!x.dpy || !w || !w->displayWindow || !pixels)
        return FALSE;
    paint_pending(w);
    if (!alive(w) || !w->displayWindow || width != client_width(w) || height != client_height(w))
        return FALSE;
    flush_dirty();
    XSync(x.dpy, False);
    // What the server shows where the window lies, windows over it
    // included: the screen's own pixels, read from the root window when
    // they are in the windows' pixel format. Only the part of the window on
    // the screen can be read; the rest is black.
    ::Window root = RootWindow(x.dpy, x.screen), child;
    int rootX = 0, rootY = 0;
    if (!XTranslateCoordinates(x.dpy, w->displayWindow, root, 0, 0, &rootX, &rootY, &child))
        return FALSE;
    const int left = std::max(0, -rootX), top = std::max(0, -rootY);
    const int right = std::min(width, DisplayWidth(x.dpy, x.screen) - rootX);
    const int bottom = std::min(height, DisplayHeight(x.dpy, x.screen) - rootY);
    std::fill(pixels, pixels + size_t(width) * size_t(height), DWORD(0));
    if (right <= left || bottom <= top)
        return TRUE;
    const int errors = error_count;
    const bool screenPixels = DefaultDepth(x.dpy, x.screen) == x.depth;
    XImage *image = screenPixels ? XGetImage(x.dpy, root, rootX + left, rootY + top, unsigned(right - left),
                                             unsigned(bottom - top), AllPlanes, ZPixmap)
                                 : XGetImage(x.dpy, w->displayWindow, left, top, unsigned(right - left),
                                             unsigned(bottom - top), AllPlanes, ZPixmap);
    XSync(x.dpy, False);
    if (!image)
        return FALSE;
    if (error_count != errors) {
        XDestroyImage(image);
        return FALSE;
    }
    // The pixels are in the windows' visual's format (the root's visual may
    // be another of the same depth, such as PseudoColor on an 8-bit screen).
    const Channel r(x.visual->red_mask), g(x.visual->green_mask), b(x.visual->blue_mask);
    for (int y = top; y < bottom; ++y)
        for (int i = left; i < right; ++i) {
            unsigned long p = XGetPixel(image, i - left, y - top);
            pixels[size_t(y) * size_t(width) + size_t(i)] = r.get(p) << 16 | g.get(p) << 8 | b.get(p);
        }
    XDestroyImage(image);
    return TRUE;
}

extern "C" void *W32X11Connection(void) {
    return x11().dpy;
}

extern "C" unsigned long W32X11WindowOf(HWND hwnd) {
    w32::Window *w = find_window(hwnd);
    return w ? w->displayWindow : 0;
}
