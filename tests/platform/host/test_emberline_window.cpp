// The filter's window as the emberline command shows it: typed text reaches
// the view without a Preview, and on X servers of every depth the
// screenshot is the window in the screen's colours, with the windows over
// it (the Numeric Controls panel).
#include "dialog_text_ink.h"
#include "emberline_runner.h"
#include "support/x_window_wait.h"
#include "support/xvfb_server.h"

#include "win32/win32.h"

#include <X11/keysym.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

using emberline_test::InkOf;
using emberline_test::Load;
using emberline_test::RunEmberline;
using emberline_test::Settings;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

bool SameAt(const host::Image &a, const host::Image &b, int x, int y) {
    return std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y));
}

// Typing the text and leaving the field, as the command plays it, shows the
// new text in the view: where the window of a run that starts with the
// text (kept from an earlier run) differs from the window with the default
// text, the window with the typed text looks like the former. The view
// combo box aside (the kept camera names itself "Custom View"), that is
// all of it.
TEST(EmberlineWindow, TypedTextShowsInTheViewWithoutAPreview) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "200x150");
    const std::vector<std::string> common = {photo, "-o", dir + "/out.png", "--desktop", "640x480"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    Settings kept, fresh, typed;
    ASSERT_EQ(RunEmberline(with({"--set", "text=World", "--press", "OK"}), kept).status, 0);
    // The screenshot is taken before OK, and written with the picture.
    EXPECT_EQ(RunEmberline(with({"--screenshot", dir + "/kept.png", "--press", "OK"}), kept).status, 0);
    EXPECT_EQ(RunEmberline(with({"--screenshot", dir + "/default.png", "--press", "OK"}), fresh).status, 0);
    const cvtest::Ran ran = RunEmberline(with({"--set", "text=World", "--screenshot", dir + "/typed.png"}), typed);
    EXPECT_EQ(ran.status, 0) << ran.err;

    const host::Image withKept = Load(dir + "/kept.png"), withDefault = Load(dir + "/default.png"),
                      withTyped = Load(dir + "/typed.png");
    ASSERT_EQ(withTyped.width, withKept.width);
    ASSERT_EQ(withTyped.height, withKept.height);
    ASSERT_EQ(withDefault.width, withKept.width);
    ASSERT_EQ(withDefault.height, withKept.height);
    int changed = 0, alike = 0;
    for (int y = 0; y < withKept.height; ++y)
        for (int x = 0; x < withKept.width; ++x)
            if (!SameAt(withKept, withDefault, x, y)) {
                ++changed;
                alike += SameAt(withTyped, withKept, x, y);
            }
    EXPECT_GT(changed, 1000) << "the two texts look alike";
    EXPECT_GT(alike, changed * 9 / 10) << "the view still shows the default text";
}

// Whether the picture shows exactly that ink somewhere (dark where it is set,
// light where not).
bool Shows(const host::Image &picture, const std::vector<std::vector<bool>> &ink) {
    if (ink.empty())
        return false;
    const int h = int(ink.size()), w = int(ink[0].size());
    auto dark = [&](int x, int y) {
        const std::uint8_t *p = picture.Pixel(x, y);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    for (int oy = 0; oy + h <= picture.height; ++oy)
        for (int ox = 0; ox + w <= picture.width; ++ox) {
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x)
                    same = dark(ox + x, oy + y) == ink[size_t(y)][size_t(x)];
            if (same)
                return true;
        }
    return false;
}

// UTF-8 typed into the Text field shows its own letters in the window, not
// each byte read as a Latin-1 letter.
TEST(EmberlineWindow, UnicodeTextShowsItsOwnLettersInTheTextField) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "200x150");
    const std::string text = "Caf\xC3\xA9 \xCE\xB1\xCE\xB2";                           // Café αβ
    const std::string latin1 = "Caf\xC3\x83\xC2\xA9 \xC3\x8E\xC2\xB1\xC3\x8E\xC2\xB2"; // each byte a letter
    const Settings settings;
    const cvtest::Ran ran = RunEmberline({photo, "-o", dir + "/out.png", "--desktop", "640x480", "--set",
                                          "text=" + text, "--screenshot", dir + "/unicode.png"},
                                         settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const host::Image shot = Load(dir + "/unicode.png");
    const auto letters = InkOf(text), bytes = InkOf(latin1);
    ASSERT_FALSE(letters.empty());
    EXPECT_NE(letters, bytes);
    EXPECT_TRUE(Shows(shot, letters)) << "the field does not show the text's letters";
    EXPECT_FALSE(Shows(shot, bytes)) << "the field shows each byte as a letter";
}

// An Xvfb of the test's own with the screen asked for; empty when none.
std::string XServer(pid_t *xvfb, const std::string &screen) {
    if (!cvtest::on_path("Xvfb"))
        return "";
    return cvtest::x_server(xvfb, screen);
}

// The same run headless and on an X server of the given depth, both for a
// 640 x 480 desktop; the two screenshots (headless first). False when no
// X server could be had.
bool BothWays(const std::vector<std::string> &script, int depth, host::Image &headless, host::Image &shown) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "200x150");
    std::vector<std::string> args = {photo, "-o", dir + "/out.png", "--desktop", "640x480"};
    args.insert(args.end(), script.begin(), script.end());
    for (const bool onX : {false, true}) {
        pid_t xvfb = -1;
        std::string display;
        if (onX) {
            display = XServer(&xvfb, "640x480x" + std::to_string(depth));
            if (display.empty())
                return false;
        }
        const std::string shot = dir + (onX ? "/x11.png" : "/headless.png");
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--screenshot", shot, "--press", "OK"});
        const Settings settings;
        const cvtest::Ran ran = RunEmberline(run, settings, display);
        cvtest::stop_xvfb(&xvfb);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err.find("black"), std::string::npos) << ran.err;
        (onX ? shown : headless) = Load(shot);
    }
    return true;
}

// Xvfb's TrueColor visuals: bits of red, green and blue at each depth.
struct Depth {
    int depth;
    int bits[3];
};

class EmberlineOnXServer : public ::testing::TestWithParam<Depth> {};

// Each channel of the X screenshot is the headless picture's, to within
// the rounding of the screen's levels of that channel.
TEST_P(EmberlineOnXServer, TheScreenshotIsTheWindowInTheScreensColours) {
    const Depth d = GetParam();
    host::Image headless, shown;
    if (!BothWays({"--set", "text=Hello"}, d.depth, headless, shown)) {
        if (cvtest::x_server_required())
            FAIL() << cvtest::kNoXServer;
        GTEST_SKIP() << "no Xvfb";
    }
    ASSERT_EQ(shown.width, headless.width);
    ASSERT_EQ(shown.height, headless.height);
    int worst[3] = {0, 0, 0};
    long dark = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t *s = shown.Pixel(x, y), *h = headless.Pixel(x, y);
            for (int c = 0; c < 3; ++c)
                worst[c] = std::max(worst[c], std::abs(int(s[c]) - int(h[c])));
            dark += s[0] < 16 && s[1] < 16 && s[2] < 16;
        }
    for (int c = 0; c < 3; ++c) {
        const double halfLevel = 255.0 / ((1 << d.bits[c]) - 1) / 2;
        EXPECT_LE(worst[c], int(std::ceil(halfLevel)) + 1) << "channel " << c << " at depth " << d.depth;
    }
    EXPECT_LT(dark, long(shown.width) * shown.height / 20) << "the window is black";
}

INSTANTIATE_TEST_SUITE_P(Depths, EmberlineOnXServer,
                         ::testing::Values(Depth{8, {3, 3, 2}}, Depth{15, {5, 5, 5}}, Depth{16, {5, 6, 5}},
                                           Depth{30, {10, 10, 10}}),
                         [](const auto &info) { return "Depth" + std::to_string(info.param.depth); });

// A user types the name of a custom path into the Convert dialog on an X
// server (xdotool): the name offered is selected, so the typed one replaces
// it, and it arrives whole, punctuation, a minus and an accented letter
// included; the script then chooses the path by that name.
TEST(EmberlineOnXServer24, ANameTypedIntoTheConvertDialogIsTakenWhole) {
    pid_t xvfb = -1;
    const std::string display = XServer(&xvfb, "640x480x24");
    if (display.empty()) {
        if (cvtest::x_server_required())
            FAIL() << cvtest::kNoXServer;
        GTEST_SKIP() << "no Xvfb";
    }
    ASSERT_TRUE(cvtest::on_path("xdotool")) << "xdotool is needed to type on the X server (scripts/deps.sh)";
    Display *dpy = XOpenDisplay(display.c_str());
    ASSERT_NE(dpy, nullptr);
    EXPECT_EQ(cvtest::map_spare_keys(dpy, {{XK_eacute, XK_Eacute}}), "");
    XCloseDisplay(dpy);

    const std::string name = "My.Path, x-1'z \xc3\xa9";
    // Waits for the dialog, gives it the keyboard and types the name, then Return.
    const pid_t typist = fork();
    if (typist == 0) {
        const unsigned long dialog = cvtest::wait_for_window(display, "^Custom Path$");
        if (!dialog)
            _exit(3);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("NAME", name.c_str(), 1);
        const std::string typing =
            "xdotool windowfocus --sync " + std::to_string(dialog) + " type --delay 30 \"$NAME\" && xdotool key Return";
        execl("/bin/sh", "sh", "-c", typing.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(typist, 0);
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "200x150");
    const Settings settings;
    const cvtest::Ran ran =
        RunEmberline({photo, "-o", dir + "/out.png", "--desktop", "640x480", "--set", "text=Hi", "--set", "path=Wave",
                      "--press", "Convert", "--set", "path=" + name, "--press", "OK"},
                     settings, display, {"/usr/bin/timeout", "-k", "5", "120"}); // a dialog left waiting ends
    kill(typist, SIGTERM); // still waiting when the dialog never opened
    int typed = 0;
    waitpid(typist, &typed, 0);
    cvtest::stop_xvfb(&xvfb);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(WIFEXITED(typed) && WEXITSTATUS(typed) == 0) << "xdotool: " << typed;
}

// The Numeric Controls panel lies over the dialog on the server: the X
// screenshot differs from the headless one (the dialog alone) in one block
// the panel's size, which shows the panel (mostly its face colour, the
// dialog's), not black.
TEST(EmberlineOnXServer24, TheScreenshotHoldsTheNumericControlsPanelOverTheDialog) {
    host::Image headless, shown;
    if (!BothWays({"--set", "text=Hello", "--set", "slide=50"}, 24, headless, shown)) {
        if (cvtest::x_server_required())
            FAIL() << cvtest::kNoXServer;
        GTEST_SKIP() << "no Xvfb";
    }
    ASSERT_EQ(shown.width, headless.width);
    ASSERT_EQ(shown.height, headless.height);
    Box differs;
    std::map<std::uint32_t, long> colours;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t *h = headless.Pixel(x, y);
            ++colours[std::uint32_t(h[0]) << 16 | std::uint32_t(h[1]) << 8 | h[2]];
            if (SameAt(shown, headless, x, y))
                continue;
            differs.left = std::min(differs.left, x), differs.right = std::max(differs.right, x);
            differs.top = std::min(differs.top, y), differs.bottom = std::max(differs.bottom, y);
        }
    ASSERT_FALSE(differs.Empty()) << "no panel over the dialog";
    EXPECT_GT(differs.Width(), 150);
    EXPECT_GT(differs.Height(), 150);
    EXPECT_LT(differs.Width(), shown.width * 3 / 4);
    const std::uint32_t face =
        std::max_element(colours.begin(), colours.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    long black = 0, faceColoured = 0;
    for (int y = differs.top; y <= differs.bottom; ++y)
        for (int x = differs.left; x <= differs.right; ++x) {
            const std::uint8_t *s = shown.Pixel(x, y);
            black += s[0] == 0 && s[1] == 0 && s[2] == 0;
            faceColoured += (std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2]) == face;
        }
    const long area = long(differs.Width()) * differs.Height();
    EXPECT_LT(black, area / 10) << "the panel is black";
    EXPECT_GT(faceColoured, area / 3) << "the panel's face colour";
}

} // namespace
