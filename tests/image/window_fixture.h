// window_fixture.h: a kernel with the driver module and the window display
// driver "cvdrvwin" on the Win32 stand-in's headless user, with the
// screen's format and the driver mode chosen per test.
#ifndef TESTS_IMAGE_WINDOW_FIXTURE_H
#define TESTS_IMAGE_WINDOW_FIXTURE_H

#include "driver_fixture.h"

#include <win32/win32.h>

#include <string>
#include <vector>

class WindowDriverTest : public DriverTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the screen's format and the mode, then starts "cvdrvwin".
    void start(int bits, int palette_size, int reserved, CtNat32 mode = 0);
    // Display begin and an image of w x h at the origin.
    void begin_image(CtInt32 w, CtInt32 h);
    HWND image_window() const;
    HWND console_window() const;
    // The window's client pixel (0x00BBGGRR).
    COLORREF pixel(int x, int y) const;
    void set_control(CtNat32 control, CtData value);
    CtData get_control(CtNat32 control);
    // The diagnostics of module 30 with this number.
    std::vector<Diagnostic> window_diagnostics(CtInt32 number) const;
    CtDriver driver = nullptr;
};

CtData nat_value(CtNat32 v);
CtData int_value(CtInt32 v);
CtData float_value(float v);
CtData bool_value(bool v);
CtData enum_value(CtInt32 v);
CtData pointer_value(void *p);

#endif
