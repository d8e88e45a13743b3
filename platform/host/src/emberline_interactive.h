// emberline --interactive: the filter's window left to a person on the X
// server, with the host's colour picker and the render's progress in
// windows of their own.
#pragma once

#include "host/filter_host.h"
#include "progress_window.h"

#include <string>

namespace emberline {

// Why a person cannot be shown the windows: empty when the X server that
// DISPLAY names answers (the windows then show there).
std::string RefuseWithoutXServer();

// Hands the run's windows to a person: the clock, the waits and the
// dialogs no command-line answer answered are theirs; the host's colour
// picker asks in a window once the command line's answers are used; the
// render shows its progress in `progress`, which also tells the filter when
// it was stopped; an X server that goes away ends the run, its outputs
// unwritten (exit 1), with a word on stderr.
void HandToPerson(host::FilterHost &host, ProgressDisplay &progress);

} // namespace emberline
