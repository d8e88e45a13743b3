/*
 * Answers both questions with constants, so neither depends on initialisation.
 */
#include "framework/QD3DPresence.h"

bool QD3DIsPresent() {
    return true;
}

std::uint32_t QD3DVersion() {
    return 0x10500;
}
