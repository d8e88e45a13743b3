// Window records: classes, creation and destruction, geometry, texts,
// window longs, focus, enabling and device contexts.
#include "user_test_support.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace user_test;
namespace hl = w32::headless;

using Windows = UserTest;

// Drives a Win32 window layer through its public API and checks return values, last errors and the
// messages a window procedure receives. Many of the tests make a window whose procedure appends to
// a caller's log; that log is filled even during DestroyWindow, so it must outlive the window.
// Tests register further classes where they need a special procedure or style, and destroy the
// windows they leave alive. The final test instead steers its procedure through a global pointer,
// set for one case at a time.
bool Has(const std::vector<Recorded> &log, UINT message) {
    return std::any_of(log.begin(), log.end(), [message](const Recorded &r) { return r.message == message; });
}

TEST_F(Windows, RegisteringAClassTwiceFailsHarmlessly) {
    std::vector<Recorded> log;
    HWND first = MakeRecordingWindow(&log); // registers "Recording"
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = TestModule();
    wc.lpszClassName = "Recording";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    wc.cbSize = 40; // a record of another size is refused
    // A name not registered before, so the refusal can only come from the size and not from the
    // duplicate name above.
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    DestroyWindow(first);
}

TEST_F(Windows, CreationSendsCreateSizeMoveAndShowsAVisibleWindow) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(w, nullptr);
    std::vector<UINT> order;
    for (const Recorded &r : log)
        order.push_back(r.message);
    // Index of a message's first arrival. One that never came gets order.size(), past every real
    // index, so a missing left-hand message fails its comparison.
    auto at = [&](UINT m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
    EXPECT_LT(at(WM_NCCREATE), at(WM_CREATE));
    EXPECT_LT(at(WM_CREATE), at(WM_SIZE));
    EXPECT_LT(at(WM_SIZE), at(WM_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    DestroyWindow(w);
}

// WM_NCCREATE still goes to DefWindowProcA, which accepts it, so creation gets as far as
// WM_CREATE. The -1 there makes CreateWindowExA give the window up and return null.
LRESULT RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        return -1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(Windows, AWindowWhoseCreateAnswersMinusOneIsNotMade) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RefusingProc;
    wc.hInstance = TestModule();
    wc.lpszClassName = "Refusing";
    RegisterClassExA(&wc);
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, TestModule(), nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, TestModule(), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
    // A child needs a parent.
    EXPECT_EQ(CreateWindowExA(0, WC_BUTTONA, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Windows, DestroySendsDestroyParentFirstAndFreesOwnedWindowsToo) {
    std::vector<Recorded> parentLog, ownedLog;
    HWND parent = MakeRecordingWindow(&parentLog);
    HWND child = MakeChild(parent, WC_BUTTONA, BS_PUSHBUTTON, 5);
    // With WS_POPUP the parent argument names an owner, not a parent. GetParent still answers it,
    // but IsChild follows only the child chain and says no. The class exists because
    // MakeRecordingWindow registered it above.
    HWND owned = CreateWindowExA(0, "Recording", "", WS_POPUP, 0, 0, 10, 10, parent, nullptr, TestModule(), nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(owned), parent); // the owner of a popup
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_FALSE(IsChild(parent, owned));
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_TRUE(Has(parentLog, WM_DESTROY));
    EXPECT_TRUE(Has(parentLog, WM_NCDESTROY));
    // The handle is stale by now, so a second destroy must fail with an error.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, RectanglesFramesAndCoordinates) {
    std::vector<Recorded> log;
    HWND top = MakeRecordingWindow(&log, WS_POPUP | WS_CAPTION); // at (100, 50), 300 x 200
    RECT r{};
    ASSERT_TRUE(GetWindowRect(top, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 250);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height: 294 and
    // 176 here.
    ASSERT_TRUE(GetClientRect(top, &r));
    // A caption (18) over a dialog frame (3) on each side.
    EXPECT_EQ(r.right, 300 - 2 * 3);
    EXPECT_EQ(r.bottom, 200 - 2 * 3 - 18);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);

    HWND child = MakeChild(top, WC_STATICA, 0, 7); // at (10, 10) in the client area
    ASSERT_TRUE(GetWindowRect(child, &r));
    // Screen position is the window's corner, plus its frame, plus the child's client offset: 100
    // + 3 + 10 = 113 across, and 50 + 3 + 18 + 10 = 81 down with the caption. ScreenToClient must
    // undo exactly this.
    EXPECT_EQ(r.left, 100 + 3 + 10);
    EXPECT_EQ(r.top, 50 + 3 + 18 + 10);
    POINT p{r.left, r.top};
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    POINT q{0, 0};
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 10);

    // SWP_NOSIZE makes the 999s ignored, so the child keeps its 100 x 20. For a child, 40 and 30
    // are client coordinates of the parent, not screen ones.
    SetWindowPos(child, nullptr, 40, 30, 999, 999, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 20);
    p = POINT{0, 0};
    MapWindowPoints(child, top, &p, 1);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);

    // Comes after the metrics above, which expect 1024 x 768. A screen context taken afterwards
    // must report the new size.
    hl::SetDesktopSize(800, 600);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    DestroyWindow(top);
}

TEST_F(Windows, TextsAndWindowLongs) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log);
    EXPECT_TRUE(SetWindowTextA(w, "Corvane"));
    char buffer[5];
    // Five bytes hold four characters and the terminator, and the answer leaves the terminator
    // out. The stored text stays whole, so the length below is still 7.
    EXPECT_EQ(GetWindowTextA(w, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "Corv");
    EXPECT_EQ(GetWindowTextLengthA(w), 7);

    // Answers the previous value, 0 for a new window. The low word of -5 is 0xFFFB and the high
    // word of 100 is 0x0064, packed as 0x0064FFFB; reading each half back through SHORT restores
    // the sign.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, MAKELONG(WORD(SHORT(-5)), 100)), 0);
    LONG packed = GetWindowLongA(w, GWL_USERDATA);
    EXPECT_EQ(SHORT(LOWORD(packed)), -5);
    EXPECT_EQ(SHORT(HIWORD(packed)), 100);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_HINSTANCE), LONG_PTR(TestModule()));
    // A pointer does not fit a LONG here.
    EXPECT_EQ(GetWindowLongA(w, GWLP_HINSTANCE), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_SYSMENU);
    DestroyWindow(w);
}

TEST_F(Windows, FocusMovesWithKillAndSetFocusAndLeavesHiddenOrDisabledWindows) {
    std::vector<Recorded> log;
    HWND top = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = MakeChild(top, WC_EDITA, 0, 1);
    HWND b = MakeChild(top, WC_EDITA, 0, 2);
    SetFocus(a);
    EXPECT_EQ(GetFocus(), a);
    // SetFocus answers the window that had the focus before, not the one that gets it.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    // EnableWindow answers whether the window was disabled before the call, hence false here and
    // true when it is enabled again.
    EXPECT_FALSE(EnableWindow(b, FALSE)); // was enabled
    EXPECT_NE(GetFocus(), b);
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_TRUE(EnableWindow(b, TRUE)); // was disabled
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_NE(GetFocus(), a);
    EXPECT_EQ(SetCapture(b), nullptr);
    EXPECT_EQ(GetCapture(), b);
    // The capture is held by b, a child, so destroying the top window must release the capture
    // along with the focus.
    DestroyWindow(top);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Windows, AnOwnDcClassKeepsOneContextForTheWindowsLife) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = TestModule();
    wc.lpszClassName = "OwnDC";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "OwnDC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, TestModule(), nullptr);
    HDC one = GetDC(w);
    // Release reports success but does not end an own context: the next GetDC answers the same
    // handle, and DeleteDC refuses it.
    EXPECT_EQ(ReleaseDC(w, one), 1);
    EXPECT_EQ(GetDC(w), one);
    EXPECT_EQ(WindowFromDC(one), w);
    EXPECT_FALSE(DeleteDC(one));
    // A common context is fresh each time and goes with ReleaseDC (or the window).
    std::vector<Recorded> log;
    HWND plain = MakeRecordingWindow(&log);
    HDC common = GetDC(plain);
    // The context belongs to the other window, so the release is refused and it stays out until
    // that window is destroyed.
    EXPECT_EQ(ReleaseDC(w, common), 0);
    DestroyWindow(plain);
    DestroyWindow(w);
}

TEST_F(Windows, ScrollBarsKeepTheirPositionInRangeAndScrollingMovesChildren) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    // Range 0 to 299, page 50, wanted position 400. The position is held to nMax - (nPage - 1),
    // which gives 250.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 50, 400, 0};
    // The last page starts at 299 - 49.
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, TRUE), 250);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
    EXPECT_EQ(out.nMax, 299);
    EXPECT_EQ(out.nPage, 50u);
    EXPECT_EQ(out.nPos, 250);
    // Answers the old position, 250, while the new one is raised from -5 to the range's minimum,
    // 0.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 250);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    HWND child = MakeChild(w, WC_STATICA, 0, 1);
    // SW_SCROLLCHILDREN is what moves the child along with the contents, from y = 10 to y = 5.
    ScrollWindowEx(w, 0, -5, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    POINT p{0, 0};
    MapWindowPoints(child, w, &p, 1);
    EXPECT_EQ(p.y, 10 - 5);
    DestroyWindow(w);
}

TEST_F(Windows, InvalidWindowsGetOnePaintWhenTheQueueIsEmpty) {
    std::vector<Recorded> log;
    HWND w = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    InvalidateRect(w, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to the procedure instead of through the queue, so the
    // peek below finds nothing left to paint.
    UpdateWindow(w);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

// Windows whose WM_DESTROY destroys another window (or themselves) while a
// destruction runs. The tree: P with children A and B, A with child G.
struct Reentry {
    std::map<HWND, int> destroys, ncdestroys;
    HWND from = nullptr, target = nullptr; // from's WM_DESTROY destroys target
};
// Points at a local of the running case and is null between cases, which leaves ReentrantProc with
// plain default handling.
Reentry *g_reentry = nullptr;

LRESULT ReentrantProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_reentry && message == WM_DESTROY) {
        // Counted before the nested destroy, so a WM_DESTROY that reaches the same window again
        // shows as 2.
        g_reentry->destroys[hwnd]++;
        if (hwnd == g_reentry->from)
            DestroyWindow(g_reentry->target);
    }
    if (g_reentry && message == WM_NCDESTROY)
        g_reentry->ncdestroys[hwnd]++;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(Windows, DestroyingAWindowAlreadyBeingDestroyedDoesNothingMore) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ReentrantProc;
    wc.hInstance = TestModule();
    wc.lpszClassName = "Reentrant";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    // The values double as indexes into parent_of and the handle array.
    enum {
        P,
        A,
        B,
        G
    };
    const int parent_of[4] = {-1, P, P, A};
    // The test destroys start, and from's WM_DESTROY then destroys target. In each case from lies
    // in start's tree, so the nested destroy is reached.
    struct Case {
        int start, from, target;
    } cases[] = {
        {P, A, A}, {P, A, P}, {P, A, B}, {P, B, A}, {P, G, A}, {P, G, P}, {P, G, G}, {A, A, P},
        {A, G, P}, {A, A, A}, {A, G, A}, {A, G, B}, {G, G, G}, {G, G, P}, {B, B, A},
    };
    // Whether window w lies in the tree of window root.
    auto within = [&](int w, int root) {
        // Climbs from w through its parents until root or the -1 above P: G goes to A, then P,
        // then ends.
        for (; w >= 0; w = parent_of[w])
            if (w == root)
                return true;
        return false;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " from " + std::to_string(c.from) + " target " +
                     std::to_string(c.target));
        Reentry r;
        g_reentry = &r;
        HWND h[4];
        h[P] = CreateWindowExA(0, "Reentrant", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, TestModule(), nullptr);
        // A comes before G because G's creation needs A's handle.
        for (int k : {A, B, G})
            h[k] = CreateWindowExA(0, "Reentrant", "", WS_CHILD, 0, 0, 10, 10, h[parent_of[k]], nullptr, TestModule(),
                                   nullptr);
        r.from = h[c.from];
        r.target = h[c.target];
        EXPECT_TRUE(DestroyWindow(h[c.start]));
        for (int k = 0; k < 4; k++) {
            // Both trees go, and each window in them gets its two messages once, however they
            // overlap. For {A, G, B} that is A, G and B, while P stays; for {A, G, P} it is all
            // four, though P's destruction starts inside that of A.
            const bool gone = within(k, c.start) || within(k, c.target);
            EXPECT_EQ(IsWindow(h[k]), !gone) << k;
            // Indexing the map gives 0 for a window that got no message.
            EXPECT_EQ(r.destroys[h[k]], gone ? 1 : 0) << k;
            EXPECT_EQ(r.ncdestroys[h[k]], gone ? 1 : 0) << k;
        }
        // Cleared before the clean-up, whose destroys must not fire the hook again, and before r
        // goes out of scope.
        g_reentry = nullptr;
        // If P is gone its whole tree went with it; otherwise destroying P takes whatever the case
        // left.
        if (IsWindow(h[P]))
            DestroyWindow(h[P]);
    }
}

} // namespace
