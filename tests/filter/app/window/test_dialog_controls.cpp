// The control routines over a small window of edit, combo and button
// controls, the colour swatches, and the filter's resource tables.
#include <gtest/gtest.h>

#include "app/resources/ResourceIds.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/KestrelStrings.h"
#include "framework/FailureCodes.h"
#include "win32/win32.h"
#include "win32/win_headless.h"

#include <string>

namespace {

namespace headless = w32::headless;

constexpr int kEdit = 10;
constexpr int kCombo = 11;
constexpr int kButton = 12;

// A parent with one control of each kind, addressed by id as the routines under test expect. No
// dialog template or message loop is involved, so each test calls the routines directly and reads
// the controls back.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        HINSTANCE module = KestrelResourceModule();
        dialog = CreateWindowExA(0, WC_STATICA, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, module, nullptr);
        CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dialog,
                        reinterpret_cast<HMENU>(INT_PTR(kEdit)), module, nullptr);
        CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 30, 80, 100,
                        dialog, reinterpret_cast<HMENU>(INT_PTR(kCombo)), module, nullptr);
        CreateWindowExA(0, WC_BUTTONA, "", WS_CHILD | WS_VISIBLE | BS_BITMAP, 100, 0, 30, 21,
                        dialog, reinterpret_cast<HMENU>(INT_PTR(kButton)), module, nullptr);
    }
    // A button does not delete a bitmap that was set on it, so the image a swatch test left there
    // is fetched and deleted while the button still exists.
    void TearDown() override {
        HWND button = GetDlgItem(dialog, kButton);
        if (auto image =
                reinterpret_cast<HGDIOBJ>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0)))
            DeleteObject(image);
        DestroyWindow(dialog);
        EXPECT_EQ(headless::LiveWindows(), 0u);
    }
    HWND dialog = nullptr;
};

// The result counts what was found: 0 for no number, 1 for a number alone, 2 for a number with
// text after it. "-12 mm" gives 2 and -12, and a lone "-" counts as a number of value 0.
TEST_F(Controls, NumbersAreReadWithAnOptionalUnit) {
    // A unit of 250 letters, to show that its length neither spoils the number in front of it nor
    // changes the count.
    const std::string longUnit(250, 'u');
    const struct {
        std::string text;
        int fields;
        int value;
    } cases[] = {
        {"45\xB0", 2, 45}, {"45", 1, 45},          {"-", 1, 0}, {"", 0, 99}, {"-12 mm", 2, -12},
        {"x", 0, 99},      {"7" + longUnit, 2, 7},
    };
    for (const auto& c : cases) {
        SetDlgItemTextA(dialog, kEdit, c.text.c_str());
        // 99 is what the cases with 0 fields expect back: without a number the caller's variable
        // keeps its value.
        int value = 99;
        EXPECT_EQ(GetItemInt(dialog, kEdit, value), c.fields) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    SetDlgItemTextA(dialog, kEdit, ("2.5" + longUnit).c_str());
    float f = 0.0f;
    EXPECT_EQ(GetItemFloat(dialog, kEdit, f), 2);
    EXPECT_FLOAT_EQ(f, 2.5f);
}

// The field's value is compared, not its beginning: "7" equals 7 and stays silent, while "70%"
// reads as 70, so it beeps once and is rewritten as a plain "7".
TEST_F(Controls, RestoreBeepsOnlyWhenTheFieldDiffers) {
    SetDlgItemTextA(dialog, kCombo, "7");
    RestoreItemInt(dialog, kCombo, 7);
    EXPECT_TRUE(headless::Beeps().empty());
    SetDlgItemTextA(dialog, kCombo, "70%");
    RestoreItemInt(dialog, kCombo, 7);
    EXPECT_EQ(headless::Beeps().size(), 1u);
    char text[8] = {};
    GetItemText(dialog, kCombo, text, sizeof text);
    EXPECT_STREQ(text, "7");
}

TEST_F(Controls, CombosFillFromMenusWithTheirRanges) {
    // With an index of 0 or more that entry is selected and returned: entry 8 of the 11 reads as
    // 80.
    EXPECT_EQ(FillComboFromMenu(dialog, kCombo, res::kPercentMenu, 8, 0), 8);
    float value = 0.0f;
    EXPECT_EQ(GetComboSelectionFloat(dialog, kCombo, value), 8);
    EXPECT_FLOAT_EQ(value, 80.0f);
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kCombo), CB_GETCOUNT, 0, 0), 11);
    SetComboValueRange(dialog, kCombo, -180, 180);
    int low = 0, high = 0;
    GetComboValueRange(dialog, kCombo, low, high);
    EXPECT_EQ(low, -180);
    EXPECT_EQ(high, 180);
    // The combo is emptied first, so the second fill stands on its own.
    SendMessageA(GetDlgItem(dialog, kCombo), CB_RESETCONTENT, 0, 0);
    // An index of -1 selects no entry and shows the given value instead. It reads back as one
    // field, so -35 is written without a unit.
    EXPECT_EQ(FillComboFromMenu(dialog, kCombo, res::kSignedPercentMenu, -1, -35), -1);
    int shown = 0;
    EXPECT_EQ(GetItemInt(dialog, kCombo, shown), 1);
    EXPECT_EQ(shown, -35);
}

TEST_F(Controls, ASwatchIsPaintedOnlyWhenItCarriesABitmap) {
    // EXPECT_THROW checks just the type, so the inner handler checks the code and throws it on for
    // the outer check to see.
    EXPECT_THROW(
        {
            try {
                PaintColorSwatch(dialog, kButton, VColour16{0xFFFF, 0, 0});
            } catch (std::int32_t code) {
                EXPECT_EQ(code, kFailNil);
                throw;
            }
        },
        std::int32_t);
    // This call gives the button the bitmap that painting needs; without it the same paint call
    // throws, as above.
    SetColorSwatch(dialog, kButton, VColour16{0, 0, 0}, false);
    // Each 16-bit channel keeps its high byte: 0x1234 becomes 0x12 and 0x80FF becomes 0x80. The
    // 0xFF00 tells this apart from scaling by 255 / 65535, which would give 0xFE.
    PaintColorSwatch(dialog, kButton, VColour16{0x1234, 0x80FF, 0xFF00});
    auto* bitmap = reinterpret_cast<HBITMAP>(
        SendMessageA(GetDlgItem(dialog, kButton), BM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0x12, 0x80, 0xFF));
    // The far corner of the 30 x 21 button, so the colour has to fill the whole swatch.
    EXPECT_EQ(GetPixel(memory, 29, 20), RGB(0x12, 0x80, 0xFF));
    // The bitmap is taken out of the context but not deleted, since the button still shows it and
    // TearDown deletes it.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

TEST(Resources, AcceleratorsSendTheToolCommands) {
    headless::Reset();
    HACCEL table = LoadAcceleratorsA(KestrelResourceModule(), MAKEINTRESOURCEA(res::kAccelerators));
    ASSERT_NE(table, nullptr);
    HWND window = CreateWindowExA(0, WC_STATICA, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    const struct {
        UINT message;
        WPARAM key;
        bool shift, control;
        bool matches;
    } cases[] = {
        {WM_CHAR, 's', false, false, true},        {WM_CHAR, 'S', false, false, true},
        {WM_CHAR, 'x', false, false, false},       {WM_KEYDOWN, VK_UP, true, false, true},
        {WM_KEYDOWN, VK_RIGHT, false, true, true}, {WM_KEYDOWN, VK_DELETE, false, false, true},
    };
    for (const auto& c : cases) {
        // Accelerators with Shift or Control are matched against the keyboard state, not the
        // message, so the state is set for each case before the translation.
        headless::SetKeyDown(VK_SHIFT, c.shift);
        headless::SetKeyDown(VK_CONTROL, c.control);
        MSG msg{window, c.message, c.key, 0, 0, {}};
        EXPECT_EQ(TranslateAcceleratorA(window, table, &msg) != 0, c.matches) << c.key;
    }
    // The key state belongs to the headless layer, not to this window, so the keys are released
    // before the test ends.
    headless::SetKeyDown(VK_SHIFT, false);
    headless::SetKeyDown(VK_CONTROL, false);
    DestroyAcceleratorTable(table);
    DestroyWindow(window);
}

TEST(Resources, TheStringTableHoldsTheTextsTheWindowShows) {
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {str::kConfirmQuit, "Are you sure you want to quit Quintara 3D EmberlineFilter?"},
        {str::kNothingToRender, "Warning!\nNothing to render!"},
        {str::kOwnRenderer, "Corvane Brisa for Emberline"},
        {18503, "Move 3D text along path  (W)"},
        {str::kCustomViewPrefix, "Custom View "},
    };
    for (const auto& c : cases) {
        // Zeroed for each case, so an id with no string compares as empty text and fails cleanly.
        char text[256] = {};
        LoadStringA(KestrelResourceModule(), static_cast<UINT>(c.id), text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    HMENU menu = LoadMenuA(KestrelResourceModule(), MAKEINTRESOURCEA(res::kPathMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 11) << "8 paths, separator, New Path..., Delete Path...";
    DestroyMenu(menu);
}

} // namespace

namespace {

// Made from the screen's context because a new memory context holds a monochrome bitmap, and one
// compatible with that would lose the colours.
HBITMAP ScreenBitmap(int width) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, 1);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// A memory context holding a bitmap of the given pixels (one row).
struct PixelRow {
    // Members are initialised in the order they are declared, and previous needs both dc and
    // bitmap. Moving dc or bitmap below it would select with a handle not yet set.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ previous;
    explicit PixelRow(std::initializer_list<COLORREF> colours)
        : bitmap(ScreenBitmap(static_cast<int>(colours.size()))),
          previous(SelectObject(dc, bitmap)) {
        int x = 0;
        for (COLORREF c : colours) SetPixel(dc, x++, 0, c);
    }
    // The bitmap must leave the context before it is deleted, hence this order.
    ~PixelRow() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace

// The picture's four columns land on target columns 1 to 4. Its key pixels, columns 1 and 3, fall
// on 2 and 4 and leave the paper there, and column 0 lies outside the picture.
TEST(Bitmaps, ATransparentColourLeavesTheBackground) {
    headless::Reset();
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), key = RGB(255, 0, 255);
    const COLORREF paper = RGB(250, 250, 240);
    PixelRow picture{red, key, blue, key};
    PixelRow target{paper, paper, paper, paper, paper};
    // Draw from the picture's own bitmap: take it out of its context first.
    SelectObject(picture.dc, picture.previous);
    DrawTransparentBitmap(target.dc, picture.bitmap, 1, 0, key);
    // Selected again so that the destructor finds the pair in the state it expects.
    picture.previous = SelectObject(picture.dc, picture.bitmap);
    const COLORREF expected[] = {paper, red, paper, blue, paper};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(GetPixel(target.dc, x, 0), expected[x]) << x;
}
