// A module's resources: strings, menus, accelerators, typed data; and the
// scripted message boxes.
#include "user_test_support.h"

#include <cstring>

namespace {

using namespace user_test;
namespace hl = w32::headless;

using Resources = UserTest;

// A size of 5 leaves room for four characters and the terminator, so "Quintara" is cut to "Quin"
// and the result is 4: the count leaves out the terminator.
TEST_F(Resources, LoadStringCutsToTheBufferAndTerminates) {
    char buffer[5];
    // Filling with 'x' means the terminator found below must have been written by the call, not
    // left over in the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(TestModule(), 1, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Quin");
    char whole[80];
    EXPECT_EQ(LoadStringA(TestModule(), 1, whole, 80), 8);
    EXPECT_STREQ(whole, "Quintara");
    // A missing string gives 0 and also empties the buffer, which still held "Quintara" from the
    // call before.
    EXPECT_EQ(LoadStringA(TestModule(), 999, whole, 80), 0);
    EXPECT_STREQ(whole, "");
    EXPECT_EQ(LoadStringA(nullptr, 1, whole, 80), 0);
}

TEST_F(Resources, ModulesAreFoundByName) {
    const HINSTANCE test = TestModule(); // registered on first use, so asked first
    // The upper-case lookup here and the lower-case registration below both hit the one module, so
    // names match without regard to case.
    EXPECT_EQ(GetModuleHandleA("USERTEST"), test);
    EXPECT_EQ(W32RegisterModule("usertest", nullptr), nullptr); // one module per name
    // A module may be registered with no resources at all; a string lookup in it then finds
    // nothing.
    HINSTANCE other = W32RegisterModule("other", nullptr);
    ASSERT_NE(other, nullptr);
    char buffer[8];
    EXPECT_EQ(LoadStringA(other, 1, buffer, 8), 0);
    EXPECT_TRUE(W32UnregisterModule(other));
    EXPECT_EQ(GetModuleHandleA("other"), nullptr);
}

TEST_F(Resources, MenusReadByPosition) {
    HMENU menu = LoadMenuA(TestModule(), MAKEINTRESOURCEA(102));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    char text[257];
    EXPECT_EQ(GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION), 3);
    EXPECT_STREQ(text, "1.0");
    // The number 1 means two different items: by position it is the separator, whose text is
    // empty, and by command it is the item "0.5".
    EXPECT_EQ(GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION), 0); // the separator
    EXPECT_EQ(GetMenuStringA(menu, 1, text, sizeof text, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "0.5");
    EXPECT_EQ(GetMenuItemID(menu, 2), 2u);
    EXPECT_TRUE(DestroyMenu(menu));
    // The first call ended the handle's life, so a second destroy must report failure.
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(LoadMenuA(TestModule(), "#103"), nullptr);
}

// Records the command of an accelerator and the order of events.
std::vector<std::string> *g_events = nullptr;

LRESULT CommandProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The vector belongs to the running test; while the pointer is null, commands pass unrecorded.
    if (message == WM_COMMAND && g_events)
        g_events->push_back("command " + std::to_string(LOWORD(wParam)) + " code " + std::to_string(HIWORD(wParam)));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(Resources, AnAcceleratorDeliversItsCommandBeforeTranslateReturns) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CommandProc;
    wc.hInstance = TestModule();
    wc.lpszClassName = "Commands";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Commands", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, TestModule(),
                             nullptr);
    HACCEL accel = LoadAcceleratorsA(TestModule(), MAKEINTRESOURCEA(176));
    ASSERT_NE(accel, nullptr);
    std::vector<std::string> events;
    g_events = &events;

    // The key 'V' with Shift becomes the character 'V', which the table maps.
    hl::SetKeyDown(VK_SHIFT, true);
    PostMessageA(w, WM_KEYDOWN, 'V', 1);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The entry is for a character, so the key-down itself must not match; TranslateMessage then
    // queues the WM_CHAR that does.
    EXPECT_EQ(TranslateAcceleratorA(w, accel, &msg), 0);
    TranslateMessage(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, UINT(WM_CHAR));
    int translated = TranslateAcceleratorA(w, accel, &msg);
    // Pushed after the call, this entry shows the order: a command that was only posted would not
    // stand before it.
    events.push_back("returned");
    EXPECT_NE(translated, 0);
    // The high word is 1 for a command from an accelerator; a menu choice would have 0.
    EXPECT_EQ(events, (std::vector<std::string>{"command 40001 code 1", "returned"}));
    hl::SetKeyDown(VK_SHIFT, false);

    // A virtual-key entry needs exactly its modifiers.
    events.clear();
    // This message is built by hand and never queued; the table entry's modifiers are tested
    // against the key state set around each call.
    MSG key{w, WM_KEYDOWN, 'S', 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(w, accel, &key), 0);
    hl::SetKeyDown(VK_CONTROL, true);
    EXPECT_NE(TranslateAcceleratorA(w, accel, &key), 0);
    hl::SetKeyDown(VK_SHIFT, true);
    // Ctrl+Shift+S is refused just as plain S was: an extra modifier counts against the match as
    // much as a missing one. Only the Ctrl+S call leaves an event.
    EXPECT_EQ(TranslateAcceleratorA(w, accel, &key), 0);
    hl::SetKeyDown(VK_SHIFT, false);
    hl::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(events, (std::vector<std::string>{"command 40002 code 1"}));

    // The vector is a local of this test, so the pointer is cleared before it goes out of scope
    // and before the window's last messages.
    g_events = nullptr;
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    DestroyWindow(w);
}

TEST_F(Resources, TypedDataAndTemplatesAreFoundByNameOrNumber) {
    // The type name is four characters long, with its trailing space.
    HRSRC found = FindResourceA(TestModule(), MAKEINTRESOURCEA(5), "STR ");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(TestModule(), found), 3u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(TestModule(), found)), "abc", 3), 0);
    EXPECT_EQ(FindResourceA(TestModule(), "#6", "STR "), nullptr);
    HRSRC dialog = FindResourceA(TestModule(), "#300", RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // Dialog data is read in place as a W32DialogTemplate, so the resource must hold that
    // structure.
    auto *t = static_cast<const W32DialogTemplate *>(LockResource(LoadResource(TestModule(), dialog)));
    EXPECT_STREQ(t->caption, "Controls");
}

TEST_F(Resources, MessageBoxesAnswerFromTheScriptAndAreRecorded) {
    // One answer is scripted for three boxes: the first uses it up, and the other two fall back to
    // their default buttons.
    hl::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "Replace it?", "Emberline", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL), IDNO);
    // Unscripted: the default button, marked as such.
    EXPECT_EQ(MessageBoxA(nullptr, "Stop", nullptr, MB_TASKMODAL | MB_ICONHAND), IDOK);
    // The third button of Yes, No, Cancel is the default here, hence IDCANCEL.
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", "x", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    const auto &boxes = hl::MessageBoxes();
    // The size is asserted because the lines below index into the list.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Replace it?");
    EXPECT_EQ(boxes[0].caption, "Emberline");
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_FALSE(boxes[1].scripted);
    // The second box was given a null caption, which is recorded as the title "Error".
    EXPECT_EQ(boxes[1].caption, "Error");
}

} // namespace
