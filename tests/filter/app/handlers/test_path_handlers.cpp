// The path combo box: analytic kinds with their kept parameters, the two
// parameter fields, and custom paths named, added and deleted.
#include "handler_test.h"

#include "model/paths/AnalyticPaths.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace w32;

TEST_F(HandlerTest, AnalyticKindsTakeTheirKeptParameters) {
    float pitch = 0, radius = 0, factorAt100 = 0, factorAt0 = 0;
    Run({[&] {
        HWND d = Dialog();
        Choose(ctl::kPathCombo, 5); // Helix
        Window().OnPathChanged(d, ctl::kPathCombo);
        auto* helix = dynamic_cast<VCurveHelix*>(View().GetPathCurve());
        ASSERT_NE(helix, nullptr);
        pitch = helix->GetPitch();
        radius = helix->GetRadius();
        Choose(ctl::kPathCombo, 4); // Bump
        Window().OnPathChanged(d, ctl::kPathCombo);
        Window().SetPathParameter(d, 2, 100.0f, false);
        auto* bump = dynamic_cast<VCurveNormal*>(View().GetPathCurve());
        ASSERT_NE(bump, nullptr);
        factorAt100 = bump->GetWidthFactor();
        Window().SetPathParameter(d, 2, 0.0f, false);
        factorAt0 = bump->GetWidthFactor();
    }});
    EXPECT_FLOAT_EQ(pitch, 2.0f);
    EXPECT_FLOAT_EQ(radius, 4.0f);
    EXPECT_NEAR(factorAt100, 0.01f, 1e-6f);
    EXPECT_NEAR(factorAt0, 0.2f, 1e-6f);
}

// The parameter fields step from the number they show: the kind's kept
// value, or a number just typed.
TEST_F(HandlerTest, ParameterStepsStartFromTheValueTheFieldShows) {
    std::string pitchShown, pitchUp, radiusDown;
    float pitch = 0, radius = 0;
    Run({[&] {
        HWND d = Dialog();
        SendDlgItemMessageA(d, ctl::kMainTabs, TCM_SETCURSEL, 1, 0); // Path
        Window().OnTabChanged(d, ctl::kMainTabs);
        Choose(ctl::kPathCombo, 5); // Helix
        Window().OnPathChanged(d, ctl::kPathCombo);
        pitchShown = TextOf(d, ctl::kPathValue1);
        SendMessageA(GetDlgItem(d, ctl::kPathValue1Spin), WM_KEYDOWN, VK_UP, 0);
        pitchUp = TextOf(d, ctl::kPathValue1);
        SetDlgItemTextA(d, ctl::kPathValue2, "70");
        Window().OnPathValueEdit(d, ctl::kPathValue2, 2, false);
        SendMessageA(GetDlgItem(d, ctl::kPathValue2Spin), WM_KEYDOWN, VK_DOWN, 0);
        radiusDown = TextOf(d, ctl::kPathValue2);
        auto* helix = dynamic_cast<VCurveHelix*>(View().GetPathCurve());
        ASSERT_NE(helix, nullptr);
        pitch = helix->GetPitch();
        radius = helix->GetRadius();
    }});
    EXPECT_EQ(pitchShown, "40");
    EXPECT_EQ(pitchUp, "41");
    EXPECT_FLOAT_EQ(pitch, 5.0f * 41 / 100);
    EXPECT_EQ(radiusDown, "69");
    EXPECT_FLOAT_EQ(radius, 10.0f * 69 / 100);
}

TEST_F(HandlerTest, TheFirstCustomPathBringsTheSecondSeparator) {
    int before = 0, afterNew = 0, afterConfirm = 0;
    std::string entry, separator;
    Run({[&] {
        HWND d = Dialog();
        before = ComboCount(ctl::kPathCombo);
        headless::ScriptDialog("#147", {headless::Ok()});
        Choose(ctl::kPathCombo, before - 2); // "New Path..."
        Window().OnPathChanged(d, ctl::kPathCombo);
        afterNew = ComboCount(ctl::kPathCombo);
        entry = Entry(ctl::kPathCombo, 9);
        separator = Entry(ctl::kPathCombo, 10);
        // The same name again: Yes replaces the only custom path, and with it
        // goes the second separator.
        char name[256] = "CUSTOM PATH  1";
        headless::AnswerMessageBoxes({IDYES});
        EXPECT_TRUE(Window().ConfirmCustomPathName(d, ctl::kPathCombo, name));
        afterConfirm = ComboCount(ctl::kPathCombo);
    }});
    EXPECT_EQ(afterNew, before + 2);
    EXPECT_EQ(entry, "Custom Path  1");
    EXPECT_EQ(separator, "------------------------------");
    EXPECT_EQ(afterConfirm, before);
}

TEST_F(HandlerTest, ANameOfAFixedPathEntryIsNeverDeleted) {
    int count = 0;
    std::string line;
    Run({[&] {
        HWND d = Dialog();
        char name[256] = "line";
        headless::ScriptDialog("#147", {headless::Cancel()});
        EXPECT_FALSE(Window().ConfirmCustomPathName(d, ctl::kPathCombo, name));
        count = ComboCount(ctl::kPathCombo);
        line = Entry(ctl::kPathCombo, 0);
    }});
    EXPECT_EQ(line, "Line");
    EXPECT_EQ(count, 11);
}

// Deleting custom paths through the Delete Custom Path dialog: the rows the
// user deletes there leave the view and the combo box; the selection follows
// its path down, falls back to Line when its path goes, and the second
// separator goes with the last custom path. Cancel deletes nothing.
TEST_F(HandlerTest, DeletePathRemovesThePathsDeletedInItsDialog) {
    constexpr int kFirstCustomEntry = 9; // after the eight analytic paths and a separator
    struct State {
        int count = 0;
        std::uint32_t paths = 0;
        int selection = -1;
        std::vector<std::string> entries;
    };
    State afterCancel, afterFirst, afterAll;
    bool named = true;
    auto state = [&] {
        State st;
        st.count = ComboCount(ctl::kPathCombo);
        st.paths = View().GetCustomPathCount();
        st.selection = Window().GetPathSelection();
        for (int i = kFirstCustomEntry; i < st.count - 2; ++i)
            st.entries.push_back(Entry(ctl::kPathCombo, i));
        return st;
    };
    // Selects the rows of the dialog's list, deletes them there, then ends
    // the dialog with `end`.
    auto deleteRows = [](std::vector<int> rows, headless::Step end) {
        headless::ScriptDialog("#149", {headless::Call([rows](HWND d) {
                                            for (int row : rows)
                                                SendDlgItemMessageA(d, ctl::kDeleteList, LB_SETSEL,
                                                                    TRUE, row);
                                        }),
                                        headless::Click(ctl::kDeleteButton), end});
    };
    Run({[&] {
        HWND d = Dialog();
        for (int i = 0; i < 3; ++i) {
            headless::ScriptDialog("#147", {headless::Ok()});
            Choose(ctl::kPathCombo, ComboCount(ctl::kPathCombo) - 2); // "New Path..."
            Window().OnPathChanged(d, ctl::kPathCombo);
        }
        named = View().CustomPathNameMatches(2, "Custom Path  2");
        Choose(ctl::kPathCombo, kFirstCustomEntry + 1); // the second custom path
        Window().OnPathChanged(d, ctl::kPathCombo);

        deleteRows({0, 1}, headless::Cancel());
        Choose(ctl::kPathCombo, ComboCount(ctl::kPathCombo) - 1); // "Delete Path..."
        Window().OnPathChanged(d, ctl::kPathCombo);
        afterCancel = state();

        deleteRows({0}, headless::Ok());
        Choose(ctl::kPathCombo, ComboCount(ctl::kPathCombo) - 1);
        Window().OnPathChanged(d, ctl::kPathCombo);
        afterFirst = state();

        deleteRows({0, 1}, headless::Ok());
        Choose(ctl::kPathCombo, ComboCount(ctl::kPathCombo) - 1);
        Window().OnPathChanged(d, ctl::kPathCombo);
        afterAll = state();
    }});
    EXPECT_TRUE(named);
    const std::string separator = "------------------------------";
    EXPECT_EQ(afterCancel.paths, 3u);
    EXPECT_EQ(afterCancel.count, 15);
    EXPECT_EQ(afterCancel.selection, kFirstCustomEntry + 1);
    EXPECT_EQ(afterCancel.entries, (std::vector<std::string>{"Custom Path  1", "Custom Path  2",
                                                             "Custom Path  3", separator}));

    EXPECT_EQ(afterFirst.paths, 2u);
    EXPECT_EQ(afterFirst.count, 14);
    EXPECT_EQ(afterFirst.selection, kFirstCustomEntry) << "the selected path moved down";
    EXPECT_EQ(afterFirst.entries,
              (std::vector<std::string>{"Custom Path  2", "Custom Path  3", separator}));

    EXPECT_EQ(afterAll.paths, 0u);
    EXPECT_EQ(afterAll.count, 11) << "the second separator went with the last custom path";
    EXPECT_EQ(afterAll.selection, 0) << "Line";
    EXPECT_TRUE(afterAll.entries.empty());
}

} // namespace
