// The main window run headless through Start with its window object at hand:
// each test gives the steps a user takes, as calls on the window object and
// the dialog, and the run ends by itself after the last one.
#pragma once

#include "../window/main_window_fixture.h"

#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "support/test_paths.h"
#include "win32/win_headless.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class HandlerTest : public MainWindowTest {
protected:
    // Each test starts from an empty Windows folder: no stored workspace,
    // no custom paths file.
    void SetUp() override {
        const std::string folder = cvtest::test_tmp_dir() + "/handler-config";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        MainWindowTest::SetUp();
    }
    static VKestrelWindow_Win& Window() { return *gWindowObject; }
    static VKestrelView& View() { return *gMainView; }
    static std::string TextOf(HWND window, int id) {
        char text[256] = {};
        GetDlgItemTextA(window, id, text, sizeof text);
        return text;
    }
    static std::string LastAlert() {
        const auto& boxes = w32::headless::MessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    static std::size_t Beeps() { return w32::headless::Beeps().size(); }
    static int ComboCount(int id) {
        return static_cast<int>(SendDlgItemMessageA(gMainDialog, id, CB_GETCOUNT, 0, 0));
    }
    static std::string Entry(int id, int index) {
        char text[256] = {};
        SendDlgItemMessageA(gMainDialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void Choose(int combo, int index) {
        SendDlgItemMessageA(gMainDialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    // Runs the steps on a 300 x 200 image; the run itself is not checked.
    // Each run is a new opening of the window with a new parameter block.
    void Run(std::vector<std::function<void()>> steps) {
        if (record.parameters) GlobalFree(record.parameters);
        record.parameters = nullptr;
        RunStart(300, 200, std::move(steps));
    }
};
