// The main window run headless through Start: the dialog's outcome, the
// alerts it asks, the layout around images of several sizes, what it leaves
// behind, and the host window after a failure.
#include "main_window_fixture.h"

#include "app/host/FilterParameterBlock.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/FailureCodes.h"
#include "win32/win_headless.h"

#include <string>

namespace {

namespace headless = w32::headless;

// Compared in full with the recorded message box text, so any change to the wording of the
// question has to be made here too.
const char* kConfirmQuit = "Are you sure you want to quit Quintara 3D EmberlineFilter?";

// Reads through record.parameters without a null check, so it may be called only while the
// parameter block is allocated. The tests that free the block do not call it afterwards.
std::int16_t RunState(const FilterRecord& record) {
    return static_cast<const FilterParameterBlock*>(record.parameters)->runState;
}

// A user's press of a push button: the focus on it, then its click.
void Press(int id) {
    HWND button = GetDlgItem(gMainDialog, id);
    SetFocus(button);
    // Posted, not sent: the step returns first and the dialog's own loop then handles the command,
    // as it would a real click. The button's handle goes in lParam, as a control's notification
    // carries it.
    PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

} // namespace

// The first step answers No, and the second runs once the loop is waiting again, which shows that
// the window survived the question. Cancel then ends the run, and the count of exactly one alert
// at the end proves that this button, unlike Esc, asks for no confirmation.
TEST_F(MainWindowTest, EscAsksBeforeQuittingAndNoKeepsTheWindow) {
    bool aliveAfterNo = false;
    const std::int16_t result = RunStart(120, 80,
                                         {
                                             [] {
                                                 // The answer is queued before the key because the
                                                 // box is asked while the key is being handled.
                                                 headless::AnswerMessageBoxes({IDNO});
                                                 headless::PostKey(VK_ESCAPE);
                                             },
                                             [&] {
                                                 // Looked at inside the step, since the dialog is
                                                 // gone by the time RunStart returns.
                                                 aliveAfterNo = IsWindow(Dialog()) &&
                                                                IsWindowVisible(Dialog()) &&
                                                                gWindowObject != nullptr;
                                                 Press(ctl::kCancel);
                                             },
                                         });
    EXPECT_TRUE(aliveAfterNo);
    EXPECT_EQ(result, kResultReported); // cancelled
    ASSERT_EQ(AlertsShown(), 1u) << "Cancel asks nothing";
    const auto& box = headless::MessageBoxes().back();
    EXPECT_EQ(box.text, kConfirmQuit);
    EXPECT_EQ(box.caption, "Emberline Alert");
    EXPECT_EQ(box.owner, nullptr);
    // Masked so that other flags may be set without failing the test; the cast gives the constants
    // an unsigned type for the comparison.
    EXPECT_EQ(box.flags & (MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL),
              UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_EQ(RunState(record), 0);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Diagnostics().empty());
}

// There is no second step that presses Cancel: the Yes alone has to end the loop, with the same
// result code and runState as the Cancel button gives.
TEST_F(MainWindowTest, EscAnsweredYesCancels) {
    const std::int16_t result = RunStart(120, 80, {[] {
                                             headless::AnswerMessageBoxes({IDYES});
                                             headless::PostKey(VK_ESCAPE);
                                         }});
    EXPECT_EQ(result, kResultReported);
    EXPECT_EQ(AlertsShown(), 1u);
    EXPECT_EQ(RunState(record), 0);
    EXPECT_TRUE(headless::Diagnostics().empty());
}

TEST_F(MainWindowTest, RunStateZeroRendersWithoutShowingTheWindow) {
    MakeRecord(120, 80);
    // The record is made and Start is sent by separate calls here, which leaves a point between
    // them to change runState. It has to come after MakeRecord, as the block is reached through
    // the record.
    static_cast<FilterParameterBlock*>(record.parameters)->runState = 0;
    bool userAsked = false;
    // A probe rather than an action: if the loop did wait for input, this step would run and set
    // the flag.
    steps_ = {[&] { userAsked = true; }};
    EXPECT_EQ(Select(kFilterSelectorStart), 0);
    EXPECT_FALSE(userAsked) << "the loop ended before it waited for input";
    EXPECT_EQ(AlertsShown(), 0u);
    EXPECT_EQ(RunState(record), 0);
    EXPECT_TRUE(headless::Diagnostics().empty());
}

TEST_F(MainWindowTest, OkWithATextRendersAndEndsTheRun) {
    const std::int16_t result = RunStart(120, 80, {[] {
                                             // The text is set at once while the press is only
                                             // queued, so the field already holds "Hello" when OK
                                             // is handled.
                                             SetDlgItemTextA(gMainDialog, ctl::kTextEdit, "Hello");
                                             Press(ctl::kOk);
                                         }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(AlertsShown(), 0u);
    EXPECT_EQ(RunState(record), 0);
}

// The warning must leave the dialog open, so a second step is needed to end the run. The result is
// therefore that of a cancel, not the 0 of a finished render.
TEST_F(MainWindowTest, OkWithAnEmptyTextWarnsAndKeepsTheWindow) {
    bool aliveAfterOk = false;
    const std::int16_t result = RunStart(120, 80,
                                         {
                                             [] {
                                                 // Cleared explicitly, so that the test does not
                                                 // depend on what the field holds when the dialog
                                                 // opens.
                                                 SetDlgItemTextA(gMainDialog, ctl::kTextEdit, "");
                                                 Press(ctl::kOk);
                                             },
                                             [&] {
                                                 aliveAfterOk =
                                                     IsWindow(Dialog()) && gWindowObject != nullptr;
                                                 Press(ctl::kCancel);
                                             },
                                         });
    EXPECT_TRUE(aliveAfterOk);
    EXPECT_EQ(result, kResultReported);
    ASSERT_EQ(AlertsShown(), 1u);
    const auto& box = headless::MessageBoxes().back();
    EXPECT_EQ(box.text, "Warning!\nNothing to render!");
    EXPECT_EQ(box.flags & (MB_ICONHAND | MB_TASKMODAL), UINT(MB_ICONHAND | MB_TASKMODAL));
}

// Enter in a dialog normally presses the default button. Here the window must still be there in
// the next step, and the final result must come from Cancel, not from a render.
TEST_F(MainWindowTest, EnterInTheTextFieldCommitsWithoutRendering) {
    bool aliveAfterEnter = false;
    const std::int16_t result = RunStart(120, 80,
                                         {
                                             [] {
                                                 // The focus has to be in the field before the key is
                                                 // posted, as the case depends on which control gets
                                                 // the Enter.
                                                 SetFocus(GetDlgItem(gMainDialog, ctl::kTextEdit));
                                                 headless::PostKey(VK_RETURN);
                                             },
                                             [&] {
                                                 aliveAfterEnter =
                                                     IsWindow(Dialog()) && gWindowObject != nullptr;
                                                 Press(ctl::kCancel);
                                             },
                                         });
    EXPECT_TRUE(aliveAfterEnter);
    EXPECT_EQ(result, kResultReported);
    EXPECT_EQ(AlertsShown(), 0u);
}

// Exit, which only a menu bar could send, ends the loop too.
TEST_F(MainWindowTest, ExitEndsTheLoop) {
    // A menu command has a notification code of 0 and no control handle, hence the two zeros,
    // unlike in Press.
    const std::int16_t result = RunStart(
        120, 80,
        {[] { PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(ctl::kCommandExit, 0), 0); }});
    EXPECT_EQ(result, kResultReported);
    // front() is evaluated only when the expectation fails, that is, when the list has at least
    // one entry.
    EXPECT_TRUE(headless::Diagnostics().empty()) << headless::Diagnostics().front();
}

// The state is sampled just before the failure, so that the checks after the run show a real
// change: the host goes from disabled to enabled, and the tool tips from 17 to none.
TEST_F(MainWindowTest, AFailureInsideTheLoopLeavesNothingBehind) {
    bool hostDisabled = false;
    std::size_t tips = 0;
    const std::int16_t result = RunStart(120, 80, {[&] {
                                             hostDisabled = !IsWindowEnabled(host);
                                             tips = headless::Tooltips().size();
                                             // The null pointer raises the failure from within the
                                             // loop. It ends the run by itself, so no Cancel is
                                             // pressed.
                                             FailIfNil(nullptr);
                                         }});
    EXPECT_TRUE(hostDisabled) << "the host window is disabled while the dialog runs";
    EXPECT_EQ(tips, std::size_t(17));
    EXPECT_EQ(result, kResultException);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(headless::Tooltips().empty());
    EXPECT_EQ(gNumericPanel, nullptr);
}

TEST_F(MainWindowTest, ToolTipsNameTheToolButtons) {
    std::vector<headless::TooltipRecord> tips;
    std::vector<int> buttons;
    RunStart(120, 80, {[&] {
                 tips = headless::Tooltips();
                 // Control ids can be read only while the buttons exist, so they are collected
                 // during the run. buttons[i] belongs to tips[i], and the search below relies on
                 // that shared index.
                 for (const auto& tip : tips) buttons.push_back(GetDlgCtrlID(tip.tool));
                 Press(ctl::kCancel);
             }});
    ASSERT_EQ(tips.size(), 17u);
    const struct {
        int button;
        const char* text;
    } expected[] = {
        {1003, "Move 3D text along path  (W)"},
        {1010, "Orbit camera around scene (O)"},
        {1069, "Create a polygonal path"},
        {1001, "Select and move a point light (V)"},
    };
    for (const auto& e : expected) {
        // Without this flag a button that has no tip would pass unnoticed, as the loop would
        // simply compare nothing.
        bool found = false;
        for (std::size_t i = 0; i < tips.size(); ++i)
            if (buttons[i] == e.button) {
                found = true;
                EXPECT_EQ(tips[i].text, e.text);
                // With TTF_SUBCLASS the tool tip control watches the button's mouse messages
                // itself, so the dialog need not relay them.
                EXPECT_EQ(tips[i].flags & TTF_SUBCLASS, UINT(TTF_SUBCLASS));
            }
        EXPECT_TRUE(found) << e.button;
    }
    EXPECT_TRUE(headless::Tooltips().empty()) << "the tool tips go with the window";
}

// Where the view and the controls stand for an image of a given size.
struct Layout {
    RECT dialog, view, frame, ok, preview, pathCheck, gridCheck, tabs, border;
};

class MainWindowLayout : public MainWindowTest {
protected:
    // Runs the dialog once for an image of this size, measures it while it is open and cancels. A
    // test can call it repeatedly to compare sizes, because each call gives up its parameter block
    // at the end.
    Layout Measure(std::int16_t width, std::int16_t height) {
        Layout seen{};
        RunStart(width, height, {[&] {
                     seen.dialog = WindowRectOf(Dialog());
                     seen.view = WindowRectOf(gMainView->GetWindow());
                     // Turns the view's rectangle from screen into dialog client coordinates, so
                     // that it can be compared with the frame's. The RECT is passed as its two
                     // corner points, hence the count of 2.
                     MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&seen.view), 2);
                     seen.frame = ItemRect(ctl::kViewFrame);
                     seen.ok = ItemRect(ctl::kOk);
                     seen.preview = ItemRect(ctl::kPreview);
                     seen.pathCheck = ItemRect(ctl::kShowPath);
                     seen.gridCheck = ItemRect(ctl::kShowGrid);
                     seen.tabs = ItemRect(ctl::kMainTabs);
                     seen.border = ItemRect(ctl::kViewBorder);
                     Press(ctl::kCancel);
                 }});
        GlobalFree(record.parameters);
        // Cleared so that nothing later uses or frees the released block again.
        record.parameters = nullptr;
        return seen;
    }
    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }
};

// 515 by 324 is the size that fills the area exactly, and the other layout tests use it as their
// base. The frame stands 2 pixels outside the view on each side: 515 + 4 = 519 and 324 + 4 = 328.
TEST_F(MainWindowLayout, TheViewAreaHoldsAnImageOfItsSize) {
    const Layout base = Measure(515, 324);
    EXPECT_EQ(Width(base.view), 515);
    EXPECT_EQ(Height(base.view), 324);
    EXPECT_EQ(base.view.left, base.frame.left + 2);
    EXPECT_EQ(base.view.top, base.frame.top + 2);
    EXPECT_EQ(Width(base.frame), 519);
    EXPECT_EQ(Height(base.frame), 328);
}

TEST_F(MainWindowLayout, ASmallImageSitsInTheMiddleOfTheArea) {
    const Layout base = Measure(515, 324);
    const Layout small = Measure(300, 200);
    // Half of the space left over, rounded down: (515 - 300) / 2 = 107 across and (324 - 200) / 2
    // = 62 down.
    EXPECT_EQ(small.view.left - base.view.left, 107);
    EXPECT_EQ(small.view.top - base.view.top, 62);
    EXPECT_EQ(Width(small.view), 300);
    EXPECT_EQ(Height(small.view), 200);
    // The dialog does not shrink below its base size for a smaller image, and the OK button keeps
    // its row.
    EXPECT_EQ(Width(small.dialog), Width(base.dialog));
    EXPECT_EQ(Height(small.dialog), Height(base.dialog));
    EXPECT_EQ(small.ok.top, base.ok.top);
    // The frame follows the view.
    EXPECT_EQ(small.frame.left, small.view.left - 2);
    EXPECT_EQ(Width(small.frame), 304);
}

// The window grows by what the image exceeds the base area: 700 - 515 = 185 across and 400 - 324 =
// 76 down. The view's top left corner stays put, so all the growth goes to the right and the
// bottom.
TEST_F(MainWindowLayout, ALargerPreviewGrowsTheWindow) {
    const Layout base = Measure(515, 324);
    const Layout large = Measure(700, 400);
    EXPECT_EQ(Width(large.dialog) - Width(base.dialog), 185);
    EXPECT_EQ(Height(large.dialog) - Height(base.dialog), 76);
    EXPECT_EQ(large.view.left, base.view.left);
    EXPECT_EQ(large.view.top, base.view.top);
    EXPECT_EQ(Width(large.view), 700);
    EXPECT_EQ(Height(large.view), 400);
    // OK and Preview keep to the bottom left: they move down with the lower edge but not sideways.
    for (const auto& [now, before] :
         {std::pair{large.ok, base.ok}, std::pair{large.preview, base.preview}}) {
        EXPECT_EQ(now.left, before.left);
        EXPECT_EQ(now.top - before.top, 76);
    }
    // The two check boxes keep to the bottom right and so move by both amounts.
    for (const auto& [now, before] :
         {std::pair{large.pathCheck, base.pathCheck}, std::pair{large.gridCheck, base.gridCheck}}) {
        EXPECT_EQ(now.left - before.left, 185);
        EXPECT_EQ(now.top - before.top, 76);
    }
    // The tabs stretch in width alone, while the border around the view grows both ways.
    EXPECT_EQ(Width(large.tabs) - Width(base.tabs), 185);
    EXPECT_EQ(Height(large.tabs), Height(base.tabs));
    EXPECT_EQ(Width(large.border) - Width(base.border), 185);
    EXPECT_EQ(Height(large.border) - Height(base.border), 76);
    EXPECT_EQ(Width(large.frame), 704);
    EXPECT_EQ(Height(large.frame), 404);
}

// The global must be set during each run and null after it, so the second pass starts from nothing
// left by the first. The two pointers are not compared with each other, since a new object may get
// the old one's address.
TEST_F(MainWindowTest, EachRunBuildsItsOwnWindowObject) {
    for (int run = 0; run < 2; ++run) {
        VKestrelWindow_Win* during = nullptr;
        const std::int16_t result = RunStart(64, 48, {[&] {
                                                 during = gWindowObject;
                                                 Press(ctl::kCancel);
                                             }});
        EXPECT_EQ(result, kResultReported);
        EXPECT_NE(during, nullptr);
        EXPECT_EQ(gWindowObject, nullptr);
        // The block of this run is released before the next RunStart, and the pointer cleared with
        // it.
        GlobalFree(record.parameters);
        record.parameters = nullptr;
    }
}
