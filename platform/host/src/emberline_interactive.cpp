#include "emberline_interactive.h"

#include "colour_picker_window.h"

#include "host/output_files.h"
#include "win32/win_display.h"
#include "win32/win_files.h"

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace emberline {
namespace {

// The X server went away under the person's window: what was not yet
// written never will be (exit 1, as a cancel); outputs already in place
// stay (exit 0).
[[noreturn]] void display_lost(LPCSTR name) {
    const bool abandoned = host::AbandonOutputs();
    if (abandoned)
        W32RemoveTemporaryFiles();
    std::fprintf(stderr, "emberline: the X server the window was on (\"%s\") went away; %s\n", name ? name : "",
                 abandoned ? "nothing was written" : "the outputs were already written");
    _exit(abandoned ? 1 : 0);
}

} // namespace

std::string RefuseWithoutXServer() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "--interactive needs an X server to show the window on, and DISPLAY is not set";
    Display *server = W32OpenXDisplay(display);
    if (!server)
        return std::string(
                   "--interactive needs an X server to show the window on, and the X server DISPLAY names (\"") +
               display + "\") does not answer (a server that takes the connection has 5 seconds to)";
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
    W32OnDisplayLost(display_lost);
    host.SetColourPicker(
        [](const std::string &prompt, std::array<std::uint8_t, 3> &rgb) { return PickColour(nullptr, prompt, rgb); });
    host.SetProgressDisplay([&progress](std::int32_t done, std::int32_t total) { progress.Show(done, total); },
                            [&progress](const std::string &line) { progress.Note(line); },
                            [&progress] { return progress.Stopped(); });
}

} // namespace emberline
