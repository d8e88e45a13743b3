// Shows the lit-box window on the X server until it is closed, or writes
// its screenshot (as the X server shows it) to a PNG file.
//
//   win32_box_window [--display NAME] [--screenshot FILE]
#include "box_window.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/window_png.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kProgram[] = "win32_box_window";

void Usage(FILE *to) {
  std::fprintf(to,
               "usage: %s [--display NAME] [--screenshot FILE]\n"
               "Shows a window with a lit box drawn by the 3D stand-in's interactive renderer\n"
               "until the window is closed; with --screenshot, writes what the X server shows\n"
               "of the window to FILE (PNG) and exits. Needs an X server ($DISPLAY or NAME).\n",
               kProgram);
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals(kProgram);
  const char *display = nullptr, *screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    }
    if ((!std::strcmp(argv[i], "--display") || !std::strcmp(argv[i], "--screenshot")) &&
        i + 1 < argc) {
      (argv[i][2] == 'd' ? display : screenshot) = argv[i + 1];
      ++i;
      continue;
    }
    std::fprintf(stderr, "%s: unknown or incomplete option \"%s\"\n", kProgram, argv[i]);
    Usage(stderr);
    return 2;
  }
  // A screenshot that cannot be written is told before the window opens.
  if (screenshot && !host::CheckOutput(kProgram, screenshot)) return 1;
  if (!W32UseX11Display(display)) {
    std::fprintf(stderr, "%s: no X server to show the window on\n", kProgram);
    return 1;
  }
  if (Q3Initialize() != kQ3Success) {
    std::fprintf(stderr, "%s: the 3D system did not start\n", kProgram);
    return 1;
  }
  int status = 0;
  {
    BoxWindow window;
    if (!window.drawContext || !window.Render()) {
      std::fprintf(stderr, "%s: the box could not be drawn\n", kProgram);
      status = 1;
    } else if (screenshot) {
      GdiFlush();
      std::string error;
      if (!host::WriteWindowPng(window.top, screenshot, error)) {
        std::fprintf(stderr, "%s: cannot write the screenshot to \"%s\": %s\n", kProgram,
                     screenshot, error.c_str());
        status = 1;
      }
    } else {
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      window.top = window.child = nullptr; // destroyed by the close
    }
  }
  W32CloseDisplay();
  Q3Exit();
  return host::EndRun(kProgram, status);
}
