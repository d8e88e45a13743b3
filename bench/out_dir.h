// The folder a program's --out-dir names, made as `mkdir -p` would (with
// its parents) before any work, so that a missing folder costs no run; the
// folders made go again with a run that writes no output (host/output_files.h).
#pragma once

#include <cstdio>
#include <string>

#include "host/output_files.h"

namespace bench {

// True when `dir` is there or was made; else says why on standard error,
// after the program's name.
inline bool MakeOutDir(const char *program, const std::string &dir) {
  std::string error;
  if (host::MakeOutputFolder(dir, error)) return true;
  std::fprintf(stderr, "%s: cannot make %s: %s\n", program, dir.c_str(), error.c_str());
  return false;
}

} // namespace bench
