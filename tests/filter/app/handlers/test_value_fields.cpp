// Numeric value fields: typed text that waits, is refused or corrected,
// stepping with and without wrapping, and Reset All.
#include "handler_test.h"

#include "app/scene/VKestrelSceneManager.h"
#include "framework/DAngleAspectCamera.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace w32;

// Types the text into the field of the panel as a user does (the field's
// text, then its change notification) and, when asked, leaves the field.
void Type(HWND panel, int field, const char* text, bool leave) {
    SetDlgItemTextA(panel, field, text);
    gWindowObject->OnValueEdit(panel, field, false);
    if (leave) gWindowObject->OnValueEdit(panel, field, true);
}

TEST_F(HandlerTest, TypedNumbersWaitAreRefusedOrCorrected) {
    std::size_t beepsAfterOne = 0, beepsBefore = 0, beepsAfterLeaving = 0, beepsAfter12a = 0;
    float angle = 0, angleAfter = 0, spacingAfter = -1, depthAfter = 0, depth = 0;
    std::string angleText, depthText;
    Run({[&] {
        HWND panel = Window().ShowNumericPanel(Dialog());
        ASSERT_NE(panel, nullptr);
        angle = View().GetCamera()->GetFieldOfView();
        beepsBefore = Beeps();
        Type(panel, ctl::kAngle, "1", false);
        beepsAfterOne = Beeps();
        Type(panel, ctl::kAngle, "10", true);
        beepsAfterLeaving = Beeps();
        angleAfter = View().GetCamera()->GetFieldOfView();
        angleText = TextOf(panel, ctl::kAngle);

        View().SetSpacing(20.0f, true, true);
        Type(panel, ctl::kSpacing, "-", false);
        spacingAfter = View().GetSpacing();

        depth = View().GetDepth();
        const std::size_t beeps = Beeps();
        Type(panel, ctl::kDepth, "12a", false);
        beepsAfter12a = Beeps() - beeps;
        depthText = TextOf(panel, ctl::kDepth);
        depthAfter = View().GetDepth();
    }});
    EXPECT_EQ(beepsAfterOne, beepsBefore) << "\"1\" may still become 100";
    EXPECT_GT(beepsAfterLeaving, beepsAfterOne) << "10 is below 25 for good";
    EXPECT_FLOAT_EQ(angleAfter, angle);
    EXPECT_EQ(angleText, std::to_string(static_cast<int>(std::floor(angle + 0.5f))));
    EXPECT_FLOAT_EQ(spacingAfter, 0.0f);
    EXPECT_EQ(depthText, "12");
    EXPECT_GE(beepsAfter12a, 1u);
    EXPECT_FLOAT_EQ(depthAfter, depth) << "text after the number is refused, not applied";
}

// Presses an arrow key on the up-down control beside a field, as a user
// does, and answers what the field shows afterwards.
std::string Step(HWND dialog, int spin, int field, WPARAM key) {
    SendMessageA(GetDlgItem(dialog, spin), WM_KEYDOWN, key, 0);
    char text[256] = {};
    GetDlgItemTextA(dialog, field, text, sizeof text);
    return text;
}

// A step starts from the number the field shows, however that number got
// there: the view's own change, the field's first value, typed text.
TEST_F(HandlerTest, StepsStartFromTheValueTheFieldShows) {
    std::string slideUp, orbitYShown, orbitYDown, orbitYAfterRefresh, rollUp, rollAfterRefresh,
        depthUp, slideAtTop, intensityShown, intensityDown;
    float slide = 0, depth = 0, slideTop = 0, brightness = 0;
    Run({[&] {
        HWND panel = Window().ShowNumericPanel(Dialog());
        ASSERT_NE(panel, nullptr);
        View().SetSlide(50.0f, true, true);
        slideUp = Step(panel, ctl::kSlideSpin, ctl::kSlide, VK_UP);
        slide = View().GetSlide();

        orbitYShown = TextOf(panel, ctl::kOrbitY);
        orbitYDown = Step(panel, ctl::kOrbitYSpin, ctl::kOrbitY, VK_DOWN);
        Window().RefreshCameraFields(panel);
        orbitYAfterRefresh = TextOf(panel, ctl::kOrbitY);

        Type(panel, ctl::kRoll, "359", true);
        rollUp = Step(panel, ctl::kRollSpin, ctl::kRoll, VK_UP);
        Window().RefreshCameraFields(panel);
        rollAfterRefresh = TextOf(panel, ctl::kRoll);

        Type(panel, ctl::kDepth, "37", false);
        depthUp = Step(panel, ctl::kDepthSpin, ctl::kDepth, VK_UP);
        depth = View().GetDepth();

        Type(panel, ctl::kSlide, "100", true);
        slideAtTop = Step(panel, ctl::kSlideSpin, ctl::kSlide, VK_UP);
        slideTop = View().GetSlide();

        intensityShown = TextOf(Dialog(), ctl::kIntensity);
        intensityDown = Step(Dialog(), ctl::kIntensitySpin, ctl::kIntensity, VK_DOWN);
        brightness = View().GetKestrelScene()->GetAmbientBrightness();
    }});
    EXPECT_EQ(slideUp, "51");
    EXPECT_FLOAT_EQ(slide, 51.0f);
    EXPECT_EQ(orbitYShown, "90");
    EXPECT_EQ(orbitYDown, "89");
    EXPECT_EQ(orbitYAfterRefresh, "89") << "the camera turned by one degree";
    EXPECT_EQ(rollUp, "0");
    EXPECT_EQ(rollAfterRefresh, "0");
    EXPECT_EQ(depthUp, "38");
    EXPECT_FLOAT_EQ(depth, 38.0f);
    EXPECT_EQ(slideAtTop, "100");
    EXPECT_FLOAT_EQ(slideTop, 100.0f);
    ASSERT_FALSE(intensityShown.empty());
    EXPECT_EQ(intensityDown, std::to_string(std::stoi(intensityShown) - 1));
    EXPECT_NEAR(brightness, (std::stoi(intensityShown) - 1) / 100.0f, 1e-6f);
}

// The up-down control of a turn wraps with its field, so that a step back
// after a wrap starts from the value shown: Roll shows 0, one step down
// gives 359, and the steps up go on from there.
TEST_F(HandlerTest, TurnSpinsWrapAlongWithTheirFields) {
    std::vector<std::string> roll;
    Run({[&] {
        HWND panel = Window().ShowNumericPanel(Dialog());
        ASSERT_NE(panel, nullptr);
        HWND spin = GetDlgItem(panel, ctl::kRollSpin);
        roll.push_back(TextOf(panel, ctl::kRoll));
        for (WPARAM key : {VK_DOWN, VK_UP, VK_UP}) {
            SendMessageA(spin, WM_KEYDOWN, key, 0);
            roll.push_back(TextOf(panel, ctl::kRoll));
        }
    }});
    EXPECT_EQ(roll, (std::vector<std::string>{"0", "359", "0", "1"}));
}

TEST_F(HandlerTest, ResetAllBringsBackTheValuesLastApplied) {
    float depthKept = 0, depthAfter = 0, tiltAfter = 0, tiltKept = 0;
    Run({[&] {
        View().SetDepth(7.0f, true, true);
        View().SetTilt(30.0f, true, true);
        Window().KeepTextValues();
        depthKept = View().GetDepth();
        tiltKept = View().GetTilt();
        View().SetDepth(40.0f, true, true);
        View().SetTilt(-90.0f, true, true);
        Window().ResetTextValues();
        depthAfter = View().GetDepth();
        tiltAfter = View().GetTilt();
    }});
    EXPECT_FLOAT_EQ(depthAfter, depthKept);
    EXPECT_FLOAT_EQ(tiltAfter, tiltKept);
}

} // namespace

namespace {
// Each key typed into a field, as it changes the field's text; then, when
// asked, the field left.
void TypeKeys(HWND panel, int field, const char* text, bool leave) {
    std::string typed;
    for (const char* c = text; *c != '\0'; ++c) {
        typed += *c;
        Type(panel, field, typed.c_str(), false);
    }
    if (leave) gWindowObject->OnValueEdit(panel, field, true);
}

// A typed entry a field refuses puts back the value the field had before
// the typing began, which the field shows again and the view keeps: a letter
// (with a beep, and no alert), or a number out of range even though its
// first digits were in range (told in an alert naming the field and its
// range, as the colour picker tells its fields' range). The main dialog's
// fields and the numeric panel's alike.
TEST_F(HandlerTest, ARefusedEntryPutsTheFieldsValueBackAndARangeIsTold) {
    struct Case {
        const char* name;
        bool onPanel;
        int field;
        const char* typed;
        bool leave;
        const char* alert; // empty: none
    } const cases[] = {
        {"a letter in Intensity", false, ctl::kIntensity, "z", true, ""},
        {"a letter in Slide", true, ctl::kSlide, "z", true, ""},
        {"a letter after digits in Slide", true, ctl::kSlide, "7", false, ""},
        {"500 in Spacing", true, ctl::kSpacing, "500", false,
         "Spacing is a whole number from -100 to 100: 500"},
        {"500 in Spacing, left", true, ctl::kSpacing, "500", true,
         "Spacing is a whole number from -100 to 100: 500"},
        {"-181 in Rotate", true, ctl::kRotate, "-181", true,
         "Rotate is a whole number from -180 to 180: -181"},
        {"101 in Transparency", false, ctl::kTransparency, "101", true,
         "Transparency is a whole number from 0 to 100: 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before, after;
        float valueBefore = 0, valueAfter = -1;
        std::size_t alerts = 0, beeps = 0;
        std::string alert;
        Run({[&] {
            HWND panel = c.onPanel ? Window().ShowNumericPanel(Dialog()) : Dialog();
            ASSERT_NE(panel, nullptr);
            View().SetSpacing(20.0f, true, true);
            Window().SetFieldValue(ctl::kSlide, 30.0f, false);
            Window().SetFieldValue(ctl::kIntensity, 40.0f, false);
            Window().SetFieldValue(ctl::kTransparency, 20.0f, false);
            Window().SetFieldValue(ctl::kRotate, 10.0f, false);
            Window().RestoreFieldValue(panel, c.field); // the field shows the value
            before = TextOf(panel, c.field);
            const auto value = [&] {
                return c.field == ctl::kIntensity ? View().GetKestrelScene()->GetAmbientBrightness()
                       : c.field == ctl::kTransparency
                           ? View().GetOpacity()
                           : View().GetSetting(static_cast<TextSetting>(c.field - ctl::kSlide));
            };
            valueBefore = value();
            const std::size_t boxes = w32::headless::MessageBoxes().size(), beepsBefore = Beeps();
            TypeKeys(panel, c.field, c.typed, c.leave);
            if (std::string(c.name) == "a letter after digits in Slide")
                TypeKeys(panel, c.field, "z", true);
            after = TextOf(panel, c.field);
            valueAfter = value();
            alerts = w32::headless::MessageBoxes().size() - boxes;
            beeps = Beeps() - beepsBefore;
            alert = LastAlert();
        }});
        EXPECT_EQ(after, before);
        EXPECT_FLOAT_EQ(valueAfter, valueBefore);
        EXPECT_GE(beeps, 1u);
        if (c.alert[0] == '\0') {
            EXPECT_EQ(alerts, 0u);
        } else {
            EXPECT_EQ(alerts, 1u);
            EXPECT_NE(alert.find(c.alert), std::string::npos) << alert;
        }
    }
}

// A number past what the field's reading holds, either way, is refused as
// one past its range: the field shows the value it keeps, which stays.
TEST_F(HandlerTest, NumbersPastAnyRangeAreRefusedAndTheValueStays) {
    struct Case {
        const char* typed;
        bool leave;
    } const cases[] = {
        {"99999999999999999999", true}, {"-99999999999999999999", true}, {"2147483648", true},
        {"-2147483649", true},          {"99999999999999999999", false}, {"4294967396", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        float depth = 0, after = 0;
        std::string text, shown;
        Run({[&] {
            HWND panel = Window().ShowNumericPanel(Dialog());
            ASSERT_NE(panel, nullptr);
            depth = View().GetDepth();
            shown = TextOf(panel, ctl::kDepth);
            Type(panel, ctl::kDepth, c.typed, c.leave);
            after = View().GetDepth();
            text = TextOf(panel, ctl::kDepth);
        }});
        EXPECT_FLOAT_EQ(after, depth);
        EXPECT_EQ(text, shown);
    }
}

} // namespace
