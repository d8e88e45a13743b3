#include "app/host/StartSeams.h"

std::uint8_t gBackViewUsesHostBuffers = 0;

// Set by the library's entry when the filter is loaded (ModuleEntry.cpp).
HINSTANCE gFilterModuleInstance = nullptr;
