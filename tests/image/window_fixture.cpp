/*
 * Brings the "cvdrvwin" driver up on a headless screen for one test and gives short ways to its
 * windows, controls and diagnostics. A test calls start, which registers the module and stores the
 * driver, then begin_image, and only then reads pixels. The windows come from wn_state, which the
 * driver's module owns and which must be null again after teardown.
 */
#include "window_fixture.h"

#include "image/id_driver.h"
#include "image/wn_vars.h"

#include <win32/win_headless.h>

void WindowDriverTest::SetUp()
{
    w32::headless::Reset();
    unsetenv("CV_GAMMA");
    DriverTest::SetUp();
}

void WindowDriverTest::TearDown()
{
    // The base teardown has to run first, because the check below looks at what it leaves behind.
    DriverTest::TearDown();
    EXPECT_EQ(wn_state, nullptr) << "the driver's terminate frees its state";
    w32::headless::Reset();
}

void WindowDriverTest::start(int bits, int palette_size, int reserved, CtNat32 mode)
{
    // The screen format and mode are in place before the modules initialise and the driver is set.
    w32::headless::SetScreenFormat(bits, palette_size, reserved);
    CtData m;
    CvDataSetBitfield(&m, mode);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_MODE, &m), 0u);
    ASSERT_EQ(ss_module_register(&wn_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    driver = CvDriverFindFromName("cvdrvwin");
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(CvDriverSet(driver), 0u);
}

void WindowDriverTest::begin_image(CtInt32 w, CtInt32 h)
{
    ASSERT_EQ(CvDriverDisplayBegin(driver), 0u);
    // The bounds are inclusive: an 80 x 40 image spans 0 to 79 and 0 to 39.
    ASSERT_EQ(CvDriverImageBegin(driver, 0, w - 1, 0, h - 1), 0u);
    ASSERT_NE(image_window(), nullptr);
}

HWND WindowDriverTest::image_window() const
{
    return wn_state ? wn_state->display.window : nullptr;
}

HWND WindowDriverTest::console_window() const
{
    return wn_state ? wn_state->console.window : nullptr;
}

COLORREF WindowDriverTest::pixel(int x, int y) const
{
    HDC dc = GetDC(image_window());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(image_window(), dc);
    return c;
}

void WindowDriverTest::set_control(CtNat32 control, CtData value)
{
    ASSERT_EQ(id_driver_module_control_set(driver, control, &value), 0u);
}

CtData WindowDriverTest::get_control(CtNat32 control)
{
    CtData value;
    // A failed get below does not leave the function, so the caller then receives a null value
    // instead of an uninitialised one.
    CvDataSetNull(&value);
    EXPECT_EQ(id_driver_module_control_get(driver, control, &value), 0u);
    return value;
}

std::vector<Diagnostic> WindowDriverTest::window_diagnostics(CtInt32 number) const
{
    std::vector<Diagnostic> found;
    for (const Diagnostic &d : posted_diagnostics())
        if (d.module == 30 && d.number == number)
            found.push_back(d);
    return found;
}

CtData nat_value(CtNat32 v)
{
    CtData d;
    CvDataSetNat32(&d, v);
    return d;
}

CtData int_value(CtInt32 v)
{
    CtData d;
    CvDataSetInt32(&d, v);
    return d;
}

CtData float_value(float v)
{
    CtData d;
    CvDataSetFloat(&d, v);
    return d;
}

CtData bool_value(bool v)
{
    CtData d;
    CvDataSetBoolean(&d, v ? 1 : 0);
    return d;
}

CtData enum_value(CtInt32 v)
{
    CtData d;
    CvDataSetEnum(&d, CtEnum(v));
    return d;
}

CtData pointer_value(void *p)
{
    CtData d;
    CvDataSetGenericPtr(&d, p);
    return d;
}
