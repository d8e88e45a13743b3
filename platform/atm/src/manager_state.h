// The font manager stand-in: its process-wide state. Entry points run on
// the caller's thread one at a time; a callback may call back in, so the
// lock is recursive.
#pragma once

#include <mutex>

#include "type1_catalogue.h"

namespace atm {

struct ManagerState {
    std::recursive_mutex lock;
    FT_Library library = nullptr; // set while started
    Type1Catalogue catalogue;
};

ManagerState &manager_state();

// Starts FreeType and fontconfig once; true when both run. Lock held.
bool manager_start(ManagerState &state);

} // namespace atm
