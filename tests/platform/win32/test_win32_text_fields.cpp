// Text fields as a user edits them: the caret keys with and without Shift,
// a click that places the caret and a drag that selects, and Ctrl+A, Ctrl+C,
// Ctrl+X and Ctrl+V through the clipboard; and a drop-down list's own
// Return and Escape, and where it opens.
#include "user_test_support.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace user_test;
namespace hl = w32::headless;

int g_oks = 0, g_cancels = 0;                  // the dialog's OK and Cancel commands
std::function<void(HWND)> g_onSelectionChange; // what the dialog does on CBN_SELCHANGE

INT_PTR RecordCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && g_onSelectionChange)
        g_onSelectionChange(dialog);
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
        ++*(LOWORD(wParam) == IDOK ? &g_oks : &g_cancels);
        return TRUE;
    }
    return FALSE;
}

class TextFields : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_oks = g_cancels = 0;
        dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, RecordCancel, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        edit = GetDlgItem(dialog, kEditId);
    }
    void TearDown() override {
        hl::SetKeyDown(VK_SHIFT, false);
        DestroyWindow(dialog);
        UserTest::TearDown();
    }
    // Handles what is queued as the dialog's loop would.
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
    }
    void Keys(const std::vector<int> &keys, bool shift) {
        hl::SetKeyDown(VK_SHIFT, shift);
        for (int k : keys) {
            hl::PostKey(k);
            Pump();
        }
        hl::SetKeyDown(VK_SHIFT, false);
    }
    void Typed(const std::string &text) {
        hl::PostText(text);
        Pump();
    }
    std::string Text(HWND control) const {
        char text[256] = {};
        GetWindowTextA(control, text, sizeof text);
        return text;
    }
    std::pair<DWORD, DWORD> Selection(HWND control) const {
        DWORD a = 0, b = 0;
        SendMessageA(control, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {a, b};
    }
    // The x of the boundary before byte `at` of the edit's text, as drawn:
    // the margin plus the width of what comes before.
    LONG BoundaryX(HWND control, size_t at) const {
        const std::string text = Text(control);
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, HFONT(SendMessageA(control, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.data(), INT(at), &size);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        return 2 + size.cx;
    }

    HWND dialog = nullptr, edit = nullptr;
};

// The caret keys from "Hello" with the caret at the end: what the keys
// select, and what "Z" typed then makes of the text.
TEST_F(TextFields, ShiftWithTheCaretKeysSelectsAndTypingReplacesTheSelection) {
    struct Case {
        const char *what;
        std::vector<int> plain, shifted, after; // keys before, with Shift, and after
        std::string text;
    } const cases[] = {
        {"Shift+Left x3", {VK_END}, {VK_LEFT, VK_LEFT, VK_LEFT}, {}, "HeZ"},
        {"Shift+Home", {VK_END}, {VK_HOME}, {}, "Z"},
        {"Shift+End from the start", {VK_HOME}, {VK_END}, {}, "Z"},
        {"Shift+Right x2 from the second", {VK_HOME, VK_RIGHT}, {VK_RIGHT, VK_RIGHT}, {}, "HZlo"},
        {"Shift+Left back over the start", {VK_HOME, VK_RIGHT, VK_RIGHT}, {VK_LEFT, VK_LEFT, VK_LEFT}, {}, "Zllo"},
        {"Left collapses to the selection's start", {VK_END}, {VK_LEFT, VK_LEFT}, {VK_LEFT}, "HelZlo"},
        {"Right collapses to its end", {VK_HOME}, {VK_RIGHT}, {VK_RIGHT}, "HZello"},
    };
    for (const Case &c : cases) {
        SetWindowTextA(edit, "Hello");
        SetFocus(edit);
        Keys(c.plain, false);
        Keys(c.shifted, true);
        Keys(c.after, false);
        Typed("Z");
        EXPECT_EQ(Text(edit), c.text) << c.what;
    }
}

// A click places the caret at the nearest boundary, Shift+click extends the
// selection to it, and a drag selects what it passes.
TEST_F(TextFields, AClickPlacesTheCaretAndADragSelects) {
    SetWindowTextA(edit, "Hello world");
    const LONG y = 5;
    PostMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(BoundaryX(edit, 2) + 1, y));
    PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(BoundaryX(edit, 2) + 1, y));
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD(2), DWORD(2)));
    Typed("Z");
    EXPECT_EQ(Text(edit), "HeZllo world");

    PostMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(BoundaryX(edit, 6) - 1, y));
    PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(BoundaryX(edit, 6) - 1, y));
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD(3), DWORD(6))) << "Shift+click extends from the caret";

    PostMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(BoundaryX(edit, 1), y));
    PostMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(BoundaryX(edit, 3), y));
    PostMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(BoundaryX(edit, 5), y));
    PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(BoundaryX(edit, 5), y));
    PostMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(BoundaryX(edit, 9), y)); // the button is up: no more
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD(1), DWORD(5)));
    EXPECT_EQ(GetCapture(), nullptr);
    Typed("-");
    EXPECT_EQ(Text(edit), "H-o world");
}

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V (the characters they type) between two
// fields, a combo box's edit part among them; a paste keeps the field's
// limit and its first line, and a read-only field copies but does not cut.
TEST_F(TextFields, TheClipboardKeysCutCopyAndPasteBetweenFields) {
    HWND combo = GetDlgItem(dialog, kComboId);
    SetWindowTextA(edit, "Hello");
    SetWindowTextA(combo, "12");
    SetFocus(edit);
    Typed("\x01\x03"); // select all, copy
    SetFocus(combo);
    Keys({VK_END}, false);
    Typed("\x16"); // paste
    EXPECT_EQ(Text(combo), "12Hello");
    Keys({VK_LEFT, VK_LEFT}, true);
    Typed("\x18"); // cut "lo"
    EXPECT_EQ(Text(combo), "12Hel");
    SetFocus(edit);
    Keys({VK_HOME}, false);
    Typed("\x16");
    EXPECT_EQ(Text(edit), "loHello");

    // The messages do what the keys do.
    SendMessageA(edit, EM_SETSEL, 0, 2);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "Hello");
    SendMessageA(edit, EM_SETSEL, 5, 5);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "Hellolo");

    // The first line of what is pasted, within the limit.
    SetWindowTextA(combo, "a\tb\r\nsecond line");
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    SendMessageA(combo, WM_COPY, 0, 0);
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(edit, "");
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "ab");
    SetWindowTextA(edit, "xyz");
    SendMessageA(edit, EM_SETSEL, 3, 3);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "xyza") << "cut to the limit of 4";

    // Read-only: a copy goes, a cut changes nothing.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, "fixed");
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | ES_READONLY);
    SendMessageA(edit, EM_SETSEL, 0, 3);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "fixed");
    SendMessageA(edit, WM_COPY, 0, 0);
    SetWindowTextA(combo, "");
    SendMessageA(combo, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(combo), "fix");
}

// Return and Escape while a drop-down list is open are the list's: Escape
// closes it with the choice as it was, Return chooses the highlighted item;
// neither reaches the dialog as OK or Cancel.
TEST_F(TextFields, ReturnAndEscapeInAnOpenListAreTheLists) {
    HWND combo = GetDlgItem(dialog, kComboId);
    for (const char *s : {"One", "Two", "Three"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);

    Keys({VK_F4}, false);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    Keys({VK_ESCAPE}, false);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(g_cancels, 0) << "Escape in the open list reached the dialog";

    Keys({VK_F4, VK_DOWN, VK_DOWN}, false);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    Keys({VK_RETURN}, false);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(g_oks, 0) << "Return in the open list reached the dialog";

    // With the list closed, the keys are the dialog's again.
    Keys({VK_ESCAPE}, false);
    EXPECT_EQ(g_cancels, 1);
    Keys({VK_RETURN}, false);
    EXPECT_EQ(g_oks, 1);
}

// The keys in an open drop-down list move its highlight and choose
// nothing: the items pass under it, a separator (a line of hyphens) passed
// without a stop, a character highlights the next item it begins, and
// Return alone chooses, with one CBN_SELCHANGE. Closed, the list takes no
// characters (WM_GETDLGCODE without DLGC_WANTCHARS, so that a window's
// letter keys pass it), and Up and Down choose the item beside the current
// one, past a separator too.
TEST_F(TextFields, AnOpenListsKeysMoveTheHighlightAndReturnChooses) {
    HWND controls = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(300), nullptr, RecordCancel, 0);
    ASSERT_NE(controls, nullptr);
    ShowWindow(controls, SW_SHOW);
    HWND list = GetDlgItem(controls, kDropListId);
    int changes = 0;
    g_onSelectionChange = [&](HWND) { ++changes; };
    struct Case {
        const char *name;
        std::vector<int> keys; // after F4 opened the list, before Return
        std::string typed;
        int chosen;
        int next; // chosen by Down in the closed list then
    } cases[] = {
        {"Down past the separator", {VK_DOWN, VK_DOWN}, "", 3, 4},
        {"Down, Up past the separator", {VK_DOWN, VK_DOWN, VK_UP}, "", 1, 3},
        {"Down, Up", {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}, "", 3, 4},
        {"End", {VK_END}, "", 4, 4},
        {"Page Down, Home", {VK_NEXT, VK_HOME}, "", 0, 1},
        {"a character", {}, "d", 3, 4},
    };
    auto pump = [&] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(controls, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        for (const char *item : {"Alpha", "Beta", "------", "Delta", "Echo"})
            SendMessageA(list, CB_ADDSTRING, 0, LPARAM(item));
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        SetFocus(list);
        changes = 0;
        EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0) << "a closed list takes characters";
        hl::PostText("d");
        pump();
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0) << "a character chose in the closed list";
        hl::PostKey(VK_F4);
        pump();
        ASSERT_TRUE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
        for (int k : c.keys) {
            hl::PostKey(k);
            pump();
        }
        if (!c.typed.empty()) {
            hl::PostText(c.typed);
            pump();
        }
        EXPECT_EQ(changes, 0) << "the highlight's move was a choice";
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
        hl::PostKey(VK_RETURN);
        pump();
        EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.chosen);
        EXPECT_EQ(changes, c.chosen != 0 ? 1 : 0);
        // Closed again, Down chooses the next item at once.
        changes = 0;
        hl::PostKey(VK_DOWN);
        pump();
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.next);
        EXPECT_EQ(changes, c.next != c.chosen ? 1 : 0);
    }
    g_onSelectionChange = nullptr;
    DestroyWindow(controls);
}

// The composed window's pixels in a rectangle of a control's client
// coordinates (clipped to the window) that differ from those without the
// open list.
size_t ChangedIn(const std::vector<DWORD> &a, const std::vector<DWORD> &b, int width, RECT r) {
    size_t n = 0;
    for (LONG y = std::max<LONG>(0, r.top); y < r.bottom && y < LONG(a.size() / size_t(width)); ++y)
        for (LONG x = std::max<LONG>(0, r.left); x < r.right && x < width; ++x)
            n += a[size_t(y) * size_t(width) + size_t(x)] != b[size_t(y) * size_t(width) + size_t(x)];
    return n;
}

// A list with no room below its combo opens above it, showing as many rows
// as fit there; a click on one of those rows chooses it, and the rows it
// cannot show are reached by scrolling.
TEST_F(TextFields, AListWithNoRoomBelowOpensAboveAndScrolls) {
    HWND controls = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(300), nullptr, RecordCancel, 0);
    ASSERT_NE(controls, nullptr);
    ShowWindow(controls, SW_SHOW);
    HWND list = GetDlgItem(controls, kDropListId);
    for (int i = 0; i < 40; ++i)
        SendMessageA(list, CB_ADDSTRING, 0, LPARAM(("Item " + std::to_string(100 + i)).c_str()));
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    RECT client{}, field{};
    GetClientRect(controls, &client);
    GetClientRect(list, &field);
    POINT at{0, 0};
    MapWindowPoints(list, controls, &at, 1);
    ASSERT_LT(client.bottom - (at.y + field.bottom), 3 * 13) << "the fixture's combo must sit near the bottom";

    auto composed = [&] {
        std::vector<DWORD> pixels(size_t(client.right) * size_t(client.bottom));
        EXPECT_TRUE(W32ComposeWindow(controls, pixels.data(), client.right, client.bottom));
        return pixels;
    };
    const std::vector<DWORD> closed = composed();
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    const std::vector<DWORD> open = composed();
    const RECT above{at.x, 0, at.x + field.right, at.y};
    const RECT below{at.x, at.y + field.bottom, at.x + field.right, client.bottom};
    EXPECT_GT(ChangedIn(open, closed, client.right, above), size_t(field.right) * 20u) << "no list above the combo";
    EXPECT_EQ(ChangedIn(open, closed, client.right, below), 0u) << "the list still hangs below";

    // The row just above the combo's field is the last one shown; a click
    // there chooses it.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, -4));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    const LRESULT lastShown = SendMessageA(list, CB_GETCURSEL, 0, 0);
    EXPECT_GT(lastShown, 0) << "a click on the list above chose nothing";
    EXPECT_LT(lastShown, 39) << "the room above cannot hold all 40 rows";
    EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));

    // The wheel scrolls the open list: the same place then shows a later item.
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-WHEEL_DELTA))), 0);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, -4));
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), lastShown + 3) << "three rows a wheel step";

    // What the dialog shows when it hears of a choice from the list (it may
    // open a window over itself then): the list is gone already.
    std::vector<DWORD> shownAtChoice;
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    const std::vector<DWORD> first = composed();
    g_onSelectionChange = [&](HWND) { shownAtChoice = composed(); };
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_GT(ChangedIn(composed(), first, client.right, above), 0u);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, -4));
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    g_onSelectionChange = nullptr;
    ASSERT_FALSE(shownAtChoice.empty()) << "the choice was not told";
    EXPECT_EQ(ChangedIn(shownAtChoice, first, client.right, above), 0u) << "the list still showed at the choice";
    DestroyWindow(controls);
}

} // namespace
