// The colour picker: the colour dialog and the host's colour services, the
// channel scaling both ways, the counted prompt, and the picker a Start
// leaves behind for a host with and without colour services.
#include "app/host/FilterParameterBlock.h"
#include "framework/VColorPicker.h"
#include "start_fixture.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `components` is what the fake host will answer with, while `shown` and `prompt` keep what the
// picker passed in. They are separate because the host reads and writes the same three components.
struct HostAnswer {
    std::int16_t result = 0;
    std::int16_t components[3] = {};
    std::string prompt;
    std::int16_t shown[3] = {};
    int calls = 0;
};
HostAnswer gHost;

std::int16_t HostPicker(ColorServicesInfo* info) {
    ++gHost.calls;
    const auto* counted = static_cast<const unsigned char*>(info->selectorParameter);
    // The first byte is the length and the text follows it without relying on a terminator: 13,
    // then the 13 characters of "Select color:".
    gHost.prompt.assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
    for (int c = 0; c < 3; ++c) {
        // The incoming component must be saved before the next statement overwrites it with the
        // answer.
        gHost.shown[c] = info->colorComponents[c];
        info->colorComponents[c] = gHost.components[c];
    }
    return gHost.result;
}

class ColorPicker : public ::testing::Test {
protected:
    void SetUp() override {
        gHost = {};
        // The picker belongs to the class, not to one object, so a test's choice would outlive it.
        // It is kept here and put back in TearDown.
        VColorPicker::Picker kept = VColorPicker::GetPicker();
        saved = kept;
        VColorPicker picker;
        picker.SetDivisor(256);
    }
    void TearDown() override {
        VColorPicker picker;
        picker.SetPicker(saved);
        picker.SetDivisor(256);
        w32::headless::Reset();
    }
    VColorPicker::Picker saved = nullptr;
};

// With a divisor of 256, 65535 becomes 255 and 32768 becomes 128 on the way to the dialog; on the
// way back 10, 20 and 30 become 2560, 5120 and 7680.
TEST_F(ColorPicker, TheColourDialogOpensOnTheHighBytesAndAnswersScaledBack) {
    VColorPicker picker;
    picker.SetPicker(&VColorPicker::BuiltInPicker);
    w32::headless::AnswerChooseColor(RGB(10, 20, 30));
    VColorPicker16 picked{};
    ASSERT_TRUE(picker.PickColor({65535, 0, 32768}, picked, " Select color:"));
    const auto& shown = w32::headless::ColorDialogs().back();
    EXPECT_EQ(shown.initial, RGB(255, 0, 128));
    EXPECT_EQ(shown.flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_EQ(picked.red, 2560);
    EXPECT_EQ(picked.green, 5120);
    EXPECT_EQ(picked.blue, 7680);
}

TEST_F(ColorPicker, ACancelledDialogGivesFalseAndBlack) {
    VColorPicker picker;
    picker.SetPicker(&VColorPicker::BuiltInPicker);
    w32::headless::AnswerChooseColor(std::nullopt);
    // Starts non-zero so that the zero sum proves the cancelled pick wrote black instead of
    // leaving the output alone.
    VColorPicker16 picked{1, 2, 3};
    EXPECT_FALSE(picker.PickColor({100, 200, 300}, picked, " Select color:"));
    EXPECT_EQ(picked.red + picked.green + picked.blue, 0);
}

TEST_F(ColorPicker, CustomColoursStayBetweenPicks) {
    VColorPicker picker;
    picker.SetPicker(&VColorPicker::BuiltInPicker);
    std::vector<COLORREF> custom(16, 0);
    custom[3] = RGB(1, 2, 3);
    // The first answer hands back an edited table of custom colours; the second pick is cancelled
    // at once and serves only to show which table the dialog was opened with.
    w32::headless::AnswerChooseColor(RGB(4, 5, 6), custom);
    w32::headless::AnswerChooseColor(std::nullopt);
    VColorPicker16 picked{};
    picker.PickColor({0, 0, 0}, picked, " Select color:");
    picker.PickColor({0, 0, 0}, picked, " Select color:");
    ASSERT_EQ(w32::headless::ColorDialogs().size(), 2u);
    EXPECT_EQ(w32::headless::ColorDialogs()[1].custom[3], RGB(1, 2, 3));
}

TEST_F(ColorPicker, TheHostSeesEightBitComponentsAndACountedPrompt) {
    VColorPicker picker;
    picker.SetPicker(&HostPicker);
    gHost.components[0] = 255;
    gHost.components[1] = 1;
    gHost.components[2] = 0;
    VColorPicker16 picked{};
    // The division drops the remainder: 511 / 256 gives 1 and 255 / 256 gives 0. Scaling back
    // gives 255 x 256 = 65280, so a full 65535 does not survive the round trip.
    ASSERT_TRUE(picker.PickColor({65535, 511, 255}, picked, " Select color:"));
    EXPECT_EQ(gHost.prompt, "Select color:");
    EXPECT_EQ(gHost.prompt.size(), 13u);
    EXPECT_EQ(gHost.shown[0], 255);
    EXPECT_EQ(gHost.shown[1], 1);
    EXPECT_EQ(gHost.shown[2], 0);
    EXPECT_EQ(picked.red, 65280);
    EXPECT_EQ(picked.green, 256);
    EXPECT_EQ(picked.blue, 0);

    // The fake still writes 255 into the first component, so the zero red below comes from the
    // picker discarding a failed answer.
    gHost.result = -128;
    EXPECT_FALSE(picker.PickColor({65535, 511, 255}, picked, " Select light color:"));
    EXPECT_EQ(gHost.prompt, "Select light color:");
    EXPECT_EQ(picked.red, 0);
}

using StartPicker = StartFixture;

TEST_F(StartPicker, AHostWithoutColourServicesGetsTheColourDialog) {
    MakeRecord(40, 30);
    record.colorServices = ColourServices;
    ASSERT_EQ(Select(kFilterSelectorStart), 0);
    EXPECT_EQ(VColorPicker::GetPicker(), &HostColorServices);

    // The next host offers no colour services: its block holds no procedure
    // for the trampoline, so a pick must reach the colour dialog.
    record.colorServices = nullptr;
    // The same record is started again, so this Start has to replace the picker that the first one
    // installed.
    ASSERT_EQ(Select(kFilterSelectorStart), 0);
    EXPECT_EQ(VColorPicker::GetPicker(), &VColorPicker::BuiltInPicker);
    w32::headless::AnswerChooseColor(RGB(10, 20, 30));
    VColorPicker picker;
    VColorPicker16 picked{};
    EXPECT_TRUE(picker.PickColor({65535, 0, 32768}, picked, " Select color:"));
    EXPECT_EQ(picked.blue, 7680);
    EXPECT_EQ(w32::headless::ColorDialogs().size(), 1u);
}

} // namespace
