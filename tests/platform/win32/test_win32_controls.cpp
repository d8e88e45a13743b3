// The controls: combo boxes, edits, up-downs, buttons, list boxes, tabs and
// tooltips, driven by the messages a program and a user send them.
#include "user_test_support.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace user_test;
namespace hl = w32::headless;

// A parent that records WM_COMMAND codes and WM_NOTIFY codes of its
// children and answers UDN_DELTAPOS with `refuseDeltaPos`.
struct ParentLog {
    std::vector<std::pair<int, int>> commands; // (id, code)
    std::vector<UINT> notifications;
    // Copied whole, because the structure is valid only during the notification.
    std::vector<NMUPDOWN> deltas;
    std::vector<int> scrolls; // positions of WM_VSCROLL
    // A non-zero value makes the up-down keep its position.
    LRESULT refuseDeltaPos = 0;
};
// Null outside a running test, in which case ParentProc leaves messages to the default handling.
ParentLog *g_parent = nullptr;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_parent) {
        switch (message) {
        case WM_COMMAND: g_parent->commands.emplace_back(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_NOTIFY: {
            const NMHDR *h = reinterpret_cast<const NMHDR *>(lParam);
            g_parent->notifications.push_back(h->code);
            // NMHDR is the first member of NMUPDOWN, so the same pointer can be read as the larger
            // structure, but only once the code shows which notification it is.
            if (h->code == UDN_DELTAPOS) {
                g_parent->deltas.push_back(*reinterpret_cast<const NMUPDOWN *>(lParam));
                return g_parent->refuseDeltaPos;
            }
            return 0;
        }
        // The position is in the high word. The cast to SHORT keeps a negative one negative.
        case WM_VSCROLL: g_parent->scrolls.push_back(SHORT(HIWORD(wParam))); return 0;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A test makes a control under `parent` and acts in two ways: SendMessageA plays the program and
// takes effect at once, while posted messages and the hl::Post helpers play the user and need Pump
// before results are checked. Results are read from the control and from `log`, which ParentProc
// fills through g_parent.
class Controls : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // The class is registered once per process and is not unregistered, since a second
        // registration under the same name would fail. The static keeps the outcome, so after a
        // failure the following tests stop here as well.
        static bool registered = [] {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = ParentProc;
            wc.hInstance = TestModule();
            wc.lpszClassName = "ControlParent";
            return RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Set before the window exists, so that messages sent during its creation already find the
        // log.
        g_parent = &log;
        parent = CreateWindowExA(0, "ControlParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, TestModule(), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // The children are destroyed along with the parent and may still notify it, so the log
        // stays attached until this returns.
        DestroyWindow(parent);
        g_parent = nullptr;
        UserTest::TearDown();
    }
    // Takes and dispatches everything queued (without waiting).
    void Pump() {
        MSG msg;
        // Messages posted while others are dispatched are taken too. The loop ends when the queue
        // is empty.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Turns key presses into character messages, which are posted and picked up by a later
            // round of this loop.
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Looks for the exact pair anywhere in the log, regardless of order or repeats. A test that
    // expects a notification to be absent must clear the commands first.
    bool Commanded(int id, int code) const {
        return std::find(log.commands.begin(), log.commands.end(), std::make_pair(id, code)) != log.commands.end();
    }
    HWND parent = nullptr;
    ParentLog log;
};

TEST_F(Controls, ComboFindStringExactIgnoresCaseStartsAfterTheIndexAndWraps) {
    HWND combo = MakeChild(parent, WC_COMBOBOXA, CBS_DROPDOWN, 1);
    for (const char *s : {"Arial", "arial", "Times"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s));
    struct Case {
        INT start;
        const char *text;
        LRESULT found;
    };
    // The search begins after the given index and comes to that entry last. From 0, "ARIAL" finds
    // entry 1; from 1 it passes "Times", wraps and finds 0. From -1 it begins at the top. The
    // whole string must match, so "Arial " with its trailing space finds nothing.
    const Case cases[] = {{-1, "ARIAL", 0},     {0, "ARIAL", 1},        {1, "ARIAL", 0}, {2, "arial", 0},
                          {-1, "Helv", CB_ERR}, {-1, "Arial ", CB_ERR}, {0, "times", 2}};
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(c.start), LPARAM(c.text)), c.found)
            << c.text << " from " << c.start;
    DestroyWindow(combo);
}

// The searches compare whole characters, folding case beyond ASCII
// (Latin, Greek, Cyrillic): "é" finds "Ébène", "Ç" does not find it though
// the two share their first byte, and a lone first byte finds nothing.
TEST_F(Controls, ComboSearchesMatchCharactersWithTheirCaseFoldedBeyondAscii) {
    HWND combo = MakeChild(parent, WC_COMBOBOXA, CBS_DROPDOWN, 1);
    for (const char *s : {"Zinc", "Ébène", "çà", "Ωmega", "дом", "Eau"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s));
    // Case is folded but accents are not: "e" passes over "Ébène" at 1 and finds "Eau" at 5. The
    // prefix search accepts "ÉBÈ", while the exact search rejects "Ébèn" for its missing last
    // letter.
    struct Case {
        UINT message;
        const char *text;
        LRESULT found;
    } const cases[] = {
        {CB_FINDSTRING, "é", 1},
        {CB_FINDSTRING, "ÉBÈ", 1},
        {CB_FINDSTRING, "Ç", 2},
        {CB_FINDSTRING, "ωM", 3},
        {CB_FINDSTRING, "ДО", 4},
        {CB_FINDSTRING, "e", 5},
        {CB_FINDSTRING, "\xC3", CB_ERR},
        {CB_FINDSTRINGEXACT, "ébène", 1},
        {CB_FINDSTRINGEXACT, "ÇÀ", 2},
        {CB_FINDSTRINGEXACT, "ДОМ", 4},
        {CB_FINDSTRINGEXACT, "Ébèn", CB_ERR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageA(combo, c.message, WPARAM(-1), LPARAM(c.text)), c.found) << c.text;
    DestroyWindow(combo);
}

TEST_F(Controls, ComboSelectionAndItsText) {
    HWND combo = MakeChild(parent, WC_COMBOBOXA, CBS_DROPDOWN, 1);
    for (const char *s : {"10 pt", "12 pt"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s));
    SendMessageA(combo, CB_SETITEMDATA, 1, 1200);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    char text[16];
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "12 pt");
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 1200);
    // Returns the length without the terminator, 5 for "10 pt". The message carries no buffer
    // size, so the caller must provide enough room.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 0, LPARAM(text)), 5);
    EXPECT_STREQ(text, "10 pt");
    // Index -1 clears the selection. CB_ERR is the normal answer to that request, not a sign of
    // failure.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(GetWindowTextLengthA(combo), 0);
    EXPECT_TRUE(log.commands.empty()); // a program's selection notifies nobody

    // A user's choice does.
    PostMessageA(combo, WM_KEYDOWN, VK_DOWN, 1);
    Pump();
    // With nothing selected, the Down key moves to the first entry.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Commanded(1, CBN_SELCHANGE));
    // Typing into its edit.
    SetFocus(combo);
    hl::PostText("x");
    Pump();
    EXPECT_TRUE(Commanded(1, CBN_EDITCHANGE));
    // Tells a dialog's keyboard handling to pass characters to the combo.
    EXPECT_EQ(SendMessageA(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
    // The answer is the number of entries left, 1 of 2. An index past the end changes nothing and
    // gives CB_ERR.
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETDROPPEDWIDTH, 180, 0), 180);
    DestroyWindow(combo);
}

TEST_F(Controls, UpDownWrapsWithUdsWrapAndStopsAtTheLimitWithout) {
    struct Case {
        DWORD style;
        int start;
        int steps;
        int end;
    };
    // The range is 0 to 100. A step up from 100 lands on 0 with UDS_WRAP and stays at 100 without
    // it; steps down from 0 mirror this. Three steps from 50 give 53.
    const Case cases[] = {
        {UDS_WRAP, 100, 1, 0}, {0, 100, 1, 100}, {UDS_WRAP, 0, -1, 100}, {0, 0, -1, 0}, {0, 50, 3, 53}};
    for (const Case &c : cases) {
        HWND spin = MakeChild(parent, UPDOWN_CLASSA, c.style, 9);
        // The upper limit goes in the low word and the lower limit in the high word, so the
        // arguments read as maximum, then minimum.
        SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
        SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(c.start, 0));
        hl::PostSpin(spin, c.steps);
        Pump();
        // The position is the low word alone; the high word of the answer reports errors. SHORT
        // restores the sign.
        EXPECT_EQ(SHORT(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0))), c.end)
            << "style " << c.style << " from " << c.start << " by " << c.steps;
        DestroyWindow(spin);
    }
}

TEST_F(Controls, UpDownAsksItsParentThroughWmNotifyAndARefusalStopsTheMove) {
    HWND spin = MakeChild(parent, UPDOWN_CLASSA, 0, 9);
    SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
    EXPECT_EQ(SendMessageA(spin, UDM_GETRANGE, 0, 0), MAKELRESULT(10, 0));
    SendMessageA(spin, UDM_SETPOS, 0, 5);
    // Sent, not posted, so the parent has been asked and the move made by the time this returns,
    // and no Pump is needed.
    SendMessageA(spin, WM_KEYDOWN, VK_UP, 0);
    ASSERT_EQ(log.deltas.size(), 1u);
    // The notification arrives before the move: it carries the old position 5 and the proposed
    // step 1. The control then goes to 6 and reports that through WM_VSCROLL.
    EXPECT_EQ(log.deltas[0].iPos, 5);
    EXPECT_EQ(log.deltas[0].iDelta, 1);
    EXPECT_EQ(log.deltas[0].hdr.idFrom, UINT_PTR(9));
    EXPECT_EQ(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 6);
    EXPECT_EQ(log.scrolls, (std::vector<int>{6}));
    // From here the parent refuses. The question is still asked, so a second delta is logged, but
    // the position stays at 6 and no further WM_VSCROLL arrives.
    log.refuseDeltaPos = 1;
    SendMessageA(spin, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 6);
    EXPECT_EQ(log.deltas.size(), 2u);
    EXPECT_EQ(log.scrolls.size(), 1u);
    DestroyWindow(spin);
}

TEST_F(Controls, EditLimitTextLimitsTypingButNotSetWindowText) {
    HWND edit = MakeChild(parent, WC_EDITA, WS_BORDER, 3);
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    SetFocus(edit);
    // The limit is three characters: "d" is dropped and reported with EN_MAXTEXT.
    hl::PostText("abcd");
    Pump();
    char text[16];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(Commanded(3, EN_MAXTEXT));
    // The limit applies to typing, so the program may still set six characters.
    EXPECT_TRUE(SetWindowTextA(edit, "abcdef"));
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abcdef");
    EXPECT_TRUE(Commanded(3, EN_CHANGE));
    // Backspace, and a selection replaced by typing.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // With the whole text selected, a single backspace removes all six characters.
    hl::PostText("\b");
    Pump();
    EXPECT_EQ(GetWindowTextLengthA(edit), 0);
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
    // Moving the focus to the parent is what makes the edit send EN_KILLFOCUS.
    SetFocus(parent);
    EXPECT_TRUE(Commanded(3, EN_KILLFOCUS));
    DestroyWindow(edit);
}

TEST_F(Controls, CheckBoxesAndRadioButtonsChangeBeforeTheParentHears) {
    HWND check = MakeChild(parent, WC_BUTTONA, BS_AUTOCHECKBOX, 4);
    HWND plain = MakeChild(parent, WC_BUTTONA, BS_CHECKBOX, 5);
    // Both boxes get the same click and both report it, but BS_AUTOCHECKBOX flips its own state,
    // while BS_CHECKBOX leaves that to the program.
    hl::PostClick(check);
    hl::PostClick(plain);
    Pump();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED); // its program checks it
    EXPECT_TRUE(Commanded(4, BN_CLICKED));
    EXPECT_TRUE(Commanded(5, BN_CLICKED));
    EnableWindow(check, FALSE);
    // A disabled button ignores the click. Had it been accepted, the box would have flipped back
    // to unchecked.
    SendMessageA(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A press that leaves the button before the release is no click.
    log.commands.clear();
    PostMessageA(plain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // x = 500 lies far outside the button, so the release does not complete the click.
    PostMessageA(plain, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    Pump();
    EXPECT_TRUE(log.commands.empty());
    // An arbitrary value that the control has only to keep and hand back. BM_SETIMAGE answers with
    // the previous image, here none.
    HANDLE image = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(SendMessageA(plain, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(image)), 0);
    EXPECT_EQ(SendMessageA(plain, BM_GETIMAGE, IMAGE_BITMAP, 0), LRESULT(image));
    DestroyWindow(check);
    DestroyWindow(plain);
}

TEST_F(Controls, MultipleSelectionListBox) {
    HWND list = MakeChild(parent, WC_LISTBOXA, LBS_MULTIPLESEL | LBS_NOTIFY, 6);
    for (const char *s : {"a", "b", "c"})
        SendMessageA(list, LB_ADDSTRING, 0, LPARAM(s));
    SendMessageA(list, LB_SETITEMDATA, 2, 77);
    // With LBS_MULTIPLESEL, choosing row 2 does not undo the choice of row 0, so two rows end up
    // selected.
    hl::PostSelect(list, 0);
    hl::PostSelect(list, 2);
    Pump();
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_TRUE(Commanded(6, LBN_SELCHANGE));
    // The answer is the number of rows left. The later rows move up with their data, so the 77
    // stored at row 2 is now found at row 1.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 9, 0), LB_ERR);
    DestroyWindow(list);
}

TEST_F(Controls, TabsNotifyOnlyAUsersChoice) {
    HWND tab = MakeChild(parent, WC_TABCONTROLA, 0, 8);
    for (const char *s : {"Surface", "Bevel", "Lights"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(s);
        // Inserting at the current count appends, so the tabs keep the order of the array.
        SendMessageA(tab, TCM_INSERTITEMA, WPARAM(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)), LPARAM(&item));
    }
    // The first tab becomes the current one without being chosen. TCM_SETCURSEL then answers with
    // the index it replaces, hence 0.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(log.notifications.empty());
    hl::PostSelect(tab, 2);
    Pump();
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);
    // The order matters: TCN_SELCHANGING is sent before the change and TCN_SELCHANGE after it.
    EXPECT_EQ(log.notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    // Notification codes are negative numbers held in an unsigned type, so the comparison needs
    // the same conversion.
    EXPECT_EQ(TCN_SELCHANGE, UINT(-551));
    EXPECT_EQ(UDN_DELTAPOS, UINT(-722));
    DestroyWindow(tab);
}

TEST_F(Controls, TooltipsAreInertRecordsATestCanList) {
    HWND button = MakeChild(parent, WC_BUTTONA, BS_PUSHBUTTON, 10);
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, TestModule(), nullptr);
    ASSERT_NE(tip, nullptr);
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = button;
    info.hinst = TestModule();
    info.lpszText = const_cast<LPSTR>("Render the scene");
    GetClientRect(button, &info.rect);
    EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&info)));
    // The pointer now holds a string's resource number instead of an address, and the text is
    // looked up in the module given by hinst.
    info.lpszText = MAKEINTRESOURCEA(1); // a string of the module
    SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&info));
    // Sent to the tooltip window as a whole, so it applies to tools that were already added.
    SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
    std::vector<hl::TooltipRecord> tools = hl::Tooltips();
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].tool, button);
    EXPECT_EQ(tools[0].text, "Render the scene");
    EXPECT_EQ(tools[1].text, "Quintara");
    // The rectangle was taken from the button's client area, whose width is 100.
    EXPECT_EQ(tools[0].rect.right, 100);
    EXPECT_FALSE(tools[0].active);
    DestroyWindow(tip);
    // The records belong to the tooltip window and vanish with it, even though the button they
    // describe still exists.
    EXPECT_TRUE(hl::Tooltips().empty());
    DestroyWindow(button);
}

} // namespace

namespace {

// The height of a line in a control's font (DEFAULT_GUI_FONT when it has none).
LONG LineHeight(HWND control) {
    HDC dc = GetDC(control);
    // A control that was given no font answers null, and the stock font is then used for
    // measuring.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    // The font must be deselected before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return m.tmHeight;
}

} // namespace

TEST_F(Controls, AClickInTheOpenComboListChoosesItsRowAndAClickElsewhereClosesIt) {
    // Created directly to fix its size. The height of 120 includes the list, while the client area
    // read below covers the field alone, so its bottom edge is where the list starts.
    HWND combo = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 100, 120,
                                 parent, reinterpret_cast<HMENU>(INT_PTR(1)), TestModule(), nullptr);
    for (const char *s : {"One", "Two", "Three"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(s));
    RECT field{};
    GetClientRect(combo, &field);
    // Rows are as high as a line of text. With a line of 16 pixels the click below lands 1 + 16 +
    // 8 = 25 pixels under the field, the middle of the second row.
    const LONG row = LineHeight(combo);

    PostMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Pump();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetCapture(), combo) << "the open list takes the next click";
    // The second row lies one frame pixel and one row below the field.
    PostMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, field.bottom + 1 + row + row / 2));
    Pump();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Commanded(1, CBN_SELCHANGE) && Commanded(1, CBN_SELENDOK) && Commanded(1, CBN_CLOSEUP));

    // Cleared so that the absence of CBN_SELCHANGE below speaks for the second round alone.
    log.commands.clear();
    PostMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The first click opens the list and the second falls 20 rows below the field, well past the
    // three entries, so the choice is cancelled.
    PostMessageA(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, field.bottom + 20 * row));
    Pump();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1) << "unchanged";
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Commanded(1, CBN_SELENDCANCEL));
    EXPECT_FALSE(Commanded(1, CBN_SELCHANGE));
    DestroyWindow(combo);
}

TEST_F(Controls, AClickOnATabsLabelChoosesIt) {
    HWND tabs = MakeChild(parent, WC_TABCONTROLA, 0, 1);
    // SWP_NOMOVE makes the call ignore the two zeros, so the size alone changes and leaves room
    // for both labels.
    SetWindowPos(tabs, nullptr, 0, 0, 200, 60, SWP_NOMOVE | SWP_NOZORDER);
    for (const char *s : {"First", "Second"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char *>(s);
        SendMessageA(tabs, TCM_INSERTITEMA, SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), LPARAM(&item));
    }
    // Well right of "First" and its margins, still on "Second".
    HDC dc = GetDC(tabs);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE first{};
    // The width of the first label depends on the font, so it is measured instead of assumed.
    GetTextExtentPoint32A(dc, "First", 5, &first);
    SelectObject(dc, old);
    ReleaseDC(tabs, dc);
    PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.cx + 24, 8));
    Pump();
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_NE(std::find(log.notifications.begin(), log.notifications.end(), TCN_SELCHANGE), log.notifications.end());
    DestroyWindow(tabs);
}
