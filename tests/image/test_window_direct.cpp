// Direct output of the window driver for the real-time renderer: palette
// cells of its own, an 8-bit frame buffer (a DIB section, or the kernel's
// own pixels when CreateDIBSection is missing) and rectangle updates.
#include "window_fixture.h"

#include "image/id_driver.h"
#include "image/wn_vars.h"

#include <win32/win_headless.h>

#include <vector>

namespace {

// Takes the driver through direct 8-bit output and reads the results back from the window, the
// system palette and the slot table. id_driver_rt_begin comes after an image has begun;
// id_driver_rt_set_palette then hands out the cell indices, which must be known before the frame
// buffer is filled, because its bytes are those indices. id_driver_rt_extra brings the buffer to
// the window and id_driver_rt_end gives the image calls back. paint_and_show holds the middle of
// that sequence, so both kinds of frame buffer face the same checks.
class DirectTest : public WindowDriverTest {
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a test that hid the function cannot leave it hidden
        // for the next one.
        w32::headless::HideSystemFunction("gdi32", "CreateDIBSection", false);
        WindowDriverTest::TearDown();
    }
    CtFunction slot(CtNat32 code)
    {
        CtFunction f = nullptr;
        id_driver_slot(driver, 0, code, &f);
        return f;
    }
    // 200 colours: colour i is (i, 255 - i, 7).
    std::vector<CtNat8> colours(int n)
    {
        std::vector<CtNat8> c;
        for (int i = 0; i < n; i++)
            c.insert(c.end(), {CtNat8(i), CtNat8(255 - i), 7});
        return c;
    }
    // Paints a frame buffer, shows a rectangle and checks the window.
    void paint_and_show()
    {
        std::vector<CtNat8> c = colours(200);
        std::vector<CtInt32> indices(200, -1);
        ASSERT_EQ(id_driver_rt_set_palette(driver, c.data(), indices.data(), 200), 0u);
        CtImage fb = static_cast<CtImage>(id_driver_rt_get_buffer(driver, nullptr));
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(fb->bits_per_pixel, 8);
        EXPECT_EQ(fb->x1, 9);
        EXPECT_EQ(fb->y1, 5);
        // Ten pixels of one byte each make 10 bytes, and the next multiple of 4 is 12; the two
        // bytes of padding are not written below.
        EXPECT_EQ(fb->stride, 12) << "rows rounded up to 4 bytes";
        // Pixel (x, y) takes colour x + 10 * y, so the 60 pixels all differ and a shifted row or
        // column shows: pixel (3, 2) is colour 23, RGB(23, 232, 7).
        for (int y = 0; y <= 5; y++)
            for (int x = 0; x <= 9; x++)
                fb->pixels[y * fb->stride + x] = CtNat8(indices[size_t(x + 10 * y)]);
        ASSERT_EQ(id_driver_rt_extra(driver, fb), 0u);
        for (int y = 0; y <= 5; y++)
            for (int x = 0; x <= 9; x++) {
                const int i = x + 10 * y;
                ASSERT_EQ(pixel(x, y), RGB(i, 255 - i, 7)) << x << "," << y;
            }
    }
};

} // namespace

TEST_F(DirectTest, TrueColourDisplaysHaveNoDirectOutput)
{
    start(32, 0, 0);
    begin_image(10, 6);
    CtFunction palette = slot(ID_FUNC_DIRECT_PALETTE);
    EXPECT_EQ(id_driver_rt_begin(driver), 256u);
    EXPECT_FALSE(wn_state->direct_active);
    EXPECT_EQ(slot(ID_FUNC_DIRECT_PALETTE), palette);
}

TEST_F(DirectTest, PaletteCellsFromTheFirstFreeIndex)
{
    start(8, 256, 20);
    begin_image(10, 6);
    ASSERT_EQ(id_driver_rt_begin(driver), 0u);
    CtData cells = get_control(CV_CONTROL_DRIVER_PALETTE_CELLS);
    EXPECT_EQ(CvDataGetInt32(&cells), 236) << "every free cell while direct output is on";
    // One colour more than the 236 free cells is refused as a whole with 18, and the same call
    // with 200 colours then succeeds.
    std::vector<CtNat8> c = colours(237);
    std::vector<CtInt32> indices(237, -1);
    EXPECT_EQ(id_driver_rt_set_palette(driver, c.data(), indices.data(), 237), 18u);
    ASSERT_EQ(id_driver_rt_set_palette(driver, c.data(), indices.data(), 200), 0u);
    // The static colours hold cells 0 to 9 and 246 to 255, so colour i lands in cell 10 + i and
    // the last, colour 199, in cell 209.
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(indices[size_t(i)], 10 + i);
    HDC screen = GetDC(nullptr);
    PALETTEENTRY system[256];
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(system[10].peGreen, 255);
    EXPECT_EQ(system[209].peRed, 199);
    EXPECT_EQ(system[0].peRed, 0) << "the static colours stay";
    EXPECT_EQ(system[255].peRed, 255);
    EXPECT_EQ(CvDriverImageBegin(driver, 0, 9, 0, 5), 18u);
    EXPECT_EQ(CvDriverImageEnd(driver), 18u);
    EXPECT_EQ(id_driver_rt_end(driver), 0u);
}

TEST_F(DirectTest, DibSectionFrameBufferShowsItsRectangles)
{
    start(8, 256, 20);
    begin_image(10, 6);
    ASSERT_EQ(id_driver_rt_begin(driver), 0u);
    EXPECT_EQ(wn_state->direct_mode, 1) << "the system offers CreateDIBSection";
    paint_and_show();
    EXPECT_EQ(id_driver_rt_end(driver), 0u);
}

TEST_F(DirectTest, WithoutCreateDibSectionTheKernelBufferIsStretched)
{
    // Hidden before direct output begins, since direct_mode is already settled when
    // id_driver_rt_begin returns.
    w32::headless::HideSystemFunction("gdi32", "CreateDIBSection", true);
    start(8, 256, 20);
    begin_image(10, 6);
    ASSERT_EQ(id_driver_rt_begin(driver), 0u);
    EXPECT_EQ(wn_state->direct_mode, 3);
    paint_and_show();
    EXPECT_EQ(id_driver_rt_end(driver), 0u);
}

TEST_F(DirectTest, DirectEndRestoresThePaletteAndTheSlots)
{
    start(8, 256, 20);
    begin_image(10, 6);
    const CtFunction buffer = slot(ID_FUNC_DIRECT_BUFFER), extra = slot(ID_FUNC_DIRECT_EXTRA),
                     palette = slot(ID_FUNC_DIRECT_PALETTE);
    // This one DC is held across begin and end: the driver's change of palette is seen by asking
    // the same handle before, during and after direct output.
    HDC dc = GetDC(image_window());
    HGDIOBJ own = GetCurrentObject(dc, OBJ_PAL);
    ASSERT_EQ(id_driver_rt_begin(driver), 0u);
    EXPECT_NE(slot(ID_FUNC_DIRECT_BUFFER), buffer);
    EXPECT_NE(slot(ID_FUNC_DIRECT_PALETTE), palette);
    std::vector<CtNat8> c = colours(3);
    CtInt32 indices[3];
    ASSERT_EQ(id_driver_rt_set_palette(driver, c.data(), indices, 3), 0u);
    EXPECT_NE(GetCurrentObject(dc, OBJ_PAL), own);
    ASSERT_EQ(id_driver_rt_end(driver), 0u);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), own);
    EXPECT_EQ(slot(ID_FUNC_DIRECT_BUFFER), buffer);
    EXPECT_EQ(slot(ID_FUNC_DIRECT_EXTRA), extra);
    EXPECT_EQ(slot(ID_FUNC_DIRECT_PALETTE), palette);
    ReleaseDC(image_window(), dc);
    EXPECT_EQ(CvDriverImageBegin(driver, 0, 9, 0, 5), 0u) << "images again after the end";
}
