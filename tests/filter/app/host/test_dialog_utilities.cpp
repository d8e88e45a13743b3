// Centring a dialog, reading numbers from items and the range alerts.
#include "app/host/DialogUtilities.h"

#include "win32/win32.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Item numbers of the controls that SetUp creates. The radio buttons are neighbours because
// GetCheckedRadio is given them as the first and last of a range.
constexpr int kField = 200;
constexpr int kCheck = 201;
constexpr int kRadio1 = 202;
constexpr int kRadio2 = 203;

// The function statics register the module once per process and keep the table alive for as long
// as the module may refer to it. The table is empty because these tests create their windows
// directly.
HINSTANCE TestInstance() {
    static const W32ResourceTable table{};
    static const HINSTANCE instance = W32RegisterModule("host-utility-tests", &table);
    return instance;
}

// The class is registered on the first call only, since registering the same name again for one
// module fails. The check on the stored result is repeated at each call, so every test that
// depends on the class reports a failed registration.
const char* PlainClass() {
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = TestInstance();
        wc.lpszClassName = "HostUtilityPlain";
        return RegisterClassExA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return "HostUtilityPlain";
}

// Gives each test a fresh dialog with an edit field, a check box and two radio buttons, without a
// dialog template.
class DialogUtilitiesTest : public ::testing::Test {
protected:
    // The reset comes first so that beeps, message boxes and windows of an earlier test cannot be
    // counted in this one.
    void SetUp() override {
        w32::headless::Reset();
        dialog = CreateWindowExA(0, PlainClass(), "dialog",
                                 WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200,
                                 nullptr, nullptr, TestInstance(), nullptr);
        ASSERT_NE(dialog, nullptr);
        Child("EDIT", 0, kField);
        Child("BUTTON", BS_AUTOCHECKBOX, kCheck);
        Child("BUTTON", BS_AUTORADIOBUTTON, kRadio1);
        Child("BUTTON", BS_AUTORADIOBUTTON, kRadio2);
    }
    void TearDown() override {
        // The reset also removes the dialog and its children, which is why the tests do not
        // destroy them; the count afterwards confirms that no window survived.
        w32::headless::Reset();
        EXPECT_EQ(w32::headless::LiveWindows(), 0u);
    }
    // For a child window the menu argument of CreateWindowExA carries the item number, by which
    // GetDlgItem finds it later.
    void Child(const char* className, DWORD style, int id) {
        ASSERT_NE(
            CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20,
                            dialog, reinterpret_cast<HMENU>(INT_PTR(id)), TestInstance(), nullptr),
            nullptr);
    }
    HWND dialog = nullptr;
};

// A 400 by 300 window over a 1000 by 700 parent has 600 columns and 400 rows to spare. Half of 600
// is 300, and less the caption height of 18 that gives 282; without a system menu the result is
// 288. The top of 133 equals a third of the spare 400, rounded down.
TEST_F(DialogUtilitiesTest, CentresOverTheParentLessTheCaption) {
    HWND parent = CreateWindowExA(0, PlainClass(), "parent", WS_POPUP, 0, 0, 1000, 700, nullptr,
                                  nullptr, TestInstance(), nullptr);
    struct Case {
        DWORD style;
        LONG x, y;
    } cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, 282, 133},
        {WS_POPUP | WS_CAPTION, 288, 133},
    };
    // The expected 282 holds only for this caption height, so another metric stops the test here
    // and not with a puzzling position.
    ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    for (const Case& c : cases) {
        // The window starts at 5, 5, away from both expected positions, so leaving it unmoved
        // cannot pass.
        HWND window = CreateWindowExA(0, PlainClass(), "centred", c.style, 5, 5, 400, 300, parent,
                                      nullptr, TestInstance(), nullptr);
        CenterDialog(window);
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, 400) << "the size is kept";
        EXPECT_EQ(r.bottom - r.top, 300);
        DestroyWindow(window);
    }

    // Over a parent reaching past the screen's right edge: held on screen.
    HWND offside = CreateWindowExA(0, PlainClass(), "offside", WS_POPUP, 500, 0, 1000, 700, nullptr,
                                   nullptr, TestInstance(), nullptr);
    HWND window = CreateWindowExA(0, PlainClass(), "held", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                  400, 300, offside, nullptr, TestInstance(), nullptr);
    // Plain centring would give 500 + 300 - 18 = 782 and a right edge at 1182; the left edge is
    // instead held at the screen width less the window's 400.
    CenterDialog(window);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) - 400);
    DestroyWindow(window);
    DestroyWindow(offside);

    // Wider than its parent at the screen's left edge: not left of the
    // screen by the caption's height.
    HWND wide = CreateWindowExA(0, PlainClass(), "wide", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                1010, 300, parent, nullptr, TestInstance(), nullptr);
    // Centring gives (1000 - 1010) / 2 = -5, and less the caption -23, so the left edge is held at
    // 0. The top is still 133, as the height is again 300.
    CenterDialog(wide);
    GetWindowRect(wide, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 133);
    DestroyWindow(wide);
    // The parent goes last, because destroying an owner also destroys the windows it owns.
    DestroyWindow(parent);
}

// The range is -20 to 0. A number outside it is still stored as typed, not clamped: -25 comes back
// as -25. Text that is no number stores 0, which lies inside the range, so only the result tells
// it from a typed "0".
TEST_F(DialogUtilitiesTest, FetchIntReadsTheFieldAsACountedInteger) {
    struct Case {
        const char* text;
        int result;
        std::int32_t value;
    } cases[] = {
        {"  -12", kFetchValid, -12}, {"1 2", kFetchNotANumber, 0}, {"-25", kFetchOutOfRange, -25},
        {"5", kFetchOutOfRange, 5},  {"", kFetchNotANumber, 0},    {"0", kFetchValid, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(dialog, kField, c.text);
        std::int32_t value = 99;
        EXPECT_EQ(FetchInt(dialog, kField, -20, 0, &value), c.result) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// FetchReal treats its output as FetchInt does: an out-of-range number is stored and unreadable
// text stores 0. The values 2.25 and -0.125 are exact in binary, so no rounding blurs the
// comparison.
TEST_F(DialogUtilitiesTest, RealsAreWrittenAndRead) {
    StuffReal(dialog, kField, 2.25, 2);
    char text[64];
    GetDlgItemTextA(dialog, kField, text, sizeof text);
    EXPECT_STREQ(text, "2.25");
    double value = 0;
    EXPECT_EQ(FetchReal(dialog, kField, 0.0, 10.0, &value), kFetchValid);
    EXPECT_DOUBLE_EQ(value, 2.25);
    SetDlgItemTextA(dialog, kField, "-0.125");
    EXPECT_EQ(FetchReal(dialog, kField, 0.0, 10.0, &value), kFetchOutOfRange);
    EXPECT_DOUBLE_EQ(value, -0.125);
    SetDlgItemTextA(dialog, kField, "1.2.3");
    EXPECT_EQ(FetchReal(dialog, kField, 0.0, 10.0, &value), kFetchNotANumber);
    EXPECT_EQ(value, 0.0);
}

// The alert moves the value to the nearer limit, writes it into the field, beeps, shows the range
// and leaves the focus on the field. So -4 becomes 1 and 77 becomes 50.
TEST_F(DialogUtilitiesTest, RangeAlertsClampBeepAndSelect) {
    std::int32_t value = -4;
    AlertIntRange(dialog, kField, 1, 50, &value, nullptr, 16991);
    EXPECT_EQ(value, 1);
    char text[64];
    GetDlgItemTextA(dialog, kField, text, sizeof text);
    EXPECT_STREQ(text, "1");
    // Asserted, not expected, because back() on an empty list is undefined.
    ASSERT_FALSE(w32::headless::Beeps().empty());
    EXPECT_EQ(w32::headless::Beeps().back(), 48u);
    ASSERT_EQ(w32::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(w32::headless::MessageBoxes().back().text, "Please enter a number between 1 and 50.");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kField));

    value = 77;
    AlertIntRange(dialog, kField, 1, 50, &value, nullptr, 16991);
    EXPECT_EQ(value, 50);

    double real = 12.5;
    // The digit count of 1 formats the limits in the message, hence "0.5" and "2.5".
    AlertRealRange(dialog, kField, 0.5, 2.5, &real, 1, nullptr);
    EXPECT_DOUBLE_EQ(real, 2.5);
    EXPECT_EQ(w32::headless::MessageBoxes().back().text,
              "Please enter a number between 0.5 and 2.5.");
}

TEST_F(DialogUtilitiesTest, ButtonsAndItems) {
    // The return value is the state after the toggle, not the one before it.
    EXPECT_TRUE(ToggleCheck(dialog, kCheck));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), UINT{BST_CHECKED});
    EXPECT_FALSE(ToggleCheck(dialog, kCheck));
    // 0 means that no button in the range is checked; otherwise the answer is the item number.
    EXPECT_EQ(GetCheckedRadio(dialog, kRadio1, kRadio2), 0);
    CheckDlgButton(dialog, kRadio2, BST_CHECKED);
    EXPECT_EQ(GetCheckedRadio(dialog, kRadio1, kRadio2), kRadio2);

    HideDlgItem(dialog, kCheck);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kCheck)));
    ShowDlgItemIf(dialog, kCheck, true);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kCheck)));
    EnableDlgItemIf(dialog, kCheck, false);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kCheck)));
    EnableDlgItem(dialog, kCheck);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kCheck)));

    std::uint8_t counted[256];
    // The longest possible counted string, one character more than an item takes, so the length
    // read back shows the cut.
    counted[0] = 255;
    for (int i = 1; i <= 255; ++i) counted[i] = 'k';
    SetItemCounted(dialog, kField, counted);
    std::uint8_t back[256];
    GetItemCounted(dialog, kField, back);
    EXPECT_EQ(back[0], 254) << "an item takes at most 254 characters";

    std::int16_t error = 0;
    // The result tells whether the stored error is still 0. Once -43 is stored, the later -108 is
    // reported as a failure but does not replace it.
    EXPECT_TRUE(KeepFirstError(&error, 0));
    EXPECT_FALSE(KeepFirstError(&error, -43));
    EXPECT_FALSE(KeepFirstError(&error, -108));
    EXPECT_EQ(error, -43);
    std::int16_t flagError = 0;
    // The flag form has no code to pass on, so a false flag is stored as -128.
    EXPECT_FALSE(KeepFirstErrorFlag(&flagError, false));
    EXPECT_EQ(flagError, -128);
}

} // namespace
