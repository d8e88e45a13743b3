// Win32 stand-in: the headless user: dialog scripts, message box answers,
// input helpers, the clock and the records of what was shown.
#include "display.h"
#include "user_state.h"

#include "win32/win_display.h"

#include <cstdio>

namespace w32 {
namespace {

// Plays the user for dialogs and message boxes. Callers build steps and queue them as scripts by
// template name; take_script and take_modeless_script move the first match to a dialog, and
// wait_for_input then runs one step at a time, after the display has been refreshed. Steps post
// input, change a control directly, move the clock, queue an answer or call back. The queues and
// the records of runs, boxes, beeps and failures share one Responder, which Reset replaces; the
// clock, the modal frames and the key states live in UserState.
struct QueuedScript {
    std::vector<std::string> templateNames; // none: any dialog
    std::vector<headless::Step> steps;
};

// Waits for a modeless dialog whose template matches; an empty name matches any dialog, as
// same_template has it.
struct QueuedModeless {
    std::string templateName;
    std::vector<headless::Step> steps;
    // Played once, when `steps` are used up or one of them has failed.
    std::vector<headless::Step> fallback;
};

// A modeless dialog's script; the dialog is looked up by handle, so a
// destroyed dialog simply ends it.
struct ModelessScript {
    HWND dialog = nullptr;
    std::vector<headless::Step> steps;
    std::vector<headless::Step> fallback;
    size_t next = 0;
    // Set when the fallback has become `steps`, so that it is not started a second time.
    bool fellBack = false;
};

struct Responder {
    std::deque<QueuedScript> scripts;
    std::deque<QueuedModeless> modelessQueue;
    std::vector<ModelessScript> modeless;
    std::vector<std::string> failures;
    // One queue for both AnswerMessageBoxes and the Answer step; MessageBoxA takes from the front.
    std::deque<int> answers;
    std::vector<headless::MessageBoxRecord> boxes;
    std::vector<headless::DialogRun> runs;
    std::vector<UINT> beeps;
    std::vector<std::string> diagnostics;
    bool diagnosticsWritten = true; // also on stderr
};

// Built on first use, so it does not depend on the order in which static objects are set up.
Responder &responder() {
    static Responder r;
    return r;
}

headless::Step make_step(headless::Step::Kind kind) {
    headless::Step s;
    s.kind = kind;
    return s;
}

bool same_template(const std::string &wanted, const std::string &name) {
    return wanted.empty() || same_resource_name(wanted.c_str(), name.c_str());
}

// An empty list matches any template, and so does an empty name within the list.
bool one_of_templates(const std::vector<std::string> &wanted, const std::string &name) {
    for (const std::string &w : wanted)
        if (same_template(w, name))
            return true;
    return wanted.empty();
}

// The default button of a message box type.
int default_answer(UINT type) {
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    UINT which = (type & MB_DEFMASK) >> 8;
    if (kind > 5)
        kind = 0;
    if (which > 2)
        which = 0;
    return buttons[kind][which];
}

// A step that cannot be done: recorded as a diagnostic and a failure.
bool fail(const std::string &why) {
    record_diagnostic("script: " + why);
    responder().failures.push_back(why);
    return false;
}

bool click_item(HWND dialog, int id, bool keyInstead) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Ok and Cancel work without such a button too: the key a user would press goes to the
        // focus instead. A plain Click has no such way out and fails.
        if (keyInstead) {
            headless::PostKey(id == IDOK ? VK_RETURN : VK_ESCAPE);
            return true;
        }
        return fail("the dialog has no item " + std::to_string(id) + " to click");
    }
    // Counts as done, so neither a failure nor a diagnostic is recorded and the script goes on.
    if (!IsWindowVisible(item) || !IsWindowEnabled(item))
        return true; // a user cannot click it
    headless::PostClick(item);
    return true;
}

// Unlike click_item, a missing or disabled item is a failure here, recorded before null is
// returned. Visibility is not checked.
HWND enabled_item(HWND dialog, int id, const char *what) {
    HWND item = GetDlgItem(dialog, id);
    if (!item || !IsWindowEnabled(item)) {
        fail("no enabled item " + std::to_string(id) + " to " + what);
        return nullptr;
    }
    return item;
}

// The entry whose text is exactly `name` (case counts), or -1.
int entry_named(HWND item, const std::string &name) {
    Window *w = window_of(item);
    // A control that is not a combo box by its class name is asked with the list box messages.
    const bool combo = w && w->cls && same_text_ignoring_case(w->cls->name.c_str(), WC_COMBOBOXA);
    const UINT countMessage = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const LRESULT count = SendMessageA(item, countMessage, 0, 0);
    // An error count is negative, so the loop does not run and the result is -1.
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(item, lengthMessage, WPARAM(i), 0);
        // Comparing lengths first spares fetching texts that cannot match, and skips entries whose
        // length is an error.
        if (length < 0 || size_t(length) != name.size())
            continue;
        // The control writes a terminating null as well: "Red" has length 3 and needs 4 bytes. The
        // resize below drops the null before the comparison.
        std::string text(size_t(length) + 1, '\0');
        SendMessageA(item, textMessage, WPARAM(i), LPARAM(text.data()));
        text.resize(size_t(length));
        if (text == name)
            return int(i);
    }
    return -1;
}

// Runs one step on the dialog; false when it could not be done.
bool run_step(HWND dialog, const headless::Step &step) {
    switch (step.kind) {
    case headless::Step::Kind::Click: return click_item(dialog, step.id, false);
    case headless::Step::Kind::Ok: return click_item(dialog, IDOK, true);
    case headless::Step::Kind::Cancel: return click_item(dialog, IDCANCEL, true);
    case headless::Step::Kind::Type: {
        HWND item = enabled_item(dialog, step.id, "type into");
        if (!item)
            return false;
        // PostText sends to whatever has the focus, so the focus has to move before the text is
        // posted.
        SetFocus(item);
        headless::PostText(step.text);
        return true;
    }
    case headless::Step::Kind::SetText: {
        HWND item = enabled_item(dialog, step.id, "set the text of");
        if (!item)
            return false;
        SetFocus(item);
        // Takes effect at once and replaces the whole text, where Type posts single characters.
        SetWindowTextA(item, step.text.c_str());
        return true;
    }
    case headless::Step::Kind::Key: headless::PostKey(step.index); return true;
    case headless::Step::Kind::Select:
    case headless::Step::Kind::Step: {
        HWND item = enabled_item(dialog, step.id, "choose in");
        if (!item)
            return false;
        // Both kinds use `index`: the entry to choose for Select, the number of steps for a spin.
        if (step.kind == headless::Step::Kind::Select)
            headless::PostSelect(item, step.index);
        else
            headless::PostSpin(item, step.index);
        return true;
    }
    case headless::Step::Kind::Choose: {
        HWND item = enabled_item(dialog, step.id, "choose in");
        if (!item)
            return false;
        const int index = entry_named(item, step.text);
        if (index < 0)
            return fail("item " + std::to_string(step.id) + " has no entry \"" + step.text + "\"");
        headless::PostSelect(item, index);
        return true;
    }
    // Goes behind the answers already queued, so this step has to come before the one that brings
    // up the box.
    case headless::Step::Kind::Answer: responder().answers.push_back(step.index); return true;
    case headless::Step::Kind::Clock: headless::AdvanceClock(step.milliseconds); return true;
    case headless::Step::Kind::Call:
        if (step.action)
            step.action(dialog);
        return true;
    }
    return true;
}

// The next step of a modeless script whose dialog a user could reach now.
bool run_modeless_step() {
    auto &scripts = responder().modeless;
    for (size_t i = 0; i < scripts.size(); ++i) {
        ModelessScript &script = scripts[i];
        if (!IsWindow(script.dialog)) {
            scripts.erase(scripts.begin() + long(i));
            // Makes up for the loop's ++i, since the next script has moved into this place. At
            // index 0 the unsigned value wraps round and ++i brings it back to 0.
            --i;
            continue;
        }
        if (!IsWindowVisible(script.dialog) || !IsWindowEnabled(script.dialog))
            continue;
        if (script.next >= script.steps.size()) {
            // A finished script stays in the list, doing nothing, until its dialog is destroyed.
            if (script.fellBack || script.fallback.empty())
                continue;
            script.steps = std::move(script.fallback);
            script.next = 0;
            script.fellBack = true;
        }
        // Copied, with `next` already moved on: a Call step may open a dialog whose script is
        // added to this vector, which can move the elements, and a nested wait must not run the
        // same step again.
        const headless::Step step = script.steps[script.next++];
        HWND dialog = script.dialog;
        if (!run_step(dialog, step)) {
            // Refetch: a step may have queued or ended scripts.
            ModelessScript &failed = responder().modeless[i];
            // Skips the remaining steps, so the next pass starts the fallback. If the failed step
            // was in the fallback, the script is over.
            failed.next = failed.steps.size();
        }
        return true;
    }
    return false;
}

} // namespace

// The text is kept in the list in either case; the flag only governs the copy on stderr.
void record_diagnostic(const std::string &text) {
    if (responder().diagnosticsWritten)
        std::fprintf(stderr, "win32: %s\n", text.c_str());
    responder().diagnostics.push_back(text);
}

ModalFrame *innermost_modal() {
    auto &m = user().modal;
    return m.empty() ? nullptr : m.back();
}

// Only the innermost dialog's script advances; those of the dialogs around it wait until it has
// ended. A failed step is recorded by run_step and does not stop the script, unlike in a modeless
// one.
bool run_script_step() {
    ModalFrame *f = innermost_modal();
    if (!f || !alive(f->dialog) || f->next >= f->steps.size())
        return false;
    // Moved on and copied before it runs, because the step can lead to another wait, which must
    // find the following step.
    const headless::Step step = f->steps[f->next++];
    run_step(handle_of(f->dialog), step);
    return true;
}

// Tries the sources of input in a fixed order and returns at the first that did something, so a
// caller's loop can handle the result before more is produced.
bool wait_for_input() {
    // The screen shows what the previous step did (painted by now) before
    // the next one runs, and input that came meanwhile goes first.
    if (display_refresh())
        return true;
    if (run_script_step())
        return true;
    // Modeless dialogs get their turn only while no modal dialog is open.
    if (!innermost_modal() && run_modeless_step())
        return true;
    UserState &s = user();
    if (s.idleHook) {
        std::function<bool()> hook = s.idleHook; // the hook may replace itself
        if (hook())
            return true;
    }
    // A person's wait ends with input or when the next timer is due.
    return display_wait(s.personAtWindows ? live_wait_milliseconds() : -1);
}

// The template name is kept for the run's record even if no script matches. Scripts are tried in
// the order queued, and one that is taken leaves the queue, so two runs of a dialog need two
// scripts.
void take_script(ModalFrame &frame, const std::string &templateName) {
    frame.templateName = templateName;
    auto &q = responder().scripts;
    for (auto it = q.begin(); it != q.end(); ++it)
        if (one_of_templates(it->templateNames, templateName)) {
            frame.steps = std::move(it->steps);
            frame.scripted = true;
            q.erase(it);
            return;
        }
}

void take_modeless_script(HWND dialog, const std::string &templateName) {
    auto &q = responder().modelessQueue;
    for (auto it = q.begin(); it != q.end(); ++it)
        if (same_template(it->templateName, templateName)) {
            // Filled from the queue entry before the erase, which destroys that entry.
            ModelessScript script;
            script.dialog = dialog;
            script.steps = std::move(it->steps);
            script.fallback = std::move(it->fallback);
            q.erase(it);
            responder().modeless.push_back(std::move(script));
            return;
        }
}

// The end time is the clock at this call, so it belongs right after the dialog has ended.
void record_dialog_run(const ModalFrame &frame, INT_PTR result, uint32_t startedAt, RECT rect, bool byDiagnostic) {
    headless::DialogRun run;
    run.templateName = frame.templateName;
    run.result = result;
    run.startedAt = startedAt;
    run.endedAt = user().clock;
    run.scripted = frame.scripted;
    run.stepsUsed = frame.next;
    // Of 5 steps with 3 run, 2 are left. The subtraction is unsigned and relies on `next` never
    // passing the size, which run_script_step ensures.
    run.stepsLeft = frame.steps.size() - frame.next;
    run.windowRect = rect;
    run.endedByDiagnostic = byDiagnostic;
    responder().runs.push_back(std::move(run));
}

// Leaves the frames in place and clears only their pointers, so none goes on pointing at the
// window.
void forget_window_records(Window *w) {
    for (ModalFrame *f : user().modal)
        if (f->dialog == w)
            f->dialog = nullptr;
}

} // namespace w32

using namespace w32;

// A queued answer comes first, then a person at a visible display, then the default button, which
// is noted as a diagnostic. A queued answer is returned as it is, without a check that the box has
// such a button.
extern "C" INT MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Responder &r = responder();
    headless::MessageBoxRecord box;
    box.owner = owner;
    box.text = text ? text : "";
    box.caption = caption ? caption : "Error";
    box.flags = type;
    if (!r.answers.empty()) {
        box.answer = r.answers.front();
        r.answers.pop_front();
        box.scripted = true;
    } else if (user().personAtWindows && W32DisplayIsVisible()) {
        box.answer = ask_message_box(owner, box.text, box.caption, type);
        box.asked = true;
    } else {
        box.answer = default_answer(type);
        record_diagnostic("unscripted message box \"" + box.text + "\" answered " + std::to_string(box.answer));
    }
    r.boxes.push_back(box);
    return box.answer;
}

extern "C" BOOL MessageBeep(UINT type) {
    responder().beeps.push_back(type);
    return TRUE;
}

namespace w32::headless {

Step Click(int id) {
    Step s = make_step(Step::Kind::Click);
    s.id = id;
    return s;
}

// The same step as Click, so the outcome depends on the state the item is in.
Step Toggle(int id) {
    return Click(id);
}

Step Type(int id, std::string text) {
    Step s = make_step(Step::Kind::Type);
    s.id = id;
    s.text = std::move(text);
    return s;
}

Step Key(int virtualKey) {
    Step s = make_step(Step::Kind::Key);
    s.index = virtualKey;
    return s;
}

Step Select(int id, int index) {
    Step s = make_step(Step::Kind::Select);
    s.id = id;
    s.index = index;
    return s;
}

// The count travels in `index`, and its sign is kept.
Step Spin(int id, int steps) {
    Step s = make_step(Step::Kind::Step);
    s.id = id;
    s.index = steps;
    return s;
}

Step Clock(uint32_t milliseconds) {
    Step s = make_step(Step::Kind::Clock);
    s.milliseconds = milliseconds;
    return s;
}

Step Ok() {
    return make_step(Step::Kind::Ok);
}
Step Cancel() {
    return make_step(Step::Kind::Cancel);
}

Step SetText(int id, std::string text) {
    Step s = make_step(Step::Kind::SetText);
    s.id = id;
    s.text = std::move(text);
    return s;
}

Step Choose(int id, std::string entry) {
    Step s = make_step(Step::Kind::Choose);
    s.id = id;
    s.text = std::move(entry);
    return s;
}

Step Answer(int answer) {
    Step s = make_step(Step::Kind::Answer);
    s.index = answer;
    return s;
}

const std::vector<std::string> &ScriptFailures() {
    return responder().failures;
}

Step Call(std::function<void(HWND dialog)> action) {
    Step s = make_step(Step::Kind::Call);
    s.action = std::move(action);
    return s;
}

// Becomes a list of one name; an empty name still matches any dialog.
void ScriptDialog(const std::string &templateName, std::vector<Step> steps) {
    ScriptDialog(std::vector<std::string>{templateName}, std::move(steps));
}

void ScriptDialog(std::vector<std::string> templateNames, std::vector<Step> steps) {
    responder().scripts.push_back(QueuedScript{std::move(templateNames), std::move(steps)});
}

void ScriptModeless(const std::string &templateName, std::vector<Step> steps, std::vector<Step> fallback) {
    responder().modelessQueue.push_back(QueuedModeless{templateName, std::move(steps), std::move(fallback)});
}

// Counts scripts that no dialog has taken yet. Steps left in a script already taken are not
// included; DialogRun has them for modal dialogs.
size_t PendingScripts() {
    return responder().scripts.size() + responder().modelessQueue.size();
}

const std::vector<DialogRun> &DialogRuns() {
    return responder().runs;
}

void AnswerMessageBoxes(std::vector<int> answers) {
    for (int a : answers)
        responder().answers.push_back(a);
}

const std::vector<MessageBoxRecord> &MessageBoxes() {
    return responder().boxes;
}

std::vector<TooltipRecord> Tooltips() {
    std::vector<TooltipRecord> out;
    for (Window *w : user().topLevel)
        for (TooltipRecord &r : tooltip_records(w))
            out.push_back(std::move(r));
    return out;
}

uint32_t Now() {
    return user().clock;
}

// Only moves the number; nothing is dispatched here.
void AdvanceClock(uint32_t milliseconds) {
    user().clock += milliseconds;
}

void SetDesktopSize(int width, int height) {
    UserState &s = user();
    s.desktopWidth = width;
    s.desktopHeight = height;
    s.desktop->width = width;
    s.desktop->height = height;
    s.desktopChosen = true;
}

void FailSetTimer(int count) {
    user().failingTimers = count;
}

void SetIdleHook(std::function<bool()> hook) {
    user().idleHook = std::move(hook);
}

void PostClickAt(HWND hwnd, int x, int y) {
    // The casts keep negative coordinates: -5 becomes 0xFFFB, which reads as -5 again when taken
    // as a signed 16-bit value.
    LPARAM at = MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y)));
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

void PostClick(HWND hwnd) {
    Window *w = window_of(hwnd);
    if (!w)
        return;
    // The middle of the client area: 75 by 23 gives the point (37, 11).
    PostClickAt(hwnd, client_width(w) / 2, client_height(w) / 2);
}

void PostKey(int virtualKey) {
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    PostMessageA(target, WM_KEYDOWN, WPARAM(virtualKey), 1);
    // Bits 30 and 31 are set in a WM_KEYUP: the key was down and is now released. The low word is
    // the repeat count, 1.
    PostMessageA(target, WM_KEYUP, WPARAM(virtualKey), LPARAM(0xC0000001u));
}

void PostSelect(HWND control, int index) {
    PostMessageA(control, kUserSelect, WPARAM(index), 0);
}

void PostSpin(HWND control, int steps) {
    PostMessageA(control, kUserSpin, WPARAM(steps), 0);
}

void PostText(const std::string &text) {
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    // One WM_CHAR for each byte, so a UTF-8 character of two bytes makes two messages. The
    // unsigned type keeps byte 0xC3 at 195 instead of a negative number.
    for (unsigned char c : text)
        PostMessageA(target, WM_CHAR, WPARAM(c), 1);
}

void SetKeyDown(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255)
        return;
    BYTE &k = user().keys[virtualKey];
    if (down) {
        // The toggle bit flips only when the key goes from up to down, not when it is set down
        // again. From 0x00, down gives 0x81, up gives 0x01 and the next down gives 0x80.
        if (!(k & 0x80))
            k ^= 0x01;
        k |= 0x80;
    } else {
        k &= ~0x80;
    }
}

std::vector<UINT> Beeps() {
    return responder().beeps;
}

const std::vector<std::string> &Diagnostics() {
    return responder().diagnostics;
}

void WriteDiagnostics(bool written) {
    responder().diagnosticsWritten = written;
}

size_t LiveWindows() {
    return user().live.size() - 1;
} // the desktop is not counted
size_t LiveMenus() {
    return live_menus();
}
size_t LiveAcceleratorTables() {
    return live_accelerators();
}

void Reset() {
    UserState &s = user();
    while (!s.topLevel.empty()) {
        // Read afresh each time, since destroying one window can take others off the list with it.
        Window *w = s.topLevel.front();
        DestroyWindow(handle_of(w));
        if (!s.topLevel.empty() && s.topLevel.front() == w)
            break; // cannot happen; never loop
    }
    destroy_all_menus();
    destroy_all_accelerators();
    // Cleared after the windows are gone, so that messages posted during their destruction go as
    // well.
    s.queue.clear();
    s.timers.clear();
    s.failingTimers = 0;
    s.quitPosted = false;
    s.quitIsDiagnostic = false;
    s.quitCode = 0;
    s.clock = 0;
    s.lastMessageTime = 0;
    for (BYTE &k : s.keys)
        k = 0;
    s.focus = s.capture = s.active = nullptr;
    s.cursor = nullptr;
    s.cursorPos = POINT{0, 0};
    s.idleHook = nullptr;
    SetDesktopSize(1024, 768);
    // Has to follow SetDesktopSize, which sets the flag.
    s.desktopChosen = false;
    SetScreenFormat(32, 0, 0);
    Responder &r = responder();
    // Assigned in place, so references handed out by Diagnostics or DialogRuns still refer to the
    // same lists, now empty. Writing to stderr is switched on again.
    r = Responder{};
    reset_common_dialogs();
    reset_version_blocks();
}

} // namespace w32::headless
