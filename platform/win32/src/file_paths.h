// Win32 stand-in: Win32 paths on Linux.
#pragma once

#include <string>

namespace w32 {

// A path as the filter writes it, with backslashes as separators, as a
// Linux path.
std::string native_path(const char *path);

} // namespace w32
