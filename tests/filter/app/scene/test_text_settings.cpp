// The text settings and the field of view against hand-worked values: panel
// values and drags, the limits and the wrap, and what the panel is sent.
#include "app/scene/TextSettings.h"

#include "framework/FailureCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the arithmetic behind the text settings and the field of view without a window or a
// scene. Each table row gives a current value and an input, either absolute or a drag, and the
// result worked out by hand. For a text setting the new stored value is computed first and the
// number sent to the panel is then derived from it, so a row covers both steps. Separate tests pin
// the message codes, the panel field numbers and the scale between stored and shown values.
struct SettingCase {
    const char* name;
    TextSetting setting;
    // In stored units, which differ from the panel's for width, height and spacing: a stored width
    // of 2 is shown as 10.
    float current;
    // A panel value when absolute, otherwise a drag distance that is scaled and added to the
    // current value.
    float value;
    bool absolute;
    float stored;
    std::int32_t broadcast;
};

class TextSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(TextSettings, StoresAndBroadcastsTheHandWorkedValue) {
    const SettingCase& c = GetParam();
    const float stored = NewTextSetting(c.setting, c.current, c.value, c.absolute);
    EXPECT_FLOAT_EQ(stored, c.stored);
    // Takes the value just computed, not the expected one, so the two functions are checked as a
    // chain.
    EXPECT_EQ(BroadcastTextSetting(c.setting, stored), c.broadcast);
}

constexpr bool kAbsolute = true;
constexpr bool kRelative = false;

// Drags scale by setting: slide 50 + 40/8 = 55, revolve 170 + 320/16 = 190, which wraps to -170,
// and spacing 0.25 + 160/160 = 1.25, shown as 62.5 and sent as 62. Angles wrap by whole turns but
// keep both ends, so 180 stays and -540 becomes -180. Width 0 is stored as 0.01. Input that is not
// finite keeps the current value.
INSTANTIATE_TEST_SUITE_P(
    Table, TextSettings,
    ::testing::Values(
        SettingCase{"SlideAbove100", TextSetting::kSlide, 50, 150, kAbsolute, 100, 100},
        SettingCase{"SlideBelow0", TextSetting::kSlide, 50, -1, kAbsolute, 0, 0},
        SettingCase{"SlideDrag", TextSetting::kSlide, 50, 40, kRelative, 55, 55},
        SettingCase{"Rotate190", TextSetting::kRotate, 0, 190, kAbsolute, -170, -170},
        SettingCase{"Rotate180Stays", TextSetting::kRotate, 0, 180, kAbsolute, 180, 180},
        SettingCase{"RotateMinus540", TextSetting::kRotate, 0, -540, kAbsolute, -180, -180},
        SettingCase{"RevolveDragWraps", TextSetting::kRevolve, 170, 320, kRelative, -170, -170},
        SettingCase{"TiltHugeWraps", TextSetting::kTilt, 0, 3600090, kAbsolute, 90, 90},
        SettingCase{"Width100", TextSetting::kWidth, 2, 100, kAbsolute, 20, 100},
        SettingCase{"Width0", TextSetting::kWidth, 2, 0, kAbsolute, 0.01f, 0},
        SettingCase{"HeightDrag", TextSetting::kHeight, 2, 8, kRelative, 3, 15},
        SettingCase{"Spacing100", TextSetting::kSpacing, 0, 100, kAbsolute, 2, 100},
        SettingCase{"SpacingDrag160", TextSetting::kSpacing, 0.25f, 160, kRelative, 1.25f, 62},
        SettingCase{"SpacingNegative", TextSetting::kSpacing, 0, -150, kAbsolute, -2, -100},
        SettingCase{"DepthAbove100", TextSetting::kDepth, 4, 250, kAbsolute, 100, 100},
        SettingCase{"NotANumberKeeps", TextSetting::kDepth, 4,
                    std::numeric_limits<float>::quiet_NaN(), kAbsolute, 4, 4},
        SettingCase{"InfiniteKeeps", TextSetting::kRotate, 30,
                    std::numeric_limits<float>::infinity(), kRelative, 30, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextSettingRules, CodesAndPanelFields) {
    EXPECT_EQ(RuleOf(TextSetting::kSlide).code, FourCharCode("nMvM"));
    EXPECT_EQ(RuleOf(TextSetting::kSpacing).code, FourCharCode("nSpM"));
    EXPECT_EQ(RuleOf(TextSetting::kRotate).code, FourCharCode("nRtM"));
    EXPECT_EQ(RuleOf(TextSetting::kRevolve).code, FourCharCode("nRvM"));
    EXPECT_EQ(RuleOf(TextSetting::kTilt).code, FourCharCode("nRlM"));
    EXPECT_EQ(RuleOf(TextSetting::kWidth).code, FourCharCode("nWtM"));
    EXPECT_EQ(RuleOf(TextSetting::kHeight).code, FourCharCode("nHtM"));
    EXPECT_EQ(RuleOf(TextSetting::kDepth).code, FourCharCode("nDpM"));
    // The field numbers follow the enumerators in order from 1109, so reordering the settings
    // breaks the link to the panel.
    for (int i = 0; i < kTextSettingCount; ++i)
        EXPECT_EQ(RuleOf(TextSetting(i)).panelField, 1109 + i);
}

TEST(TextSettingRules, ShownValuesOfWidthAndSpacing) {
    EXPECT_FLOAT_EQ(ShownTextSetting(TextSetting::kWidth, 2), 10);
    EXPECT_FLOAT_EQ(ShownTextSetting(TextSetting::kSpacing, -0.5f), -25);
    // -0.019 times 50 is -0.95, which rounding to the nearest would send as -1.
    EXPECT_EQ(BroadcastTextSetting(TextSetting::kSpacing, -0.019f), 0); // towards zero
}

struct FieldOfViewCase {
    const char* name;
    // The aspect ratio multiplies an absolute value before the limits apply.
    float current, aspect, value;
    bool absolute;
    float expected;
};

class FieldOfView : public ::testing::TestWithParam<FieldOfViewCase> {};

TEST_P(FieldOfView, HandWorked) {
    const FieldOfViewCase& c = GetParam();
    EXPECT_FLOAT_EQ(NewFieldOfView(c.current, c.aspect, c.value, c.absolute), c.expected);
}

// The limits are 25 and 175: at aspect 2 an input of 100 becomes 200 and is held to 175. A drag
// counts half and is subtracted, so -20 gives 45 + 10 = 55 and 30 gives 45 - 15 = 30.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldOfView,
    ::testing::Values(FieldOfViewCase{"TenBecomes25", 45, 1, 10, kAbsolute, 25},
                      FieldOfViewCase{"WidenedByTheAspect", 45, 1.5f, 100, kAbsolute, 150},
                      FieldOfViewCase{"HeldTo175", 45, 2, 100, kAbsolute, 175},
                      FieldOfViewCase{"DragDownWidens", 45, 1, -20, kRelative, 55},
                      FieldOfViewCase{"DragUpNarrows", 45, 1, 30, kRelative, 30},
                      FieldOfViewCase{"NotANumberKeeps", 45, 1,
                                      std::numeric_limits<float>::quiet_NaN(), kAbsolute, 45}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
