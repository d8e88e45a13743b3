// The main dialog's controls at work, headless: the tabs, the panels, the
// 3D view's mouse input, keys in the text field and the view's broadcasts.
#include "main_window_fixture.h"

#include "filter/framework/BoxContent.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/resources/HelpPage.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/DDisplayGroup.h"
#include "framework/FailureCodes.h"
#include "model/pathedit/VCustomPathData.h"
#include "model/paths/VNurbsCurvePath.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_headless.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace headless = w32::headless;

// Posted, not sent, so the handler runs from the window's own message loop after the step has
// returned. The notification goes straight to the dialog without passing through the button, so
// the button's own check state is not toggled as it would be by a real click.
void Press(int id) {
    HWND button = GetDlgItem(gMainDialog, id);
    SetFocus(button);
    PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

bool Checked(int id) {
    return IsDlgButtonChecked(gMainDialog, id) == BST_CHECKED;
}

// IsWindowVisible also asks the parents, so a control inside a hidden panel reads as hidden even
// if its own style says shown.
bool Visible(int id) {
    return IsWindowVisible(GetDlgItem(gMainDialog, id)) != FALSE;
}

// Throws for WM_USER alone. The messages sent during creation take the default route, so the
// window can be created first and made to fail later.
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
    // These start as the opposite of what is expected, so a step that never runs fails the test
    // instead of passing it.
    bool selectChecked = false, pathToolChecked = true;
    RunStart(120, 80,
             {
                 [&] {
                     onText = {Visible(ctl::kTextEdit), Visible(ctl::kSurfaceCombo),
                               Visible(ctl::kPathCombo), Visible(ctl::kPathToolDragPoint)};
                     // The tabs count from 0: the window opens on the text tab, 1 is the Path tab
                     // and 2 the surface tab.
                     headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 1);
                 },
                 [&] {
                     onPath = {Visible(ctl::kTextEdit), Visible(ctl::kSurfaceCombo),
                               Visible(ctl::kPathCombo), Visible(ctl::kPathToolDragPoint)};
                     // CheckDlgButton changes the look of a button without telling the dialog.
                     // This sets up a path tool as pressed with the light tool released, so the
                     // state seen in the next step can only come from leaving the tab.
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
                     // Pressed again while the panel is open. The next step has to find the same
                     // window handle, which shows that the panel was neither closed nor created a
                     // second time.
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
    // Nothing in the steps closes the panel; cancelling the main window has to take it along and
    // clear the global.
    EXPECT_EQ(gNumericPanel, nullptr);
}

// The help picture is 498 x 1875 pixels; the lowest row of it that its
// text inks (drawn as the window shows it), counted from its top.
namespace {
constexpr int kHelpPictureWidth = 498, kHelpPictureHeight = 1875;
// Searches upward from the bottom row, so the first pixel that is not white gives the answer. The
// mask drops the top byte, which carries no colour. A picture without ink gives -1.
int LastInkedHelpRow() {
    std::vector<DWORD> pixels(static_cast<size_t>(kHelpPictureWidth) * kHelpPictureHeight);
    DrawHelpPage(pixels.data(), kHelpPictureWidth, kHelpPictureHeight);
    for (int y = kHelpPictureHeight - 1; y >= 0; --y)
        for (int x = 0; x < kHelpPictureWidth; ++x)
            if ((pixels[static_cast<size_t>(y) * kHelpPictureWidth + x] & 0xFFFFFFu) != 0xFFFFFFu)
                return y;
    return -1;
}
} // namespace

// The window is at most as tall as the help text (not the picture, whose
// white below the text nobody needs to see), Close's bar and the frame.
TEST_F(MainWindowTest, TheHelpWindowStaysWithinItsPictureAndTwoHundredPixels) {
    // One rectangle is far too large and one, 50 x 20, is far too small, to meet both limits of
    // the sizing.
    RECT large{0, 0, 5000, 5000}, small{100, 100, 150, 120};
    bool opened = false;
    RunStart(120, 80,
             {
                 [] { Press(ctl::kHelp); },
                 [&] {
                     opened = gHelpWindow != nullptr && IsWindowVisible(gHelpWindow);
                     // Leaving without a Cancel is fine here: no steps remain, so the loop ends by
                     // itself and the assertion on opened reports the failure.
                     if (!gHelpWindow) return;
                     // WM_SIZING hands over the proposed rectangle and the window corrects it in
                     // place. It is sent so that the corrected values are there when the call
                     // returns.
                     SendMessageA(gHelpWindow, WM_SIZING, WMSZ_BOTTOMRIGHT,
                                  reinterpret_cast<LPARAM>(&large));
                     SendMessageA(gHelpWindow, WM_SIZING, WMSZ_TOPLEFT,
                                  reinterpret_cast<LPARAM>(&small));
                     Press(ctl::kCancel);
                 },
             });
    ASSERT_TRUE(opened);
    EXPECT_EQ(gHelpWindow, nullptr) << "the window object takes the help window with it";
    // The frame adds the same either way.
    const int lastInked = LastInkedHelpRow();
    // The limits below rest on this row, so it is first shown to lie well down the page; a drawing
    // that came out blank would give -1.
    ASSERT_GT(lastInked, 400);
    EXPECT_EQ(large.left, 0);
    // The width is the picture's 498 pixels plus what the frame adds, which must be more than 0
    // and less than 40.
    EXPECT_GT(large.right - large.left, kHelpPictureWidth);
    EXPECT_LT(large.right - large.left, kHelpPictureWidth + 40);
    EXPECT_GT(large.bottom - large.top, lastInked + 20) << "the text's end and Close's bar";
    EXPECT_LT(large.bottom - large.top, lastInked + 140) << "white below the text";
    // A limit that does not depend on where the text was found to end.
    EXPECT_LT(large.bottom - large.top, 1875 + 60);
    // With the top left corner dragged, the right and bottom edges stay put and the others move:
    // left becomes 150 - 200 = -50 and top 120 - 200 = -80.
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
                     // The caret goes behind the fourth letter, so the posted "s" completes
                     // "Glass". The letter matters: "s" is also a tool accelerator, and it must
                     // not be taken as one while the text field has the focus.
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
    // afterUp starts at 1 so that only a real release in the view can bring it to 0.
    std::uint8_t afterDown = 0, afterUp = 1;
    bool dialogEnabledAfterDoubleClick = false;
    RunStart(120, 80,
             {
                 [] {
                     HWND view = gMainView->GetWindow();
                     // A press is posted to the view's own window, not the dialog. The flag is
                     // read in the following step, after the loop has delivered the message.
                     PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
                 },
                 [&] {
                     afterDown = gViewCapturing;
                     HWND view = gMainView->GetWindow();
                     // The move and the release come at other points than the press, so this is a
                     // short drag, not a click in place.
                     PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 22));
                     PostMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(40, 24));
                 },
                 [&] {
                     afterUp = gViewCapturing;
                     // A double click arrives without a press before it. It must leave neither a
                     // capture behind nor a dialog disabled by something modal.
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
                     // The wrong button is made to look pressed first, so the broadcast has
                     // something to correct in both directions.
                     CheckDlgButton(gMainDialog, ctl::kToolLightMove, BST_UNCHECKED);
                     CheckDlgButton(gMainDialog, ctl::kToolLightAdd, BST_CHECKED);
                     gMainView->BroadcastMessage(VKestrelSceneManager::kMessageResetTools, nullptr);
                     // Read in the same step, because the broadcast calls its listeners directly
                     // and the buttons are already changed when it returns.
                     lightMove = Checked(ctl::kToolLightMove);
                     lightAdd = Checked(ctl::kToolLightAdd);
                     // This second message chooses the path tool for dragging points, and the
                     // light tool checked a moment ago has to be released again.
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
    // A window class of the test's own is the means to throw from inside a dispatched message,
    // with no handler of the main window involved.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ThrowingProc;
    wc.lpszClassName = "ThrowingControl";
    RegisterClassExA(&wc);
    const std::int16_t result =
        RunStart(120, 80, {[] {
                     HWND child = CreateWindowExA(0, "ThrowingControl", "", WS_CHILD, 0, 0, 5, 5,
                                                  gMainDialog, nullptr, nullptr, nullptr);
                     // Posted so that the exception rises from the window's message loop. Sent, it
                     // would come out of this step, inside the idle hook. No step presses Cancel,
                     // since the exception itself has to end the run.
                     PostMessageA(child, WM_USER, 0, 0);
                 }});
    EXPECT_EQ(result, kResultException);
    // The host is disabled while the window is up, so finding it enabled shows that the cleanup
    // ran on the way out.
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Tooltips().empty());
    // A class can be unregistered only when no window of it is left, and the child has gone with
    // the dialog by now.
    UnregisterClassA("ThrowingControl", nullptr);
}

TEST_F(MainWindowTest, DoubleClickingAToolOpensTheNumericPanelOnItsTab) {
    bool textTab = false, cameraTab = false, slideHiddenOnCamera = false;
    RunStart(
        120, 80,
        {
            [] {
                // The double click is sent as the notification a button would give its parent, so
                // the tool's button is not itself clicked.
                PostMessageA(
                    gMainDialog, WM_COMMAND, MAKEWPARAM(ctl::kToolTextDepth, BN_DOUBLECLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(gMainDialog, ctl::kToolTextDepth)));
            },
            [&] {
                textTab = gNumericPanel && IsWindowVisible(GetDlgItem(gNumericPanel, ctl::kDepth));
                // The panel is already open now, so this notification has to switch its tab
                // instead of opening it.
                PostMessageA(
                    gMainDialog, WM_COMMAND, MAKEWPARAM(ctl::kToolCameraOrbit, BN_DOUBLECLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(gMainDialog, ctl::kToolCameraOrbit)));
            },
            [&] {
                cameraTab =
                    gNumericPanel && IsWindowVisible(GetDlgItem(gNumericPanel, ctl::kOrbitX));
                // The panel is tested first, because a missing panel would otherwise pass for one
                // with its control hidden. The slide control belongs to the text tab, so it must
                // go when the camera tab comes.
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
                         // An imported model takes the place of the text, which leaves the view
                         // without a path and sets the stage for both refusals.
                         DDisplayGroup imported;
                         imported.Add(BoxContent(TQ3Point3D{0.0f, 0.0f, 0.0f}, 1.0f));
                         gMainView->ReplaceTextModel(imported);
                         headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 3);
                     },
                     [&] {
                         // Tab 3 was asked for, but the window has to send the selection back to
                         // 1, the Path tab.
                         tabAfterText = static_cast<int>(SendMessageA(
                             GetDlgItem(gMainDialog, ctl::kMainTabs), TCM_GETCURSEL, 0, 0));
                         // A text is entered so that an empty field cannot be the reason why OK is
                         // refused.
                         SetDlgItemTextA(gMainDialog, ctl::kTextEdit, "Hello");
                         Press(ctl::kOk);
                     },
                     [&] {
                         // A refused OK must leave the window open for the user to go on; the
                         // Cancel that follows is what ends the run.
                         aliveAfterOk = IsWindow(gMainDialog) && gWindowObject != nullptr;
                         Press(ctl::kCancel);
                     },
                 });
    EXPECT_EQ(tabAfterText, 1);
    EXPECT_TRUE(aliveAfterOk);
    EXPECT_EQ(result, kResultReported);
    const auto& boxes = headless::MessageBoxes();
    // One message for the change of tab and one for OK.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "You must create a new path before you can perform this task.");
        EXPECT_EQ(box.owner, nullptr);
    }
}

// A page a Page key (what shows above Close's bar), a line 5 pixels, and
// the range down to just below the text's last inked row.
TEST_F(MainWindowTest, TheHelpPageScrollsByLinesAndPagesWithinItsLength) {
    int afterPage = -1, afterLine = -1, atEnd = -1, page = 0, range = 0;
    RunStart(120, 80,
             {
                 [] { Press(ctl::kHelp); },
                 [&] {
                     HWND help = gHelpWindow;
                     if (!help) return;
                     // Sent messages are handled at once, so the scroll position can be read after
                     // each of them within one step.
                     SendMessageA(help, WM_VSCROLL, SB_PAGEDOWN, 0);
                     afterPage = GetScrollPos(help, SB_VERT);
                     SendMessageA(help, WM_KEYDOWN, VK_DOWN, 0);
                     afterLine = GetScrollPos(help, SB_VERT);
                     // A position far beyond the end, to test the limit. It travels in the high 16
                     // bits of the parameter, so it has to stay small enough for a signed 16-bit
                     // value.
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
    EXPECT_GT(page, 200);
    // Scrolling starts at 0, so one page down lands exactly on the page size, and the line after
    // it adds 5: with a page of 300, first 300 and then 305.
    EXPECT_EQ(afterPage, page);
    EXPECT_EQ(afterLine, page + 5);
    const int lastInked = LastInkedHelpRow();
    EXPECT_GT(range, lastInked) << "the text's last line is out of reach";
    EXPECT_LE(range, lastInked + 40) << "white below the text is scrolled to";
    // The last position shows the final page: with a range of 1000 and a page of 300 it is 700.
    EXPECT_EQ(atEnd, range - page);
}

// A colour picked for a swatch button that lost its bitmap: the failure
// ends Start with -1 and gives the host its window back.
TEST_F(MainWindowTest, ASwatchWithoutItsBitmapEndsStartWithAFailure) {
    const std::int16_t result = RunStart(120, 80, {[] {
                                             // BM_SETIMAGE returns the bitmap it replaces, and
                                             // deleting that one is then up to the caller.
                                             HWND faces = GetDlgItem(gMainDialog, ctl::kFacesColor);
                                             if (auto* old = reinterpret_cast<HGDIOBJ>(SendMessageA(
                                                     faces, BM_SETIMAGE, IMAGE_BITMAP, 0)))
                                                 DeleteObject(old);
                                             // The colour dialog is modal, so its answer has to be
                                             // waiting before the button is pressed.
                                             headless::AnswerChooseColor(RGB(10, 20, 30));
                                             Press(ctl::kFacesColor);
                                         }});
    // Painting a swatch that has no bitmap throws kFailNil. Here the exception starts in a
    // button's handler and must come out of Start as a result code, with the window taken down.
    EXPECT_EQ(result, kResultException);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Tooltips().empty());
    EXPECT_EQ(gWindowObject, nullptr);
}

namespace {

// The 18 tool buttons, and how a user chooses each tool: a click on its
// button, its menu command or its letter key, with the tool the view then
// holds and the one button that shows pressed (0: tools 4 to 6 have none).
constexpr int kAllToolButtons[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                   1010, 1063, 1064, 1065, 1066, 1067, 1068, 1069, 1070};

// by decides how id is read: as a control id, a WM_COMMAND id or a character. tool is the index
// given to the view's GetToolAt.
struct ToolChoice {
    enum class By { Button, Menu, Key } by;
    int id; // button, command or key
    int tool;
    int pressed;
};

// The numbers follow no common order, so each link is spelled out: tool 7 is button 1002, command
// 40010 and the key L. The rows run in this order in a single window, each starting from the tool
// the row before it left. A row must therefore name a different tool from its neighbour, or it
// would pass without doing anything.
constexpr ToolChoice kToolChoices[] = {
    // Each button by a click, in an order that never repeats the one before.
    {ToolChoice::By::Button, 1002, 7, 1002},
    {ToolChoice::By::Button, 1001, 12, 1001},
    {ToolChoice::By::Button, 1003, 8, 1003},
    {ToolChoice::By::Button, 1004, 11, 1004},
    {ToolChoice::By::Button, 1005, 9, 1005},
    {ToolChoice::By::Button, 1006, 10, 1006},
    {ToolChoice::By::Button, 1007, 1, 1007},
    {ToolChoice::By::Button, 1008, 3, 1008},
    {ToolChoice::By::Button, 1009, 2, 1009},
    {ToolChoice::By::Button, 1010, 0, 1010},
    {ToolChoice::By::Button, 1063, 13, 1063},
    {ToolChoice::By::Button, 1064, 14, 1064},
    {ToolChoice::By::Button, 1065, 19, 1065},
    {ToolChoice::By::Button, 1066, 20, 1066},
    {ToolChoice::By::Button, 1067, 15, 1067},
    {ToolChoice::By::Button, 1068, 16, 1068},
    {ToolChoice::By::Button, 1069, 17, 1069},
    {ToolChoice::By::Button, 1070, 18, 1070},
    // The menu's tool commands.
    {ToolChoice::By::Menu, 40001, 0, 1010},
    {ToolChoice::By::Menu, 40002, 1, 1007},
    {ToolChoice::By::Menu, 40003, 2, 1009},
    {ToolChoice::By::Menu, 40004, 3, 1008},
    {ToolChoice::By::Menu, 40016, 4, 0},
    {ToolChoice::By::Menu, 40017, 5, 0},
    {ToolChoice::By::Menu, 40018, 6, 0},
    {ToolChoice::By::Menu, 40010, 7, 1002},
    {ToolChoice::By::Menu, 40009, 8, 1003},
    {ToolChoice::By::Menu, 40005, 9, 1005},
    {ToolChoice::By::Menu, 40006, 10, 1006},
    {ToolChoice::By::Menu, 40008, 11, 1004},
    {ToolChoice::By::Menu, 40011, 12, 1001},
    {ToolChoice::By::Menu, 40019, 13, 1063},
    {ToolChoice::By::Menu, 40020, 14, 1064},
    {ToolChoice::By::Menu, 40021, 15, 1067},
    {ToolChoice::By::Menu, 40022, 16, 1068},
    {ToolChoice::By::Menu, 40023, 17, 1069},
    {ToolChoice::By::Menu, 40025, 18, 1070},
    {ToolChoice::By::Menu, 40026, 19, 1065},
    {ToolChoice::By::Menu, 40027, 20, 1066},
    // Letter keys, away from the text field.
    {ToolChoice::By::Key, 'L', 7, 1002},
    {ToolChoice::By::Key, 'O', 0, 1010},
    {ToolChoice::By::Key, 'V', 12, 1001},
};

} // namespace

TEST_F(MainWindowTest, TheChosenToolsButtonAloneShowsPressedHoweverItWasChosen) {
    struct Seen {
        std::vector<int> pressed;
        bool viewHasTool = false;
    };
    std::vector<Seen> seen;
    std::vector<std::function<void()>> steps;
    // On the Path tab, where the path tools' buttons show.
    steps.push_back([] { headless::PostSelect(GetDlgItem(gMainDialog, ctl::kMainTabs), 1); });
    // Two steps for each choice, one to act and one to look, because the posted input is handled
    // only when the loop runs between them.
    for (const ToolChoice& choice : kToolChoices) {
        steps.push_back([choice] {
            switch (choice.by) {
            case ToolChoice::By::Button:
                headless::PostClick(GetDlgItem(gMainDialog, choice.id));
                break;
            case ToolChoice::By::Menu:
                // The high word of 0 marks the command as coming from a menu, so no control handle
                // goes with it.
                PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(choice.id, 0), 0);
                break;
            case ToolChoice::By::Key:
                // With the focus in the text field the letter would become text, so the focus
                // moves to another control first.
                SetFocus(GetDlgItem(gMainDialog, ctl::kPreview));
                headless::PostKey(choice.id);
                break;
            }
        });
        // seen is held by reference and so has to live until RunStart returns; the choice is
        // copied into the step.
        steps.push_back([&seen, choice] {
            Seen s;
            // Collects the buttons that show pressed in a list, so that a second one left pressed
            // is noticed as well as a missing one.
            for (int button : kAllToolButtons)
                if (Checked(button)) s.pressed.push_back(button);
            // Compares the tool objects themselves, so a button that looks right while the view
            // holds another tool still fails.
            s.viewHasTool = gMainView->GetTool() ==
                            gMainView->GetToolAt(static_cast<std::int16_t>(choice.tool));
            seen.push_back(s);
        });
    }
    steps.push_back([] { Press(ctl::kCancel); });
    RunStart(120, 80, std::move(steps));

    // If the window closed early there are fewer records than choices. This stops the test before
    // the loop below matches records to the wrong rows.
    ASSERT_EQ(seen.size(), std::size(kToolChoices));
    for (size_t i = 0; i < seen.size(); ++i) {
        const ToolChoice& choice = kToolChoices[i];
        const std::vector<int> expected =
            choice.pressed ? std::vector<int>{choice.pressed} : std::vector<int>{};
        EXPECT_EQ(seen[i].pressed, expected) << "choice " << i << ": id " << choice.id;
        EXPECT_TRUE(seen[i].viewHasTool)
            << "choice " << i << ": id " << choice.id << ", tool " << choice.tool;
    }
}

// Over the host's window, whatever the photo's size, the whole dialog stays
// on the desktop: its frame and the controls at its edges (the logo, the
// tool buttons, Preview, OK and the display switches).
TEST_F(MainWindowTest, TheWholeDialogStaysOnTheDesktop) {
    // The photos are smaller than the desktop, as large as it and, with 2000 x 300, far wider. The
    // desktops shrink to 640 x 480, where the dialog has the least room.
    struct Case {
        int desktopWidth, desktopHeight;
        std::int16_t photoWidth, photoHeight;
    } cases[] = {
        {1024, 768, 640, 480},  {1024, 768, 784, 588}, {1024, 768, 300, 400},
        {1024, 768, 2000, 300}, {800, 600, 640, 480},  {640, 480, 640, 480},
    };
    const int edgeControls[] = {
        ctl::kLogo, ctl::kToolLightMove, ctl::kToolCameraOrbit, ctl::kPreview,
        ctl::kOk,   ctl::kShowGrid,      ctl::kMainTabs};
    for (const Case& c : cases) {
        // Set before the run, because the dialog takes its place on the desktop when it opens.
        headless::SetDesktopSize(c.desktopWidth, c.desktopHeight);
        std::vector<RECT> seen;
        RunStart(c.photoWidth, c.photoHeight, {[&] {
                     seen.push_back(WindowRectOf(Dialog()));
                     // The dialog's own rectangle comes first, so entry i of the list belongs to
                     // edgeControls[i - 1].
                     for (int id : edgeControls) seen.push_back(WindowRectOf(Item(id)));
                     Press(ctl::kCancel);
                 }});
        // Makes sure that the step ran to its end in this case before its rectangles are judged.
        ASSERT_EQ(seen.size(), 1 + std::size(edgeControls));
        for (size_t i = 0; i < seen.size(); ++i) {
            const RECT& r = seen[i];
            const std::string what = (i == 0 ? std::string("the dialog")
                                             : "control " + std::to_string(edgeControls[i - 1])) +
                                     " with a " + std::to_string(c.photoWidth) + " x " +
                                     std::to_string(c.photoHeight) + " photo on a " +
                                     std::to_string(c.desktopWidth) + " x " +
                                     std::to_string(c.desktopHeight) + " desktop";
            EXPECT_GE(r.left, 0) << what;
            EXPECT_GE(r.top, 0) << what;
            // A rectangle's right and bottom edges lie just outside it, so equality is allowed: a
            // right edge of 640 means the last column is 639, still on a desktop 640 wide.
            EXPECT_LE(r.right, c.desktopWidth) << what;
            EXPECT_LE(r.bottom, c.desktopHeight) << what;
        }
    }
}

// A custom path that loads but cannot be built when it is chosen (its knots
// made unusable after the load) is refused with the reason: the combo box
// and the view keep the path shown before, never another one.
TEST_F(MainWindowTest, ACustomPathThatCannotBeBuiltIsRefusedWithItsReason) {
    {
        // The stored workspace lives in a block of its own and is gone before the window first
        // opens, so the window has to load the path from what was saved.
        VKestrelWorkspace stored(false);
        auto* path = new VCustomPathData();
        const KVector3D points[4] = {KVector3D(-6, 0, 0, 1), KVector3D(-2, 3, 0, 1),
                                     KVector3D(2, 3, 0, 1), KVector3D(6, 0, 0, 1)};
        // Four points and eight knots make a cubic curve. The knots span one interval from 0 to 1,
        // so the path is valid when stored and loaded.
        const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        ASSERT_TRUE(path->Set(4, points, 8, knots, false, KVector3D(), KVector3D()));
        std::strcpy(path->name, "W");
        path->editKind = 1;
        stored.AddCustomPath(path);
        ASSERT_TRUE(stored.SaveCustomPaths());
    }
    struct Case {
        const char* what;
        std::vector<double> knots;
        const char* alert;
    } cases[] = {
        {"knots all 0",
         {0, 0, 0, 0, 0, 0, 0, 0},
         "The custom path \"W\" cannot be built (its knots span no length); the path stays as "
         "it was."},
        {"knots reversed",
         {1, 1, 1, 1, 0, 0, 0, 0},
         "The custom path \"W\" cannot be built (its knots decrease); the path stays as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Message boxes add up over the runs of this loop, so each case counts from where the last
        // one stopped.
        const std::size_t boxesBefore = headless::MessageBoxes().size();
        int selection = -1;
        bool nurbsShown = true;
        RunStart(120, 80,
                 {
                     [&] {
                         // Custom paths are numbered from 1 here. The assertion leaves only this
                         // step if the record is missing; the following step still closes the
                         // window.
                         VCustomPathData* record = gMainView->GetCustomPath(1);
                         ASSERT_NE(record, nullptr);
                         // Replaces the eight knots in the loaded record, after the checks made on
                         // loading. Both cases write the full set, so neither depends on what the
                         // other left.
                         std::copy(c.knots.begin(), c.knots.end(), record->knots);
                         // Entry 9 is the first custom path: eight built-in ones take 0 to 7 and a
                         // separator takes 8.
                         headless::PostSelect(GetDlgItem(gMainDialog, ctl::kPathCombo), 9);
                     },
                     [&] {
                         selection = static_cast<int>(
                             SendDlgItemMessageA(gMainDialog, ctl::kPathCombo, CB_GETCURSEL, 0, 0));
                         // The cast gives null for a curve of another class, so false means the
                         // view did not switch to the custom path.
                         nurbsShown =
                             dynamic_cast<VNurbsCurvePath*>(gMainView->GetPathCurve()) != nullptr;
                         Press(ctl::kCancel);
                     },
                 });
        EXPECT_EQ(selection, 0) << "the Line, shown before";
        EXPECT_FALSE(nurbsShown);
        const auto& boxes = headless::MessageBoxes();
        // Exactly one new message, so the refusal is reported once; back() is then the one from
        // this case.
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text, c.alert);
    }
}
