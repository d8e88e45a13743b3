#include "app/host/StartSeams.h"

std::uint8_t gBackViewUsesHostBuffers = 0;
