// An X server for tests that look at real windows: an Xvfb of their own
// (a 24-bit 640 x 480 screen unless asked for another, on a display number
// it picks itself), waited
// for until it answers, else $DISPLAY. When none can be had the test fails
// if Xvfb is installed or CI is set (x_server_required), else it skips.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace cvtest {

// How long a server on a loaded machine is given to come up and answer.
inline constexpr int kXServerWaitMilliseconds = 60000;

// Whether an executable named `program` is on $PATH.
inline bool on_path(const std::string &program) {
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    const std::string file = (dir.empty() ? "." : dir) + "/" + program;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// A test that needs an X server fails rather than skips when it can have
// one: Xvfb is installed, or it runs under CI.
inline bool x_server_required() {
  const char *ci = std::getenv("CI");
  return on_path("Xvfb") || (ci && *ci && std::string(ci) != "0" && std::string(ci) != "false");
}

// The screen an Xvfb of a test's own has unless the test asks for another
// (WIDTHxHEIGHTxDEPTH).
inline constexpr char kXvfbScreen[] = "640x480x24";

// Starts Xvfb and reads the display number it writes once it accepts
// connections (-displayfd); an empty name when it ended or did not write
// within the wait. With `resets` the server resets whenever its last client
// leaves, as a bare Xvfb (xvfb-run's) does.
inline std::string start_xvfb(pid_t *pid, const std::string &screen = kXvfbScreen,
                              bool resets = false) {
  int fds[2];
  *pid = -1;
  if (pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    // The server ends with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // -noreset unless asked: a server that resets when its last client
    // leaves refuses the next test's connection for as long as the reset
    // takes.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", resets ? static_cast<char *>(nullptr) : "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  if (*pid > 0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kXServerWaitMilliseconds);
    while (number.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char chunk[32];
      const ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break; // the server ended
      number.append(chunk, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  return number.empty() ? "" : ":" + number;
}

inline void stop_xvfb(pid_t *pid) {
  if (*pid > 0) {
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
  }
  *pid = -1;
}

// Whether the server takes a connection, tried until it does or the wait
// is over (a busy server may refuse the first ones).
inline bool x_answers(const std::string &display, int wait_ms = kXServerWaitMilliseconds) {
  if (display.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (Display *d = XOpenDisplay(display.c_str())) {
      XCloseDisplay(d);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// An X server that answers: an Xvfb of our own (tried again when another
// one took its display number at the same moment; `resets` as start_xvfb),
// else $DISPLAY.
inline std::string x_server(pid_t *xvfb, const std::string &screen = kXvfbScreen,
                            bool resets = false) {
  if (on_path("Xvfb")) {
    for (int attempt = 0; attempt < 5; attempt++) {
      const std::string name = start_xvfb(xvfb, screen, resets);
      if (x_answers(name)) return name;
      stop_xvfb(xvfb);
      std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
    }
  }
  const char *display = std::getenv("DISPLAY");
  return display && x_answers(display, 2000) ? display : "";
}

// Gives keysyms the server's keyboard lacks keys of their own (its spare
// keycodes, from the top of its range): the first of each pair unshifted,
// the second shifted, so that typing them (xdotool) presses a key as a
// user's keyboard would, with no remapping while keys are on their way.
// An empty answer when done, else why not.
inline std::string map_spare_keys(Display *dpy,
                                  const std::vector<std::pair<KeySym, KeySym>> &pairs) {
  int lowest = 0, highest = 0, perKey = 0;
  XDisplayKeycodes(dpy, &lowest, &highest);
  KeySym *map = XGetKeyboardMapping(dpy, KeyCode(lowest), highest - lowest + 1, &perKey);
  if (!map) return "the keyboard mapping could not be read";
  std::vector<int> spare;
  for (int code = highest; code >= lowest && spare.size() < pairs.size(); --code) {
    bool empty = true;
    for (int k = 0; k < perKey; ++k) empty &= map[(code - lowest) * perKey + k] == NoSymbol;
    if (empty) spare.push_back(code);
  }
  XFree(map);
  if (spare.size() < pairs.size()) return "the keyboard has too few spare keycodes";
  for (size_t i = 0; i < pairs.size(); ++i) {
    KeySym syms[2] = {pairs[i].first, pairs[i].second};
    XChangeKeyboardMapping(dpy, spare[i], 2, syms, 1);
  }
  XSync(dpy, False);
  return "";
}

// What a test says when it has no X server.
inline constexpr char kNoXServer[] =
    "no X server: Xvfb did not come up and $DISPLAY does not answer";

} // namespace cvtest

// Ends the current test (from its body or SetUp) without an X server:
// a failure when one was to be had, else a skip.
#define CV_NO_X_SERVER()                                              \
  do {                                                                \
    if (cvtest::x_server_required()) FAIL() << cvtest::kNoXServer;    \
    GTEST_SKIP() << cvtest::kNoXServer << " (Xvfb is not installed)"; \
  } while (false)
