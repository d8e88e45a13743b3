// An X server for tests that look at real windows: an Xvfb of their own
// (a 24-bit 640 x 480 screen on a display number it picks itself), else
// $DISPLAY; an empty name when none answers, and the test skips.
#pragma once

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace cvtest {

inline std::string start_xvfb(pid_t *pid) {
  int fds[2];
  *pid = -1;
  if (pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[32] = {};
  const ssize_t n = *pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
  close(fds[0]);
  std::string name;
  if (n > 0) {
    name = ":" + std::string(number, size_t(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  }
  return name;
}

inline void stop_xvfb(pid_t *pid) {
  if (*pid > 0) {
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
  }
  *pid = -1;
}

inline bool x_answers(const std::string &display) {
  if (display.empty()) return false;
  Display *d = XOpenDisplay(display.c_str());
  if (d) XCloseDisplay(d);
  return d != nullptr;
}

// An X server that answers: an Xvfb of our own (tried again when another
// one took its display number at the same moment), else $DISPLAY.
inline std::string x_server(pid_t *xvfb) {
  for (int attempt = 0; attempt < 3; attempt++) {
    const std::string name = start_xvfb(xvfb);
    if (x_answers(name)) return name;
    stop_xvfb(xvfb);
  }
  const char *display = std::getenv("DISPLAY");
  return display && x_answers(display) ? display : "";
}

} // namespace cvtest
