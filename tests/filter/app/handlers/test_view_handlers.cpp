// The view combo box: standard views, naming and storing custom views, at
// most four of them.
#include "handler_test.h"

#include "framework/KMatrix4x4.h"

namespace {

using namespace w32;

TEST_F(HandlerTest, CustomViewsAreNamedStoredAndKeptToFour) {
    int countAfterFirst = 0, countAfterFifth = 0, customAfterFifth = 0;
    std::string firstName, oldestAfterFifth, alert;
    Run({[&] {
        HWND d = Dialog();
        const int setView = ComboCount(ctl::kViewCombo) - 1;
        EXPECT_EQ(Entry(ctl::kViewCombo, setView), "Set View...");
        for (int i = 1; i <= 5; ++i) {
            headless::ScriptDialog("#144", {headless::Ok()});
            Choose(ctl::kViewCombo, ComboCount(ctl::kViewCombo) - 1);
            Window().OnViewChanged(d, ctl::kViewCombo);
            if (i == 1) {
                countAfterFirst = ComboCount(ctl::kViewCombo);
                firstName = Entry(ctl::kViewCombo, 7);
            }
        }
        countAfterFifth = ComboCount(ctl::kViewCombo);
        customAfterFifth = Window().GetViewSelection();
        oldestAfterFifth = Entry(ctl::kViewCombo, 7);
        alert = LastAlert();
    }});
    // The first goes to entry 7 with a separator before "Set View...".
    EXPECT_EQ(firstName, "Custom View  1");
    EXPECT_EQ(countAfterFirst, 7 + 1 + 1 + 1);
    // The fifth warns, drops the oldest and keeps four.
    EXPECT_NE(alert.find("maximum of 4 custom views"), std::string::npos) << alert;
    EXPECT_EQ(countAfterFifth, 7 + 4 + 1 + 1);
    EXPECT_EQ(oldestAfterFifth, "Custom View  2");
    EXPECT_EQ(customAfterFifth, 10);
}

TEST_F(HandlerTest, EntrySixAndSeparatorsPutThePreviousSelectionBack) {
    int afterSix = -1, afterHome = -1;
    Run({[&] {
        HWND d = Dialog();
        Choose(ctl::kViewCombo, 1);
        Window().OnViewChanged(d, ctl::kViewCombo);
        Choose(ctl::kViewCombo, 6);
        Window().OnViewChanged(d, ctl::kViewCombo);
        afterSix = SendDlgItemMessageA(d, ctl::kViewCombo, CB_GETCURSEL, 0, 0);
        Choose(ctl::kViewCombo, 0);
        Window().OnViewChanged(d, ctl::kViewCombo);
        afterHome = Window().GetViewSelection();
    }});
    EXPECT_EQ(afterSix, 1);
    EXPECT_EQ(afterHome, 0);
}

TEST_F(HandlerTest, ANameOfAFixedEntryIsAskedAgainNotReplaced) {
    int count = 0;
    std::string home;
    Run({[&] {
        HWND d = Dialog();
        // "home" matches the fixed Home entry: the name is asked again
        // (cancelled here) and nothing is touched.
        headless::ScriptDialog(
            "#144",
            {headless::Call([](HWND dialog) { SetDlgItemTextA(dialog, ctl::kViewName, "home"); }),
             headless::Ok()});
        headless::ScriptDialog("#144", {headless::Cancel()});
        Choose(ctl::kViewCombo, ComboCount(ctl::kViewCombo) - 1);
        Window().OnViewChanged(d, ctl::kViewCombo);
        count = ComboCount(ctl::kViewCombo);
        home = Entry(ctl::kViewCombo, 0);
    }});
    EXPECT_EQ(count, 8);
    EXPECT_EQ(home, "Home");
}

} // namespace
