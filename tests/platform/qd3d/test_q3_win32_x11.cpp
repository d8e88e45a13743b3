// The lit-box window on an X server: the screenshot equals the window's
// composed pixels, and a button press reaches the child in its client
// coordinates.
//
// The tests start their own Xvfb (a 24-bit screen) and wait until it
// answers; without Xvfb they use $DISPLAY, and are skipped only when no X
// server can be had and Xvfb is not installed.
#include "box_window.h"
#include "q3_test_support.h"

#include "support/test_paths.h"
#include "support/xvfb_server.h"
#include "win32/win_headless.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// An Xvfb of our own for the whole program, waited for until it answers.
class XServer : public ::testing::Environment {
public:
    void SetUp() override { name_ = cvtest::x_server(&pid_); }
    void TearDown() override { cvtest::stop_xvfb(&pid_); }
    static const std::string &Name() { return name_; }

private:
    pid_t pid_ = -1;
    static std::string name_;
};

std::string XServer::name_;

const auto *const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

class X11WindowTest : public Q3Test {
protected:
    void SetUp() override {
        Q3Test::SetUp();
        if (XServer::Name().empty())
            CV_NO_X_SERVER();
        ASSERT_TRUE(W32UseX11Display(XServer::Name().c_str())) << XServer::Name();
    }
    void TearDown() override {
        W32CloseDisplay();
        EXPECT_EQ(w32::headless::LiveWindows(), 0u) << "a window was left alive";
        w32::headless::Reset();
        Q3Test::TearDown();
    }
    // Sends a button event to the top window's X window, as a person's click.
    static void SendButton(const BoxWindow &w, int type, int x, int y, Time time) {
        auto *dpy = static_cast<Display *>(W32X11Connection());
        XEvent ev{};
        ev.xbutton.type = type;
        ev.xbutton.display = dpy;
        ev.xbutton.window = W32X11WindowOf(w.top);
        ev.xbutton.root = DefaultRootWindow(dpy);
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        ev.xbutton.button = Button1;
        ev.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        ev.xbutton.time = time;
        ev.xbutton.same_screen = True;
        XSendEvent(dpy, ev.xbutton.window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
        XFlush(dpy);
    }
    static void DispatchAll() {
        for (int round = 0; round < 20 && W32DisplayPump(round == 0 ? 2000 : 50); ++round) {}
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
};

TEST_F(X11WindowTest, TheScreenshotEqualsTheWindowsPixelsOnA24BitScreen) {
    auto *dpy = static_cast<Display *>(W32X11Connection());
    ASSERT_NE(dpy, nullptr);
    if (DefaultDepth(dpy, DefaultScreen(dpy)) != 24)
        GTEST_SKIP() << "the screen is not 24 bits deep";
    BoxWindow w;
    ASSERT_NE(W32X11WindowOf(w.top), 0u);
    ASSERT_TRUE(w.Render());
    GdiFlush();
    const int width = BoxWindow::kWidth, height = BoxWindow::kHeight;
    std::vector<DWORD> composed(size_t(width) * height), shot(composed.size());
    ASSERT_TRUE(W32ComposeWindow(w.top, composed.data(), width, height));
    ASSERT_TRUE(W32DisplayScreenshot(w.top, shot.data(), width, height));
    int differing = 0;
    for (size_t i = 0; i < shot.size(); ++i)
        differing += shot[i] != composed[i];
    EXPECT_EQ(differing, 0);
    const size_t centre = size_t(BoxWindow::kChildY + BoxWindow::kChildHeight / 2) * width + BoxWindow::kChildX +
                          BoxWindow::kChildWidth / 2;
    EXPECT_NE(shot[centre], 0x000C143Fu) << "the box";
    EXPECT_EQ(shot[0], 0x00C0C0C0u) << "the top window's background";

    // the PNG holds the same pixels
    std::string path = cvtest::test_tmp_dir() + "/box-window.png";
    ASSERT_TRUE(W32WriteScreenshotPNG(w.top, path.c_str()));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, png_uint_32(width));
    ASSERT_EQ(image.height, png_uint_32(height));
    EXPECT_EQ(uint32_t(rgb[centre * 3]) << 16 | uint32_t(rgb[centre * 3 + 1]) << 8 | rgb[centre * 3 + 2], shot[centre]);
}

// A window moved partly off the screen (as a user drags one): the
// screenshot holds what the server shows of it, the composed pixels where
// it is on the screen and black where it is not, and a request the server
// refuses does not end the program.
TEST_F(X11WindowTest, AWindowPartlyOffTheScreenIsCapturedWhereItShows) {
    auto *dpy = static_cast<Display *>(W32X11Connection());
    ASSERT_NE(dpy, nullptr);
    if (DefaultDepth(dpy, DefaultScreen(dpy)) != 24)
        GTEST_SKIP() << "the screen is not 24 bits deep";
    BoxWindow w;
    ASSERT_TRUE(w.Render());
    GdiFlush();
    const int width = BoxWindow::kWidth, height = BoxWindow::kHeight;
    constexpr int kOffLeft = 100, kOffTop = 40;
    XMoveWindow(dpy, W32X11WindowOf(w.top), -kOffLeft, -kOffTop);
    XSync(dpy, False);
    DispatchAll();

    std::vector<DWORD> composed(size_t(width) * height), shot(composed.size(), 0x123456u);
    ASSERT_TRUE(W32ComposeWindow(w.top, composed.data(), width, height));
    ASSERT_TRUE(W32DisplayScreenshot(w.top, shot.data(), width, height));
    int wrongShown = 0, wrongHidden = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            if (x >= kOffLeft && y >= kOffTop)
                wrongShown += shot[i] != composed[i];
            else
                wrongHidden += shot[i] != 0u;
        }
    EXPECT_EQ(wrongShown, 0) << "the part on the screen";
    EXPECT_EQ(wrongHidden, 0) << "the part off the screen is black";
    const std::string path = cvtest::test_tmp_dir() + "/box-window-off-screen.png";
    EXPECT_TRUE(W32WriteScreenshotPNG(w.top, path.c_str()));

    // Reading the window whole is refused by the server; the program goes on.
    XImage *whole = XGetImage(dpy, W32X11WindowOf(w.top), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    XSync(dpy, False);
    EXPECT_EQ(whole, nullptr);
    if (whole)
        XDestroyImage(whole);
    EXPECT_TRUE(W32DisplayScreenshot(w.top, shot.data(), width, height)) << "the connection still serves";
}

TEST_F(X11WindowTest, AButtonPressReachesTheChildInItsClientCoordinatesAndASecondOneIsADoubleClick) {
    BoxWindow w;
    ASSERT_TRUE(w.Render());
    const int x = BoxWindow::kChildX + 30, y = BoxWindow::kChildY + 40;
    SendButton(w, ButtonPress, x, y, 1000);
    SendButton(w, ButtonRelease, x, y, 1010);
    SendButton(w, ButtonPress, x + 1, y, 1200);
    DispatchAll();
    const auto &got = BoxWindow::childMessages;
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(SHORT(LOWORD(got[0].lParam)), 30);
    EXPECT_EQ(SHORT(HIWORD(got[0].lParam)), 40);
    EXPECT_TRUE(got[0].wParam & MK_LBUTTON);
    EXPECT_EQ(got[1].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(got[2].message, UINT(WM_LBUTTONDBLCLK)) << "within the double-click time, CS_DBLCLKS";
    EXPECT_EQ(SHORT(LOWORD(got[2].lParam)), 31);

    // a press on the top window outside the child does not reach the child
    size_t before = got.size();
    SendButton(w, ButtonPress, 5, 5, 5000);
    DispatchAll();
    EXPECT_EQ(BoxWindow::childMessages.size(), before);
}

} // namespace

namespace {

TEST_F(X11WindowTest, ClosingTheXWindowClosesTheWindowAndEndsTheLoop) {
    BoxWindow w;
    auto *dpy = static_cast<Display *>(W32X11Connection());
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = W32X11WindowOf(w.top);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
    XFlush(dpy);
    MSG msg;
    int rounds = 0;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && ++rounds < 100)
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_FALSE(IsWindow(w.top)) << "WM_CLOSE destroyed it";
    w.top = w.child = nullptr;
}

} // namespace

namespace {

// The server's screen is 640 x 480 (as started above): windows on it are
// sized and placed for that screen, unless the program chose a desktop.
TEST_F(X11WindowTest, TheDesktopIsTheXScreenUnlessTheProgramChoseOne) {
    auto *dpy = static_cast<Display *>(W32X11Connection());
    ASSERT_NE(dpy, nullptr);
    const int screenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
    const int screenHeight = DisplayHeight(dpy, DefaultScreen(dpy));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screenWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screenHeight);
    RECT desktop{};
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, screenWidth);
    EXPECT_EQ(desktop.bottom, screenHeight);

    w32::headless::SetDesktopSize(1000, 700);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1000);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 700);
}

} // namespace
