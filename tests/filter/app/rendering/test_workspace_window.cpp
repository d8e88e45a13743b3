// The workspace and the live window: what one run stores the next run
// shows, the lights' stored order, a reset to the defaults, and the
// renderer combo box.
#include "headless_run_fixture.h"
#include "app/host/FilterEntry.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/VCLight.h"
#include "host/filter_host.h"
#include "support/test_paths.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace hl = w32::headless;

// Drives the whole filter through its entry point with scripted window steps, and checks what the
// user would see. Each run hands a small image to the host and queues the steps. Probes inside the
// script read the live window and view through the globals and copy the values into locals, which
// are checked once the run has returned. The first test needs its three runs in order, since each
// one starts from what the run before it stored.
enum Control {
    kTabs = 1000,
    kOk = 1017,
    kCancel = 1018,
    kShowPath = 1027,
    kShowGrid = 1031,
    kTextEdit = 1041,
    kSurfaceCombo = 1082,
    kRendererCombo = 1097,
    kRendererOptions = 1098,
};

class WorkspaceWindow : public HeadlessRunTest {
protected:
    host::RunOutcome Run(std::vector<hl::Step> steps) {
        host::Image photo(48, 36, 3);
        host::FilterHost host(std::move(photo), false);
        // The script is queued before the host starts, because the entry point is entered on the
        // next line and the steps have to be waiting for its window.
        hl::ScriptModeless("KESTREL", std::move(steps), {hl::Click(kCancel)});
        return host.Run(&ENTRYPOINT);
    }
    static VKestrelSceneManager& Scene() { return *gMainView->GetKestrelScene(); }
    // The x of each light, first to last.
    static std::vector<float> LightXs() {
        std::vector<float> xs;
        // Light numbers start at 1, so the loop includes the count itself; with no lights the
        // result is empty.
        for (std::uint32_t i = 1; i <= Scene().GetLightCount(); ++i) {
            KVector3D at;
            Scene().GetLight(i)->GetTranslation(at);
            xs.push_back(at.x);
        }
        return xs;
    }
};

// Each store and reload turns the order of the lights round. Lights stored as 1, 2, 3 show as 3,
// 2, 1 in the second run, and storing those unchanged makes the third run show 1, 2, 3 again.
TEST_F(WorkspaceWindow, WhatOneRunStoresTheNextShowsAndLightsComeBackReversedOnce) {
    ASSERT_TRUE(Run({hl::SetText(kTextEdit, "Abc"), hl::Select(kTabs, 2),
                     hl::Select(kSurfaceCombo, 4), hl::Call([](HWND) {
                         // The lights already in the scene go first, so that the three added here
                         // are the whole list and their x values tell them apart.
                         Scene().DeleteAllLights();
                         for (float x : {1.0f, 2.0f, 3.0f})
                             Scene().AddLight(gMainView)->Translate(KVector3D(x, 0, 0));
                     }),
                     hl::Click(kOk)})
                    .applied);
    std::string text;
    // Starts at a value the test does not expect, so a probe that never ran fails the check.
    int surface = -1;
    std::vector<float> once, twice;
    Run({hl::Call([&](HWND d) {
             char buffer[64] = {};
             GetDlgItemTextA(d, kTextEdit, buffer, sizeof buffer);
             text = buffer;
             surface = gWindowObject->GetSurfaceSelection();
             once = LightXs();
         }),
         hl::Click(kOk)});
    // This run only looks, so it leaves with Cancel.
    Run({hl::Call([&](HWND) { twice = LightXs(); }), hl::Click(kCancel)});
    EXPECT_EQ(text, "Abc");
    EXPECT_EQ(surface, 4);
    EXPECT_EQ(once, (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(twice, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(WorkspaceWindow, AResetBringsBackTheDefaults) {
    std::vector<float> values;
    std::string text;
    bool pathShown = false, gridShown = false;
    int surface = -1;
    // Text, surface, slide and depth are first moved off the expected defaults, so a reset that
    // did nothing would fail: slide is 10 here against 50, depth 30 against 4.
    Run({hl::SetText(kTextEdit, "Other"), hl::Select(kTabs, 2), hl::Select(kSurfaceCombo, 2),
         hl::Call([](HWND) {
             gMainView->SetSlide(10.0f, true, true);
             gMainView->SetDepth(30.0f, true, true);
         }),
         hl::Click(kShowPath), hl::Click(kShowGrid), hl::Call([&](HWND d) {
             gWindowObject->ResetToDefaults();
             VKestrelView& v = *gMainView;
             // The order here must match the expected list below: slide 50, three angles of 0,
             // width and height 10, spacing 0, depth 4.
             values = {v.GetSlide(), v.GetRevolve(), v.GetRotate(),  v.GetTilt(),
                       v.GetWidth(), v.GetHeight(),  v.GetSpacing(), v.GetDepth()};
             char buffer[64] = {};
             GetDlgItemTextA(d, kTextEdit, buffer, sizeof buffer);
             text = buffer;
             pathShown = IsDlgButtonChecked(d, kShowPath) == BST_CHECKED;
             // The check box and the scene's own floor flag must agree; either one alone does not
             // count.
             gridShown = IsDlgButtonChecked(d, kShowGrid) == BST_CHECKED && Scene().GetShowFloor();
             surface = gWindowObject->GetSurfaceSelection();
         }),
         hl::Click(kCancel)});
    EXPECT_EQ(values, (std::vector<float>{50, 0, 0, 0, 10, 10, 0, 4}));
    EXPECT_EQ(text, "Quintara 3D");
    EXPECT_TRUE(pathShown);
    EXPECT_TRUE(gridShown);
    EXPECT_EQ(surface, 0);
}

TEST_F(WorkspaceWindow, TheOwnRendererIsChosenAndOptionsFollowsItsConfiguration) {
    std::string chosen;
    // Both flags start opposite to what is expected, so a skipped probe cannot pass.
    bool optionsForOwn = false, optionsForWireFrame = true;
    Run({hl::Select(kTabs, 3), hl::Call([&](HWND d) {
             // The inner message gives the selected index and the outer one copies that entry's
             // text. CB_GETLBTEXT takes no buffer size, so the array must hold the longest entry.
             char name[64] = {};
             SendDlgItemMessageA(
                 d, kRendererCombo, CB_GETLBTEXT,
                 static_cast<WPARAM>(SendDlgItemMessageA(d, kRendererCombo, CB_GETCURSEL, 0, 0)),
                 reinterpret_cast<LPARAM>(name));
             chosen = name;
             optionsForOwn = IsWindowEnabled(GetDlgItem(d, kRendererOptions));
         }),
         hl::Choose(kRendererCombo, "WireFrame"), hl::Call([&](HWND d) {
             optionsForWireFrame = IsWindowEnabled(GetDlgItem(d, kRendererOptions));
         }),
         hl::Click(kCancel)});
    EXPECT_EQ(chosen, "Corvane Brisa for Emberline");
    EXPECT_TRUE(optionsForOwn);
    EXPECT_FALSE(optionsForWireFrame);
}

} // namespace
