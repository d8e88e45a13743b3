// The message queue and loop: quitting, peeking, key translation, timers on
// the stand-in's clock, waits that nothing can end, and exceptions.
#include "user_test_support.h"

#include <stdexcept>

namespace {

using namespace user_test;
namespace hl = w32::headless;

using MessageLoop = UserTest;

// GetMessageA answers 0 for WM_QUIT and leaves the exit code in wParam.
TEST_F(MessageLoop, QuitPostedBeforeTheLoopEndsItAtOnceWithItsCode) {
    PostQuitMessage(2);
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(2));
    // No diagnostic shows that the posted quit ended the loop, not the fallback for a wait that
    // cannot end.
    EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(MessageLoop, PostedMessagesComeInOrderAndBeforeTheQuit) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    // Posted first but delivered last: the quit is held back until the posted messages have been
    // taken.
    PostQuitMessage(1);
    PostMessageA(w, WM_USER + 1, 10, 0);
    PostMessageA(w, WM_USER + 2, 20, 0);
    // Creating the window sends it messages that are recorded as well. Clearing the log makes
    // entry 0 the first dispatched message.
    log.clear();
    MSG msg{};
    int dispatched = 0;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        DispatchMessageA(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.wParam, WPARAM(1));
    // At least two, because the window may receive other messages after the posted ones.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].message, UINT(WM_USER + 1));
    EXPECT_EQ(log[1].message, UINT(WM_USER + 2));
    DestroyWindow(w);
}

TEST_F(MessageLoop, AWmQuitPostedToAWindowAlsoEndsTheLoop) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    // An ordinary posted message this time, not PostQuitMessage. The loop ends because of the
    // message number, even though it is addressed to a window.
    PostMessageA(w, WM_QUIT, 1, 0);
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.wParam, WPARAM(1));
    DestroyWindow(w);
}

TEST_F(MessageLoop, PeekNeverWaitsAndLeavesTheMessageUnlessAskedToRemoveIt) {
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // With a null window the message goes to the thread's queue and belongs to no window.
    PostMessageA(nullptr, WM_USER, 7, 0);
    // PM_NOREMOVE leaves the message queued, so the next peek finds it again and the one after
    // that finds nothing.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(7));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(MessageLoop, AWaitThatNothingCanEndWritesADiagnosticAndQuits) {
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    ASSERT_EQ(hl::Diagnostics().size(), 1u);
    EXPECT_NE(hl::Diagnostics()[0].find("WM_QUIT"), std::string::npos);

    // WaitMessage takes no message itself; the quit that ended its wait is still there for the
    // peek.
    WaitMessage();
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

TEST_F(MessageLoop, TheIdleHookGivesInputBeforeTheWaitGivesUp) {
    int calls = 0;
    // Calls 1 and 2 each post a message and answer true, so the wait looks again. Call 3 answers
    // false, and the wait gives up with one diagnostic, which leaves 1 and 2 in got.
    hl::SetIdleHook([&] {
        if (++calls > 2)
            return false;
        PostMessageA(nullptr, WM_USER, WPARAM(calls), 0);
        return true;
    });
    MSG msg{};
    std::vector<WPARAM> got;
    while (GetMessageA(&msg, nullptr, 0, 0))
        got.push_back(msg.wParam);
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
    EXPECT_EQ(hl::Diagnostics().size(), 1u);
}

TEST_F(MessageLoop, AnIdleHookThatClaimsInputButGivesNoneCannotHangTheLoop) {
    // The hook's answer alone cannot keep the wait going; without a message to show for it the
    // loop gets its quit.
    hl::SetIdleHook([] { return true; });
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(hl::Diagnostics().size(), 1u);
}

TEST_F(MessageLoop, TranslateMessageMakesTheCharacterOfAKey) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    struct Case {
        int vk;
        bool shift;
        WPARAM ch;
    };
    // The characters follow the US layout, where Shift with 7 gives an ampersand.
    const Case cases[] = {{'A', false, 'a'},        {'A', true, 'A'},    {'7', false, '7'},     {'7', true, '&'},
                          {VK_RETURN, false, '\r'}, {VK_BACK, false, 8}, {VK_ESCAPE, false, 27}};
    for (const Case &c : cases) {
        SetFocus(w);
        hl::SetKeyDown(VK_SHIFT, c.shift);
        PostMessageA(w, WM_KEYDOWN, WPARAM(c.vk), 1);
        MSG msg{};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        // TranslateMessage leaves the key message alone and posts a WM_CHAR, which the second peek
        // picks up.
        EXPECT_TRUE(TranslateMessage(&msg));
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, UINT(WM_CHAR)) << c.vk;
        EXPECT_EQ(msg.wParam, c.ch) << c.vk;
    }
    hl::SetKeyDown(VK_SHIFT, false);
    MSG msg{};
    PostMessageA(w, WM_KEYDOWN, VK_F1, 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A function key has no character, so nothing is translated.
    EXPECT_FALSE(TranslateMessage(&msg));
    DestroyWindow(w);
}

TEST_F(MessageLoop, KeyStateFollowsTheKeyMessagesTheLoopTakes) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    PostMessageA(w, WM_KEYDOWN, VK_CONTROL, 1);
    MSG msg{};
    // The state changes when the message is taken from the queue, not when it is posted. A pressed
    // key shows as a negative value, its high bit set.
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    PostMessageA(w, WM_KEYUP, VK_CONTROL, 1);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    DestroyWindow(w);
}

TEST_F(MessageLoop, TimersFireOnTheStandInsClockOncePerPeriodTheyAreDue) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    ASSERT_EQ(SetTimer(w, 23, 500, nullptr), UINT_PTR(23));
    MSG msg{};
    hl::AdvanceClock(499);
    // The WM_TIMER filter keeps other queued messages of the window out of the result. At 499 ms
    // the 500 ms timer is not due yet; one more millisecond makes it so.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    hl::AdvanceClock(1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, WPARAM(23));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Three periods late: one message, not three.
    hl::AdvanceClock(1500);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(w, 23));
    hl::AdvanceClock(5000);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // The clock moves only when advanced: 499 + 1 + 1500 + 5000 = 7000.
    EXPECT_EQ(GetTickCount(), 7000u);
    // Makes one SetTimer call fail, which answers 0; the same request then succeeds and returns
    // its id.
    hl::FailSetTimer(1);
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), UINT_PTR(0));
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), UINT_PTR(5));
    DestroyWindow(w);
}

TEST_F(MessageLoop, DestroyingAWindowEndsItsTimersAndItsQueuedMessages) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    SetTimer(w, 1, 100, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    DestroyWindow(w);
    // Ten periods pass, so a timer that outlived its window would show up in the peek, as would
    // the message posted before.
    hl::AdvanceClock(1000);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Throws for WM_USER alone. The messages of creating and destroying the window go to the default
// procedure, so the test can set up and clean up normally.
LRESULT ThrowingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER)
        throw std::runtime_error("from the procedure");
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(MessageLoop, AnExceptionOfAWindowProcedurePassesThroughDispatch) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ThrowingProc;
    wc.hInstance = TestModule();
    wc.lpszClassName = "Thrower";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Thrower", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, TestModule(), nullptr);
    ASSERT_NE(w, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_THROW(DispatchMessageA(&msg), std::runtime_error);
    EXPECT_TRUE(IsWindow(w));
    DestroyWindow(w);
}

TEST_F(MessageLoop, BeepsAreCounted) {
    MessageBeep(UINT(-1));
    MessageBeep(MB_ICONEXCLAMATION);
    // Beeps are kept in call order with their type; UINT(-1) is the plain beep.
    EXPECT_EQ(hl::Beeps(), (std::vector<UINT>{UINT(-1), UINT(MB_ICONEXCLAMATION)}));
}

} // namespace
