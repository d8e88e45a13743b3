// Whether the 3D system is there and which version it reports. The 3D
// system is part of this build, so both answer without asking it.
#pragma once

#include <cstdint>

bool QD3DIsPresent();
// major << 16 | minor << 8 | patch: 0x10500 is 1.5.0.
std::uint32_t QD3DVersion();
