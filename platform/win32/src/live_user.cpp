// Win32 stand-in: a person at the windows. The clock follows real time and
// waits last until input comes or the next timer is due.
#include "user_state.h"

#include "win32/win_display.h"

#include <algorithm>
#include <ctime>

namespace w32 {
namespace {

uint64_t monotonic_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

} // namespace

void live_clock() {
    UserState &s = user();
    if (s.personAtWindows)
        s.clock = s.liveClock + uint32_t(monotonic_milliseconds() - s.liveSince);
}

int live_wait_milliseconds() {
    UserState &s = user();
    live_clock();
    int64_t soonest = -1;
    for (const Timer &t : s.timers) {
        const int64_t left = std::max<int64_t>(0, int64_t(t.due) - int64_t(s.clock));
        soonest = soonest < 0 ? left : std::min(soonest, left);
    }
    return int(std::min<int64_t>(soonest, 0x7FFFFFFF));
}

} // namespace w32

using namespace w32;

extern "C" void W32SetLiveUser(BOOL on) {
    UserState &s = user();
    if (bool(on) == s.personAtWindows)
        return;
    live_clock();
    s.personAtWindows = on;
    s.liveSince = monotonic_milliseconds();
    s.liveClock = s.clock;
}

extern "C" BOOL W32LiveUser(void) {
    return user().personAtWindows;
}
