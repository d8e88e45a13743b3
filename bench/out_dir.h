// The folder a program's --out-dir names, made as `mkdir -p` would (with
// its parents) before any work, so that a missing folder costs no run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// True when `dir` is there or was made; else says why on standard error,
// after the program's name.
inline bool MakeOutDir(const char *program, const std::string &dir) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (!made) return true;
  std::fprintf(stderr, "%s: cannot make %s: %s\n", program, dir.c_str(), made.message().c_str());
  return false;
}

} // namespace bench
