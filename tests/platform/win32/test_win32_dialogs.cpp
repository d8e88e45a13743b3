// Dialogs: templates, modal and modeless loops, the dialog keyboard,
// scripts, nesting, exceptions and waits that nothing can end.
#include "user_test_support.h"

#include <functional>
#include <stdexcept>

namespace {

using namespace user_test;
namespace hl = w32::headless;

// What the test dialog procedure saw and what it does on a command.
struct DialogScript {
    std::vector<int> commands;
    // Runs after the id is recorded and before EndDialog is considered, so it can open another
    // dialog or throw while its own dialog is still up. Empty means no extra action.
    std::function<void(HWND, int)> onCommand;
};
// The dialog procedure is a plain function and gets 0 as its init parameter, so it finds the
// current test's record here. Nested dialogs write to the same record.
DialogScript *g_dialog = nullptr;

// Serves all the dialogs of these tests. For a click it records the id, runs the hook, then ends
// the dialog for IDOK and IDCANCEL. FALSE leaves a message to the default dialog handling, which
// is what turns WM_CLOSE into IDCANCEL.
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    // TRUE lets the dialog manager give the focus to the first tab stop, the edit in TestDialog;
    // the Enter, Tab and modeless tests start from that focus.
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Controls send other notifications through WM_COMMAND too, and those must not be
        // recorded. Commands made from Enter and Escape pass, because their high word is 0, which
        // equals BN_CLICKED.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (g_dialog)
            g_dialog->commands.push_back(id);
        if (g_dialog && g_dialog->onCommand)
            g_dialog->onCommand(dialog, id);
        // 10 and 20 differ from the ids themselves (1 and 2) and from the failure answer -1, so a
        // result shows that it came through EndDialog.
        if (id == IDOK || id == IDCANCEL)
            EndDialog(dialog, id == IDOK ? 10 : 20);
        return TRUE;
    }
    }
    return FALSE;
}

class Dialogs : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_dialog = &state;
    }
    void TearDown() override {
        // Cleared before the base is torn down, so a dialog procedure called from then on finds
        // null instead of a record about to go with the fixture.
        g_dialog = nullptr;
        UserTest::TearDown();
    }
    // Blocks until the dialog ends, so its script must be queued before the call.
    INT_PTR Run(HWND owner = nullptr) { return DialogBoxParamA(TestModule(), "TestDialog", owner, TestDialogProc, 0); }
    DialogScript state;
};

TEST_F(Dialogs, AModalDialogAnswersTheEndDialogValue) {
    hl::ScriptDialog("TestDialog", {hl::Click(kOtherButtonId), hl::Ok()});
    EXPECT_EQ(Run(), 10);
    EXPECT_EQ(state.commands, (std::vector<int>{kOtherButtonId, IDOK}));
    hl::ScriptDialog("testdialog", {hl::Cancel()}); // names compare without case
    EXPECT_EQ(Run(), 20);
    ASSERT_EQ(hl::DialogRuns().size(), 2u);
    EXPECT_EQ(hl::DialogRuns()[0].stepsUsed, 2u);
    EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(Dialogs, ATemplateOpenedByNumberIsScriptedAndRecordedUnderHashNumber) {
    hl::ScriptDialog("#300", {hl::Cancel()});
    EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(300), nullptr, TestDialogProc, 0), 20);
    ASSERT_EQ(hl::DialogRuns().size(), 1u);
    EXPECT_EQ(hl::DialogRuns()[0].templateName, "#300");
    EXPECT_TRUE(hl::DialogRuns()[0].scripted);
}

TEST_F(Dialogs, EnterSendsTheDefaultOrFocusedButtonAndEscapeSendsCancel) {
    struct Case {
        const char *name;
        std::vector<hl::Step> steps;
        std::vector<int> commands;
    };
    const Case cases[] = {
        // The edit has the focus first: Enter goes to the default button.
        {"enter in an edit", {hl::Key(VK_RETURN)}, {IDOK}},
        {"escape", {hl::Key(VK_ESCAPE)}, {IDCANCEL}},
        {"enter on a focused button",
         {hl::Call([](HWND d) { SetFocus(GetDlgItem(d, kOtherButtonId)); }), hl::Key(VK_RETURN), hl::Ok()},
         {kOtherButtonId, IDOK}},
        {"enter with a disabled default",
         {hl::Call([](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); }), hl::Key(VK_RETURN), hl::Key(VK_ESCAPE)},
         {IDCANCEL}},
    };
    for (const Case &c : cases) {
        // The record is shared by the four runs; without this the second case would compare {IDOK,
        // IDCANCEL} with {IDCANCEL}.
        state.commands.clear();
        hl::ScriptDialog("TestDialog", c.steps);
        Run();
        EXPECT_EQ(state.commands, c.commands) << c.name;
    }
    EXPECT_EQ(hl::Beeps().size(), 1u); // Enter with the default button disabled
}

TEST_F(Dialogs, TabMovesTheFocusOverTabStopsAndArrowsWithinAGroup) {
    std::vector<int> seen;
    auto note = hl::Call([&](HWND) { seen.push_back(GetDlgCtrlID(GetFocus())); });
    std::vector<hl::Step> steps{note};
    // Six presses walk from the edit to IDCANCEL and the seventh wraps to the edit, which with the
    // first note makes eight entries. Tab stops at the radio group once, so kRadio2Id is not among
    // them.
    for (int i = 0; i < 7; ++i) {
        steps.push_back(hl::Key(VK_TAB));
        steps.push_back(note);
    }
    // Shift is held as key state around the Tab and released before later keys. Going back from
    // the edit wraps to IDCANCEL, the ninth entry in seen.
    steps.push_back(hl::Call([](HWND) { hl::SetKeyDown(VK_SHIFT, true); }));
    steps.push_back(hl::Key(VK_TAB));
    steps.push_back(hl::Call([](HWND) { hl::SetKeyDown(VK_SHIFT, false); }));
    steps.push_back(note);
    // Into the radio group: the arrow moves and checks the next radio button.
    steps.push_back(hl::Call([](HWND d) { SetFocus(GetDlgItem(d, kRadio1Id)); }));
    steps.push_back(hl::Key(VK_DOWN));
    steps.push_back(note);
    steps.push_back(hl::Call([&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio2Id), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio1Id), UINT(BST_UNCHECKED));
    }));
    steps.push_back(hl::Cancel());
    hl::ScriptDialog("TestDialog", steps);
    Run();
    EXPECT_EQ(seen, (std::vector<int>{kEditId, kCheckId, kRadio1Id, kComboId, kOtherButtonId, IDOK, IDCANCEL, kEditId,
                                      IDCANCEL, kRadio2Id}));
}

TEST_F(Dialogs, TheOwnerIsDisabledWhileAModalDialogRuns) {
    std::vector<Recorded> log;
    HWND owner = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Starts true, so the test also fails if the scripted call never runs.
    bool ownerEnabledInside = true;
    hl::ScriptDialog("TestDialog", {hl::Call([&](HWND d) {
                                        ownerEnabledInside = IsWindowEnabled(owner);
                                        EXPECT_EQ(GetParent(d), owner);
                                    }),
                                    hl::Ok()});
    EXPECT_EQ(Run(owner), 10);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(Dialogs, TemplatesGiveWindowSizesInDialogUnits) {
    RECT rect{};
    hl::ScriptDialog("TestDialog", {hl::Call([&](HWND d) { GetWindowRect(d, &rect); }), hl::Ok()});
    Run();
    // 160 x 104 units: 240 x 169 pixels of client, a caption and a dialog
    // frame around it; at (20, 10) units on the screen.
    EXPECT_EQ(rect.left, 30);
    // With base units of 6 by 13 pixels, x is units * 6 / 4 and y is units * 13 / 8: 20 gives 30,
    // and 10 gives 16.25, taken as 16. Sizes work alike: 160 gives 240 and 104 gives 169.
    EXPECT_EQ(rect.top, 16);
    EXPECT_EQ(rect.right - rect.left, 240 + 6);
    EXPECT_EQ(rect.bottom - rect.top, 169 + 6 + 18);
    EXPECT_EQ(hl::DialogRuns().back().windowRect.right, rect.right);
}

TEST_F(Dialogs, AModalDialogOpenedFromAModalDialogReturnsFirst) {
    std::vector<INT_PTR> results;
    state.onCommand = [&](HWND d, int id) {
        // The inner dialog uses the same hook, so its IDCANCEL and the outer IDOK come through
        // here too; only the outer click may open a dialog.
        if (id != kOtherButtonId)
            return;
        // Queued while the outer dialog is in the middle of its own script: this entry serves the
        // inner dialog, and the outer one keeps its remaining Ok step.
        hl::ScriptDialog("TestDialog", {hl::Cancel()});
        results.push_back(DialogBoxParamA(TestModule(), "TestDialog", d, TestDialogProc, 0));
    };
    hl::ScriptDialog("TestDialog", {hl::Click(kOtherButtonId), hl::Ok()});
    results.push_back(Run());
    EXPECT_EQ(results, (std::vector<INT_PTR>{20, 10}));
    EXPECT_EQ(state.commands, (std::vector<int>{kOtherButtonId, IDCANCEL, IDOK}));
}

TEST_F(Dialogs, AnExceptionInAnInnerDialogReachesTheOuterCallerWithBothDestroyed) {
    std::vector<Recorded> log;
    HWND owner = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    int depth = 0;
    state.onCommand = [&](HWND d, int id) {
        if (id != kOtherButtonId)
            return;
        // The first click makes depth 1 and opens the inner dialog; the click there makes it 2 and
        // throws out of both modal loops. Neither EndDialog nor the outer Ok step is reached, so
        // the windows must be destroyed and the owner enabled during the unwinding.
        if (++depth == 2)
            throw std::runtime_error("inner");
        hl::ScriptDialog("TestDialog", {hl::Click(kOtherButtonId)});
        DialogBoxParamA(TestModule(), "TestDialog", d, TestDialogProc, 0);
    };
    hl::ScriptDialog("TestDialog", {hl::Click(kOtherButtonId), hl::Ok()});
    EXPECT_THROW(Run(owner), std::runtime_error);
    EXPECT_EQ(hl::LiveWindows(), 1u); // the owner alone
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(hl::DialogRuns().size(), 2u);
    DestroyWindow(owner);
}

TEST_F(Dialogs, ADialogWithoutAScriptEndsWithADiagnosticInsteadOfHanging) {
    EXPECT_EQ(Run(), -1);
    ASSERT_EQ(hl::Diagnostics().size(), 1u);
    EXPECT_NE(hl::Diagnostics()[0].find("TestDialog"), std::string::npos);
    ASSERT_EQ(hl::DialogRuns().size(), 1u);
    EXPECT_TRUE(hl::DialogRuns()[0].endedByDiagnostic);
    // The quit is passed on to the loop outside.
    MSG msg{};
    // PM_REMOVE also takes the quit out of the queue before the second dialog below starts its own
    // loop.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));

    // A script that runs out ends the same way.
    hl::ScriptDialog("TestDialog", {hl::Click(kCheckId)});
    // The check box click is handled but ends nothing, so the script is used up with the dialog
    // still open.
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(hl::Diagnostics().size(), 2u);
}

TEST_F(Dialogs, AModelessDialogLivesInTheCallersLoop) {
    state.onCommand = [](HWND d, int id) {
        if (id == IDCANCEL) {
            DestroyWindow(d);
            PostQuitMessage(2);
        }
    };
    HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEditId));
    hl::PostText("ab");
    hl::PostKey(VK_ESCAPE);
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        // IsDialogMessageA translates and dispatches what it takes, so those messages must skip
        // the two calls below. IsWindow comes first because Escape destroys the dialog while the
        // loop goes on until WM_QUIT.
        if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.wParam, WPARAM(2));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(Dialogs, EndDialogHidesAModelessDialogAndCloseMeansCancel) {
    std::vector<Recorded> log;
    HWND owner = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", owner, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    // Closing the window asks for IDCANCEL, whose handler ends the dialog.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(state.commands, (std::vector<int>{IDCANCEL}));
    // EndDialog only hides a modeless dialog; the window lives until it is destroyed, here along
    // with its owner.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(IsWindowVisible(dialog));
    // A panel: a child dialog placed in its parent's client area.
    HWND panel = CreateDialogParamA(TestModule(), "Panel", owner, TestDialogProc, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsChild(owner, panel));
    // The panel's client origin mapped into the owner's client area gives its placement: 4 * 6 / 4
    // = 6 across and 8 * 13 / 8 = 13 down.
    POINT at{0, 0};
    MapWindowPoints(panel, owner, &at, 1);
    EXPECT_EQ(at.x, 6); // (4, 8) units
    EXPECT_EQ(at.y, 13);
    // DS_CENTER centres on the screen: 40 x 16 units are 60 x 26 pixels.
    HWND centred = CreateDialogParamA(TestModule(), "Plain", owner, TestDialogProc, 0);
    RECT r{};
    GetWindowRect(centred, &r);
    EXPECT_EQ(r.left, (1024 - 60) / 2);
    EXPECT_EQ(r.top, (768 - 26) / 2);
    DestroyWindow(owner); // and the dialogs it owns
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(IsWindow(centred));
}

TEST_F(Dialogs, MissingTemplatesAndItemsOfUnknownClassesMakeNoDialog) {
    EXPECT_EQ(CreateDialogParamA(TestModule(), "Nowhere", nullptr, TestDialogProc, 0), nullptr);
    EXPECT_EQ(CreateDialogParamA(TestModule(), "Broken", nullptr, TestDialogProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParamA(TestModule(), "Broken", nullptr, TestDialogProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "TestDialog", nullptr, TestDialogProc, 0), -1);
}

TEST_F(Dialogs, ItemHelpersReadAndWriteItems) {
    hl::ScriptDialog("TestDialog", {hl::Call([](HWND d) {
                                        EXPECT_TRUE(SetDlgItemInt(d, kEditId, UINT(-42), TRUE));
                                        BOOL ok = FALSE;
                                        EXPECT_EQ(INT(GetDlgItemInt(d, kEditId, &ok, TRUE)), -42);
                                        EXPECT_TRUE(ok);
                                        // The edit now holds "-42", which is no unsigned number,
                                        // so this read clears ok.
                                        GetDlgItemInt(d, kEditId, &ok, FALSE);
                                        EXPECT_FALSE(ok);
                                        CheckRadioButton(d, kRadio1Id, kRadio2Id, kRadio2Id);
                                        EXPECT_EQ(IsDlgButtonChecked(d, kRadio2Id), UINT(BST_CHECKED));
                                        CheckDlgButton(d, kCheckId, BST_CHECKED);
                                        EXPECT_EQ(IsDlgButtonChecked(d, kCheckId), UINT(BST_CHECKED));
                                        EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDOK);
                                        // Enter, the next step, comes with the edit focused, so it
                                        // clicks the new default; the command list therefore
                                        // starts with kOtherButtonId and not IDOK.
                                        SendMessageA(d, DM_SETDEFID, kOtherButtonId, 0);
                                        EXPECT_EQ(
                                            GetWindowLongA(GetDlgItem(d, kOtherButtonId), GWL_STYLE) & BS_TYPEMASK,
                                            LONG(BS_DEFPUSHBUTTON));
                                    }),
                                    hl::Key(VK_RETURN), hl::Cancel()});
    Run();
    EXPECT_EQ(state.commands, (std::vector<int>{kOtherButtonId, IDCANCEL}));
}

} // namespace
