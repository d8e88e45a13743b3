// Win32 stand-in: the X server's CLIPBOARD selection, owned and read by the
// X11 display (see clipboard.h).
#pragma once

#include "display.h"

#include <X11/Xlib.h>

#include <string>

namespace w32 {

// Makes the program the owner of CLIPBOARD with `text` as its content,
// through an unmapped window of its own that lives as long as the
// connection (so that the text outlasts the window it was copied from);
// false when the server gave it to no one.
bool x11_selection_own(Display *dpy, Time when, const std::string &text);

// Answers another program's request for the selection, or takes note that
// it took the selection; true when `ev` was one of those.
bool x11_selection_event(Display *dpy, XEvent &ev);

// Reads CLIPBOARD as UTF-8 text (the program's own text when it owns it),
// waiting a while for the owner to answer.
SelectionRead x11_selection_read(Display *dpy, Time when, std::string *text);

// Lets the selection go and destroys the program's window for it (the
// connection is about to close).
void x11_selection_forget(Display *dpy);

} // namespace w32
