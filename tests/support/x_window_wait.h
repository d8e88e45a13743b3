// Waiting for a window as a person looks for one: the first window on an X
// server that is shown and whose name matches a title.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace cvtest {

// `text` as one word for /bin/sh.
inline std::string shell_quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first viewable window on `display` whose name matches the extended
// regular expression `title` (xdotool's match), asked for again until one
// comes or `wait_ms` is over; 0 when none came. One `xdotool search --sync`
// is no wait: it dies of an X error when a window it walks past is destroyed
// under it (a tooltip going, a dialog closing).
inline unsigned long wait_for_window(const std::string &display, const std::string &title,
                                     int wait_ms = 100000) {
  const std::string command = "DISPLAY=" + shell_quoted(display) +
                              " xdotool search --onlyvisible --name " + shell_quoted(title) +
                              " 2>/dev/null | head -1";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  do {
    if (FILE *out = popen(command.c_str(), "r")) {
      char line[64] = {};
      const bool got = std::fgets(line, sizeof line, out) != nullptr;
      pclose(out);
      if (got) {
        if (const unsigned long window = std::strtoul(line, nullptr, 10)) return window;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

} // namespace cvtest
