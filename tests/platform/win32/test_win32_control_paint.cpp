// The controls' painting, as a person would see it in the composed window:
// marks that follow the check state, text placed by its alignment, greyed
// text when disabled, the combo box's chosen entry and open list, the
// parent's colours and owner drawing, and text laid out by DrawTextA.
#include "user_test_support.h"

#include "win32/win_display.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace user_test;

// Composed pixels are 0x00RRGGBB, while a COLORREF is 0x00BBGGRR. RGB(255, 0, 0) is therefore
// looked for as 0xFF0000 in a picture. Black and this grey read the same both ways.
constexpr DWORD kBlack = 0x000000, kGrey = 0x808080;

// The parent's answers to its children's colour and drawing questions.
std::function<LRESULT(UINT, WPARAM, LPARAM)> g_answer;

LRESULT PaintParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An empty std::function must not be called, so the handler is tested first. With no handler
    // set, these messages get the default colours and drawing like the rest.
    if (g_answer && (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_DRAWITEM))
        return g_answer(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A copy of the composed window, stored row by row from the top without padding. The coordinates
// are not checked, so rectangles passed in must lie inside the picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;

    DWORD At(LONG x, LONG y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The right and bottom edges are excluded, as in GDI: a rectangle {20, 60, 80, 90} covers 60 *
    // 30 pixels.
    int Count(const RECT &r, DWORD colour) const {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // The smallest rectangle holding every pixel of `colour` inside `r`.
    RECT Bounds(const RECT &r, DWORD colour) const {
        // Starts inside out so that the first match sets all four edges. A single match at (5, 7)
        // gives {5, 7, 6, 8}. With no match the result stays inverted, which callers detect by
        // left not being less than right.
        RECT b{r.right, r.bottom, r.left, r.top};
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (At(x, y) == colour)
                    b = RECT{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                             std::max(b.bottom, y + 1)};
        return b;
    }
};

// Used to leave a control's edge out of a count, since edge lines may have the very colours being
// counted.
RECT Inset(const RECT &r, LONG by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// A test places controls on a visible 300 by 200 parent with Child, changes them with messages,
// and calls Compose for each state it wants to compare. The parent is a popup without caption or
// border, so the coordinates given to Child are also picture coordinates.
class ControlPaintTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintParentProc;
        wc.hInstance = TestModule();
        // A system colour index stands in for a brush only when one is added to it, which keeps
        // index 0 distinct from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
        wc.lpszClassName = "PaintParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "PaintParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 TestModule(), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // The handler may capture locals of the test body, which are gone by now, so it is dropped
        // before destroying the parent can send further messages. The window must go before its
        // class, because a class with a live window cannot be unregistered.
        g_answer = nullptr;
        DestroyWindow(parent);
        UnregisterClassA("PaintParent", TestModule());
        UserTest::TearDown();
    }

    // Takes edges rather than a size and converts them. For a child window the menu argument
    // carries the control id, which later comes back as CtlID in owner drawing.
    HWND Child(const char *cls, DWORD style, const char *text, RECT r, int id = 1) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)), TestModule(), nullptr);
    }

    Picture Compose() {
        Picture p;
        p.width = 300;
        p.height = 200;
        p.pixels.resize(size_t(p.width) * size_t(p.height));
        // The buffer must have its full size before the call. A failure is recorded without
        // leaving the function, since the fatal ASSERT macros cannot be used where a value is
        // returned.
        EXPECT_TRUE(W32ComposeWindow(parent, p.pixels.data(), p.width, p.height));
        return p;
    }

    HWND parent = nullptr;
};

TEST_F(ControlPaintTest, CheckMarksFollowTheCheckState) {
    const RECT checkRect{10, 10, 110, 30}, radioRect{10, 40, 110, 60};
    HWND check = Child(WC_BUTTONA, BS_AUTOCHECKBOX, "Check", checkRect);
    HWND radio = Child(WC_BUTTONA, BS_AUTORADIOBUTTON, "Radio", radioRect, 2);
    // The marks' insides: 13-pixel squares at the left, centred in the height,
    // less their two-pixel rims.
    const RECT checkMark{13, 16, 21, 24}, radioMark{13, 46, 21, 54};

    Picture before = Compose();
    // A count of zero here shows that the rims lie outside the sampled squares, so black found
    // later belongs to the marks.
    EXPECT_EQ(before.Count(checkMark, kBlack), 0);
    EXPECT_EQ(before.Count(radioMark, kBlack), 0);

    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    Picture checked = Compose();
    // The limits are minimums, which leaves the exact shape of the marks free.
    EXPECT_GE(checked.Count(checkMark, kBlack), 15) << "the tick";
    EXPECT_GE(checked.Count(radioMark, kBlack), 9) << "the dot";
    // The labels stay where they were.
    const RECT labels{24, 10, 110, 60};
    // The sampled area begins at x = 24, just past the 13-pixel squares that start at 10, so a
    // mark drawn too wide would change the count.
    EXPECT_EQ(checked.Count(labels, kBlack), before.Count(labels, kBlack));

    SendMessageA(check, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(Compose().Count(checkMark, kBlack), 0);
}

TEST_F(ControlPaintTest, StaticTextLiesInsideItsRectangleByItsAlignment) {
    struct Case {
        DWORD style;
        const char *name;
    };
    const RECT r{20, 20, 220, 40};
    for (const Case &c : {Case{SS_LEFT, "left"}, Case{SS_CENTER, "centre"}, Case{SS_RIGHT, "right"}}) {
        HWND label = Child(WC_STATICA, c.style, "Label", r);
        const Picture p = Compose();
        // The picture is a copy, so the label can go at once. Left alive, it would add its ink to
        // the next case's bounds.
        DestroyWindow(label);
        const RECT ink = p.Bounds(RECT{0, 0, 300, 200}, kBlack);
        // With no black pixel Bounds returns {300, 200, 0, 0}, and the checks below would compare
        // meaningless edges.
        ASSERT_LT(ink.left, ink.right) << c.name << ": no text drawn";
        EXPECT_TRUE(ink.left >= r.left && ink.right <= r.right && ink.top >= r.top && ink.bottom <= r.bottom) << c.name;
        // The gaps between the ink and the label's sides. They are allowed a few pixels because
        // glyphs carry their own side margins and an odd remainder cannot be split evenly when
        // centring.
        const LONG left = ink.left - r.left, right = r.right - ink.right;
        switch (c.style) {
        case SS_LEFT: EXPECT_LE(left, 2) << c.name; break;
        case SS_RIGHT: EXPECT_LE(right, 2) << c.name; break;
        default: EXPECT_LE(std::abs(left - right), 3) << c.name;
        }
    }
}

TEST_F(ControlPaintTest, ADisabledButtonsTextIsGrey) {
    const RECT r{20, 20, 120, 46};
    HWND button = Child(WC_BUTTONA, BS_PUSHBUTTON, "Cancel", r);
    // Three pixels off each side gives {23, 23, 117, 43}, which holds the caption without the
    // button's edges.
    const RECT face = Inset(r, 3);
    const Picture enabled = Compose();
    EXPECT_GT(enabled.Count(face, kBlack), 10);
    // No grey may be present beforehand, otherwise the grey counted after disabling would prove
    // nothing about the text.
    EXPECT_EQ(enabled.Count(face, kGrey), 0);

    EnableWindow(button, FALSE);
    const Picture disabled = Compose();
    EXPECT_EQ(disabled.Count(face, kBlack), 0) << "no black ink left";
    EXPECT_GT(disabled.Count(face, kGrey), 10);
}

TEST_F(ControlPaintTest, AComboShowsItsChosenEntryAndItsOpenList) {
    // The height of 120 given here includes the drop-down list, which is why the window's real
    // height is read back before any sampling area is worked out.
    HWND combo = Child(WC_COMBOBOXA, CBS_DROPDOWNLIST | WS_VSCROLL, "", RECT{20, 20, 160, 140});
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM("Wave"));
    SendMessageA(combo, CB_ADDSTRING, 0, LPARAM("Ii"));
    RECT window{};
    GetWindowRect(combo, &window);
    const LONG height = window.bottom - window.top;
    EXPECT_LT(height, 40) << "the window keeps the field's height, not the list's";
    // The field, less its edge and the drop button.
    const RECT field{23, 23, 160 - 2 - GetSystemMetrics(SM_CXVSCROLL), 20 + height - 3};

    EXPECT_EQ(Compose().Count(field, kBlack), 0) << "nothing chosen";
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // Comparing the amount of ink tells the two entries apart without depending on the font's
    // exact glyphs.
    const int wave = Compose().Count(field, kBlack);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    const int ii = Compose().Count(field, kBlack);
    EXPECT_GT(wave, ii) << "\"Wave\" has more ink than \"Ii\"";
    EXPECT_GT(ii, 0);

    // Opened, the list lies over what is below the field: white rows, the
    // chosen one in the highlight colour.
    const RECT below{20, 20 + height, 160, 20 + height + 20};
    // Dark blue in the picture's 0x00RRGGBB order. The strip below the field is checked for it
    // before opening, while open and after closing, so a list left on screen would show.
    const DWORD highlight = 0x000080;
    EXPECT_EQ(Compose().Count(below, highlight), 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    const Picture open = Compose();
    EXPECT_GT(open.Count(below, highlight), 100);
    EXPECT_GT(open.Count(below, 0xFFFFFF), 100);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(Compose().Count(below, highlight), 0) << "closed again";
}

TEST_F(ControlPaintTest, TheParentsColoursAndOwnerDrawingAreUsed) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Holds copies, because the structure behind lParam is valid only while WM_DRAWITEM is being
    // handled.
    std::vector<DRAWITEMSTRUCT> drawn;
    g_answer = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DRAWITEM) {
            const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
            drawn.push_back(*item);
            HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
            FillRect(item->hDC, &item->rcItem, green);
            // The fill is finished, so this brush can go at once. The red one is used by the
            // control after the handler returns and must live until the picture is composed.
            DeleteObject(green);
            return TRUE;
        }
        // For the colour messages wParam is the child's device context. The text colour is set on
        // it directly, while the background comes from the returned brush.
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return reinterpret_cast<LRESULT>(red);
    };
    const RECT labelRect{20, 20, 120, 40}, ownerRect{20, 60, 80, 90};
    Child(WC_STATICA, SS_LEFT, "Coloured", labelRect);
    HWND owner = Child(WC_BUTTONA, BS_OWNERDRAW, "", ownerRect, 7);
    const Picture p = Compose();
    EXPECT_GT(p.Count(labelRect, 0xFF0000), 200) << "the parent's brush behind the text";
    EXPECT_GT(p.Count(labelRect, 0x0000FF), 10) << "the parent's text colour";
    EXPECT_EQ(p.Count(labelRect, kBlack), 0);
    // One composition must ask for the owner's drawing exactly once.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(drawn[0].CtlID, 7u);
    EXPECT_EQ(drawn[0].hwndItem, owner);
    // The item rectangle is in the button's own coordinates, so its right edge is the width, 80 -
    // 20 = 60, and not the position in the parent.
    EXPECT_EQ(drawn[0].rcItem.right, 60);
    // Each pixel must be green: nothing of the button's usual face or edge may remain around the
    // owner's drawing.
    EXPECT_EQ(p.Count(ownerRect, 0x00FF00), 60 * 30);
    DeleteObject(red);
}

TEST_F(ControlPaintTest, AGroupBoxLeavesItsInsideToTheWindowsBeneath) {
    // Made before the group box, so beneath it in the Z order.
    const RECT labelRect{30, 40, 130, 60};
    Child(WC_STATICA, SS_LEFT, "Inside", labelRect, 2);
    Child(WC_BUTTONA, BS_GROUPBOX, "Group", RECT{10, 10, 200, 120});
    const Picture p = Compose();
    // If the group box filled its interior, it would cover the label, which lies wholly inside it.
    EXPECT_GT(p.Count(labelRect, kBlack), 10);
    // The strip ends at y = 30 and the label starts at 40, so the ink counted here cannot be the
    // label's.
    EXPECT_GT(p.Count(RECT{10, 10, 200, 30}, kBlack), 10) << "the caption";
}

TEST_F(ControlPaintTest, AnEditShowsItsSelectionOnlyWhileFocused) {
    const RECT r{20, 20, 200, 42};
    HWND edit = Child(WC_EDITA, WS_BORDER, "Selected", r);
    // From 0 to -1 selects the whole text. The selection is set before the edit has the focus, so
    // the later change in the picture comes from the focus alone.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    const DWORD highlight = 0x000080;
    const Picture unfocused = Compose();
    EXPECT_EQ(unfocused.Count(r, highlight), 0);
    EXPECT_GT(unfocused.Count(r, kBlack), 10);
    SetFocus(edit);
    const Picture focused = Compose();
    EXPECT_GT(focused.Count(r, highlight), 50);
    EXPECT_GT(focused.Count(r, 0xFFFFFF), 10) << "the selected text in the highlight text colour";
}

TEST(DrawText, WordsWrapWithinTheWidthAndCalcRectMeasures) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(200, 100, 1, 32, nullptr);
    // The previous bitmap is kept to be put back at the end, since a bitmap cannot be deleted
    // while it is selected into a device context.
    HGDIOBJ old = SelectObject(dc, bitmap);
    TEXTMETRICA m{};
    ASSERT_TRUE(GetTextMetricsA(dc, &m));
    SIZE one{};
    GetTextExtentPoint32A(dc, "one two three", 13, &one);

    RECT wide{0, 0, one.cx + 10, 100};
    // DT_CALCRECT draws nothing: it returns the text's height and pulls the rectangle's right edge
    // in to the width used, here from one.cx + 10 to one.cx.
    EXPECT_EQ(DrawTextA(dc, "one two three", -1, &wide, DT_CALCRECT | DT_WORDBREAK), m.tmHeight);
    EXPECT_EQ(wide.right, one.cx);

    RECT narrow{0, 0, one.cx * 2 / 3, 100};
    // Saved because the call overwrites the rectangle. Two thirds of the full width forces one
    // break, hence two lines, neither wider than the limit.
    const LONG limit = narrow.right;
    EXPECT_EQ(DrawTextA(dc, "one two three", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * m.tmHeight);
    EXPECT_LE(narrow.right, limit);

    RECT single{0, 0, 10, 100};
    // DT_SINGLELINE stops the newline from breaking the line. The width of 10 has no effect on the
    // height either, as wrapping needs DT_WORDBREAK.
    EXPECT_EQ(DrawTextA(dc, "one\ntwo", -1, &single, DT_CALCRECT | DT_SINGLELINE), m.tmHeight);
    RECT lines{0, 0, 10, 100};
    // "\r\n" counts as one break and so does a lone "\n", which makes three lines and not four.
    EXPECT_EQ(DrawTextA(dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * m.tmHeight);

    // "&&" is one ampersand, "&x" is x: as wide as the plain text.
    RECT prefixed{0, 0, 200, 100}, plain{0, 0, 200, 100};
    DrawTextA(dc, "&Save && Exit", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(dc, "Save & Exit", -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(prefixed.right, plain.right);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
