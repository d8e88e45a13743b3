/*
 * Runs the Start selector with a scripted user in place of a real one. RunStart stores the steps,
 * and the idle hook set in SetUp plays one whenever the message loop runs dry, answering false
 * once they are used up. TearDown expects the window's globals to be null again.
 */
#include "main_window_fixture.h"

#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "win32/win_headless.h"

void MainWindowTest::SetUp() {
    StartFixture::SetUp();
    showWindow = true;
    host = CreateWindowExA(0, WC_STATICA, "Host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                           nullptr, nullptr, nullptr);
    platform.hwnd = reinterpret_cast<intptr_t>(host);
    // next_ moves on before the step runs, so a step that opens a nested message loop is followed
    // by the next one, not by itself.
    w32::headless::SetIdleHook([this] {
        if (next_ >= steps_.size()) return false;
        steps_[next_++]();
        return true;
    });
}

void MainWindowTest::TearDown() {
    w32::headless::SetIdleHook(nullptr);
    EXPECT_EQ(gWindowObject, nullptr);
    EXPECT_EQ(gMainDialog, nullptr);
    // The host goes before the count, so a window still alive is one left by the code under test.
    if (host) DestroyWindow(host);
    EXPECT_EQ(w32::headless::LiveWindows(), 0u) << "the main window left windows behind";
    StartFixture::TearDown();
}

std::int16_t MainWindowTest::RunStart(std::int16_t width, std::int16_t height,
                                      std::vector<std::function<void()>> steps) {
    MakeRecord(width, height);
    steps_ = std::move(steps);
    next_ = 0;
    return Select(kFilterSelectorStart);
}

HWND MainWindowTest::Dialog() {
    return gMainDialog;
}

HWND MainWindowTest::Item(int id) {
    return GetDlgItem(gMainDialog, id);
}

RECT MainWindowTest::ItemRect(int id) {
    RECT rect = WindowRectOf(Item(id));
    MapWindowPoints(nullptr, gMainDialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT MainWindowTest::WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

void MainWindowTest::Click(int id) {
    w32::headless::PostClick(Item(id));
}
