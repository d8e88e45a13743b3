// Win32 stand-in: the headless user, its clock and what it saw.
//
// Windows here are never on a screen. What a person would do is done by a
// script or by the caller posting input, and what a person would see is
// recorded:
// - the clock: GetTickCount and timers read a clock that moves only when
//   told (AdvanceClock, or a script's clock step); due timers then fire;
// - the desktop size (1024 x 768 unless set);
// - message boxes answer from a queue of answers and are recorded (text,
//   caption, flags, answer, whether the answer was scripted);
// - modal dialogs run a script: a list of steps that the dialog's loop takes
//   one at a time whenever its queue is empty. A script is queued for a
//   template name (or for any dialog) and taken by the next modal dialog made
//   from that template. Each run is recorded;
// - beeps are counted, tooltips listed, diagnostics kept;
// - a wait that nothing could end writes a diagnostic and ends with WM_QUIT.
//
// Input helpers post the messages a user's keys and clicks would make, to
// the window under them (clicks) or to the focus (keys).
#pragma once

#include "win32/win_controls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace w32::headless {

// One action of a dialog script.
struct Step {
    enum class Kind {
        Click,   // left click on the item (ignored when hidden or disabled)
        Type,    // focus the item, then the characters as WM_CHAR
        Key,     // WM_KEYDOWN + WM_KEYUP of a virtual key to the focus
        Select,  // a user's choice of item `index` in a combo, list or tab
        Step,    // up-down: `index` steps up (positive) or down (negative)
        Clock,   // move the clock by `milliseconds`
        Ok,      // click IDOK
        Cancel,  // click IDCANCEL
        Call,    // run `action` (a test's own step)
        SetText, // focus the item and set its text (an edit notifies EN_CHANGE)
        Choose,  // a user's choice of the entry named `text` exactly in a combo or list
        Answer,  // the next message box is answered with `index`
    };
    Kind kind;
    int id = 0;
    std::string text;
    int index = 0;
    uint32_t milliseconds = 0;
    std::function<void(HWND dialog)> action;
};

Step Click(int id);
// A check box toggles by a click; Toggle is Click under the user's name for it.
Step Toggle(int id);
Step Type(int id, std::string text);
Step Key(int virtualKey);
Step Select(int id, int index);
Step Spin(int id, int steps);
Step Clock(uint32_t milliseconds);
Step Ok();
Step Cancel();
Step Call(std::function<void(HWND dialog)> action);
Step SetText(int id, std::string text);
Step Choose(int id, std::string entry);
Step Answer(int answer);

// A step that cannot be done (no such item, a disabled one, no entry of that
// name) fails: it is recorded, the rest of its script is dropped, and a
// modeless script goes on with its fallback.
const std::vector<std::string> &ScriptFailures();

// Queues a script for the next modal dialog made from `templateName` (a
// string name, "#id", or empty for any dialog).
void ScriptDialog(const std::string &templateName, std::vector<Step> steps);
// The same for the next modal dialog made from any of `templateNames`.
void ScriptDialog(std::vector<std::string> templateNames, std::vector<Step> steps);
// Queues a script for the next modeless dialog made from `templateName`.
// Its steps run one per idle moment while the dialog is visible and enabled
// (not under a modal dialog). The fallback steps run after a failed step, or
// when the steps are used up and the dialog is still there: a user who gives
// up (for example a click on Cancel).
void ScriptModeless(const std::string &templateName, std::vector<Step> steps, std::vector<Step> fallback = {});
size_t PendingScripts();

struct DialogRun {
    std::string templateName;
    INT_PTR result = 0;
    uint32_t startedAt = 0; // clock at WM_INITDIALOG
    uint32_t endedAt = 0;   // clock when the loop ended
    bool scripted = false;
    size_t stepsUsed = 0;
    size_t stepsLeft = 0;
    RECT windowRect{}; // the dialog's window rectangle when its loop ended
    bool endedByDiagnostic = false;
};
const std::vector<DialogRun> &DialogRuns();

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    int answer = 0;
    bool scripted = false;
    bool asked = false; // a person answered it in a window (W32SetLiveUser)
};
void AnswerMessageBoxes(std::vector<int> answers);
const std::vector<MessageBoxRecord> &MessageBoxes();

struct TooltipRecord {
    HWND tooltip = nullptr;
    HWND tool = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::string text;
    bool active = true;
};
std::vector<TooltipRecord> Tooltips();

uint32_t Now();
// Moves the clock; due timers fire the next time a loop looks at the queue.
void AdvanceClock(uint32_t milliseconds);
// The desktop's size (SM_CXSCREEN, SM_CYSCREEN, the desktop window's
// rectangles). Unless set it is 1024 x 768, or the X screen's size while
// windows show on an X server.
void SetDesktopSize(int width, int height);
// The screen's pixel format: 32 bits and no palette unless set. A palette
// display (bitsPerPixel 8, paletteSize 256, reserved 20 as a person's
// 256-colour screen has) makes GetDeviceCaps report RC_PALETTE.
void SetScreenFormat(int bitsPerPixel, int paletteSize, int reserved);
// Makes GetProcAddress miss (or find again) a function of a system library
// ("gdi32", "CreateDIBSection"), as on a system that lacks it.
void HideSystemFunction(const std::string &library, const std::string &name, bool hidden);
// The next `count` SetTimer calls fail (answer 0), as when the system has
// no timers left.
void FailSetTimer(int count);

// Called by a wait on an empty queue when no modal dialog's script answers;
// answers whether it gave input. Null removes it.
void SetIdleHook(std::function<bool()> hook);

// Input as a user makes it.
void PostClick(HWND hwnd);
void PostClickAt(HWND hwnd, int x, int y);
void PostKey(int virtualKey);
// A user's choice of item `index` in a combo box, list box or tab control,
// and `steps` clicks on an up-down control (negative: down).
void PostSelect(HWND control, int index);
void PostSpin(HWND control, int steps);
void PostText(const std::string &text);
void SetKeyDown(int virtualKey, bool down);

std::vector<UINT> Beeps();
const std::vector<std::string> &Diagnostics();
// Whether each diagnostic is also written on stderr ("win32: ..."), as it
// is unless a program that tells its user of each in its own words (a
// script's step the window did not take, a box nothing answered, a wait)
// turns it off.
void WriteDiagnostics(bool written);

size_t LiveWindows();
size_t LiveMenus();
size_t LiveAcceleratorTables();

// Destroys every window left, forgets scripts, answers and records, empties
// the queue and puts the clock and the desktop back (for a test's fixture).
void Reset();

} // namespace w32::headless
