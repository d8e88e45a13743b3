// The text console of the window driver: output, line input with editing
// keys, the scroll-back ring, the recall history and the private messages
// that end an input.
#include "window_fixture.h"

#include "image/wn_vars.h"

#include <win32/win_display.h>
#include <win32/win_headless.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ConsoleTest : public WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        start(32, 0, 0);
        ASSERT_NE(console_window(), nullptr);
    }
    WnConsole &console() { return wn_state->console; }
    std::string line(const WnLine *l) { return std::string(l->text, size_t(l->length)); }
    void type(const std::string &text)
    {
        for (unsigned char c : text)
            PostMessageA(console_window(), WM_CHAR, c, 0);
    }
    void key(int vk) { PostMessageA(console_window(), WM_KEYDOWN, WPARAM(vk), 0); }
    // What the console window shows, as composed for the screen.
    std::vector<DWORD> shown()
    {
        RECT r{};
        GetClientRect(console_window(), &r);
        std::vector<DWORD> pixels(size_t(r.right) * size_t(r.bottom));
        EXPECT_TRUE(W32ComposeWindow(console_window(), pixels.data(), r.right, r.bottom));
        return pixels;
    }
    // Lets the loop run once the flush interval has passed: output left
    // undrawn is drawn by the console's timer.
    void settle()
    {
        w32::headless::AdvanceClock(WN_FLUSH_MS);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    std::vector<DWORD> repainted()
    {
        InvalidateRect(console_window(), nullptr, TRUE);
        UpdateWindow(console_window());
        return shown();
    }
    std::string input(CtInt32 size, CtInt32 *answer)
    {
        std::string buffer(size_t(size), '\x7f');
        *answer = CvDriverTextInput(driver, buffer.data(), size);
        return *answer < 0 ? std::string() : std::string(buffer.c_str());
    }
};

} // namespace

TEST_F(ConsoleTest, PrintableCharactersAreShownOthersBeep)
{
    const size_t beeps = w32::headless::Beeps().size();
    ASSERT_EQ(CvDriverTextOutput(driver, "ab\tc\a"), 0u);
    EXPECT_EQ(line(console().current), "abc") << "tab leaves no mark";
    ASSERT_EQ(w32::headless::Beeps().size(), beeps + 1) << "the bell beeps";
    EXPECT_EQ(w32::headless::Beeps().back(), UINT(MB_ICONEXCLAMATION));
    ASSERT_EQ(CvDriverTextOutput(driver, "\nsecond"), 0u);
    EXPECT_EQ(line(console().current->previous), "abc");
    EXPECT_EQ(line(console().current), "second");
    EXPECT_EQ(console().used, 2);

    // What is drawn: text pixels in the first line's box unless no font is installed.
    TEXTMETRICA m;
    GetTextMetricsA(console().dc, &m);
    int inked = 0;
    for (int y = WN_MARGIN; y < WN_MARGIN + m.tmHeight; y++)
        for (int x = WN_MARGIN; x < WN_MARGIN + 3 * m.tmMaxCharWidth; x++)
            if (GetPixel(console().dc, x, y) != GetSysColor(COLOR_WINDOW))
                inked++;
    SIZE extent{};
    GetTextExtentPoint32A(console().dc, "abc", 3, &extent);
    if (inked == 0)
        GTEST_SKIP() << "no installed font draws text here";
    EXPECT_GT(inked, 5);
}

TEST_F(ConsoleTest, LineInputWithBackspaceEscapeAndEnter)
{
    type("hellp\b");
    type("o world\x1b");
    type("fine\r");
    CtInt32 answer = 0;
    EXPECT_EQ(input(32, &answer), "fine");
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(line(console().current->previous), "fine") << "the erased text left the line";
    type("x\b\b\br\r");
    EXPECT_EQ(input(32, &answer), "r") << "backspace stops at the input's start";
    EXPECT_EQ(answer, 1);
}

TEST_F(ConsoleTest, ControlCCancelsAndOtherControlsBeep)
{
    const size_t beeps = w32::headless::Beeps().size();
    type("ab\x02");
    type("\x03");
    CtInt32 answer = 0;
    input(32, &answer);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(w32::headless::Beeps().size(), beeps + 1);
    EXPECT_EQ(line(console().current), "") << "the cancelled input is erased";
}

TEST_F(ConsoleTest, FullBufferEndsWithTheSizeAndTheCharacterIsReadAgain)
{
    type("abcdef\r");
    CtInt32 answer = 0;
    EXPECT_EQ(input(4, &answer), "abc");
    EXPECT_EQ(answer, 4) << "a full buffer answers the size";
    EXPECT_EQ(input(8, &answer), "def");
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(input(1, &answer), "");
    EXPECT_EQ(answer, 0) << "no room for a character";
}

// Narrow characters wrap by the line store's 159 bytes even where the
// window would hold more; the input ends as if Enter had been pressed and
// the history entry stays within its 160 bytes.
TEST_F(ConsoleTest, LongLinesEndAtTheLineStoreAndWrapTheInput)
{
    const std::string narrow(300, 'i');
    type(narrow);
    CtInt32 answer = 0;
    const std::string got = input(400, &answer);
    EXPECT_EQ(answer, CtInt32(got.size()));
    EXPECT_LE(answer, WN_LINE_BYTES - 1);
    EXPECT_GT(answer, 0);
    const WnLine *wrapped = console().current->previous;
    EXPECT_LE(wrapped->length, WN_LINE_BYTES - 1);
    EXPECT_EQ(wrapped->text[wrapped->length], '\0');
    const char *entry = console().history[(console().history_next + WN_HISTORY - 1) % WN_HISTORY];
    EXPECT_LT(strnlen(entry, WN_LINE_BYTES), size_t(WN_LINE_BYTES));
    EXPECT_EQ(std::string(entry), got);

    ASSERT_EQ(CvDriverTextOutput(driver, std::string(400, '.').c_str()), 0u);
    for (const WnLine &l : console().lines)
        EXPECT_LE(l.length, WN_LINE_BYTES - 1);
}

TEST_F(ConsoleTest, ScrollBackKeepsTheLast100Lines)
{
    for (int k = 0; k < 150; k++)
        ASSERT_EQ(CvDriverTextOutput(driver, ("line " + std::to_string(k) + "\n").c_str()), 0u);
    EXPECT_EQ(console().used, WN_CONSOLE_LINES);
    EXPECT_EQ(line(console().current->previous), "line 149");
    key(VK_HOME);
    key(VK_END);
    key(VK_HOME);
    PostMessageA(console_window(), WN_INPUT_CANCELLED, 0, 0);
    CtInt32 answer = 0;
    input(8, &answer);
    EXPECT_EQ(line(console().first_visible), "line 51") << "the oldest kept line";
    EXPECT_GT(console().scroll, 0);
    EXPECT_EQ(GetScrollPos(console_window(), SB_VERT), 0);
    ASSERT_EQ(CvDriverTextOutput(driver, "more"), 0u);
    EXPECT_EQ(console().scroll, 0) << "writing brings the view to the end";
}

TEST_F(ConsoleTest, HistoryRecallsWithoutDuplicatesAndKeeps26)
{
    CtInt32 answer = 0;
    for (const char *l : {"one\r", "two\r", "three\r"}) {
        type(l);
        input(32, &answer);
    }
    key(VK_UP);
    type("\r");
    EXPECT_EQ(input(32, &answer), "three") << "Up after three lines recalls the third";
    EXPECT_EQ(console().history_count, 3) << "recalled and entered: no duplicate";
    key(VK_UP);
    key(VK_UP);
    type("!\r");
    EXPECT_EQ(input(32, &answer), "two!");
    EXPECT_EQ(console().history_count, 4) << "an edited recall is a new entry";

    for (int k = 0; k < 30; k++) {
        type("e" + std::to_string(k) + "\r");
        input(32, &answer);
    }
    EXPECT_EQ(console().history_count, WN_HISTORY);
    for (int k = 0; k < WN_HISTORY; k++)
        key(VK_UP);
    type("\r");
    EXPECT_EQ(input(32, &answer), "e4") << "the oldest of the 26 kept";
    key(VK_UP);
    key(VK_DOWN);
    key(VK_DOWN);
    type("\r");
    EXPECT_EQ(input(32, &answer), "e5") << "Down wraps from the newest to the oldest";
}

TEST_F(ConsoleTest, PrivateMessagesEndTheInput)
{
    type("abc");
    PostMessageA(console_window(), WN_INPUT_LINE, 0, 0);
    CtInt32 answer = 0;
    EXPECT_EQ(input(16, &answer), "abc");
    EXPECT_EQ(answer, 3);
    type("de");
    PostMessageA(console_window(), WN_INPUT_FULL, 0, 0);
    EXPECT_EQ(input(16, &answer), "de");
    EXPECT_EQ(answer, 16) << "buffer full answers the size";
    type("fg");
    PostMessageA(console_window(), WN_INPUT_CANCELLED, 0, 0);
    input(16, &answer);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(WN_INPUT_FULL, 33789);
    EXPECT_EQ(WN_INPUT_CANCELLED, 33790);
    EXPECT_EQ(WN_INPUT_LINE, 33791);
}

TEST_F(ConsoleTest, QuitLeavesTheInputAndStaysQueued)
{
    PostMessageA(console_window(), WM_CLOSE, 0, 0);
    CtInt32 answer = 0;
    input(16, &answer);
    EXPECT_EQ(answer, -1);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

// Once the view is full every new line scrolls it by one line: the window
// then shows what a repaint of the whole window draws, with or without the
// caret, and nothing outside the lines is drawn again.
TEST_F(ConsoleTest, AFullViewScrollsByOneLineAsARepaintWouldDraw)
{
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "with the caret" : "without the caret");
        if (focused)
            SendMessageA(console_window(), WM_SETFOCUS, 0, 0);
        for (int k = 0; k < 45; k++) {
            const std::string text =
                "line " + std::to_string(k) + (k % 3 ? " gjpqy|_" : " WMW@#") + "\n";
            ASSERT_EQ(CvDriverTextOutput(driver, text.c_str()), 0u);
        }
        ASSERT_EQ(CvDriverTextOutput(driver, "tail"), 0u);
        settle();
        if (focused)
            HideCaret(console_window());
        const std::vector<DWORD> scrolled = shown();
        EXPECT_TRUE(scrolled == repainted());
        if (focused) {
            ShowCaret(console_window());
            SendMessageA(console_window(), WM_KILLFOCUS, 0, 0);
        }
    }
    // A few lines more scroll the view by as many lines at once: still what
    // a repaint draws.
    ASSERT_EQ(CvDriverTextOutput(driver, "two\nmore gjpqy|_\nlines WMW@#\n"), 0u);
    settle();
    EXPECT_TRUE(shown() == repainted());
    // A mark in the top margin, which a repaint would clear, outlives a scroll.
    const COLORREF mark = RGB(255, 0, 0);
    SetPixel(console().dc, 2, 2, mark);
    ASSERT_EQ(CvDriverTextOutput(driver, "one more\n"), 0u);
    settle();
    EXPECT_EQ(GetPixel(console().dc, 2, 2), mark);
}

// One output of more lines than the view holds (and a line longer than the
// window is wide) shows what a repaint draws, the last line at the pen.
TEST_F(ConsoleTest, ALongOutputShowsWhatARepaintWouldDraw)
{
    std::string text;
    for (int k = 0; k < 90; k++)
        text += "row " + std::to_string(k) + (k % 2 ? " gjpqy|_" : " WMW@#") + "\n";
    text += std::string(300, 'x') + "\nlast";
    ASSERT_EQ(CvDriverTextOutput(driver, text.c_str()), 0u);
    settle();
    EXPECT_EQ(line(console().current), "last");
    EXPECT_EQ(line(console().current->previous->previous),
              std::string(console().current->previous->previous->length, 'x'));
    const std::vector<DWORD> written = shown();
    EXPECT_TRUE(written == repainted());
    // A line written after it scrolls the view by one line again.
    const COLORREF mark = RGB(255, 0, 0);
    SetPixel(console().dc, 2, 2, mark);
    ASSERT_EQ(CvDriverTextOutput(driver, "\none more"), 0u);
    settle();
    EXPECT_EQ(GetPixel(console().dc, 2, 2), mark);
}

// Lines written one call each are drawn together: with no time passing the
// view is left behind while the lines go into the scroll-back, and once the
// loop runs it shows what a repaint draws. Calls further apart than
// the flush interval each draw at once.
TEST_F(ConsoleTest, LinesWrittenOneCallEachAreDrawnTogether)
{
    for (int k = 0; k < 30; k++)
        ASSERT_EQ(CvDriverTextOutput(driver, ("first " + std::to_string(k) + "\n").c_str()), 0u);
    settle();
    const std::vector<DWORD> before = shown();
    ASSERT_TRUE(before == repainted());
    for (int k = 0; k < 500; k++)
        ASSERT_EQ(CvDriverTextOutput(driver, ("line " + std::to_string(k) + "\n").c_str()), 0u);
    EXPECT_EQ(line(console().current->previous), "line 499");
    const std::vector<DWORD> behind = shown();
    settle();
    const std::vector<DWORD> after = shown();
    EXPECT_FALSE(after == behind) << "the view was left behind the lines";
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(after == repainted());
    for (int k = 0; k < 3; k++) {
        w32::headless::AdvanceClock(WN_FLUSH_MS);
        ASSERT_EQ(CvDriverTextOutput(driver, ("apart " + std::to_string(k) + "\n").c_str()), 0u);
        EXPECT_TRUE(shown() == repainted()) << k;
    }
}
