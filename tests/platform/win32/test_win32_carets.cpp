// The caret: shown as its rectangle inverted in the owner's pixels, taken
// away when hidden, moved or destroyed, and kept out of the way while the
// window paints.
#include "user_test_support.h"

#include <string>

namespace {

using user_test::UserTest;

class CaretTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 8, 3, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        HDC dc = GetDC(hwnd);
        PatBlt(dc, 0, 0, 8, 3, WHITENESS);
        ReleaseDC(hwnd, dc);
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        UserTest::TearDown();
    }
    // The client pixels: '#' black, '.' white, '?' anything else.
    std::string Shown() const {
        HDC dc = GetDC(hwnd);
        std::string out;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 8; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                out += c == 0 ? '#' : c == 0xFFFFFF ? '.' : '?';
            }
            out += '\n';
        }
        ReleaseDC(hwnd, dc);
        return out;
    }
    HWND hwnd = nullptr;
};

TEST_F(CaretTest, AShownCaretIsDrawnAndEveryChangeTakesTheOldOneAway) {
    EXPECT_FALSE(HideCaret(hwnd)) << "no caret yet";
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 2, 2));
    ASSERT_TRUE(SetCaretPos(1, 0));
    EXPECT_EQ(Shown(), "........\n........\n........\n") << "a new caret is hidden";
    ShowCaret(hwnd);
    EXPECT_EQ(Shown(), ".##.....\n.##.....\n........\n");
    SetCaretPos(5, 1);
    EXPECT_EQ(Shown(), "........\n.....##.\n.....##.\n");
    HideCaret(hwnd);
    HideCaret(hwnd);
    ShowCaret(hwnd);
    EXPECT_EQ(Shown(), "........\n........\n........\n") << "hidden twice, shown once";
    ShowCaret(hwnd);
    EXPECT_EQ(Shown(), "........\n.....##.\n.....##.\n");

    // Painting hides it first and shows it again at the end, so that what
    // the window paints does not keep an inverted copy.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(Shown(), "........\n........\n........\n");
    PatBlt(dc, 0, 0, 8, 3, WHITENESS);
    EndPaint(hwnd, &ps);
    EXPECT_EQ(Shown(), "........\n.....##.\n.....##.\n");
    W32Caret caret{};
    ASSERT_TRUE(W32GetCaret(&caret));
    EXPECT_TRUE(caret.visible);

    ASSERT_TRUE(DestroyCaret());
    EXPECT_EQ(Shown(), "........\n........\n........\n");
}

} // namespace
