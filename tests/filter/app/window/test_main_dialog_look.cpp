// What a person sees of the main dialog, headless: its controls paint
// their text and pictures, and the picture is written as a PNG under the
// build folder (main_dialog.png in the test's scratch folder) to look at.
#include "main_window_fixture.h"

#include "app/resources/ResourceIds.h"
#include "app/window/MainWindow.h"
#include "support/test_paths.h"
#include "win32/win_display.h"
#include "win32/win_headless.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;

    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Pixels inside `r` darker than mid grey on every channel (text ink).
    int DarkIn(const RECT& r) const {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) {
                const DWORD p = At(x, y);
                n += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
            }
        return n;
    }
};

Picture Compose(HWND dialog) {
    Picture p;
    RECT client{};
    GetClientRect(dialog, &client);
    p.width = client.right;
    p.height = client.bottom;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    EXPECT_TRUE(W32ComposeWindow(dialog, p.pixels.data(), p.width, p.height));
    return p;
}

RECT Inset(RECT r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

} // namespace

TEST_F(MainWindowTest, TheMainDialogPaintsItsLabelsButtonsAndFields) {
    Picture picture;
    RECT ok{}, cancel{}, textLabel{}, fontCombo{}, preview{};
    std::string fontShown;
    const std::string png = cvtest::test_tmp_dir() + "/main_dialog.png";
    bool written = false;
    RunStart(320, 240, {[&] {
                 picture = Compose(Dialog());
                 written = W32WriteScreenshotPNG(Dialog(), png.c_str()) != FALSE;
                 ok = ItemRect(ctl::kOk);
                 cancel = ItemRect(ctl::kCancel);
                 textLabel = ItemRect(ctl::kTextLabel);
                 fontCombo = ItemRect(ctl::kFontCombo);
                 preview = ItemRect(ctl::kPreview);
                 char text[64] = {};
                 GetWindowTextA(Item(ctl::kFontCombo), text, sizeof text);
                 fontShown = text;
                 PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(ctl::kCancel, BN_CLICKED),
                              reinterpret_cast<LPARAM>(Item(ctl::kCancel)));
             }});
    ASSERT_GT(picture.width, 0);
    EXPECT_TRUE(written) << png;
    // Each button and label shows its text as dark ink inside its rectangle.
    for (const RECT& r : {cancel, preview, textLabel}) EXPECT_GT(picture.DarkIn(Inset(r, 3)), 10);
    // OK is the default button: framed in black all round.
    EXPECT_EQ(picture.At(ok.left, (ok.top + ok.bottom) / 2), 0x000000u);
    EXPECT_EQ(picture.At(ok.right - 1, (ok.top + ok.bottom) / 2), 0x000000u);
    // The font combo shows its chosen font's name, and it is no taller than
    // its field.
    EXPECT_FALSE(fontShown.empty());
    const RECT field = Inset(fontCombo, 3);
    EXPECT_GT(picture.DarkIn(RECT{field.left, field.top, field.right - 18, field.bottom}), 10)
        << "the drop arrow aside";
    EXPECT_LT(fontCombo.bottom - fontCombo.top, 30);
}
