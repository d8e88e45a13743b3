// A window's picture as a screenshot shows it (what the X server shows of
// it, or headless, its composed pixels), and that picture as a PNG output
// written through the shared writer (host/output_files.h).
#pragma once

#include "host/host_image.h"
#include "win32/win_display.h"

#include <string>

namespace host {

// The window's client area as RGB; false with the reason.
bool WindowPicture(HWND window, Image &image, std::string &error);
// Writes it as the output `named`; false with the reason (without the name).
bool WriteWindowPng(HWND window, const std::string &named, std::string &error);

} // namespace host
