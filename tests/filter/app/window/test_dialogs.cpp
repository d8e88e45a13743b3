// The main window's small modal dialogs, each run over a window of the
// filter's module with a script as the user.
#include <gtest/gtest.h>

#include "app/resources/ResourceIds.h"
#include "app/window/KestrelStrings.h"
#include "app/window/Panels.h"
#include "win32/win32.h"
#include "win32/win_headless.h"

#include <cstring>
#include <string>

namespace {

namespace headless = w32::headless;

// The dialogs are modal, so a test queues its script first and then makes the call, which returns
// when the script has closed the dialog. A script still pending at TearDown means that its dialog
// never opened.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        owner = CreateWindowExA(0, WC_STATICA, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, KestrelResourceModule(), nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        EXPECT_EQ(headless::LiveWindows(), 0u);
        EXPECT_EQ(headless::PendingScripts(), 0u);
    }
    // The step runs later, inside the dialog, so it holds its own copies of the id and the text.
    static headless::Step SetText(int id, std::string text) {
        return headless::Call([id, text](HWND d) { SetDlgItemTextA(d, id, text.c_str()); });
    }
    HWND owner = nullptr;
};

// Both limits belong to the valid range: 2 and 21 each bring a message and leave the dialog open,
// and 20 is then accepted. The caller's 5 is replaced by the accepted number.
TEST_F(Dialogs, PolygonSidesOutsideThreeToTwentyKeepTheDialogOpen) {
    headless::ScriptDialog("#148",
                           {SetText(ctl::kSides, "2"), headless::Ok(), SetText(ctl::kSides, "21"),
                            headless::Ok(), SetText(ctl::kSides, "20"), headless::Ok()});
    bool polygon = true;
    int sides = 5;
    EXPECT_TRUE(AskPolygonOptions(owner, polygon, sides));
    EXPECT_EQ(sides, 20);
    EXPECT_TRUE(polygon);
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "You must specify a value of at least 3.");
    EXPECT_EQ(boxes[1].text, "You can't specify a value larger than 20.");
    // The message box names no owner window, although the dialog itself was given one.
    EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(Dialogs, PolygonOptionsTakeTheStarAndThree) {
    // Records what the field holds before the script changes it, to show that the dialog starts
    // from the caller's 7 sides.
    std::string shown;
    headless::ScriptDialog(
        "#148", {headless::Call([&](HWND d) {
                     char text[16] = {};
                     GetDlgItemTextA(d, ctl::kSides, text, sizeof text);
                     shown = text;
                 }),
                 headless::Click(ctl::kStar), SetText(ctl::kSides, "3"), headless::Ok()});
    bool polygon = true;
    int sides = 7;
    EXPECT_TRUE(AskPolygonOptions(owner, polygon, sides));
    EXPECT_EQ(shown, "7");
    EXPECT_FALSE(polygon);
    EXPECT_EQ(sides, 3);

    // Cancel answers false and drops the typed 9, so sides keeps the 3 accepted by the run before.
    headless::ScriptDialog("#148", {SetText(ctl::kSides, "9"), headless::Cancel()});
    EXPECT_FALSE(AskPolygonOptions(owner, polygon, sides));
    EXPECT_EQ(sides, 3);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Unlike the polygon dialog, this one answers true for Cancel as well, so a caller cannot tell
// from the result whether something changed; it has to look at the values.
TEST_F(Dialogs, CancelledOptionsAnswerTrueAndChangeNothing) {
    headless::ScriptDialog("#154", {headless::Click(ctl::kIconLarge),
                                    headless::Toggle(ctl::kShowToolTips), headless::Cancel()});
    bool tips = true;
    int size = 3;
    EXPECT_TRUE(AskOptions(owner, tips, size));
    EXPECT_TRUE(tips);
    EXPECT_EQ(size, 3);

    // The same clicks closed with OK do reach the caller: the tool tips go from on to off, and the
    // large icons give size 4 in place of 3.
    headless::ScriptDialog("#154", {headless::Click(ctl::kIconLarge),
                                    headless::Toggle(ctl::kShowToolTips), headless::Ok()});
    EXPECT_TRUE(AskOptions(owner, tips, size));
    EXPECT_FALSE(tips);
    EXPECT_EQ(size, 4);
}

TEST_F(Dialogs, ANameReplacesTheCallersOnlyWhenGivenWithOk) {
    // kCustomNameLength counts the characters alone, so the buffer needs one more for the
    // terminator.
    char name[kCustomNameLength + 1] = "Custom View  1";
    std::string offered;
    headless::ScriptDialog("#144", {headless::Call([&](HWND d) {
                                        char text[64] = {};
                                        GetDlgItemTextA(d, ctl::kViewName, text, sizeof text);
                                        offered = text;
                                    }),
                                    SetText(ctl::kViewName, "Close up"), headless::Ok()});
    EXPECT_TRUE(AskCustomViewName(owner, name));
    EXPECT_EQ(offered, "Custom View  1");
    EXPECT_STREQ(name, "Close up");

    // An empty name counts as none given: the answer is false even with OK, and the buffer keeps
    // the name from the first dialog.
    headless::ScriptDialog("#147", {SetText(ctl::kPathName, ""), headless::Ok()});
    EXPECT_FALSE(AskCustomPathName(owner, name));
    EXPECT_STREQ(name, "Close up");

    // A name longer than the buffer is cut at 39 characters.
    headless::ScriptDialog("#147", {SetText(ctl::kPathName, std::string(60, 'x')), headless::Ok()});
    EXPECT_TRUE(AskCustomPathName(owner, name));
    EXPECT_EQ(std::strlen(name), kCustomNameLength);
}

// A name dialog offers its name selected in the focused field, as a name
// field's text is: what the user types replaces it.
TEST_F(Dialogs, ANameDialogOffersItsNameSelectedSoTypingReplacesIt) {
    // Both name dialogs take the same arguments, so a function pointer lets one script test the
    // two of them.
    struct Case {
        const char* dialog;
        int field;
        bool (*ask)(HWND, char*);
    } const cases[] = {{"#144", ctl::kViewName, AskCustomViewName},
                       {"#147", ctl::kPathName, AskCustomPathName}};
    for (const Case& c : cases) {
        char name[kCustomNameLength + 1] = "Custom Path  1";
        // The starting values cannot pass for results: the expected selection runs from 0 to 14,
        // the length of "Custom Path  1", and focused must turn true.
        DWORD start = 99, end = 99;
        bool focused = false;
        headless::ScriptDialog(c.dialog, {headless::Call([&](HWND d) {
                                              SendDlgItemMessageA(d, c.field, EM_GETSEL,
                                                                  WPARAM(&start), LPARAM(&end));
                                              focused = GetFocus() == GetDlgItem(d, c.field);
                                              // The text is posted as typed input instead of being
                                              // set, so it passes through the field and replaces
                                              // the selection. Setting the field's text would
                                              // succeed even with nothing selected.
                                              headless::PostText("My.Path, x-1");
                                          }),
                                          headless::Ok()});
        EXPECT_TRUE(c.ask(owner, name)) << c.dialog;
        EXPECT_EQ(start, 0u) << c.dialog;
        EXPECT_EQ(end, std::strlen("Custom Path  1")) << c.dialog;
        EXPECT_TRUE(focused) << c.dialog;
        EXPECT_STREQ(name, "My.Path, x-1") << c.dialog;
    }
}

// The combo's layout is what the dialog has to read: eight built-in paths at 0 to 7, a separator
// at 8, the custom paths at 9 to 11, another separator at 12, then the two commands.
TEST_F(Dialogs, DeleteCustomPathsListsOnlyTheCustomPaths) {
    HWND combo = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                 owner, reinterpret_cast<HMENU>(INT_PTR(ctl::kPathCombo)),
                                 KestrelResourceModule(), nullptr);
    const char* entries[] = {
        "Line",  "Ellipse",         "Wave",   "Decaying Wave", "Bump",
        "Helix", "Spherical Helix", "Vortex", "---",           "Loop",
        "Swoop", "Spiral",          "---",    "New Path...",   "Delete Path..."};
    for (const char* e : entries) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    std::vector<std::string> listed;
    headless::ScriptDialog("#149", {headless::Call([&](HWND d) {
                                        HWND list = GetDlgItem(d, ctl::kDeleteList);
                                        const auto n = SendMessageA(list, LB_GETCOUNT, 0, 0);
                                        for (LRESULT i = 0; i < n; ++i) {
                                            char text[64] = {};
                                            // LB_GETTEXT takes no buffer size, so the buffer has
                                            // to be longer than the longest entry.
                                            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                                         reinterpret_cast<LPARAM>(text));
                                            listed.emplace_back(text);
                                        }
                                        // Select "Loop" and "Spiral", then delete them from the list.
                                        SendMessageA(list, LB_SETSEL, TRUE, 0);
                                        // The list has rows of its own: row 0 is combo entry 9 and
                                        // row 2 is entry 11, an offset of 9.
                                        SendMessageA(list, LB_SETSEL, TRUE, 2);
                                    }),
                                    headless::Click(ctl::kDeleteButton), headless::Ok()});
    EXPECT_TRUE(AskDeleteCustomPaths(owner, ctl::kPathCombo));
    EXPECT_EQ(listed, (std::vector<std::string>{"Loop", "Swoop", "Spiral"}));
    // The dialog removes nothing from the combo here. It marks the entries to delete with item
    // data 1 and leaves "Swoop" at 0, so the indices still hold after the call.
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 9, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 10, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 11, 0), 1);
}

} // namespace
