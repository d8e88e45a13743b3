// The path combo box: analytic kinds with their kept parameters, the two
// parameter fields, and custom paths named, added and deleted.
#include "handler_test.h"

#include "model/paths/AnalyticPaths.h"

#include <cmath>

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

} // namespace
