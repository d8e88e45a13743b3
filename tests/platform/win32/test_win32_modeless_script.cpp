// Scripts of a modeless dialog: steps run while its loop is idle, text set
// with one change notification, entries chosen by their exact name, message
// boxes answered in turn, and the fallback after a failed step or when the
// steps are used up.
#include "user_test_support.h"

#include <string>
#include <vector>

namespace {

using namespace user_test;
namespace hl = w32::headless;

struct Seen {
    std::vector<std::string> events;
};
// The dialog procedure is a plain function, so it reaches the running test's record through this
// pointer. It is set only between SetUp and TearDown, and ModelessProc must not handle a recorded
// event outside that span.
Seen *g_seen = nullptr;

INT_PTR ModelessProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Two entries differ only in case, so a choice that ignored case would pick index 1 for
        // "Beta" where the tests expect 2.
        for (const char *entry : {"alpha", "beta", "Beta"})
            SendDlgItemMessageA(dialog, kComboId, CB_ADDSTRING, 0, LPARAM(entry));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        char text[64] = {};
        if (id == kEditId && code == EN_CHANGE) {
            GetDlgItemTextA(dialog, kEditId, text, sizeof text);
            g_seen->events.push_back(std::string("text ") + text);
        } else if (id == kComboId && code == CBN_SELCHANGE) {
            g_seen->events.push_back("entry " +
                                     std::to_string(SendDlgItemMessageA(dialog, kComboId, CB_GETCURSEL, 0, 0)));
        } else if (code == BN_CLICKED && id == kOtherButtonId) {
            // The box is answered by the script and not by a user; the value recorded is the
            // button's id, 7 for IDNO.
            const int answer = MessageBoxA(dialog, "Sure?", "Question", MB_YESNOCANCEL);
            g_seen->events.push_back("answer " + std::to_string(answer));
        } else if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
            // Read before DestroyWindow, since the button and its focus are gone afterwards.
            const bool focused = GetFocus() == GetDlgItem(dialog, id);
            g_seen->events.push_back(std::string(id == IDOK ? "ok" : "cancel") + (focused ? " focused" : ""));
            // A modeless dialog ends with DestroyWindow, not EndDialog. The quit then ends the
            // loop in Run, with code 1 for OK and 2 for Cancel.
            DestroyWindow(dialog);
            PostQuitMessage(id == IDOK ? 1 : 2);
        }
        return TRUE;
    }
    }
    return FALSE;
}

// Handles no command, so a dialog with this procedure stays open until something else, here a
// script step, calls EndDialog.
INT_PTR PlainProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

class ModelessScript : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_seen = &seen;
    }
    void TearDown() override {
        g_seen = nullptr;
        UserTest::TearDown();
    }
    // Shows the dialog and runs its loop until a quit; the quit's code.
    WPARAM Run() {
        HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, ModelessProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        MSG msg{};
        // The dialog may be destroyed while messages are still arriving, so IsWindow is asked
        // before the handle is used. Messages that IsDialogMessageA does not take go the usual
        // way.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            if (!IsWindow(dialog) || !IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        // msg still holds the WM_QUIT that ended the loop, so this is the code from
        // PostQuitMessage.
        return msg.wParam;
    }
    Seen seen;
};

TEST_F(ModelessScript, StepsRunInOrderWhileTheLoopIsIdle) {
    // The answer comes before the click that opens the message box: the box runs inside that
    // click, so no later step could supply it in time.
    hl::ScriptModeless("TestDialog",
                       {hl::SetText(kEditId, "Hello"), hl::Choose(kComboId, "Beta"), hl::Answer(IDNO),
                        hl::Click(kOtherButtonId), hl::Click(IDOK)},
                       {hl::Cancel()});
    EXPECT_EQ(Run(), 1u);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"text Hello", "entry 2", "answer 7", "ok focused"}));
    EXPECT_TRUE(hl::ScriptFailures().empty());
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_TRUE(hl::MessageBoxes()[0].scripted);
    // The Cancel fallback was never needed and does not linger as a pending script.
    EXPECT_EQ(hl::PendingScripts(), 0u);
}

TEST_F(ModelessScript, AFailedStepDropsTheRestAndFallsBack) {
    struct Case {
        const char *name;
        std::vector<hl::Step> steps;
        std::vector<std::string> events;
        size_t failures;
    };
    // A step that cannot be done counts one failure and the Click(IDOK) after it is skipped.
    // Running out of steps counts none. All three cases end through the fallback's Cancel, so Run
    // answers 2.
    const Case cases[] = {
        {"no entry of that name", {hl::Choose(kComboId, "BETA"), hl::Click(IDOK)}, {"cancel focused"}, 1},
        {"no such item", {hl::SetText(999, "x"), hl::Click(IDOK)}, {"cancel focused"}, 1},
        {"steps used up", {hl::SetText(kEditId, "a")}, {"text a", "cancel focused"}, 0},
    };
    for (const Case &c : cases) {
        // Clears the failures of the previous case; the events belong to the fixture and are
        // cleared separately.
        hl::Reset();
        seen.events.clear();
        hl::ScriptModeless("TestDialog", c.steps, {hl::Cancel()});
        EXPECT_EQ(Run(), 2u) << c.name;
        EXPECT_EQ(seen.events, c.events) << c.name;
        EXPECT_EQ(hl::ScriptFailures().size(), c.failures) << c.name;
    }
}

TEST_F(ModelessScript, StepsWaitWhileTheDialogIsDisabled) {
    // A modal dialog over the modeless one: its own script runs first, the
    // modeless steps only once it has ended and the owner is enabled again.
    hl::ScriptDialog("Plain", {hl::Call([&](HWND) { seen.events.push_back("modal"); }), hl::Call([](HWND d) {
                                   EndDialog(d, 1);
                                   PostMessageA(d, WM_NULL, 0, 0); // the loop looks again
                               })});
    // DialogBoxParamA returns only when the modal dialog has ended, so the first step is still
    // under way while the script of "Plain" runs. That dialog disables its owner, which holds back
    // the second step.
    hl::ScriptModeless("TestDialog", {hl::Call([](HWND d) { DialogBoxParamA(TestModule(), "Plain", d, PlainProc, 0); }),
                                      hl::Call([&](HWND) { seen.events.push_back("modeless"); }), hl::Ok()});
    EXPECT_EQ(Run(), 1u);
    // "modeless" ahead of "modal" would mean a step ran on the disabled owner.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"modal", "modeless", "ok focused"}));
}

} // namespace
