// The signals that end a command's run: SIGINT, SIGTERM and SIGHUP.
//
// From TakeEndingSignals on, a thread of their own takes them, so that they
// act alike whatever the program is doing and whatever handlers the
// libraries it loads install. Until the outputs' final commit, each one
// abandons the outputs (their staged files go) and ends the program by that
// signal, as its default action would (a shell reports 128 plus its
// number); after the commit the run ends as it would have. A signal ignored
// when the program starts (nohup, a background job) stays ignored. A write into a
// pipe whose reader has gone fails with EPIPE instead of ending the program.
#pragma once

#include <string>

namespace host {

// Call first in main, before any thread starts: the signals are blocked in
// the calling thread and so in every thread started from it. False with the
// reason when the taking thread could not start (the signals then keep
// their default action).
bool TakeEndingSignals(std::string &error);
// As above for a program that writes its files through the shared writer
// (host/output_files.h), which holds them for the program's final commit
// (HoldOutputs; the program ends with EndRun): a failure is noted on
// standard error under `program`'s name, and the program goes on.
void TakeEndingSignals(const char *program);

} // namespace host
