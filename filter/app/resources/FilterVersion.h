// The filter's version, as the host's property list reports it and the
// about box shows it.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kFilterVersionMajor = 4;
inline constexpr std::uint16_t kFilterVersionMinor = 0;
