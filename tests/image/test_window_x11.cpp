// The window display driver's image window on an X server: resized on the
// server as a person would, it keeps the picture's aspect ratio, never grows
// past the picture, and shows the picture scaled to its new client area.
#include "window_fixture.h"

#include "image/wn_vars.h"
#include "support/xvfb_server.h"

#include <win32/win_display.h>

#include <X11/Xlib.h>

#include <vector>

namespace {

class WindowX11Test : public WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        display_ = cvtest::x_server(&xvfb_);
        if (display_.empty())
            CV_NO_X_SERVER();
        ASSERT_TRUE(W32UseX11Display(display_.c_str())) << display_;
    }
    void TearDown() override
    {
        WindowDriverTest::TearDown();
        W32CloseDisplay();
        cvtest::stop_xvfb(&xvfb_);
    }
    // Resizes the X window as a window manager would and reads X events
    // until the window's client area has settled.
    void resize_on_server(HWND window, int width, int height)
    {
        auto *dpy = static_cast<Display *>(W32X11Connection());
        XResizeWindow(dpy, W32X11WindowOf(window), unsigned(width), unsigned(height));
        XSync(dpy, False);
        for (int i = 0; i < 20; i++) {
            W32DisplayPump(20);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        GdiFlush();
        XSync(dpy, False);
    }
    static void x_size(HWND window, unsigned *width, unsigned *height)
    {
        auto *dpy = static_cast<Display *>(W32X11Connection());
        ::Window root;
        int x, y;
        unsigned border, depth;
        XGetGeometry(dpy, W32X11WindowOf(window), &root, &x, &y, width, height, &border, &depth);
    }
    std::string display_;
    pid_t xvfb_ = -1;
};

TEST_F(WindowX11Test, AWindowResizedOnTheServerKeepsThePicturesShape)
{
    start(32, 0, 0);
    begin_image(80, 40);
    for (CtInt32 y = 0; y < 40; y++) { /* left half red, right half blue */
        CtNat8 row[240];
        for (int x = 0; x < 80; x++) {
            row[3 * x] = x < 40 ? 255 : 0;
            row[3 * x + 1] = 0;
            row[3 * x + 2] = x < 40 ? 0 : 255;
        }
        ASSERT_EQ(CvDriverWriteRow(driver, y, row), 0u);
    }
    ASSERT_EQ(CvDriverImageEnd(driver), 0u);
    HWND window = image_window();
    const struct {
        int width, height, expect_width, expect_height;
    } cases[] = {{40, 200, 40, 20}, {300, 300, 80, 40}, {60, 10, 20, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        resize_on_server(window, c.width, c.height);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, c.expect_width);
        EXPECT_EQ(client.bottom, c.expect_height);
        unsigned w = 0, h = 0;
        x_size(window, &w, &h);
        EXPECT_EQ(int(w), c.expect_width) << "the X window takes the size the window kept";
        EXPECT_EQ(int(h), c.expect_height);
    }
    // 20 x 10 now: the server shows the left half red, the right half blue.
    std::vector<DWORD> shown(20 * 10);
    ASSERT_TRUE(W32DisplayScreenshot(window, shown.data(), 20, 10));
    EXPECT_EQ(shown[5 * 20 + 2], 0xFF0000u);
    EXPECT_EQ(shown[5 * 20 + 17], 0x0000FFu);
}

} // namespace
