// The main window driven headless through the filter's Start selector: a
// host window owns it, and a list of steps plays the user. Each step runs
// when the window's message loop has nothing left to do; after the last one
// the loop ends on its own (no user left) unless a step ended it.
#pragma once

#include "../start_fixture.h"

#include "win32/win32.h"

#include <functional>
#include <vector>

class MainWindowTest : public StartFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A run of Start on an image of the size, with the steps as the user.
    std::int16_t RunStart(std::int16_t width, std::int16_t height,
                          std::vector<std::function<void()>> steps);

    // The main dialog, one of its controls, and a control's rectangle in
    // the dialog's client coordinates.
    static HWND Dialog();
    static HWND Item(int id);
    static RECT ItemRect(int id);
    static RECT WindowRectOf(HWND window);
    // A click on the control with the focus on it, as a user's click.
    static void Click(int id);

    HWND host = nullptr;
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};
