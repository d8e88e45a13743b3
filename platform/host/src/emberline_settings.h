// The filter's settings files as emberline finds them before a run.
#pragma once

#include <string>

namespace emberline {

// Why the settings folder holds a file the filter cannot read and save
// whole (a FIFO or a socket, or a link to one: reading it would wait for
// a writer), naming it; empty when there is none.
std::string SettingsFileRefusal();

} // namespace emberline
