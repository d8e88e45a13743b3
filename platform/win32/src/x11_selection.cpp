// Win32 stand-in: the X server's CLIPBOARD selection (see x11_selection.h).
//
// The program answers requests for TARGETS, UTF8_STRING, TEXT and STRING
// (Latin-1, characters beyond it as '?'); it asks an owner for UTF8_STRING,
// then for STRING, and waits up to two seconds for each answer. Text too
// long for one property transfer (the incremental protocol) is not taken:
// the edits hold far less.
#include "x11_selection.h"

#include "utf8.h"

#include <X11/Xatom.h>

#include <chrono>
#include <climits>
#include <poll.h>

namespace w32 {
namespace {

struct Selection {
    ::Window window = 0; // the program's own, unmapped, for owning and reading
    bool owned = false;  // false once another program took the selection
    std::string text;
};

Selection &selection() {
    static Selection s;
    return s;
}

Atom atom(Display *dpy, const char *name) {
    return XInternAtom(dpy, name, False);
}

::Window selection_window(Display *dpy) {
    Selection &s = selection();
    if (!s.window) {
        XSetWindowAttributes attributes{};
        s.window =
            XCreateWindow(dpy, DefaultRootWindow(dpy), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    }
    return s.window;
}

std::string latin1_of(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        bool bad = false;
        const size_t n =
            decode_utf8(reinterpret_cast<const unsigned char *>(utf8.data()) + i, utf8.size() - i, &c, &bad);
        out += !bad && c <= 0xFF ? char(c) : '?';
        i += n ? n : 1;
    }
    return out;
}

std::string utf8_of_latin1(const std::string &latin1) {
    std::string out;
    for (unsigned char c : latin1)
        append_utf8(out, char32_t(c));
    return out;
}

// Answers one SelectionRequest: the property is set and the requestor told,
// or told that nothing was (property None).
void answer(Display *dpy, const XSelectionRequestEvent &r) {
    const Selection &s = selection();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = dpy;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target; // obsolete clients name no property
    const Atom utf8 = atom(dpy, "UTF8_STRING"), targets = atom(dpy, "TARGETS"), text = atom(dpy, "TEXT");
    const long room = XMaxRequestSize(dpy) * 4 - 256; // one transfer, no incremental protocol
    if (s.owned && r.owner == s.window && r.selection == atom(dpy, "CLIPBOARD")) {
        if (r.target == targets) {
            const Atom offered[] = {targets, utf8, text, XA_STRING};
            XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 4);
            reply.property = property;
        } else if ((r.target == utf8 || r.target == text) && long(s.text.size()) <= room) {
            XChangeProperty(dpy, r.requestor, property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(s.text.data()), int(s.text.size()));
            reply.property = property;
        } else if (r.target == XA_STRING && long(s.text.size()) <= room) {
            const std::string latin1 = latin1_of(s.text);
            XChangeProperty(dpy, r.requestor, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(latin1.data()), int(latin1.size()));
            reply.property = property;
        }
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(dpy);
}

// Asks the owner for CLIPBOARD as `target` into a property of `requestor`
// and reads it: true with the bytes when it answered with some.
bool convert(Display *dpy, ::Window requestor, Time when, Atom target, std::string *bytes) {
    const Atom clipboard = atom(dpy, "CLIPBOARD"), property = atom(dpy, "CV_CLIPBOARD");
    XDeleteProperty(dpy, requestor, property);
    XConvertSelection(dpy, clipboard, target, property, requestor, when);
    XFlush(dpy);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    XEvent ev;
    for (;;) {
        if (XCheckTypedWindowEvent(dpy, requestor, SelectionNotify, &ev) && ev.xselection.selection == clipboard)
            break;
        // A request that comes meanwhile (the program owns another selection) is answered.
        XEvent request;
        while (XCheckTypedEvent(dpy, SelectionRequest, &request))
            answer(dpy, request.xselectionrequest);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
        XEventsQueued(dpy, QueuedAfterReading);
    }
    if (ev.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int got = XGetWindowProperty(dpy, requestor, ev.xselection.property, 0, LONG_MAX / 4, True, AnyPropertyType,
                                       &type, &format, &count, &after, &data);
    bool read = false;
    if (got == Success && data && format == 8 && type != atom(dpy, "INCR")) {
        bytes->assign(reinterpret_cast<const char *>(data), count);
        read = true;
    }
    if (data)
        XFree(data);
    return read;
}

} // namespace

bool x11_selection_own(Display *dpy, Time when, const std::string &text) {
    Selection &s = selection();
    const ::Window owner = selection_window(dpy);
    const Atom clipboard = atom(dpy, "CLIPBOARD");
    XSetSelectionOwner(dpy, clipboard, owner, when);
    s.owned = owner && XGetSelectionOwner(dpy, clipboard) == owner;
    s.text = s.owned ? text : std::string();
    return s.owned;
}

bool x11_selection_event(Display *dpy, XEvent &ev) {
    Selection &s = selection();
    if (ev.type == SelectionRequest) {
        answer(dpy, ev.xselectionrequest);
        return true;
    }
    if (ev.type == SelectionClear) {
        if (ev.xselectionclear.window == s.window && ev.xselectionclear.selection == atom(dpy, "CLIPBOARD")) {
            s.owned = false;
            s.text.clear();
        }
        return true;
    }
    return false;
}

SelectionRead x11_selection_read(Display *dpy, Time when, std::string *text) {
    const Selection &s = selection();
    const ::Window current = XGetSelectionOwner(dpy, atom(dpy, "CLIPBOARD"));
    if (current == None)
        return SelectionRead::Empty;
    if (s.owned && current == s.window) {
        *text = s.text;
        return SelectionRead::Read;
    }
    const ::Window requestor = selection_window(dpy);
    if (!requestor)
        return SelectionRead::Empty;
    std::string bytes;
    if (convert(dpy, requestor, when, atom(dpy, "UTF8_STRING"), &bytes)) {
        // Only whole characters: a byte that is no UTF-8 is taken as Latin-1.
        std::string checked;
        for (size_t i = 0; i < bytes.size();) {
            char32_t c = 0;
            bool bad = false;
            const size_t n =
                decode_utf8(reinterpret_cast<const unsigned char *>(bytes.data()) + i, bytes.size() - i, &c, &bad);
            if (bad || n == 0) {
                append_utf8(checked, char32_t(static_cast<unsigned char>(bytes[i])));
                ++i;
            } else {
                checked.append(bytes, i, n);
                i += n;
            }
        }
        *text = checked;
        return SelectionRead::Read;
    }
    if (convert(dpy, requestor, when, XA_STRING, &bytes)) {
        *text = utf8_of_latin1(bytes);
        return SelectionRead::Read;
    }
    return SelectionRead::Empty;
}

void x11_selection_forget(Display *dpy) {
    Selection &s = selection();
    if (s.window)
        XDestroyWindow(dpy, s.window);
    s = Selection{};
}

} // namespace w32
