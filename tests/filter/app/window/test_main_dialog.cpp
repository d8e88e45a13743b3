// The main dialog's controls at work, headless: the tabs, the panels, the
// 3D view's mouse input, keys in the text field and the view's broadcasts.
#include "main_window_fixture.h"

#include "filter/framework/BoxContent.h"

#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/DDisplayGroup.h"
#include "framework/FailureCodes.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_headless.h"

#include <string>

namespace {

namespace headless = w32::headless;

void Press(int id) {
    HWND button = GetDlgItem(gMainDialog, id);
    SetFocus(button);
    PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

bool Checked(int id) {
    return IsDlgButtonChecked(gMainDialog, id) == BST_CHECKED;
}

bool Visible(int id) {
    return IsWindowVisible(GetDlgItem(gMainDialog, id)) != FALSE;
}

LRESULT ThrowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) throw kFailNil;
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST_F(MainWindowTest, TabsShowTheirControlsAndLeavingPathsSelectsTheLightTool) {
    struct Seen {
        bool textShown, surfaceShown, pathShown, pathToolShown;
    };
    Seen onText{}, onPath{}, onSurface{};
    bool selectChecked = false, pathToolChecked = true;
    RunStart(120, 80,
             {
                 [&] {
                     onText = {Visible(ctl::kTextEdit), Visible(ctl::kSurfaceCombo),
                               Visible(ctl::kPathCombo), Visible(ctl::kPathToolDragPoint)};
                     headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 1);
                 },
                 [&] {
                     onPath = {Visible(ctl::kTextEdit), Visible(ctl::kSurfaceCombo),
                               Visible(ctl::kPathCombo), Visible(ctl::kPathToolDragPoint)};
                     CheckDlgButton(gMainDialog, ctl::kToolLightMove, BST_UNCHECKED);
                     CheckDlgButton(gMainDialog, ctl::kPathToolDraw, BST_CHECKED);
                     headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 2);
                 },
                 [&] {
                     onSurface = {Visible(ctl::kTextEdit), Visible(ctl::kSurfaceCombo),
                                  Visible(ctl::kPathCombo), Visible(ctl::kPathToolDragPoint)};
                     selectChecked = Checked(ctl::kToolLightMove);
                     pathToolChecked = Checked(ctl::kPathToolDraw);
                     Press(ctl::kCancel);
                 },
             });
    EXPECT_TRUE(onText.textShown);
    EXPECT_FALSE(onText.surfaceShown);
    EXPECT_FALSE(onText.pathShown);
    EXPECT_FALSE(onPath.textShown);
    EXPECT_TRUE(onPath.pathShown);
    EXPECT_TRUE(onSurface.surfaceShown);
    EXPECT_FALSE(onSurface.pathShown);
    EXPECT_FALSE(onSurface.pathToolShown);
    EXPECT_TRUE(selectChecked);
    EXPECT_FALSE(pathToolChecked);
}

TEST_F(MainWindowTest, TheNumericPanelOpensOnceAndClosesWithTheWindow) {
    HWND first = nullptr, second = nullptr;
    bool textTabShown = false;
    RunStart(120, 80,
             {
                 [] { Press(ctl::kControls); },
                 [&] {
                     first = gNumericPanel;
                     textTabShown = first && IsWindowVisible(GetDlgItem(first, ctl::kSlide));
                     Press(ctl::kControls);
                 },
                 [&] {
                     second = gNumericPanel;
                     Press(ctl::kCancel);
                 },
             });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(textTabShown);
    EXPECT_EQ(gNumericPanel, nullptr);
}

TEST_F(MainWindowTest, TheHelpWindowStaysWithinItsPictureAndTwoHundredPixels) {
    RECT large{0, 0, 5000, 5000}, small{100, 100, 150, 120};
    bool opened = false;
    RunStart(120, 80,
             {
                 [] { Press(ctl::kHelp); },
                 [&] {
                     opened = gHelpWindow != nullptr && IsWindowVisible(gHelpWindow);
                     if (!gHelpWindow) return;
                     SendMessageA(gHelpWindow, WM_SIZING, WMSZ_BOTTOMRIGHT,
                                  reinterpret_cast<LPARAM>(&large));
                     SendMessageA(gHelpWindow, WM_SIZING, WMSZ_TOPLEFT,
                                  reinterpret_cast<LPARAM>(&small));
                     Press(ctl::kCancel);
                 },
             });
    ASSERT_TRUE(opened);
    EXPECT_EQ(gHelpWindow, nullptr) << "the window object takes the help window with it";
    // The page is 498 x 1875 pixels; the frame adds the same either way.
    EXPECT_EQ(large.left, 0);
    EXPECT_GT(large.right - large.left, 498);
    EXPECT_LT(large.right - large.left, 498 + 40);
    EXPECT_GT(large.bottom - large.top, 1875);
    EXPECT_LT(large.bottom - large.top, 1875 + 60);
    EXPECT_EQ(small.right, 150) << "the left edge is the one dragged";
    EXPECT_EQ(small.right - small.left, 200);
    EXPECT_EQ(small.bottom, 120);
    EXPECT_EQ(small.bottom - small.top, 200);
}

TEST_F(MainWindowTest, ALetterTypedInTheTextFieldGoesIntoTheText) {
    std::string text;
    RunStart(120, 80,
             {
                 [] {
                     HWND edit = GetDlgItem(gMainDialog, ctl::kTextEdit);
                     SetWindowTextA(edit, "Glas");
                     SetFocus(edit);
                     SendMessageA(edit, EM_SETSEL, 4, 4);
                     headless::PostText("s");
                 },
                 [&] {
                     char buffer[64] = {};
                     GetDlgItemTextA(gMainDialog, ctl::kTextEdit, buffer, sizeof buffer);
                     text = buffer;
                     Press(ctl::kCancel);
                 },
             });
    EXPECT_EQ(text, "Glass");
}

TEST_F(MainWindowTest, PressesInTheViewAreTrackedUntilTheButtonIsUp) {
    std::uint8_t afterDown = 0, afterUp = 1;
    bool dialogEnabledAfterDoubleClick = false;
    RunStart(120, 80,
             {
                 [] {
                     HWND view = gMainView->GetWindow();
                     PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
                 },
                 [&] {
                     afterDown = gViewCapturing;
                     HWND view = gMainView->GetWindow();
                     PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 22));
                     PostMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(40, 24));
                 },
                 [&] {
                     afterUp = gViewCapturing;
                     PostMessageA(gMainView->GetWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                                  MAKELPARAM(30, 20));
                 },
                 [&] {
                     dialogEnabledAfterDoubleClick =
                         IsWindowEnabled(gMainDialog) && gViewCapturing == 0;
                     Press(ctl::kCancel);
                 },
             });
    EXPECT_EQ(afterDown, 1);
    EXPECT_EQ(afterUp, 0);
    EXPECT_TRUE(dialogEnabledAfterDoubleClick);
}

TEST_F(MainWindowTest, ResetToolBroadcastsCheckTheirButtons) {
    bool lightMove = false, lightAdd = true, dragPoint = false, othersClear = false;
    RunStart(120, 80,
             {
                 [&] {
                     CheckDlgButton(gMainDialog, ctl::kToolLightMove, BST_UNCHECKED);
                     CheckDlgButton(gMainDialog, ctl::kToolLightAdd, BST_CHECKED);
                     gMainView->BroadcastMessage(VKestrelSceneManager::kMessageResetTools, nullptr);
                     lightMove = Checked(ctl::kToolLightMove);
                     lightAdd = Checked(ctl::kToolLightAdd);
                     gMainView->BroadcastMessage(FourCharCode("rstA"), nullptr);
                     dragPoint = Checked(ctl::kPathToolDragPoint);
                     othersClear = !Checked(ctl::kToolLightMove) && !Checked(ctl::kPathToolDraw);
                     Press(ctl::kCancel);
                 },
             });
    EXPECT_TRUE(lightMove);
    EXPECT_FALSE(lightAdd);
    EXPECT_TRUE(dragPoint);
    EXPECT_TRUE(othersClear);
}

// A handler that throws while the loop dispatches: the host window comes
// back and nothing of the window is left.
TEST_F(MainWindowTest, AnExceptionFromAHandlerEndsStartWithItsFailure) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ThrowingProc;
    wc.lpszClassName = "ThrowingControl";
    RegisterClassExA(&wc);
    const std::int16_t result =
        RunStart(120, 80, {[] {
                     HWND child = CreateWindowExA(0, "ThrowingControl", "", WS_CHILD, 0, 0, 5, 5,
                                                  gMainDialog, nullptr, nullptr, nullptr);
                     PostMessageA(child, WM_USER, 0, 0);
                 }});
    EXPECT_EQ(result, kResultException);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Tooltips().empty());
    UnregisterClassA("ThrowingControl", nullptr);
}

TEST_F(MainWindowTest, DoubleClickingAToolOpensTheNumericPanelOnItsTab) {
    bool textTab = false, cameraTab = false, slideHiddenOnCamera = false;
    RunStart(
        120, 80,
        {
            [] {
                PostMessageA(
                    gMainDialog, WM_COMMAND, MAKEWPARAM(ctl::kToolTextDepth, BN_DOUBLECLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(gMainDialog, ctl::kToolTextDepth)));
            },
            [&] {
                textTab = gNumericPanel && IsWindowVisible(GetDlgItem(gNumericPanel, ctl::kDepth));
                PostMessageA(
                    gMainDialog, WM_COMMAND, MAKEWPARAM(ctl::kToolCameraOrbit, BN_DOUBLECLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(gMainDialog, ctl::kToolCameraOrbit)));
            },
            [&] {
                cameraTab =
                    gNumericPanel && IsWindowVisible(GetDlgItem(gNumericPanel, ctl::kOrbitX));
                slideHiddenOnCamera =
                    gNumericPanel && !IsWindowVisible(GetDlgItem(gNumericPanel, ctl::kSlide));
                Press(ctl::kCancel);
            },
        });
    EXPECT_TRUE(textTab);
    EXPECT_TRUE(cameraTab);
    EXPECT_TRUE(slideHiddenOnCamera);
}

// Without a path the text cannot be placed: the other tabs send the user to
// the Path tab, and OK renders nothing.
TEST_F(MainWindowTest, WithoutAPathTheWindowAsksForOne) {
    int tabAfterText = -1;
    bool aliveAfterOk = false;
    const std::int16_t result =
        RunStart(120, 80,
                 {
                     [] {
                         DDisplayGroup imported;
                         imported.Add(BoxContent(TQ3Point3D{0.0f, 0.0f, 0.0f}, 1.0f));
                         gMainView->ReplaceTextModel(imported);
                         headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 3);
                     },
                     [&] {
                         tabAfterText = static_cast<int>(SendMessageA(
                             GetDlgItem(gMainDialog, ctl::kMainTabs), TCM_GETCURSEL, 0, 0));
                         SetDlgItemTextA(gMainDialog, ctl::kTextEdit, "Hello");
                         Press(ctl::kOk);
                     },
                     [&] {
                         aliveAfterOk = IsWindow(gMainDialog) && gWindowObject != nullptr;
                         Press(ctl::kCancel);
                     },
                 });
    EXPECT_EQ(tabAfterText, 1);
    EXPECT_TRUE(aliveAfterOk);
    EXPECT_EQ(result, kResultReported);
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "You must create a new path before you can perform this task.");
        EXPECT_EQ(box.owner, nullptr);
    }
}

TEST_F(MainWindowTest, TheHelpPageScrollsByLinesAndPagesWithinItsLength) {
    int afterPage = -1, afterLine = -1, atEnd = -1, page = 0, range = 0;
    RunStart(120, 80,
             {
                 [] { Press(ctl::kHelp); },
                 [&] {
                     HWND help = gHelpWindow;
                     if (!help) return;
                     SendMessageA(help, WM_VSCROLL, SB_PAGEDOWN, 0);
                     afterPage = GetScrollPos(help, SB_VERT);
                     SendMessageA(help, WM_KEYDOWN, VK_DOWN, 0);
                     afterLine = GetScrollPos(help, SB_VERT);
                     SendMessageA(help, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30000), 0);
                     atEnd = GetScrollPos(help, SB_VERT);
                     SCROLLINFO info{};
                     info.cbSize = sizeof info;
                     info.fMask = SIF_ALL;
                     GetScrollInfo(help, SB_VERT, &info);
                     page = static_cast<int>(info.nPage);
                     range = info.nMax;
                     Press(ctl::kCancel);
                 },
             });
    EXPECT_EQ(afterPage, 50);
    EXPECT_EQ(afterLine, 55);
    EXPECT_EQ(range, 1875) << "the page's height";
    EXPECT_GT(page, 0);
    EXPECT_EQ(atEnd, range - page);
}

// A colour picked for a swatch button that lost its bitmap: the failure
// ends Start with -1 and gives the host its window back.
TEST_F(MainWindowTest, ASwatchWithoutItsBitmapEndsStartWithAFailure) {
    const std::int16_t result = RunStart(120, 80, {[] {
                                             HWND faces = GetDlgItem(gMainDialog, ctl::kFacesColor);
                                             if (auto* old = reinterpret_cast<HGDIOBJ>(SendMessageA(
                                                     faces, BM_SETIMAGE, IMAGE_BITMAP, 0)))
                                                 DeleteObject(old);
                                             headless::AnswerChooseColor(RGB(10, 20, 30));
                                             Press(ctl::kFacesColor);
                                         }});
    EXPECT_EQ(result, kResultException);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Tooltips().empty());
    EXPECT_EQ(gWindowObject, nullptr);
}
