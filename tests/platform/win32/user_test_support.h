// Fixture and resources shared by the tests of the headless window system.
#pragma once

#include "win32/win32.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace user_test {

// Every test starts from a clean window system and must leave nothing
// behind: windows, menus and accelerator tables it made are freed.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override { w32::headless::Reset(); }
    void TearDown() override {
        EXPECT_EQ(w32::headless::LiveWindows(), 0u) << "a window was left alive";
        EXPECT_EQ(w32::headless::LiveMenus(), 0u) << "a menu was left alive";
        EXPECT_EQ(w32::headless::LiveAcceleratorTables(), 0u) << "an accelerator table was left alive";
        w32::headless::Reset();
    }
};

// The test module: its instance handle, registered once.
HINSTANCE TestModule();

// Item ids of the test dialogs.
enum : int {
    kEditId = 100,
    kCheckId = 101,
    kComboId = 102,
    kOtherButtonId = 103,
    kRadio1Id = 104,
    kRadio2Id = 105,
    kUpDownId = 106,
    kListId = 107,
    kTabId = 108,
    kDropListId = 109,
};

// A top-level window of a plain class whose procedure records messages.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
HWND MakeRecordingWindow(std::vector<Recorded> *log, DWORD style = WS_OVERLAPPEDWINDOW);
HWND MakeChild(HWND parent, const char *className, DWORD style, int id, const char *text = "");

} // namespace user_test
