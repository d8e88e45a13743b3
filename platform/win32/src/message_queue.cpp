// Win32 stand-in: the message queue, the loop calls, timers and the clock.
//
// Order in which a loop takes messages: posted messages, then WM_QUIT asked
// for by PostQuitMessage, then WM_PAINT for an invalid visible window, then
// WM_TIMER for the earliest due timer. A wait on an empty queue asks for
// input (wait_for_input) and, when none can come, ends with WM_QUIT.
#include "key_text.h"
#include "user_state.h"

#include <algorithm>

namespace w32 {
namespace {

// Serves GetMessageA, PeekMessageA and WaitMessage from the state that user() holds: the posted
// queue, the quit flag, the windows' invalid flags and the timers. Paint and timer messages are
// not stored; take makes them on request, after the posted ones and the quit flag. A message that
// a loop removes updates the key table, TranslateMessage then puts the characters of a key press
// at the front of the queue, and DispatchMessageA calls the timer callback or the window
// procedure.
constexpr int kMostIdleRounds = 100000;

// A window filter also lets through messages for the window's descendants. The range includes both
// ends, and 0 with 0 means no range at all.
bool matches(const MSG &m, Window *filter, UINT min, UINT max) {
    if (filter) {
        Window *target = find_window(m.hwnd);
        if (target != filter && !is_descendant(filter, target))
            return false;
    }
    if (min == 0 && max == 0)
        return true;
    // WM_QUIT passes a message range that leaves it out, but a posted one has already had to pass
    // the window filter above.
    if (m.message == WM_QUIT)
        return true;
    return m.message >= min && m.message <= max;
}

// Stamps the message with the clock and cursor position of this moment: the time of posting for a
// posted message, the time of asking for a paint or timer message.
MSG make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserState &s = user();
    return MSG{hwnd, message, wParam, lParam, s.clock, s.cursorPos};
}

// Scans from the oldest message and takes the first match; messages skipped by the filter keep
// their places for a later call.
bool take_posted(MSG *out, Window *filter, UINT min, UINT max, bool remove) {
    UserState &s = user();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, filter, min, max))
            continue;
        *out = *it;
        // The copy to out comes first, because erasing invalidates the iterator.
        if (remove)
            s.queue.erase(it);
        return true;
    }
    return false;
}

// Looks at a parent before its children, so a parent is painted first. A hidden window ends the
// search of its whole branch, even if a child has the visible style.
Window *first_invalid(Window *w, Window *filter) {
    if (!(w->style & WS_VISIBLE))
        return nullptr;
    if (w->invalid && (!filter || w == filter || is_descendant(filter, w)))
        return w;
    for (Window *c : w->children)
        if (Window *found = first_invalid(c, filter))
            return found;
    return nullptr;
}

// There is no remove flag here: the window stays invalid, and WM_PAINT is made again on later
// calls until the flag is cleared.
bool take_paint(MSG *out, Window *filter, UINT min, UINT max) {
    if (!(min == 0 && max == 0) && (WM_PAINT < min || WM_PAINT > max))
        return false;
    for (Window *top : user().topLevel)
        if (Window *w = first_invalid(top, filter)) {
            *out = make(handle_of(w), WM_PAINT, 0, 0);
            return true;
        }
    return false;
}

// Picks the due timer with the smallest due time; on a tie the earlier list entry wins. With the
// clock at 135, an interval of 10 and due times 100 and 120, the first is taken and next falls due
// at 145, not 110.
bool take_timer(MSG *out, Window *filter, UINT min, UINT max, bool remove) {
    if (!(min == 0 && max == 0) && (WM_TIMER < min || WM_TIMER > max))
        return false;
    UserState &s = user();
    Timer *best = nullptr;
    for (Timer &t : s.timers) {
        if (t.due > s.clock)
            continue;
        if (filter && t.window != filter && !is_descendant(filter, t.window))
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    if (!best)
        return false;
    *out = make(best->window ? handle_of(best->window) : nullptr, WM_TIMER, best->id, LPARAM(best->proc));
    // Missed periods are not made up for: one WM_TIMER, then the next period.
    if (remove)
        best->due = s.clock + best->interval;
    return true;
}

bool take(MSG *out, Window *filter, UINT min, UINT max, bool remove) {
    UserState &s = user();
    // The clock is brought up to date first, since the due test and the time stamp of a made
    // message both read it.
    live_clock();
    if (take_posted(out, filter, min, max, remove))
        return true;
    // The quit flag is reported whatever the window filter or range, so a filtered loop ends too.
    // Removing it clears the flag, so one request gives one WM_QUIT; a peek leaves it set.
    if (s.quitPosted) {
        *out = make(nullptr, WM_QUIT, WPARAM(s.quitCode), 0);
        if (remove)
            s.quitPosted = false;
        return true;
    }
    return take_paint(out, filter, min, max) || take_timer(out, filter, min, max, remove);
}

// Records what was waiting, then sets the same quit flag as PostQuitMessage, with exit code 0.
// quitIsDiagnostic tells the two apart.
void end_hopeless_wait() {
    UserState &s = user();
    std::string what = "the message loop";
    if (ModalFrame *f = innermost_modal()) {
        what = "the modal dialog";
        if (!f->templateName.empty())
            what += " \"" + f->templateName + "\"";
        what += f->scripted ? " (its script has no step left)" : " (no script)";
    }
    record_diagnostic(what + " waits for input that nothing can give; ending the wait with WM_QUIT");
    s.quitPosted = true;
    s.quitCode = 0;
    s.quitIsDiagnostic = true;
}

// A null result has two meanings, so bad separates them: a null handle means no filter, while an
// unknown handle is an error.
Window *loop_filter(HWND hwnd, bool *bad) {
    *bad = false;
    if (!hwnd)
        return nullptr;
    Window *w = window_of(hwnd);
    *bad = w == nullptr;
    return w;
}

} // namespace

// The front place lets a character arrive before messages already waiting, such as the release of
// the same key.
void post_front(const MSG &msg) {
    user().queue.push_front(msg);
}

void purge_messages_of(Window *w) {
    auto &q = user().queue;
    HWND h = handle_of(w);
    q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG &m) { return m.hwnd == h; }), q.end());
}

// Timers hold plain Window pointers, so they have to go before the window does; otherwise
// take_timer would use a dangling pointer.
void kill_timers_of(Window *w) {
    auto &t = user().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [w](const Timer &x) { return x.window == w; }), t.end());
}

void update_key_state(const MSG &msg) {
    BYTE *keys = user().keys;
    // The mask keeps the table index within 0 to 255.
    UINT vk = UINT(msg.wParam) & 0xFF;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Bit 0x80 means held down and bit 0x01 is the toggle. Auto-repeat finds 0x80 already set
        // and does not toggle again. Starting from 0x00, press, release, press, release gives
        // 0x81, 0x01, 0x80, 0x00.
        if (!(keys[vk] & 0x80))
            keys[vk] ^= 0x01; // a press toggles
        keys[vk] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP: keys[vk] &= ~0x80; break;
    }
}

} // namespace w32

using namespace w32;

// Returns 0 for WM_QUIT, -1 for a null msg, an unknown window or one that dies during the wait,
// and 1 otherwise.
extern "C" BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    bool bad;
    Window *filter = loop_filter(hwnd, &bad);
    if (bad)
        return -1;
    // An idle hook that claims input but never gives any must not spin for
    // ever either.
    for (int idle = 0;; ++idle) {
        // After end_hopeless_wait the next round finds the quit flag here, which is how a hopeless
        // wait leaves the loop.
        if (take(msg, filter, filterMin, filterMax, true))
            break;
        // A person may leave the windows alone as long as they like.
        if ((idle >= kMostIdleRounds && !user().personAtWindows) || !wait_for_input())
            end_hopeless_wait();
        // The wait may have destroyed the filter window, so this test has to come before take uses
        // the pointer again.
        if (hwnd && !alive(filter))
            return -1;
    }
    user().lastMessageTime = msg->time;
    update_key_state(*msg);
    return msg->message != WM_QUIT;
}

extern "C" BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg)
        return FALSE;
    bool bad;
    Window *filter = loop_filter(hwnd, &bad);
    if (bad)
        return FALSE;
    if (!take(msg, filter, filterMin, filterMax, (remove & PM_REMOVE) != 0))
        return FALSE;
    // A message that is only looked at must not touch the key table: it will be seen again, and
    // its press would then count twice.
    if (remove & PM_REMOVE) {
        user().lastMessageTime = msg->time;
        update_key_state(*msg);
    }
    return TRUE;
}

extern "C" BOOL WaitMessage(void) {
    MSG m;
    if (take(&m, nullptr, 0, 0, false))
        return TRUE;
    // When the wait reports no input, a second look catches work that became ready meanwhile, such
    // as a timer now due. Nothing is removed; the caller's next call fetches it.
    if (!wait_for_input() && !take(&m, nullptr, 0, 0, false))
        end_hopeless_wait();
    return TRUE;
}

extern "C" BOOL TranslateMessage(const MSG *msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? UINT(WM_SYSCHAR) : UINT(WM_CHAR);
    std::string typed;
    if (take_key_text(*msg, typed)) { // what the display's keyboard typed
        // Pushing to the front reverses the order, so the bytes go in from last to first: for
        // "ab", b is pushed and then a lands before it.
        for (auto byte = typed.rbegin(); byte != typed.rend(); ++byte)
            post_front(MSG{msg->hwnd, charMessage, WPARAM(static_cast<unsigned char>(*byte)), msg->lParam, msg->time,
                           msg->pt});
        // Empty text still ends the translation here, without trying the fixed key table below.
        return typed.empty() ? FALSE : TRUE;
    }
    UINT vk = UINT(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives the codes 1 to 26, so Ctrl+C is 3. Otherwise Shift and Caps
        // Lock cancel each other out.
        if (control)
            ch = int(vk - 'A' + 1);
        else
            ch = (shift != caps) ? int(vk) : int(vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: Shift with 2 reads entry 2, which is '@'.
        static const char shifted[] = ")!@#$%^&*(";
        ch = shift ? shifted[vk - '0'] : int(vk);
    } else {
        switch (vk) {
        case VK_SPACE: ch = ' '; break;
        case VK_RETURN: ch = '\r'; break;
        case VK_BACK: ch = 8; break;
        case VK_TAB: ch = '\t'; break;
        case VK_ESCAPE: ch = 27; break;
        }
    }
    if (ch < 0)
        return FALSE;
    post_front(MSG{msg->hwnd, charMessage, WPARAM(ch), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

extern "C" LRESULT DispatchMessageA(const MSG *msg) {
    if (!msg || !msg->hwnd) {
        // Without a window only a timer callback can be run; other messages are dropped with
        // result 0.
        if (msg && msg->message == WM_TIMER && msg->lParam)
            reinterpret_cast<TIMERPROC>(msg->lParam)(nullptr, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    Window *w = window_of(msg->hwnd);
    if (!w)
        return 0;
    // A timer with a callback bypasses the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    // The procedure may destroy its own window, so w is written to afterwards only if it is still
    // alive.
    LRESULT r = w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
    // A procedure that paints nothing must not be asked again for ever.
    if (msg->message == WM_PAINT && alive(w))
        w->invalid = false;
    return r;
}

// A null handle is accepted and queues a message that belongs to no window; an unknown handle is
// refused.
extern "C" BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !window_of(hwnd))
        return FALSE;
    user().queue.push_back(make(hwnd, message, wParam, lParam));
    return TRUE;
}

// Calls the procedure directly, past the queue, so the message is handled before this returns.
extern "C" LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = window_of(hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

// Sets a flag instead of queueing, so messages posted earlier or later are still taken first. A
// second call replaces the exit code.
extern "C" void PostQuitMessage(INT exitCode) {
    UserState &s = user();
    s.quitPosted = true;
    s.quitCode = exitCode;
    s.quitIsDiagnostic = false;
}

extern "C" DWORD GetMessageTime(void) {
    return user().lastMessageTime;
}

extern "C" UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    UserState &s = user();
    Window *w = nullptr;
    if (hwnd && !(w = window_of(hwnd)))
        return 0;
    // Makes the next failingTimers calls fail: with 2, two calls return 0 and the third goes on.
    if (s.failingTimers > 0) {
        s.failingTimers--;
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    UINT interval = std::max<UINT>(elapse, 10); // the shortest period a timer has
    if (w) {
        // Setting a timer again with the same window and id restarts it with the new period and
        // callback instead of adding a second one.
        for (Timer &t : s.timers)
            if (t.window == w && t.id == id) {
                t.interval = interval;
                t.due = s.clock + interval;
                t.proc = proc;
                return id ? id : 1;
            }
    } else {
        // A timer without a window ignores the id passed in and gets one above the highest in use
        // among its kind: with 1 and 3 taken it gets 4.
        UINT_PTR next = 1;
        for (const Timer &t : s.timers)
            if (!t.window)
                next = std::max(next, t.id + 1);
        id = next;
    }
    s.timers.push_back(Timer{w, id, interval, s.clock + interval, proc});
    return w ? (id ? id : 1) : id;
}

extern "C" BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    UserState &s = user();
    // A null handle selects the timers without a window, which are stored with a null Window
    // pointer.
    Window *w = hwnd ? find_window(hwnd) : nullptr;
    if (hwnd && !w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
        if (it->window == w && it->id == id) {
            s.timers.erase(it);
            // A WM_TIMER already taken stays; one not yet made is gone.
            return TRUE;
        }
    return FALSE;
}

extern "C" DWORD GetTickCount(void) {
    live_clock();
    return user().clock;
}
