#include "emberline_interactive.h"

#include "colour_picker_window.h"

#include "win32/win_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace emberline {

std::string RefuseWithoutXServer() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "--interactive needs an X server to show the window on, and DISPLAY is not set";
    Display *server = XOpenDisplay(display);
    if (!server)
        return std::string(
                   "--interactive needs an X server to show the window on, and the X server DISPLAY names (\"") +
               display + "\") does not answer";
    // The asking connection stays open until the window's own is: a server
    // that resets when its last client leaves would otherwise be resetting
    // as the window's connects.
    const bool shown = W32UseX11Display(nullptr);
    XCloseDisplay(server);
    if (!shown)
        return std::string("--interactive: the X server DISPLAY names (\"") + display +
               "\") cannot show the window (see above)";
    return {};
}

void HandToPerson(host::FilterHost &host, ProgressDisplay &progress) {
    W32SetLiveUser(TRUE);
    host.SetColourPicker(
        [](const std::string &prompt, std::array<std::uint8_t, 3> &rgb) { return PickColour(nullptr, prompt, rgb); });
    host.SetProgressDisplay([&progress](std::int32_t done, std::int32_t total) { progress.Show(done, total); },
                            [&progress](const std::string &line) { progress.Note(line); },
                            [&progress] { return progress.Stopped(); });
}

} // namespace emberline
