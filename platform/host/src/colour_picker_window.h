// The host's colour picker as a person sees it: a small dialog of the
// host's own over the filter's window.
#pragma once

#include "win32/win_base.h"

#include <array>
#include <cstdint>
#include <string>

namespace emberline {

// Title of the picker's window.
inline constexpr char kColourPickerTitle[] = "Colour";

// Shows the prompt, the colour `rgb` in a swatch and its red, green and
// blue (0-255) in three fields; OK answers the colour the fields hold
// (true, `rgb` changed), Cancel and Escape keep `rgb` (false). Modal to
// `owner` (the active window when null).
bool PickColour(HWND owner, const std::string &prompt, std::array<std::uint8_t, 3> &rgb);

} // namespace emberline
