// The window display driver "cvdrvwin": the colour cube of a palette
// display, rows through the colour reduction into the back buffer and the
// window, lines and polygons, the interrupt check, the mouse, logical
// units and the embedded mode.
#include "window_fixture.h"

#include "image/id_driver.h"
#include "core/ss_rand.h"
#include "image/wn_vars.h"

#include <win32/win_headless.h>

#include <cmath>
#include <cstring>
#include <set>
#include <cstdlib>

namespace {

// A channel level as the palette shows it: ((k * step / 255) ^ (1 / g)) * 255.
int shown_level(int k, int step, double gamma)
{
    // Adding 0.5 before the cast rounds to the nearest level. Level 2 with step 51 and gamma 1.5
    // is 0.4 ^ (1 / 1.5) = 0.543, times 255 is 138.4, which gives 138.
    return int(std::pow(k * step / 255.0, 1.0 / gamma) * 255.0 + 0.5);
}

// A true-colour channel after the reduction's gamma table.
int true_colour(int i, double gamma)
{
    // The same curve as shown_level, but taken from the channel value itself and not from a cube
    // level: 128 at gamma 1.5 gives 161.
    return int(std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5);
}

} // namespace

TEST_F(WindowDriverTest, EntryAnswersItsIdentityAndControls)
{
    start(32, 0, 0);
    CtData answer;
    ASSERT_EQ(wn_module_query(CV_QUERY_ID, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 30u);
    ASSERT_EQ(wn_module_query(CV_QUERY_BUILD_TIME, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x31ed5c36u);
    // The accessors take a pointer, so each result is first stored in answer; the assignment
    // yields an lvalue whose address can be taken, which the returned temporary would not allow.
    EXPECT_STREQ(CvDataGetString(&(answer = get_control(CV_CONTROL_DRIVER_NAME))), "cvdrvwin");
    EXPECT_EQ(CvDataGetBitfield(&(answer = get_control(CV_CONTROL_DRIVER_CAPABILITY))), 3u);
    EXPECT_EQ(CvDataGetInt32(&(answer = get_control(CV_CONTROL_DRIVER_RGB_BASE))), 0);
    EXPECT_EQ(CvDataGetInt32(&(answer = get_control(CV_CONTROL_DRIVER_PALETTE_CELLS))), 0)
        << "no palette cells on a true-colour screen";
    CtData bogus = int_value(1);
    // A control this driver does not carry is answered with 258 by the setter as well as the
    // getter.
    EXPECT_EQ(id_driver_module_control_set(driver, CV_CONTROL_DRIVER_GREYSCALE_MIN, &bogus), 258u);
    EXPECT_EQ(id_driver_module_control_get(driver, CV_CONTROL_DRIVER_GREYSCALE_MIN, &bogus), 258u);
    EXPECT_NE(console_window(), nullptr) << "interactive mode carries the console";
}

// 236 free cells give a 6 x 6 x 6 cube with step 51; gamma 1.5 from the
// environment gives the channel levels 0, 87, 138, 181, 220, 255.
TEST_F(WindowDriverTest, PaletteCubeFromFreeCellsAndGammaFromTheEnvironment)
{
    setenv("CV_GAMMA", "1.5", 1);
    start(8, 256, 20);
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    // 6 * 6 * 6 = 216 cells fit into the 236 free ones while 7 * 7 * 7 = 343 do not; six levels
    // lie 255 / 5 = 51 apart.
    EXPECT_EQ(wn_state->display.levels, 6);
    EXPECT_EQ(wn_state->display.step, 51);
    CtData map = get_control(CV_CONTROL_DRIVER_COLOUR_MAP);
    HPALETTE palette = static_cast<HPALETTE>(CvDataGetGenericPtr(&map));
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY e[216];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 216, e), 216u);
    const int expected[6] = {0, 87, 138, 181, 220, 255};
    // An entry's index is 36 * red + 6 * green + blue, so each multiplier steps one channel alone:
    // entry 12 is green level 2, shown as 138.
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(expected[k], shown_level(k, 51, 1.5));
        EXPECT_EQ(e[k].peBlue, expected[k]) << "blue varies fastest";
        EXPECT_EQ(e[6 * k].peGreen, expected[k]);
        EXPECT_EQ(e[36 * k].peRed, expected[k]) << "red, the largest multiplier, slowest";
        EXPECT_EQ(e[36 * k].peFlags, PC_NOCOLLAPSE);
    }
    CtData cells = get_control(CV_CONTROL_DRIVER_PALETTE_CELLS);
    EXPECT_EQ(CvDataGetInt32(&cells), 236 - 216) << "the cells the cube leaves";
    EXPECT_EQ(CvDriverDisplayEnd(driver), 0u);

    // The three sources of gamma give different first levels, so the check on entry 1 tells them
    // apart: 123 for 2.2 from the environment, 87 for the earlier 1.5, and 51 for the control's
    // 1.0, which leaves the level as it is.
    setenv("CV_GAMMA", "2.2", 1);
    CtData g = float_value(1.0f);
    set_control(CV_CONTROL_DRIVER_GAMMA, g);
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    // Asked for again because the display has ended and begun since; the handle read before
    // belongs to the earlier display.
    map = get_control(CV_CONTROL_DRIVER_COLOUR_MAP);
    ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(CvDataGetGenericPtr(&map)), 0, 216, e), 216u);
    EXPECT_EQ(e[1].peBlue, 51) << "the gamma control wins over the environment";
}

TEST_F(WindowDriverTest, UnsupportedDepthsAnswer256)
{
    // The module is registered and initialised by hand here, without start(): on a 4-bit screen
    // making the driver current fails with 256, which is itself one of the checks.
    w32::headless::SetScreenFormat(4, 0, 0);
    CtData embedded;
    CvDataSetBitfield(&embedded, 1);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_MODE, &embedded), 0u);
    ASSERT_EQ(ss_module_register(&wn_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    driver = CvDriverFindFromName("cvdrvwin");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(CvDriverDisplayBegin(driver), 256u);
    EXPECT_EQ(CvDriverSet(driver), 256u) << "made current, it cannot show anything";
}

// Rows written as RGB reach the window through the reduction: on a
// palette display a colour on the cube's levels shows its palette entry.
TEST_F(WindowDriverTest, RowsOnAPaletteDisplayShowTheCubeColour)
{
    start(8, 256, 20);
    begin_image(4, 3);
    // The channels are multiples of the cube's step, so each falls exactly on a level: 51, 102 and
    // 153 are levels 1, 2 and 3, shown as 87, 138 and 181, while 0 and 255 are not moved by gamma.
    const CtNat8 row[12] = {51, 102, 153, 51, 102, 153, 255, 0, 0, 0, 0, 255};
    ASSERT_EQ(CvDriverWriteRow(driver, 1, row), 0u);
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    EXPECT_EQ(pixel(0, 1), RGB(87, 138, 181));
    EXPECT_EQ(pixel(1, 1), RGB(87, 138, 181));
    EXPECT_EQ(pixel(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(pixel(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255)) << "an unwritten row keeps the background";
}

// On true-colour screens the reduction's gamma table applies; 16- and
// 24-bit displays take 24-bit rows, 32-bit displays bit-field rows.
TEST_F(WindowDriverTest, RowsOnTrueColourDisplaysOfEachDepth)
{
    for (int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        // The framework has already run SetUp for the first depth and will run TearDown after the
        // last, so only the passes between need their own pair to start the driver on a new screen
        // format.
        if (bits != 16) {
            TearDown();
            SetUp();
        }
        start(bits, 0, 0);
        begin_image(3, 2);
        EXPECT_EQ(wn_state->display.row_header->bmiHeader.biBitCount, bits == 32 ? 32 : 24);
        const CtNat8 row[9] = {128, 0, 255, 10, 20, 30, 0, 0, 0};
        ASSERT_EQ(CvDriverWriteRow(driver, 0, row), 0u);
        // The test sets no gamma itself and expects 1.5: channel 128 shows as 161 and channel 10
        // as 29, while 0 and 255 stay.
        const double g = 1.5;
        EXPECT_EQ(pixel(0, 0), RGB(true_colour(128, g), 0, 255));
        EXPECT_EQ(pixel(1, 0), RGB(true_colour(10, g), true_colour(20, g), true_colour(30, g)));
        EXPECT_EQ(pixel(2, 0), RGB(0, 0, 0));
    }
}

TEST_F(WindowDriverTest, BufferedRowsShowAtImageEnd)
{
    start(32, 0, 0);
    CtData on = bool_value(true);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_BUFFERING, &on), 0u);
    begin_image(2, 2);
    // Black against the white background, so the same pixel tells whether the row has reached the
    // window.
    const CtNat8 row[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(CvDriverWriteRow(driver, 0, row), 0u);
    EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255)) << "buffered: not yet in the window";
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
}

TEST_F(WindowDriverTest, AreaOutsideTheWindowAcceptsNoRows)
{
    start(32, 0, 0);
    // A window fixed at 4 by 4 pixels has no part in common with the area 10 to 12. Beginning the
    // image still succeeds; it is the row and the clear that are refused with 18.
    CtData w = nat_value(4), h = nat_value(4);
    set_control(CV_CONTROL_DRIVER_WIDTH, w);
    set_control(CV_CONTROL_DRIVER_HEIGHT, h);
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    ASSERT_EQ(CvDriverImageBegin(driver, 10, 12, 10, 12), 0u);
    const CtNat8 row[9] = {};
    EXPECT_EQ(CvDriverWriteRow(driver, 10, row), 18u);
    EXPECT_EQ(CvDriverClear(driver), 18u);
}

TEST_F(WindowDriverTest, ImageBeginWithoutADisplayPosts491)
{
    start(32, 0, 0);
    ASSERT_EQ(CvDriverDisplayEnd(driver), 0u) << "made current, the display began";
    EXPECT_EQ(CvDriverImageBegin(driver, 0, 3, 0, 3), 18u);
    ASSERT_EQ(window_diagnostics(491).size(), 1u);
    EXPECT_EQ(window_diagnostics(491)[0].strings, std::vector<std::string>{"cvdrvwin"});
}

// A polyline gathers joined segments and is drawn when something else
// comes; a polygon fills with the foreground brush.
TEST_F(WindowDriverTest, LinesAndPolygonsInTheForegroundColour)
{
    start(32, 0, 0);
    begin_image(20, 20);
    const CtNat8 red[3] = {255, 0, 0};
    ASSERT_EQ(CvDriverSetForeground(driver, red), 0u);
    // The second line starts at b, where the first one ended, so the driver holds the three points
    // a, b, c and not two separate pairs.
    const CtInt32 a[2] = {2, 2}, b[2] = {8, 2}, c[2] = {8, 6};
    ASSERT_EQ(CvDriverDrawLine(driver, a, b), 0u);
    ASSERT_EQ(CvDriverDrawLine(driver, b, c), 0u);
    EXPECT_EQ(wn_state->polyline_count, 3) << "the second segment extends the first";
    // Ending the image draws the polyline gathered so far, so it has to come before the pixels are
    // read.
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    // Both loops run up to and including the last point. GDI's own Polyline leaves out the final
    // pixel, so (8, 6) being red shows that the driver paints it too.
    for (int x = 2; x <= 8; x++)
        EXPECT_EQ(pixel(x, 2), RGB(255, 0, 0)) << x;
    for (int y = 2; y <= 6; y++)
        EXPECT_EQ(pixel(8, y), RGB(255, 0, 0)) << y;
    EXPECT_EQ(pixel(5, 4), RGB(255, 255, 255));

    const CtNat8 blue[3] = {0, 0, 255};
    ASSERT_EQ(CvDriverSetForeground(driver, blue), 0u);
    const CtInt32 p0[2] = {10, 10}, p1[2] = {16, 10}, p2[2] = {16, 16}, p3[2] = {10, 16};
    const CtInt32 *corners[4] = {p0, p1, p2, p3};
    CtViewData data{corners, nullptr};
    ASSERT_EQ(
        id_driver_set_view_data(driver, CV_VIEW_DATA_POLYGON | CV_VIEW_DATA_IMAGE_POINTS, 4, &data),
        0u);
    // Read with no CvDriverImageEnd after the polygon: unlike a polyline, it is not held back. The
    // corner (10, 10) belongs to the fill and the column just past the right edge does not.
    EXPECT_EQ(pixel(13, 13), RGB(0, 0, 255));
    EXPECT_EQ(pixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(pixel(17, 13), RGB(255, 255, 255));
    EXPECT_EQ(id_driver_set_view_data(driver, 0x800 | CV_VIEW_DATA_IMAGE_POINTS, 4, &data), 256u);
}

TEST_F(WindowDriverTest, CtrlCPostedToTheWindowInterruptsTheNextPoll)
{
    start(32, 0, 0);
    begin_image(8, 8);
    EXPECT_EQ(id_driver_check_interrupt(driver), 0u);
    // The ordinary character is queued first, so the poll has to get past it to find the Ctrl-C,
    // which arrives as character 3.
    PostMessageA(image_window(), WM_CHAR, 'a', 0);
    PostMessageA(image_window(), WM_CHAR, 3, 0);
    EXPECT_EQ(id_driver_check_interrupt(driver), 64u);
    EXPECT_EQ(id_driver_check_interrupt(driver), 0u) << "one Ctrl-C, one interrupt";
    PostMessageA(console_window(), WM_CHAR, 3, 0);
    EXPECT_EQ(id_driver_check_interrupt(driver), 64u) << "any window of the thread";
}

TEST_F(WindowDriverTest, MouseStateAndWaitFollowScriptedButtons)
{
    start(32, 0, 0);
    begin_image(40, 30);
    POINT inside{5, 7};
    // SetCursorPos takes screen coordinates while the driver answers in client coordinates, so (5,
    // 7) is converted here and expected back unchanged below.
    ClientToScreen(image_window(), &inside);
    SetCursorPos(inside.x, inside.y);
    // Posted, not sent: the press takes effect only when the driver works through the message
    // queue inside CvDriverMouseState.
    PostMessageA(image_window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    CtNat32 buttons = 0;
    CtInt32 x = -1, y = -1;
    ASSERT_EQ(CvDriverMouseState(driver, &buttons, &x, &y), 0u);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(buttons, 0x200000u | 0x20000u | 0x2000u | 0x200u | 0x20u | 0x1u);
    EXPECT_EQ(GetCapture(), image_window()) << "a press captures the mouse";

    // The release is queued before the wait starts, so the wait finds its event there and does not
    // block the test.
    PostMessageA(image_window(), WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
    CtNat32 changed = 0;
    ASSERT_EQ(CvDriverMouseWait(driver, &buttons, &x, &y, &changed), 0u);
    // The mask marks the bits that differ from the state before: 0x1 went off and 0x2 came on,
    // which together make 0x3.
    EXPECT_EQ(changed, 0x3u) << "down cleared, up set";
    EXPECT_EQ(buttons & 0x3u, 0x2u);
    EXPECT_EQ(GetCapture(), nullptr);

    SetCursorPos(-100, -100);
    ASSERT_EQ(CvDriverMouseState(driver, &buttons, &x, &y), 0u);
    EXPECT_EQ(buttons & 0x200000u, 0u) << "outside the client area";
}

TEST_F(WindowDriverTest, CtrlCTypedDuringAMouseWaitEndsItAsInterrupted)
{
    start(32, 0, 0);
    begin_image(40, 30);
    POINT inside{5, 7};
    ClientToScreen(image_window(), &inside);
    SetCursorPos(inside.x, inside.y);
    // Starts at a value other than 0, so the check after the wait proves that the driver wrote it.
    CtNat32 buttons = 0, changed = 7;
    CtInt32 x = -1, y = -1;
    ASSERT_EQ(CvDriverMouseState(driver, &buttons, &x, &y), 0u);
    PostMessageA(image_window(), WM_CHAR, 'a', 0);
    PostMessageA(image_window(), WM_CHAR, 3, 0);
    EXPECT_EQ(CvDriverMouseWait(driver, &buttons, &x, &y, &changed), 64u);
    EXPECT_EQ(changed, 0u) << "no button changed";
    // The wait has used up the Ctrl-C that it reported, so the next poll has nothing left to
    // answer.
    EXPECT_EQ(id_driver_check_interrupt(driver), 0u) << "one Ctrl-C, one interrupt";
}

TEST_F(WindowDriverTest, MouseInEmbeddedModeAnswers16)
{
    HWND host = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
    start(32, 0, 0, 1);
    CtData w = pointer_value(host);
    set_control(CV_CONTROL_DRIVER_WINDOW, w);
    begin_image(16, 16);
    // Set to 7 so that the 0 below can only come from the driver; x and y are left unset and are
    // not read.
    CtNat32 buttons = 7;
    CtInt32 x, y;
    EXPECT_EQ(CvDriverMouseState(driver, &buttons, &x, &y), 16u);
    EXPECT_EQ(buttons, 0u);
    DestroyWindow(host);
}

// Scales for the logical units; a line in units of 4 with scale 2.
TEST_F(WindowDriverTest, LogicalUnitsScaleLines)
{
    start(32, 0, 0);
    HDC screen = GetDC(nullptr);
    const float per_mm =
        float(GetDeviceCaps(screen, VERTRES)) / float(GetDeviceCaps(screen, VERTSIZE));
    ReleaseDC(nullptr, screen);
    struct Case {
        CtInt32 units;
        float scale;
    } cases[] = {{0, 1.0f}, {1, per_mm}, {2, per_mm * 0.0254f}, {3, per_mm * 0.35145980f}};
    for (const Case &c : cases) {
        CtData u = enum_value(c.units);
        set_control(CV_CONTROL_DRIVER_LOGICAL_UNITS, u);
        CtData s = get_control(CV_CONTROL_DRIVER_UNITS_SCALE);
        EXPECT_FLOAT_EQ(CvDataGetFloat(&s), c.scale) << c.units;
    }
    // The loop above left the units at 3, so the scale is turned down with diagnostic 592.
    CtData two = float_value(2.0f);
    set_control(CV_CONTROL_DRIVER_UNITS_SCALE, two);
    EXPECT_EQ(window_diagnostics(592).size(), 1u) << "a scale while the units are not 4";
    // An unknown unit does not leave the old one in place: after diagnostic 593 the control reads
    // 0, although 3 was set before.
    CtData bad = enum_value(9);
    set_control(CV_CONTROL_DRIVER_LOGICAL_UNITS, bad);
    EXPECT_EQ(window_diagnostics(593).size(), 1u);
    CtData s = get_control(CV_CONTROL_DRIVER_LOGICAL_UNITS);
    EXPECT_EQ(CvDataGetEnum(&s), 0);

    CtData four = enum_value(4);
    // The units must be 4 before the scale is set; the other way round the scale would meet
    // diagnostic 592 again.
    set_control(CV_CONTROL_DRIVER_LOGICAL_UNITS, four);
    set_control(CV_CONTROL_DRIVER_UNITS_SCALE, two);
    begin_image(20, 20);
    // Scale 2 takes (1, 1) to (2, 2) and (3, 1) to (6, 2). Pixel (7, 2) lies just past the end,
    // and (1, 1) would be painted only if the scale were ignored.
    const CtInt32 a[2] = {1, 1}, b[2] = {3, 1};
    ASSERT_EQ(CvDriverDrawLine(driver, a, b), 0u);
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    EXPECT_EQ(pixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(pixel(6, 2), RGB(0, 0, 0));
    EXPECT_EQ(pixel(7, 2), RGB(255, 255, 255));
    EXPECT_EQ(pixel(1, 1), RGB(255, 255, 255));
}

TEST_F(WindowDriverTest, EmbeddedModeDrawsIntoTheCallersWindowOrAChild)
{
    start(32, 0, 0, 1);
    EXPECT_EQ(console_window(), nullptr) << "no console when embedded";
    EXPECT_EQ(CvDriverTextOutput(driver, "x"), 16u);
    char line[8];
    EXPECT_EQ(CvDriverTextInput(driver, line, 8), -1);
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    // The display begins without a window; its absence is noticed only here, with 18 and
    // diagnostic 492.
    EXPECT_EQ(CvDriverImageBegin(driver, 0, 9, 0, 9), 18u);
    EXPECT_EQ(window_diagnostics(492).size(), 1u) << "no window to draw in";

    HWND host = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    CtData w = pointer_value(host), child = bool_value(true), x = nat_value(12), y = nat_value(7);
    set_control(CV_CONTROL_DRIVER_WINDOW, w);
    set_control(CV_CONTROL_DRIVER_MAKE_CHILD, child);
    set_control(CV_CONTROL_DRIVER_XOFFSET, x);
    set_control(CV_CONTROL_DRIVER_YOFFSET, y);
    // No width or height was set, so each is reported with 493 and taken from the inclusive image
    // area: 0 to 9 gives 10 and 0 to 4 gives 5.
    ASSERT_EQ(CvDriverImageBegin(driver, 0, 9, 0, 4), 0u);
    EXPECT_EQ(window_diagnostics(493).size(), 2u) << "width and height taken from the image";
    HWND made = image_window();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetParent(made), host);
    RECT r;
    GetWindowRect(made, &r);
    POINT corner{r.left, r.top};
    // GetWindowRect answers in screen coordinates; only in the host's client coordinates can the
    // corner be compared with the offsets 12 and 7.
    ScreenToClient(host, &corner);
    EXPECT_EQ(corner.x, 12);
    EXPECT_EQ(corner.y, 7);
    GetClientRect(made, &r);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_EQ(CvDriverDisplayEnd(driver), 0u);
    EXPECT_FALSE(IsWindow(made)) << "the driver's own child goes with the display";
    EXPECT_TRUE(IsWindow(host));
    DestroyWindow(host);
}

TEST_F(WindowDriverTest, ClosingTheImageWindowForgetsIt)
{
    start(32, 0, 0);
    begin_image(8, 8);
    HWND w = image_window();
    // Sent, not posted, so the window is already gone when the call returns.
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(image_window(), nullptr);
    EXPECT_EQ(CvDriverRedraw(driver), 18u);
    ASSERT_EQ(CvDriverImageBegin(driver, 0, 7, 0, 7), 0u) << "a new window for the next image";
    EXPECT_NE(image_window(), nullptr);
}

// The random dither draws from the kernel's random table: one seed, one
// picture.
TEST_F(WindowDriverTest, RandomDitherRepeatsWithTheKernelSeed)
{
    start(8, 256, 20);
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    auto dithered_row = [&](CtInt32 seed) {
        // Seeded before the image begins, so that whatever the image draws from the random table
        // depends on the seed alone and not on the call before.
        ss_rand_seed(seed);
        CtData random = enum_value(1); // CV_CONVERSION_DITHER_RGB
        set_control(CV_CONTROL_DRIVER_CONVERSION, random);
        // The lambda does not end its image, so the second and third calls begin a new one over it
        // and expect that to succeed.
        EXPECT_EQ(CvDriverImageBegin(driver, 0, 63, 0, 0), 0u);
        std::vector<CtNat8> row(64 * 3, 110);
        EXPECT_EQ(CvDriverWriteRow(driver, 0, row.data()), 0u);
        std::vector<COLORREF> shown;
        for (int x = 0; x < 64; x++)
            shown.push_back(pixel(x, 0));
        return shown;
    };
    const std::vector<COLORREF> a = dithered_row(7), b = dithered_row(7), c = dithered_row(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::set<COLORREF> levels(a.begin(), a.end());
    // All three channels hold 110, so exactly two colours also means that they go up or down
    // together at each pixel; channels dithered apart could give up to eight.
    EXPECT_EQ(levels.size(), 2u) << "110 lies between the cube's levels 102 and 153";
}

TEST_F(WindowDriverTest, AForegroundSetBeforeTheDisplayBeginsIsKept)
{
    start(32, 0, 0);
    ASSERT_EQ(CvDriverDisplayEnd(driver), 0u);
    const CtNat8 green[3] = {0, 255, 0};
    ASSERT_EQ(CvDriverSetForeground(driver, green), 0u);
    begin_image(8, 8);
    const CtInt32 a[2] = {1, 1}, b[2] = {5, 1};
    ASSERT_EQ(CvDriverDrawLine(driver, a, b), 0u);
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    EXPECT_EQ(pixel(3, 1), RGB(0, 255, 0));
}

namespace {

// The window's client area in device pixels, 0x00RRGGBB.
std::vector<uint32_t> client_pixels(HWND window, int *width, int *height)
{
    HDC dc = GetDC(window);
    W32Pixels p{};
    std::vector<uint32_t> out;
    // If the pixels cannot be had, the result is empty and width and height keep the caller's
    // values, so callers set them first.
    if (W32GetDCPixels(dc, &p)) {
        *width = p.width;
        *height = p.height;
        for (int y = 0; y < p.height; y++) {
            // rowBytes counts bytes and need not equal the width times 4, so the row start is
            // found through a char pointer before the cast to pixels.
            const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const char *>(p.bits) +
                                                                 y * p.rowBytes);
            out.insert(out.end(), row, row + p.width);
        }
    }
    ReleaseDC(window, dc);
    return out;
}

} // namespace

// In interactive mode the window shows the picture scaled to its client
// area: a window made smaller keeps the picture's aspect ratio, and none
// grows past the picture.
TEST_F(WindowDriverTest, TheWindowScalesThePictureToItsClientArea)
{
    start(32, 0, 0);
    begin_image(8, 4);
    for (CtInt32 y = 0; y < 4; y++) { /* rows 0-1: red then blue halves; rows 2-3 green */
        CtNat8 row[24];
        for (int x = 0; x < 8; x++) {
            row[3 * x] = y < 2 && x < 4 ? 255 : 0;
            row[3 * x + 1] = y < 2 ? 0 : 255;
            row[3 * x + 2] = y < 2 && x >= 4 ? 255 : 0;
        }
        ASSERT_EQ(CvDriverWriteRow(driver, y, row), 0u);
    }
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    HWND window = image_window();
    // MoveWindow takes outer sizes. Adjusting an empty rectangle leaves just the frame, which is
    // added to the client size that each case offers.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // The picture is 8 by 4. An offer of 100 by 100 is held at that size; in 6 by 1 the height
    // decides and gives 2 by 1; in 4 by 100 the width decides and gives 4 by 2. That case stays
    // last, because the checks below need the 4 by 2 window.
    const struct {
        int offered_w, offered_h, client_w, client_h;
    } cases[] = {{100, 100, 8, 4}, {6, 1, 2, 1}, {4, 100, 4, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered_w);
        MoveWindow(window, 0, 0, fw + c.offered_w, fh + c.offered_h, TRUE);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, c.client_w);
        EXPECT_EQ(client.bottom, c.client_h);
    }
    // Paints at once what the resizing left invalid; no message loop runs here to do it before the
    // pixels are read.
    UpdateWindow(window);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = client_pixels(window, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    const uint32_t red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00;
    // At half size each device pixel stands for a 2 by 2 block of one colour, so no mixing occurs,
    // and channels of 0 and 255 are unchanged by gamma.
    EXPECT_EQ(shown, (std::vector<uint32_t>{red, red, blue, blue, green, green, green, green}));

    // Rows written now land scaled too; a new image of the same picture
    // keeps the window as the user left it.
    ASSERT_EQ(CvDriverImageBegin(driver, 0, 7, 0, 3), 0u);
    CtNat8 white[24];
    memset(white, 255, sizeof white);
    ASSERT_EQ(CvDriverWriteRow(driver, 2, white), 0u); /* device row 1 */
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    // Element 4 is the first pixel of the second device row, as the rows are 4 pixels wide;
    // picture row 2 lands there because 2 / 2 = 1.
    EXPECT_EQ(client_pixels(window, &w, &h)[4], 0xFFFFFFu);
    EXPECT_EQ(w, 4);
}
