// A person works the filter's window: `emberline --interactive` on an X
// server of the test's own, driven as a person drives it (xdotool's keys and
// clicks, the window manager's close request): what they type, choose and
// drag is rendered as the same script would render it, Cancel and the close
// button write nothing, the dialogs the filter opens are windows of their own
// whose answers take effect, and the waiting window costs no CPU.
#include "dialog_text_ink.h"
#include "emberline_runner.h"
#include "host/png_io.h"
#include "support/x_window_wait.h"
#include "support/xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using emberline_test::Load;
using emberline_test::RunEmberline;
using emberline_test::Settings;

// Where things lie in the filter's window (client pixels) for a 200 x 150
// photo, the window's own layout.
struct At {
    int x, y;
};
constexpr At kTextField{200, 42}, kFontArrow{540, 42}, kFaceButton{267, 42}, kSideButton{339, 42}, kViewPoint{250, 200},
    kDraggedTo{350, 240}, kLightAddTool{19, 103}, kLightMoveTool{19, 86}, kCancel{429, 424}, kOk{490, 424},
    kHelp{225, 424}, kMoveCameraTool{19, 193}, kViewArrow{382, 424};
// The tabs, and the arrows of the lists on them.
constexpr At kTextTab{59, 14}, kPathTab{93, 14}, kSurfaceTab{136, 14}, kSceneTab{182, 14}, kPathArrow{192, 42},
    kSurfaceArrow{201, 42}, kRendererArrow{468, 42};
// The open View list (above its box): the middle of its "Top" entry.
constexpr int kViewTopEntryY = 341;
// The View box's field (client pixels): left, top, right, bottom.
constexpr int kViewBox[4] = {290, 416, 372, 433};
// The open font list: its first entry's middle, and the entries' pitch.
constexpr int kFirstFontY = 61, kFontPitch = 13;
constexpr char kMainTitle[] = "EmberlineFilter$";

// What process `pid` has used of the processor (user and system clock
// ticks) and whether it sleeps now; ticks -1 once it is gone.
struct ProcessUse {
    long ticks = -1;
    bool asleep = false;
};
ProcessUse UseOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream fields(text.substr(name + 2));
    ProcessUse use;
    use.ticks = 0;
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 3)
            use.asleep = field == "S";
        if (i == 14 || i == 15) // utime, stime
            use.ticks += std::stol(field);
    }
    return use;
}

// The emberline process that writes `out`, whatever runs it; 0 when there
// is none.
pid_t EmberlineWriting(const std::string &out) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(file, arg, '\0');)
            args.push_back(arg);
        if (!args.empty() && std::filesystem::path(args[0]).filename() == "emberline" &&
            std::find(args.begin(), args.end(), out) != args.end())
            return pid_t(std::stol(name));
    }
    return 0;
}

// A person at the X server `display`: xdotool commands, and the window
// manager's close request.
class Person {
public:
    // A person at `display` working the window of the run that writes `out`.
    Person(std::string display, std::string out) : display_(std::move(display)), out_(std::move(out)) {}

    // Runs xdotool with `args` (a shell word list); false when it failed.
    bool Do(const std::string &args) const {
        const std::string command = "DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // What `program` (a shell word list run with the display) writes on its
    // standard output.
    std::string Output(const std::string &program) const {
        std::string text;
        if (FILE *out = popen(("DISPLAY=" + display_ + " " + program + " 2>/dev/null").c_str(), "r")) {
            char buffer[512];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
                text.append(buffer, n);
            pclose(out);
        }
        return text;
    }
    // The shown window whose title matches `title`, waited for (0 when none came).
    unsigned long Window(const std::string &title) const {
        const unsigned long window = cvtest::wait_for_window(display_, title);
        // Painted and taking input by the time a person looks at it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return window;
    }
    // The shown window whose title matches `title` once the run has played
    // its script and waits for the person: a person who acts while the
    // script's steps still change the window acts before them (0 when no
    // window came).
    unsigned long Settled(const std::string &title) const {
        const unsigned long window = Window(title);
        if (window)
            Idle();
        return window;
    }
    // Waits until the run has done what it was given (the keys and clicks
    // sent so far) and waits for the person, however slow the window is.
    void Idle() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
        pid_t pid = 0;
        for (ProcessUse last; std::chrono::steady_clock::now() < deadline;) {
            if (!pid && !(pid = EmberlineWriting(out_))) {
                Pause(100);
                continue;
            }
            // Asleep, and no tick used, for three looks 200 ms apart.
            int still = 0;
            for (; still < 3; ++still) {
                Pause(200);
                const ProcessUse now = UseOf(pid);
                if (now.ticks < 0)
                    return; // ended: nothing more to wait for
                const bool idle = now.asleep && now.ticks == last.ticks;
                last = now;
                if (!idle)
                    break;
            }
            if (still == 3)
                return;
        }
    }
    // Whether a shown window's title matches `title` now.
    bool Shown(const std::string &title) const { return cvtest::wait_for_window(display_, title, 0) != 0; }
    bool Click(unsigned long window, At at) const {
        return Do("mousemove --window " + std::to_string(window) + " " + std::to_string(at.x) + " " +
                  std::to_string(at.y) + " click 1");
    }
    bool Key(const std::string &keys) const { return Do("key --delay 40 " + keys); }
    bool Type(const std::string &text) const { return Do("type --delay 40 " + cvtest::shell_quoted(text)); }
    // A drag with the left button, in steps as a hand moves.
    bool Drag(unsigned long window, At from, At to) const {
        const std::string w = "mousemove --window " + std::to_string(window) + " ";
        std::string args = w + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1";
        for (int step = 1; step <= 4; ++step)
            args += " sleep 0.1 " + w + std::to_string(from.x + (to.x - from.x) * step / 4) + " " +
                    std::to_string(from.y + (to.y - from.y) * step / 4);
        return Do(args + " sleep 0.1 mouseup 1");
    }
    // The window manager's close button: WM_DELETE_WINDOW (false when the
    // window has gone meanwhile).
    bool Close(unsigned long window) const {
        Display *dpy = XOpenDisplay(display_.c_str());
        if (!dpy)
            return false;
        static bool failed;
        failed = false;
        const XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) {
            failed = true;
            return 0;
        });
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(dpy, window, False, NoEventMask, &e) != 0;
        XSync(dpy, False);
        XSetErrorHandler(before);
        XCloseDisplay(dpy);
        return sent && !failed;
    }
    void Pause(int milliseconds) const { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    // Another program (xclip) holds `text` on the clipboard; false when it could not.
    bool Copy(const std::string &text) const {
        FILE *xclip = popen(("DISPLAY=" + display_ + " xclip -selection clipboard -i 2>/dev/null").c_str(), "w");
        if (!xclip)
            return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), xclip) == text.size();
        return pclose(xclip) == 0 && written;
    }
    // What the window shows once the run has done what it was given.
    host::Image Shows(unsigned long window) const {
        Idle();
        return Picture(window);
    }
    // What the window shows now, as the server holds it (RGB).
    host::Image Picture(unsigned long window) const {
        host::Image picture;
        Display *dpy = XOpenDisplay(display_.c_str());
        if (!dpy)
            return picture;
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, window, &a)) {
            if (XImage *image =
                    XGetImage(dpy, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
                picture = host::Image(a.width, a.height, 3);
                for (int y = 0; y < a.height; ++y)
                    for (int x = 0; x < a.width; ++x) {
                        const unsigned long pixel = XGetPixel(image, x, y);
                        std::uint8_t *p = picture.Pixel(x, y);
                        p[0] = std::uint8_t(pixel >> 16), p[1] = std::uint8_t(pixel >> 8), p[2] = std::uint8_t(pixel);
                    }
                XDestroyImage(image);
            }
        }
        XCloseDisplay(dpy);
        return picture;
    }

private:
    std::string display_, out_;
};

// An X server for the test; the test fails without one when Xvfb is
// installed, else it is skipped.
class EmberlineInteractive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cvtest::on_path("Xvfb") || (display_ = cvtest::x_server(&xvfb_, "800x600x24")).empty()) {
            if (cvtest::x_server_required())
                FAIL() << cvtest::kNoXServer;
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(cvtest::on_path("xdotool")) << "xdotool drives the window as a person (scripts/deps.sh)";
        dir_ = cvtest::test_tmp_dir();
        photo_ = dir_ + "/photo.png";
        emberline_test::MakePhoto(photo_, "200x150");
    }
    void TearDown() override { cvtest::stop_xvfb(&xvfb_); }

    // emberline --interactive with `script`, writing `out`, while `person`
    // works its windows (on a thread of its own); `through` as RunEmberline.
    cvtest::Ran RunWithPerson(const std::vector<std::string> &script, const std::string &out,
                              const std::function<void(const Person &)> &person, const Settings &settings,
                              const std::vector<std::string> &through = {}) {
        std::vector<std::string> args = {photo_, "-o", out, "--interactive"};
        args.insert(args.end(), script.begin(), script.end());
        std::thread hand([&] { person(Person(display_, out)); });
        // A window left waiting by a person who gave up ends.
        std::vector<std::string> wrapped = {"/usr/bin/timeout", "-k", "5", "240"};
        wrapped.insert(wrapped.end(), through.begin(), through.end());
        const cvtest::Ran ran = RunEmberline(args, settings, display_, wrapped);
        hand.join();
        return ran;
    }

    // The scripted run's result with `script` and a settings folder of its own.
    host::Image Scripted(const std::vector<std::string> &script, const std::string &out) {
        std::vector<std::string> args = {photo_, "-o", out};
        args.insert(args.end(), script.begin(), script.end());
        const Settings settings;
        const cvtest::Ran ran = RunEmberline(args, settings);
        EXPECT_EQ(ran.status, 0) << ran.err;
        return Load(out);
    }

    pid_t xvfb_ = -1;
    std::string display_, dir_, photo_;
};

bool SamePixels(const host::Image &a, const host::Image &b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels && a.pixels == b.pixels;
}

// The pixels where `image` differs from `photo`: the rendered letters.
std::vector<bool> Footprint(const host::Image &image, const host::Image &photo) {
    std::vector<bool> changed(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            changed[size_t(y) * size_t(image.width) + size_t(x)] =
                !std::equal(image.Pixel(x, y), image.Pixel(x, y) + 3, photo.Pixel(x, y));
    return changed;
}

// The fonts the window offers, in its list's order (a name it does not
// offer makes the command list them).
std::vector<std::string> OfferedFonts(const std::string &photo, const std::string &dir) {
    const Settings settings;
    const cvtest::Ran ran = RunEmberline({photo, "-o", dir + "/none.png", "--set", "font=?"}, settings);
    std::vector<std::string> fonts;
    std::istringstream lines(ran.err);
    bool listing = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("fonts the window offers:") != std::string::npos)
            listing = true;
        else if (listing && line.rfind("emberline:   ", 0) == 0)
            fonts.push_back(line.substr(std::strlen("emberline:   ")));
    }
    return fonts;
}

// The renderers the window offers, in its list's order (a name it does not
// offer makes the command name them).
std::vector<std::string> OfferedRenderers(const std::string &photo, const std::string &dir) {
    const Settings settings;
    const cvtest::Ran ran = RunEmberline({photo, "-o", dir + "/none.png", "--set", "renderer=?"}, settings);
    std::vector<std::string> renderers;
    const std::string said = "; it offers '";
    size_t at = ran.err.find(said);
    if (at == std::string::npos)
        return renderers;
    const std::string line = ran.err.substr(at + said.size(), ran.err.find('\n', at) - at - said.size());
    for (size_t from = 0; from < line.size();) {
        const size_t close = line.find('\'', from);
        if (close == std::string::npos)
            break;
        renderers.push_back(line.substr(from, close - from));
        from = close + 4; // past "', '"
    }
    return renderers;
}

// A person types a text, chooses a font from the open list with the mouse,
// adds a light and drags it with the move tool, and presses OK: the letters
// lie where the script with the same text and font puts them, lit by the
// light the person placed (so their colours differ), and the photo changed.
TEST_F(EmberlineInteractive, TypedTextChosenFontAndDraggedLightRenderAsTheScriptDoes) {
    const std::vector<std::string> fonts = OfferedFonts(photo_, dir_);
    const auto found = std::find(fonts.begin(), fonts.end(), "DejaVu Sans");
    ASSERT_NE(found, fonts.end()) << "DejaVu Sans is not offered (fonts-dejavu-core)";
    const int index = int(found - fonts.begin());
    ASSERT_LT(index, 12) << "the open list shows its first 12 fonts";
    const Settings settings;
    const std::string out = dir_ + "/person.png";
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            p.Click(main, kTextField);
            std::string erase = "End";
            for (int i = 0; i < 30; ++i)
                erase += " BackSpace";
            p.Key(erase);
            p.Type("Hi");
            p.Click(main, kFontArrow);
            p.Pause(500);
            p.Click(main, {400, kFirstFontY + kFontPitch * index});
            p.Click(main, kLightAddTool);
            p.Click(main, kViewPoint);
            p.Click(main, kLightMoveTool);
            p.Drag(main, kViewPoint, kDraggedTo);
            p.Pause(300);
            p.Click(main, kOk);
        },
        settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const host::Image photo = Load(photo_), person = Load(out);
    const host::Image script = Scripted({"--set", "text=Hi", "--set", "font=DejaVu Sans"}, dir_ + "/script.png");
    ASSERT_EQ(person.width, script.width);
    ASSERT_EQ(person.height, script.height);
    const std::vector<bool> letters = Footprint(script, photo);
    EXPECT_GT(std::count(letters.begin(), letters.end(), true), 100);
    EXPECT_EQ(Footprint(person, photo), letters) << "the letters lie elsewhere than the script's";
    EXPECT_FALSE(SamePixels(person, script)) << "the person's light lit nothing";
}

// How often `ink` lies in `picture` drawn in `colour` alone: its set
// pixels that colour, the others in its box not.
int TimesDrawn(const host::Image &picture, const std::vector<std::vector<bool>> &ink, const std::uint8_t (&colour)[3]) {
    if (ink.empty())
        return 0;
    const int h = int(ink.size()), w = int(ink[0].size());
    int times = 0;
    for (int oy = 0; oy + h <= picture.height; ++oy)
        for (int ox = 0; ox + w <= picture.width; ++ox) {
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x)
                    same = std::equal(colour, colour + 3, picture.Pixel(ox + x, oy + y)) == ink[size_t(y)][size_t(x)];
            times += same;
        }
    return times;
}

// A person pastes a text of seeded random lines parted by a CR LF, an LF
// and a CR (another program's clipboard), types one more break with
// Ctrl+Return and one with Shift+Return, each followed by a line, and
// presses OK: the field shows a grey mark for each of the five breaks, the
// window (field and view) looks as the script's with the lines parted by
// LFs, and the picture written is the script's. A paste past the field's
// 126 bytes first is told in an alert, in the window and on stderr.
TEST_F(EmberlineInteractive, APastedOrTypedMultiLineTextIsShownAndRenderedWhole) {
    ASSERT_TRUE(cvtest::on_path("xclip")) << "xclip is the other program of the clipboard (scripts/deps.sh)";
    std::mt19937 random(94);
    auto word = [&random] {
        std::string w;
        for (int n = 2 + int(random() % 4); n > 0; --n)
            w += char((random() % 2 ? 'a' : 'A') + random() % 26);
        return w;
    };
    std::vector<std::string> breaks = {"\r\n", "\n", "\r"};
    std::shuffle(breaks.begin(), breaks.end(), random);
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(word());
    std::string pasted = lines[0], joined = lines[0];
    for (size_t i = 1; i < 4; ++i) {
        pasted += breaks[i - 1] + lines[i];
        joined += "\n" + lines[i];
    }
    joined += "\n" + lines[4] + "\n" + lines[5];
    std::string tooLong;
    for (int n = 127 + int(random() % 60); n > 0; --n)
        tooLong += word().substr(0, 1);

    const Settings settings;
    const std::string out = dir_ + "/lines.png";
    host::Image shown;
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            ASSERT_TRUE(p.Copy(tooLong));
            p.Click(main, kTextField);
            p.Key("ctrl+a ctrl+v");
            const bool told = p.Window("^Emberline Alert$") != 0;
            EXPECT_TRUE(told) << "the cut paste was not told";
            if (told)
                p.Key("Return");
            p.Idle(); // the alert answered and the paste taken before the clipboard changes
            ASSERT_TRUE(p.Copy(pasted));
            p.Click(main, kTextField);
            p.Key("ctrl+a ctrl+v ctrl+Return");
            p.Type(lines[4]);
            p.Key("shift+Return");
            p.Type(lines[5]);
            p.Key("Tab"); // the view follows the field when it is left
            p.Idle();
            shown = p.Picture(main);
            p.Click(main, kOk);
        },
        settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("alert (Emberline Alert): The text holds at most 126 bytes"), std::string::npos) << ran.err;
    const std::string scriptShot = dir_ + "/script-window.png";
    const host::Image script = Scripted({"--set", "text=" + joined, "--screenshot", scriptShot}, dir_ + "/script.png");
    EXPECT_TRUE(SamePixels(Load(out), script)) << "the picture is not the script's with the same lines";
    EXPECT_TRUE(SamePixels(shown, Load(scriptShot))) << "the window does not look as the script's";
    const std::uint8_t grey[3] = {GetRValue(GetSysColor(COLOR_GRAYTEXT)), GetGValue(GetSysColor(COLOR_GRAYTEXT)),
                                  GetBValue(GetSysColor(COLOR_GRAYTEXT))};
    EXPECT_EQ(TimesDrawn(shown, emberline_test::InkOf("\xC2\xB6"), grey), 5) << "a mark for each line break";
}

// The part of `picture` from (left, top) to (right, bottom), exclusive.
host::Image Cut(const host::Image &picture, const int (&box)[4]) {
    host::Image part(box[2] - box[0], box[3] - box[1], 3);
    for (int y = 0; y < part.height; ++y)
        std::copy_n(picture.Pixel(box[0], box[1] + y), size_t(part.width) * 3, part.Pixel(0, y));
    return part;
}

// Whether `after` shows what `before` showed `dy` pixels further down (the
// picture moved up by dy) in the columns left of `right` and the rows above
// `bottom`.
bool MovedUp(const host::Image &before, const host::Image &after, int dy, int right, int bottom) {
    if (before.width != after.width || before.height != after.height || dy >= bottom)
        return false;
    for (int y = 0; y + dy < bottom; ++y)
        for (int x = 0; x < right; ++x)
            if (!std::equal(after.Pixel(x, y), after.Pixel(x, y) + 3, before.Pixel(x, y + dy)))
                return false;
    return true;
}

// The sum of the absolute differences of two pictures' channels.
long Difference(const host::Image &a, const host::Image &b) {
    long sum = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum;
}

// How many colours a column of `picture` shows from `top` to `bottom`.
size_t ColoursOfColumn(const host::Image &picture, int x, int top, int bottom) {
    std::vector<std::uint32_t> colours;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t *p = picture.Pixel(x, y);
        colours.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
    std::sort(colours.begin(), colours.end());
    return size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// The help page, taller than its window, scrolls as a person scrolls it,
// above a bar at the window's bottom that holds Close: the window shows a
// vertical scroll bar with a thumb; Page Down moves the page up by what
// shows above the bar (seen after ten presses of Up, 5 pixels each, bring
// 50 pixels of it back), a press on the scroll bar's down arrow by a line
// (5 pixels) and a notch of the wheel by 50 pixels; End shows the text's
// last line above the bar, beside Close and not under it, and Page Up
// then moves back by a page. Escape closes the help window without asking
// to quit, and so does its Close button; the main window goes on. The
// window at its end is written as help_end.png in the test's scratch
// folder to look at.
TEST_F(EmberlineInteractive, TheHelpPageScrollsByItsBarTheWheelAndTheKeysAndCloses) {
    // The horizontal scroll bar; Close's bar (the button, 14 dialog units,
    // and its margins); the steps of the wheel and the line.
    constexpr int kBar = 16, kCloseBar = 35, kWheelStep = 50, kLineStep = 5, kLeftColumns = 300;
    const std::uint8_t black[3] = {0, 0, 0};
    const Settings settings;
    const std::string out = dir_ + "/help.png";
    bool asked = false;
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            p.Click(main, kHelp);
            const unsigned long help = p.Window("EmberlineFilter Help$");
            ASSERT_NE(help, 0u);
            const host::Image top = p.Shows(help);
            const int client = top.height - kBar, shown = client - kCloseBar; // the page shows above Close's bar
            ASSERT_GT(shown, 6 * kWheelStep);
            EXPECT_GE(ColoursOfColumn(top, top.width - kBar / 2, kBar, client - kBar), 3u)
                << "no scroll bar with a trough and a thumb at the window's right";
            p.Key("Next Up Up Up Up Up Up Up Up Up Up");
            const host::Image down = p.Shows(help);
            EXPECT_TRUE(MovedUp(top, down, shown - 10 * kLineStep, kLeftColumns, shown))
                << "Page Down did not move the page by what shows";
            p.Click(help, {top.width - kBar / 2, client - kBar / 2});
            const host::Image arrowed = p.Shows(help);
            EXPECT_TRUE(MovedUp(down, arrowed, kLineStep, kLeftColumns, shown)) << "the scroll bar's arrow";
            p.Do("mousemove --window " + std::to_string(help) + " 100 100 click 5");
            const host::Image wheeled = p.Shows(help);
            EXPECT_TRUE(MovedUp(arrowed, wheeled, kWheelStep, kLeftColumns, shown)) << "the wheel";
            p.Key("End");
            const host::Image end = p.Shows(help);
            std::string error;
            host::WritePng(dir_ + "/help_end.png", end, error);
            EXPECT_EQ(
                TimesDrawn(Cut(end, {0, 0, end.width - kBar, shown}), emberline_test::InkOf("Custom View."), black), 1)
                << "End does not show the text's last line above Close's bar";
            EXPECT_EQ(TimesDrawn(Cut(end, {0, shown, end.width - kBar, client}), emberline_test::InkOf("Close"), black),
                      1)
                << "Close is not in its bar below the page";
            p.Key("Prior Down Down Down Down Down Down Down Down Down Down");
            const host::Image up = p.Shows(help);
            EXPECT_TRUE(MovedUp(up, end, shown - 10 * kLineStep, kLeftColumns, shown)) << "Page Up";
            p.Key("Escape");
            for (int look = 0; look < 100 && p.Shown("EmberlineFilter Help$"); ++look)
                p.Pause(100);
            EXPECT_FALSE(p.Shown("EmberlineFilter Help$")) << "Escape left the help window open";
            asked = p.Shown("^Emberline Alert$");
            if (asked)
                p.Key("Escape");
            // Close, at the bar's right.
            p.Click(main, kHelp);
            const unsigned long again = p.Window("EmberlineFilter Help$");
            ASSERT_NE(again, 0u);
            p.Click(again, {top.width - kBar - 30, client - 16});
            for (int look = 0; look < 100 && p.Shown("EmberlineFilter Help$"); ++look)
                p.Pause(100);
            EXPECT_FALSE(p.Shown("EmberlineFilter Help$")) << "Close left the help window open";
            p.Click(main, kCancel);
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_FALSE(asked) << "Escape in the help window asked to quit";
    EXPECT_NE(ran.err.find("the filter's window was cancelled"), std::string::npos) << ran.err;
}

// A light the person drags out of the view stops at the view's edge, where
// a press takes it again: added in the middle of the view, dragged far to
// the view's top right outside it, then taken at the view's top right
// corner and dragged back, it lights the picture as a light added there
// and left alone does.
TEST_F(EmberlineInteractive, ALightDraggedOutOfTheViewStaysWhereItCanBeTakenAgain) {
    constexpr At kFarOut{600, 120}, kViewTopRight{396, 170};
    auto lit = [&](const std::string &name, bool dragged) {
        const Settings settings;
        const std::string out = dir_ + "/" + name + ".png";
        const cvtest::Ran ran = RunWithPerson(
            {}, out,
            [&](const Person &p) {
                const unsigned long main = p.Settled(kMainTitle);
                ASSERT_NE(main, 0u);
                p.Click(main, kLightAddTool);
                p.Idle();
                p.Click(main, kViewPoint);
                p.Idle();
                p.Click(main, kLightMoveTool);
                p.Idle();
                if (dragged) {
                    p.Drag(main, kViewPoint, kFarOut);
                    p.Idle();
                    p.Drag(main, kViewTopRight, kViewPoint);
                    p.Idle();
                }
                p.Click(main, kOk);
            },
            settings);
        EXPECT_EQ(ran.status, 0) << ran.err;
        return Load(out);
    };
    const host::Image left = lit("left", false), dragged = lit("dragged", true), photo = Load(photo_);
    const host::Image unlit = Scripted({}, dir_ + "/unlit.png");
    ASSERT_EQ(left.width, dragged.width);
    ASSERT_EQ(left.width, unlit.width);
    ASSERT_FALSE(SamePixels(left, unlit)) << "no light was added";
    // The press took the light, not the text: the letters lie where they did.
    EXPECT_EQ(Footprint(dragged, photo), Footprint(left, photo)) << "the press slid the text";
    // And it lights them about as the light left alone does (the press may
    // take it a pixel or two off its middle), far closer than no light.
    EXPECT_LT(4 * Difference(dragged, left), Difference(unlit, left))
        << Difference(dragged, left) << " " << Difference(unlit, left);
}

// An open drop-down list moves its highlight with the page it scrolls, and
// its box shows what is highlighted. A person moves the camera (the View
// box says "Custom View"), opens the View list: its box still says "Custom
// View", never the separator line the list holds in its place; Up
// highlights Right Side, which the box then shows, and Home is chosen
// with more Ups and Return. Then in the open Font list, Page Down twice
// and Page Up once, and Return: the picture written is the script's with
// the font a page (the 13 rows the open list shows) below the first.
TEST_F(EmberlineInteractive, AnOpenListsPageKeysMoveItsHighlightAndItsBoxShowsIt) {
    const std::vector<std::string> fonts = OfferedFonts(photo_, dir_);
    ASSERT_GE(fonts.size(), 2u);
    constexpr int kRows = 13;
    const int last = int(fonts.size()) - 1;
    const int downTwice = std::min(std::min(kRows, last) + kRows, last);
    const std::string expected = fonts[size_t(std::max(downTwice - kRows, 0))];
    const std::uint8_t black[3] = {0, 0, 0};
    host::Image opened, highlighted;
    const Settings settings;
    const std::string out = dir_ + "/paged.png";
    const cvtest::Ran ran = RunWithPerson(
        {"--set", "font=" + fonts[0]}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            p.Click(main, kMoveCameraTool);
            p.Drag(main, kViewPoint, kDraggedTo);
            p.Click(main, kViewArrow);
            opened = p.Shows(main);
            p.Key("Up");
            highlighted = p.Shows(main);
            p.Key("Up Up Up Up Up Return");
            p.Click(main, kFontArrow);
            p.Key("Next Next Prior Return");
            p.Idle();
            p.Click(main, kOk);
        },
        settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_GT(opened.width, kViewBox[2]);
    ASSERT_GT(highlighted.width, kViewBox[2]);
    const host::Image openBox = Cut(opened, kViewBox), highlightedBox = Cut(highlighted, kViewBox);
    EXPECT_EQ(TimesDrawn(openBox, emberline_test::InkOf("-----"), black), 0) << "the box shows the separator";
    EXPECT_EQ(TimesDrawn(openBox, emberline_test::InkOf("Custom View"), black), 1);
    EXPECT_EQ(TimesDrawn(highlightedBox, emberline_test::InkOf("Right Side"), black), 1)
        << "the box does not show the highlighted entry";
    EXPECT_TRUE(SamePixels(Load(out), Scripted({"--set", "font=" + expected}, dir_ + "/script.png")))
        << "not the font a page below the first (" << expected << ")";
}

// A person chooses an entry of each of the window's lists with the mouse
// (on the list's tab: the font, the path, the surface, the renderer, and
// the view below the view) and then presses a tool's letter: the letter
// chooses the tool (the tool buttons look as the script's after the same
// key, written as tools_after_<letter>.png in the test's scratch folder to
// look at), not an entry of the closed list that kept the keyboard; and
// the picture written is the script's with the entries the person
// clicked.
TEST_F(EmberlineInteractive, AToolsLetterAfterAListChosenWithTheMouseChoosesTheTool) {
    const std::vector<std::string> fonts = OfferedFonts(photo_, dir_);
    const auto found = std::find(fonts.begin(), fonts.end(), "DejaVu Sans");
    ASSERT_NE(found, fonts.end()) << "DejaVu Sans is not offered (fonts-dejavu-core)";
    const int font = int(found - fonts.begin());
    ASSERT_LT(font, 12) << "the open list shows its first 12 fonts";
    const std::vector<std::string> renderers = OfferedRenderers(photo_, dir_);
    ASSERT_GE(renderers.size(), 2u) << "a renderer to choose besides the first";
    constexpr int kToolColumn[4] = {2, 76, 38, 258}; // the ten tool buttons
    struct Case {
        const char *list;
        At tab, arrow, entry;
        const char *letter;
        std::string setting;
    } cases[] = {
        {"font", kTextTab, kFontArrow, {400, kFirstFontY + kFontPitch * font}, "D", "font=DejaVu Sans"},
        {"path", kPathTab, kPathArrow, {120, kFirstFontY + kFontPitch * 1}, "W", "path=Ellipse"},
        {"surface", kSurfaceTab, kSurfaceArrow, {130, kFirstFontY + kFontPitch * 2}, "S", "surface=Clouds"},
        {"renderer", kSceneTab, kRendererArrow, {380, kFirstFontY + kFontPitch * 1}, "R", "renderer=" + renderers[1]},
        {"view", kTextTab, kViewArrow, {320, kViewTopEntryY}, "L", "view=Top"},
    };
    std::vector<host::Image> tools;
    const Settings settings;
    const std::string out = dir_ + "/lettered.png";
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            for (const Case &c : cases) {
                p.Click(main, c.tab);
                p.Click(main, c.arrow);
                p.Idle();
                p.Click(main, c.entry);
                p.Idle();
                p.Key(c.letter);
                tools.push_back(Cut(p.Shows(main), kToolColumn));
            }
            p.Click(main, kOk);
        },
        settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_EQ(tools.size(), std::size(cases));
    std::vector<std::string> script;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.list);
        script.insert(script.end(), {"--set", c.setting});
        const std::string shot = dir_ + "/key-" + c.letter + ".png";
        Scripted({"--key", c.letter, "--screenshot", shot}, dir_ + "/keyed.png");
        std::string error;
        host::WritePng(dir_ + "/tools_after_" + c.letter + ".png", tools[i], error);
        EXPECT_TRUE(SamePixels(tools[i], Cut(Load(shot), kToolColumn)))
            << "the letter " << c.letter << " did not choose its tool after the " << c.list << " list";
    }
    EXPECT_TRUE(SamePixels(Load(out), Scripted(script, dir_ + "/script.png"))) << "a letter chose an entry of a list";
}

// In an open list the keys move the highlight, past separators, and
// choose nothing; Return chooses. The person opens the View list and goes
// Down to "Set View..." (past the separator), the Surface list and goes
// Down to "New Texture..." (past two), and the Path list and goes a Page
// Down and an Up to "New Path...": no dialog shows until Return, which
// opens the entry's dialog (Escape then cancels it).
TEST_F(EmberlineInteractive, AnOpenListsKeysPassSeparatorsAndOnlyReturnChooses) {
    struct Case {
        const char *list;
        At tab, arrow;
        const char *keys, *dialog;
    } cases[] = {
        {"view", kTextTab, kViewArrow, "Down Down Down Down Down Down Down", "^Custom View$"},
        // From Color: the four textures, passing the separator after Color
        // and the one before New Texture...: five presses.
        {"surface past its separators", kSurfaceTab, kSurfaceArrow, "Down Down Down Down Down", "^Open$"},
        {"surface", kSurfaceTab, kSurfaceArrow, "Down Down Down Down Down Down Down", "^Open$"},
        {"path", kPathTab, kPathArrow, "Next Up", "^Custom Path$"},
    };
    std::vector<bool> before, after;
    const Settings settings;
    const std::string out = dir_ + "/keyed.png";
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            for (const Case &c : cases) {
                p.Click(main, c.tab);
                p.Click(main, c.arrow);
                p.Idle();
                p.Key(c.keys);
                p.Idle();
                before.push_back(p.Shown(c.dialog));
                p.Key("Return");
                bool shown = false;
                for (int look = 0; look < 50 && !(shown = p.Shown(c.dialog)); ++look)
                    p.Pause(100);
                after.push_back(shown);
                p.Idle();
                if (p.Shown(c.dialog))
                    p.Key("Escape");
                p.Idle();
            }
            p.Click(main, kCancel);
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    ASSERT_EQ(before.size(), std::size(cases));
    ASSERT_EQ(after.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(before[i]) << "the " << cases[i].list << " list's keys opened " << cases[i].dialog;
        EXPECT_TRUE(after[i]) << "Return in the " << cases[i].list << " list did not open " << cases[i].dialog;
    }
}

// The quit question is a modal dialog as a window manager reads it: of the
// dialog type, modal, transient for the main window. When the main window
// is given the keyboard while the question is up (a window manager's click
// to focus), the question takes it back, so that the window the keys
// answer is the one that looks active.
TEST_F(EmberlineInteractive, TheQuitQuestionIsAModalDialogThatKeepsTheKeyboard) {
    const Settings settings;
    const std::string out = dir_ + "/asked.png";
    std::string properties;
    unsigned long main = 0, question = 0, focused = 0;
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            p.Key("Escape");
            question = p.Window("^Emberline Alert$");
            ASSERT_NE(question, 0u);
            properties = p.Output("xprop -id " + std::to_string(question) +
                                  " _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR");
            p.Do("windowfocus " + std::to_string(main));
            for (int look = 0; look < 100 && focused != question; ++look) {
                p.Pause(100);
                focused = std::strtoul(p.Output("xdotool getwindowfocus").c_str(), nullptr, 10);
            }
            p.Click(question, {195, 62}); // No
            p.Pause(800);
            p.Click(main, kCancel);
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_NE(ran.err.find("(answered no in its window)"), std::string::npos) << ran.err;
    EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos)
        << properties;
    EXPECT_NE(properties.find("_NET_WM_STATE_MODAL"), std::string::npos) << properties;
    char owner[64];
    std::snprintf(owner, sizeof owner, "WM_TRANSIENT_FOR(WINDOW): window id # 0x%lx", main);
    EXPECT_NE(properties.find(owner), std::string::npos) << properties;
    EXPECT_EQ(focused, question) << "the keyboard stayed with the main window under the question";
}

// Cancel ends the run at once; Escape and the window manager's close
// button first ask whether to quit, in a window of their own: No keeps the
// window, Yes (by Return or a click) ends the run. Each exits 1 with
// nothing written.
TEST_F(EmberlineInteractive, CancelEscapeAndTheCloseButtonWriteNothing) {
    struct Case {
        const char *name;
        bool asked;
        std::function<void(const Person &, unsigned long)> end;
    } cases[] = {
        {"Cancel", false, [](const Person &p, unsigned long main) { p.Click(main, kCancel); }},
        {"Escape, No by a click, the close button, Return", true,
         [](const Person &p, unsigned long main) {
             p.Key("Escape");
             const unsigned long question = p.Window("^Emberline Alert$");
             ASSERT_NE(question, 0u);
             p.Click(question, {195, 62}); // No
             p.Pause(800);
             p.Close(main);
             ASSERT_NE(p.Window("^Emberline Alert$"), 0u);
             p.Key("Return");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings;
        const std::string out = dir_ + "/cancelled.png";
        const cvtest::Ran ran = RunWithPerson(
            {}, out,
            [&](const Person &p) {
                const unsigned long main = p.Settled(kMainTitle);
                ASSERT_NE(main, 0u);
                c.end(p, main);
            },
            settings);
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        // Told in the person's words, not the filter's selector's.
        EXPECT_NE(ran.err.find("emberline: the filter's window was cancelled (Cancel, Escape or its close button); " +
                               out + " not written"),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(ran.err.find("stopped at start"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find("(answered no in its window)") != std::string::npos, c.asked) << ran.err;
        EXPECT_EQ(ran.err.find("(answered yes in its window)") != std::string::npos, c.asked) << ran.err;
    }
}

// The host's colour picker and the open-file dialog of "New Texture..."
// are windows of their own: the colour typed into the picker's fields and
// taken with a click on OK, and the picture reached by Return on a folder's
// name and then on the file's, render as the same answers on the command
// line do; so does the picture reached by double clicks on the folder's
// name and then on the file's.
TEST_F(EmberlineInteractive, ThePickerAndTheOpenFileDialogAnswerAsTheCommandLineDoes) {
    const std::string pictures = dir_ + "/pictures";
    std::filesystem::create_directories(pictures + "/inner");
    {
        // A 4 x 4 24-bit bitmap, green.
        std::vector<unsigned char> file = {'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 4,
                                           0,   0,   0,   4, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  48, 0, 0, 0};
        file.resize(54, 0);
        for (int i = 0; i < 16; ++i)
            file.insert(file.end(), {0, 255, 0});
        std::ofstream(pictures + "/inner/green.bmp", std::ios::binary)
            .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }
    struct Case {
        const char *name;
        std::vector<std::string> script, answered;
        std::function<void(const Person &)> answer;
    } cases[] = {
        {"colour picker",
         {"--set", "text=Hi", "--set", "surface=Color"},
         {"--set", "text=Hi", "--set", "face=200,30,40"},
         [](const Person &p) {
             const unsigned long main = p.Settled(kMainTitle);
             p.Click(main, kFaceButton);
             const unsigned long picker = p.Window("^Colour$");
             ASSERT_NE(picker, 0u);
             p.Type("200");
             p.Key("Tab");
             p.Type("30");
             p.Key("Tab");
             p.Type("40");
             p.Click(picker, {196, 134}); // OK
             p.Pause(500);
             p.Click(main, kOk);
         }},
        {"open-file dialog",
         {"--set", "text=Hi", "--set", "surface=New Texture..."},
         {"--set", "text=Hi", "--texture", pictures + "/inner/green.bmp", "--set", "surface=New Texture..."},
         [&](const Person &p) {
             ASSERT_NE(p.Window("^Open$"), 0u);
             p.Type(pictures + "/inner");
             p.Key("Return");
             p.Pause(400);
             p.Type("green.bmp");
             p.Key("Return");
             p.Pause(500);
             p.Click(p.Settled(kMainTitle), kOk);
         }},
        {"open-file dialog, double clicks",
         {"--set", "text=Hi", "--set", "surface=New Texture..."},
         {"--set", "text=Hi", "--texture", pictures + "/inner/green.bmp", "--set", "surface=New Texture..."},
         [&](const Person &p) {
             const unsigned long open = p.Window("^Open$");
             ASSERT_NE(open, 0u);
             p.Type(pictures);
             p.Key("Return");
             p.Pause(400);
             // The list's second row: "[inner]" ("[..]" first), then "green.bmp" in it.
             const std::string secondRow =
                 "mousemove --window " + std::to_string(open) + " 40 59 click --repeat 2 --delay 80 1";
             p.Do(secondRow);
             p.Pause(400);
             p.Do(secondRow);
             for (int look = 0; look < 50 && p.Shown("^Open$"); ++look)
                 p.Pause(100);
             if (p.Shown("^Open$"))
                 p.Key("Escape"); // nothing was opened: the person gives up
             p.Click(p.Settled(kMainTitle), kOk);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings;
        const std::string out = dir_ + "/answered.png";
        const cvtest::Ran ran = RunWithPerson(c.script, out, c.answer, settings);
        ASSERT_EQ(ran.status, 0) << ran.err;
        const host::Image person = Load(out), script = Scripted(c.answered, dir_ + "/script.png");
        EXPECT_TRUE(SamePixels(person, script));
        EXPECT_FALSE(SamePixels(person, Load(photo_)));
    }
}

// --colour and --colour-cancel answer the first colour asked, and the
// person's picker the next: Sides pressed first takes the command line's
// answer with no picker shown, Faces pressed then opens the picker, and the
// picture is the script's with those two answers.
TEST_F(EmberlineInteractive, TheCommandLinesColourAnswersFirstThenThePersonsPicker) {
    struct Case {
        const char *name;
        std::vector<std::string> given, sides;
    } cases[] = {
        {"--colour", {"--colour", "10,200,30"}, {"--set", "side=10,200,30"}},
        {"--colour-cancel", {"--colour-cancel"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> script = {"--set", "text=Hi", "--set", "surface=Color"};
        script.insert(script.end(), c.given.begin(), c.given.end());
        const Settings settings;
        const std::string out = dir_ + "/coloured.png";
        bool pickerForSides = true;
        const cvtest::Ran ran = RunWithPerson(
            script, out,
            [&](const Person &p) {
                const unsigned long main = p.Settled(kMainTitle);
                ASSERT_NE(main, 0u);
                p.Click(main, kSideButton);
                p.Pause(1000);
                pickerForSides = p.Shown("^Colour$");
                if (pickerForSides)
                    p.Key("Escape");
                p.Click(main, kFaceButton);
                const unsigned long picker = p.Window("^Colour$");
                ASSERT_NE(picker, 0u) << "the person's picker never opened";
                p.Type("200");
                p.Key("Tab");
                p.Type("30");
                p.Key("Tab");
                p.Type("40");
                p.Click(picker, {196, 134}); // OK
                p.Pause(500);
                p.Click(main, kOk);
            },
            settings);
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_FALSE(pickerForSides) << "the command line's answer was not taken first";
        std::vector<std::string> answered = {"--set", "text=Hi", "--set", "surface=Color"};
        answered.insert(answered.end(), c.sides.begin(), c.sides.end());
        answered.insert(answered.end(), {"--set", "face=200,30,40"});
        EXPECT_TRUE(SamePixels(Load(out), Scripted(answered, dir_ + "/script.png")));
    }
}

// The window says what went wrong: a red of 999 given to the colour picker
// is refused in an alert naming 0 to 255 (the field then takes 99, as the
// picture shows), and an X server that goes away under the window ends
// the run with 1, nothing written, in the command's words.
TEST_F(EmberlineInteractive, ARefusedColourAndALostServerAreTold) {
    const Settings settings;
    const std::string out = dir_ + "/told.png";
    cvtest::Ran ran = RunWithPerson(
        {"--set", "text=Hi", "--set", "surface=Color"}, out,
        [](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            p.Click(main, kFaceButton);
            const unsigned long picker = p.Window("^Colour$");
            ASSERT_NE(picker, 0u);
            p.Type("999");
            p.Key("Tab");
            p.Type("30");
            p.Key("Tab");
            p.Type("40");
            p.Click(picker, {196, 134}); // OK, refused
            p.Pause(800);
            p.Key("Return"); // the alert
            p.Pause(500);
            p.Type("99"); // the refused field, selected
            p.Click(picker, {196, 134});
            p.Pause(500);
            p.Click(main, kOk);
        },
        settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("alert (Colour): Red, green and blue are each a whole number from 0 to 255."),
              std::string::npos)
        << ran.err;
    EXPECT_TRUE(SamePixels(Load(out), Scripted({"--set", "text=Hi", "--set", "face=99,30,40"}, dir_ + "/script.png")));

    std::filesystem::remove(out);
    ran = RunWithPerson(
        {}, out,
        [this](const Person &p) {
            ASSERT_NE(p.Settled(kMainTitle), 0u);
            cvtest::stop_xvfb(&xvfb_);
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_NE(
        ran.err.find("emberline: the X server the window was on (\"" + display_ + "\") went away; nothing was written"),
        std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("X connection"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// An alert the filter raises while the person works is a window of its own
// that Return dismisses, and the window goes on: OK with a path still to be
// drawn alerts, and the person then leaves with Escape and Yes.
TEST_F(EmberlineInteractive, AnAlertWaitsForThePersonAndTheWindowGoesOn) {
    const Settings settings;
    const std::string out = dir_ + "/alerted.png";
    const cvtest::Ran ran = RunWithPerson(
        {"--name", "Mine", "--set", "path=New Path..."}, out,
        [](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            p.Click(main, kOk);
            ASSERT_NE(p.Window("^Emberline Alert$"), 0u);
            p.Key("Return");
            p.Pause(800);
            p.Key("Escape");
            ASSERT_NE(p.Window("^Emberline Alert$"), 0u);
            p.Key("Return");
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(ran.err.find("emberline: alert (Emberline Alert): "), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("(answered yes in its window)"), std::string::npos) << ran.err;
}

// The window waiting for the person uses (almost) no CPU: the command's
// user and system time over 10 s of waiting, read from /proc, stay under
// 1% of it.
TEST_F(EmberlineInteractive, AWaitingWindowCostsNoCpu) {
    const std::string out = dir_ + "/idle.png";
    long ticks = -1;
    const Settings settings;
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            const unsigned long main = p.Settled(kMainTitle);
            ASSERT_NE(main, 0u);
            p.Pause(1000);
            const pid_t pid = EmberlineWriting(out);
            ASSERT_NE(pid, 0);
            const long before = UseOf(pid).ticks;
            p.Pause(10000);
            ticks = UseOf(pid).ticks - before;
            p.Key("Escape");
            p.Window("^Emberline Alert$");
            p.Key("Return");
        },
        settings);
    EXPECT_EQ(ran.status, 1) << ran.err;
    ASSERT_GE(ticks, 0);
    EXPECT_LT(double(ticks) / double(sysconf(_SC_CLK_TCK)), 0.01 * 10) << ticks << " clock ticks in 10 s";
}

// A light added with the L tool has its shadow maps made before the
// picture, and the renderer notes it: the notes show with the render's
// progress (here on the progress line written to standard error, a
// terminal through script(1)), and no alert comes for them.
TEST_F(EmberlineInteractive, TheRenderersRoutineNotesShowWithTheProgressNotInAnAlert) {
    ASSERT_TRUE(cvtest::on_path("script")) << "script(1) gives the command a terminal (bsdutils)";
    const Settings settings;
    const std::string out = dir_ + "/lit.png", terminal = dir_ + "/terminal.txt";
    std::filesystem::remove(out); // a run before this one's
    bool alerted = false;
    const cvtest::Ran ran =
        RunWithPerson({}, out,
                      [&](const Person &p) {
                          const unsigned long main = p.Settled(kMainTitle);
                          ASSERT_NE(main, 0u);
                          p.Click(main, kLightAddTool);
                          p.Click(main, kViewPoint);
                          p.Click(main, kOk);
                          // An alert would wait for the person: they answer it.
                          for (int look = 0; look < 50 && !std::filesystem::exists(out); ++look) {
                              if (p.Shown("^Corvane Brisa")) {
                                  alerted = true;
                                  p.Key("Return");
                              }
                          }
                      },
                      settings, {"/bin/sh", "-c", "exec script -qfec \"$*\" " + cvtest::shell_quoted(terminal), "sh"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_FALSE(alerted);
    std::ifstream file(terminal);
    const std::string shown((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char *note :
         {"rendering   0%  Making the shadow maps of light 1.", "Shadow maps of light 1 done.", "100%"})
        EXPECT_NE(shown.find(note), std::string::npos) << note << " not in:\n" << shown;
    EXPECT_EQ(shown.find("alert"), std::string::npos) << shown;
}

// From OK on the render shows its progress: the progress window opens and
// the terminal's progress line names the stage before the photo is read.
// The progress window is a dialog of the main window as a window manager
// reads it (of the dialog type, transient for the main window), so that it
// stays over the window a person may click during the render. A person who
// closes the progress window stops the render there, and the run says
// where it stopped (the percentage and the stage or the renderer's note),
// writes nothing and exits 1.
TEST_F(EmberlineInteractive, ProgressShowsFromOkOnAndAStoppedRenderSaysWhereItStopped) {
    ASSERT_TRUE(cvtest::on_path("script")) << "script(1) gives the command a terminal (bsdutils)";
    // Large enough that the render lasts well past the person's reply.
    photo_ = dir_ + "/large.png";
    emberline_test::MakePhoto(photo_, "3200x2400");
    const Settings settings;
    const std::string out = dir_ + "/stopped.png", terminal = dir_ + "/terminal.txt";
    std::filesystem::remove(out);
    bool progressShown = false;
    std::string properties;
    unsigned long main = 0;
    const cvtest::Ran ran = RunWithPerson(
        {"--press", "OK"}, out,
        [&](const Person &p) {
            const unsigned long progress = p.Window("^Rendering$");
            progressShown = progress != 0;
            if (!progressShown)
                return;
            main = std::strtoul(
                p.Output("xdotool search --onlyvisible --name " + cvtest::shell_quoted(kMainTitle)).c_str(), nullptr,
                10);
            properties = p.Output("xprop -id " + std::to_string(progress) + " _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR");
            EXPECT_TRUE(p.Close(progress)) << "the render ended before it could be stopped";
        },
        settings, {"/bin/sh", "-c", "exec script -qfec \"$*\" " + cvtest::shell_quoted(terminal), "sh"});
    EXPECT_TRUE(progressShown) << "no progress window";
    ASSERT_NE(main, 0u) << "the main window was not shown during the render";
    EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos)
        << properties;
    char owner[64];
    std::snprintf(owner, sizeof owner, "WM_TRANSIENT_FOR(WINDOW): window id # 0x%lx", main);
    EXPECT_NE(properties.find(owner), std::string::npos) << properties;
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ifstream file(terminal);
    const std::string shown((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("rendering   0%  Reading the image"), std::string::npos) << shown;
    EXPECT_NE(shown.find("the render was stopped in its progress window at "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" rows done"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("stopped at start"), std::string::npos) << shown;
}

// A photo wider than the filter takes (8191 pixels) is refused before any
// window opens, with its width and the limit: the person never works in a
// window whose OK would fail.
TEST_F(EmberlineInteractive, APhotoWiderThanTheFilterTakesIsRefusedBeforeTheWindow) {
    photo_ = dir_ + "/wide.png";
    emberline_test::MakePhoto(photo_, "8200x600");
    const Settings settings;
    const std::string out = dir_ + "/wide-out.png";
    std::filesystem::remove(out);
    bool windowShown = false;
    const cvtest::Ran ran = RunWithPerson(
        {}, out,
        [&](const Person &p) {
            // A window that opens would wait for the person: they close it.
            bool started = false;
            for (int look = 0; look < 100 && !windowShown; ++look) {
                if (const unsigned long main = cvtest::wait_for_window(display_, kMainTitle, 0)) {
                    windowShown = true;
                    p.Close(main);
                }
                const bool running = EmberlineWriting(out) != 0;
                if (started && !running)
                    break;
                started = started || running;
                p.Pause(100);
            }
        },
        settings);
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(ran.status, 3) << ran.err;
    EXPECT_NE(ran.err.find("(8200 x 600) is wider than the filter takes: at most 8191 pixels wide"), std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("internal error"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The terminal's progress line as it was written: each state (the
// percentage and the status line after it) in order.
struct ProgressState {
    int percent;
    std::string note;
};
std::vector<ProgressState> ProgressStates(const std::string &terminal) {
    std::vector<ProgressState> states;
    const std::string mark = "emberline: rendering ";
    for (size_t at = terminal.find(mark); at != std::string::npos; at = terminal.find(mark, at + 1)) {
        const size_t end = terminal.find_first_of("\r\n", at);
        std::string line = terminal.substr(at + mark.size(), end == std::string::npos ? end : end - at - mark.size());
        ProgressState state{std::atoi(line.c_str()), ""};
        const size_t note = line.find("%  ");
        if (note != std::string::npos)
            state.note = line.substr(note + 3, line.find_last_not_of(' ') + 1 - note - 3);
        states.push_back(state);
    }
    return states;
}

// From OK to the end the render shows one progress, once from 0 to 100%,
// never going back, and the status line names the step under way: once the
// rows of a scene with three shadow-casting lights are being rendered, it
// names the text's rendering, not the shadow maps made before it.
TEST_F(EmberlineInteractive, TheProgressRunsOnceFromOkToTheEndNamingTheStepUnderWay) {
    ASSERT_TRUE(cvtest::on_path("script")) << "script(1) gives the command a terminal (bsdutils)";
    photo_ = dir_ + "/large.png";
    emberline_test::MakePhoto(photo_, "3200x2400");
    // The window's OK for this photo's preview on the 800 x 600 screen.
    constexpr At kOkOfLarge{490, 500};
    const Settings settings;
    const std::string out = dir_ + "/lit.png", terminal = dir_ + "/terminal.txt";
    std::filesystem::remove(out);
    const cvtest::Ran ran =
        RunWithPerson({}, out,
                      [&](const Person &p) {
                          const unsigned long main = p.Settled(kMainTitle);
                          ASSERT_NE(main, 0u);
                          for (const At light : {At{250, 150}, At{400, 150}, At{150, 200}}) {
                              p.Click(main, kLightAddTool);
                              p.Click(main, light);
                              p.Idle();
                          }
                          p.Click(main, kOkOfLarge);
                      },
                      settings, {"/bin/sh", "-c", "exec script -qfec \"$*\" " + cvtest::shell_quoted(terminal), "sh"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::ifstream file(terminal);
    const std::string shown((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<ProgressState> states = ProgressStates(shown);
    ASSERT_FALSE(states.empty()) << shown;
    EXPECT_EQ(states.front().percent, 0) << shown;
    EXPECT_EQ(states.back().percent, 100) << shown;
    bool mapsMade = false;
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(std::to_string(states[i].percent) + "% " + states[i].note);
        mapsMade = mapsMade || states[i].note.find("Shadow maps of light 3 done.") != std::string::npos;
        if (i > 0) {
            EXPECT_GE(states[i].percent, states[i - 1].percent) << "the progress went back";
        }
        if (i + 1 < states.size()) {
            EXPECT_LT(states[i].percent, 100) << "100% before the render's end";
        }
        if (states[i].percent > 0) {
            EXPECT_EQ(states[i].note, "Rendering the text") << "the status line names a finished step";
        }
    }
    EXPECT_TRUE(mapsMade) << "no shadow maps were made:\n" << shown;
}

// Whether `picture` shows the path (its line, pure green, or a point's
// marker, pure blue) within `reach` pixels of `at` each way.
bool PathShownAt(const host::Image &picture, At at, int reach) {
    static const std::uint8_t line[3] = {0, 255, 0}, marker[3] = {0, 0, 255};
    for (int y = at.y - reach; y <= at.y + reach; ++y)
        for (int x = at.x - reach; x <= at.x + reach; ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                (std::equal(line, line + 3, picture.Pixel(x, y)) ||
                 std::equal(marker, marker + 3, picture.Pixel(x, y))))
                return true;
    return false;
}

// A person draws a path by clicks, as a new user does: New Path... named
// Arc, the Text switch off to see the path, then five clicks of a gentle
// arc low in the Home view of a 1200 x 900 photo (the last a double click).
// After each click every point clicked so far lies under its click in the
// view (its line or marker within 2 pixels of where the pointer was): the
// camera does not move while the path is drawn, nor after it. With the
// text shown again the view holds the letters where OK writes them (the
// letters of the view and of the picture, a third of its size, cover the
// same pixels), and a later run that chooses Line and then Arc by name
// writes the same picture. Once on the text the window starts with, once
// on a text wider than the view, which the view frames before the draw.
TEST_F(EmberlineInteractive, APathDrawnByClicksLiesUnderTheClicksAndRendersAsShown) {
    // The view's top left in the window, and its size (the photo reduced by 3).
    constexpr At kViewOrigin{43, 80};
    constexpr int kViewWidth = 400, kViewHeight = 300, kReduction = 3;
    constexpr At kTextSwitch{572, 386};
    const At clicks[] = {{70, 340}, {150, 315}, {235, 305}, {320, 315}, {400, 340}};
    photo_ = dir_ + "/arc-photo.png";
    emberline_test::MakePhoto(photo_,
                              std::to_string(kViewWidth * kReduction) + "x" + std::to_string(kViewHeight * kReduction));
    const host::Image photo = Load(photo_);
    struct Case {
        const char *name;
        std::vector<std::string> script;
    } const cases[] = {
        {"the text as it starts", {}},
        {"a text wider than the view", {"--set", "text=Quintara 3D Emberline Studio Portraits"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings;
        const std::string out = dir_ + "/arc.png";
        std::filesystem::remove(out);
        std::vector<std::string> script = c.script;
        script.insert(script.end(), {"--name", "Arc", "--set", "path=New Path..."});
        host::Image bare, lettered;
        std::vector<std::vector<bool>> under; // per click, whether each point clicked so far is under its click
        const cvtest::Ran ran = RunWithPerson(
            script, out,
            [&](const Person &p) {
                const unsigned long main = p.Settled(kMainTitle);
                ASSERT_NE(main, 0u);
                p.Click(main, kTextSwitch);
                p.Idle();
                for (size_t i = 0; i < std::size(clicks); ++i) {
                    const At at = clicks[i];
                    p.Do("mousemove --window " + std::to_string(main) + " " + std::to_string(at.x) + " " +
                         std::to_string(at.y) +
                         (i + 1 < std::size(clicks) ? " click 1" : " click --repeat 2 --delay 80 1"));
                    const host::Image shown = p.Shows(main);
                    under.emplace_back();
                    for (size_t j = 0; j <= i; ++j)
                        under.back().push_back(PathShownAt(shown, clicks[j], 2));
                    bare = shown;
                }
                p.Click(main, kTextSwitch);
                lettered = p.Shows(main);
                p.Click(main, kOk);
                // A letter the path has no room for is told: the person reads it.
                while (EmberlineWriting(out) != 0) {
                    if (p.Shown("^Emberline Alert$"))
                        p.Key("Return");
                    p.Pause(200);
                }
            },
            settings);
        ASSERT_EQ(ran.status, 0) << ran.err;
        ASSERT_EQ(under.size(), std::size(clicks));
        for (size_t i = 0; i < under.size(); ++i)
            for (size_t j = 0; j < under[i].size(); ++j)
                EXPECT_TRUE(under[i][j]) << "after click " << i + 1 << ", point " << j + 1
                                         << " is not under its click (" << clicks[j].x << ", " << clicks[j].y << ")";

        // The letters of the view (shown against hidden) and of the picture,
        // each pixel of the view standing for a 3 x 3 block of it.
        const host::Image written = Load(out);
        ASSERT_EQ(written.width, kViewWidth * kReduction);
        ASSERT_EQ(lettered.width, bare.width);
        const std::vector<bool> letters = Footprint(written, photo);
        long both = 0, either = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x) {
                int covered = 0;
                for (int k = 0; k < kReduction * kReduction; ++k)
                    covered += letters[size_t(y * kReduction + k / kReduction) * size_t(written.width) +
                                       size_t(x * kReduction + k % kReduction)];
                const bool inPicture = 2 * covered > kReduction * kReduction;
                const int vx = kViewOrigin.x + x, vy = kViewOrigin.y + y;
                const bool inView = !std::equal(lettered.Pixel(vx, vy), lettered.Pixel(vx, vy) + 3, bare.Pixel(vx, vy));
                both += inPicture && inView;
                either += inPicture || inView;
            }
        EXPECT_GT(either, 2000) << "no letters";
        EXPECT_GT(double(both), 0.8 * double(either)) << "the view's letters lie elsewhere than the picture's";

        const std::string again = dir_ + "/arc-again.png";
        const cvtest::Ran next =
            RunEmberline({photo_, "-o", again, "--set", "path=Line", "--set", "path=Arc"}, settings);
        ASSERT_EQ(next.status, 0) << next.err;
        EXPECT_TRUE(SamePixels(Load(again), written)) << "the next run by name wrote another picture";
    }
}

// A person types a new text, presses OK and stops the render: by Escape,
// by the progress window's close button, or by the main window's close
// button, which asks first (No goes on rendering, the progress window
// still shown; Yes stops). Each run exits 1 and leaves the output file it
// would have replaced as it was, and the settings files hold the text the
// person typed, put in place whole (nothing left beside them).
TEST_F(EmberlineInteractive, AStoppedRenderWritesNoImageAndKeepsTheWindowsSettings) {
    // OK in the window of this photo, whose view is taller.
    constexpr At kLargeOk{490, 500};
    // Large enough that its render (about 15 s here) outlasts every
    // person's steps however loaded the machine: the main window's close
    // asks twice before the render is stopped.
    photo_ = dir_ + "/large.png";
    emberline_test::MakePhoto(photo_, "6400x4800");
    std::mt19937 random(111);
    struct Case {
        const char *name;
        std::function<void(const Person &, unsigned long main, unsigned long progress)> stop;
    } const cases[] = {
        {"Escape", [](const Person &p, unsigned long, unsigned long) { p.Key("Escape"); }},
        {"the progress window's close button",
         [](const Person &p, unsigned long, unsigned long progress) { EXPECT_TRUE(p.Close(progress)); }},
        {"the main window's close button, No, then Yes",
         [](const Person &p, unsigned long main, unsigned long) {
             ASSERT_TRUE(p.Close(main));
             const unsigned long question = p.Window("^Emberline Alert$");
             ASSERT_NE(question, 0u) << "the close button did not ask";
             p.Click(question, {195, 62}); // No
             p.Pause(800);
             EXPECT_TRUE(p.Shown("^Rendering$")) << "No stopped the render";
             ASSERT_TRUE(p.Close(main));
             ASSERT_NE(p.Window("^Emberline Alert$"), 0u);
             p.Key("Return"); // Yes
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string typed = "Kept";
        for (int i = 0; i < 6; ++i)
            typed += char('a' + random() % 26);
        const Settings settings;
        const std::string out = dir_ + "/kept.png", before = "the picture an earlier run wrote";
        std::ofstream(out, std::ios::binary) << before;
        bool progressShown = false;
        const cvtest::Ran ran = RunWithPerson(
            {}, out,
            [&](const Person &p) {
                const unsigned long main = p.Settled(kMainTitle);
                ASSERT_NE(main, 0u);
                p.Click(main, kTextTab);
                p.Click(main, kTextField);
                p.Key("ctrl+a");
                p.Type(typed);
                p.Key("Tab");
                p.Idle();
                p.Click(main, kLargeOk);
                const unsigned long progress = p.Window("^Rendering$");
                progressShown = progress != 0;
                if (progressShown)
                    c.stop(p, main, progress);
            },
            settings);
        EXPECT_TRUE(progressShown) << "no progress window";
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_NE(ran.err.find("the render was stopped"), std::string::npos) << ran.err;
        const std::vector<char> left = emberline_test::ReadAll(out);
        EXPECT_EQ(std::string(left.begin(), left.end()), before) << "the output file was touched";
        const std::vector<char> kept =
            emberline_test::ReadAll(settings.Files() + "/Quintara 3D EmberlineFilter Preferences");
        EXPECT_NE(std::search(kept.begin(), kept.end(), typed.begin(), typed.end()), kept.end())
            << "the settings do not hold the typed text " << typed << "\n"
            << ran.err;
        for (const auto &entry : std::filesystem::directory_iterator(settings.Files()))
            EXPECT_EQ(entry.path().extension(), "") << entry.path() << " was left beside the settings";
    }
}

// On an X server that resets whenever its last client leaves (a bare Xvfb,
// as xvfb-run starts), each of 20 starts in a row shows the window, which
// the script then cancels: none is refused as a server that cannot show it.
TEST(EmberlineInteractiveStarts, EveryStartOnAServerThatResetsShowsTheWindow) {
    pid_t xvfb = -1;
    const std::string display = cvtest::on_path("Xvfb") ? cvtest::x_server(&xvfb, "640x480x24", true) : "";
    if (display.empty())
        CV_NO_X_SERVER();
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "200x150");
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const Settings settings;
        const cvtest::Ran ran = RunEmberline({photo, "-o", dir + "/out.png", "--interactive", "--press", "Cancel"},
                                             settings, display, {"/usr/bin/timeout", "-k", "5", "120"});
        EXPECT_EQ(ran.status, 1) << ran.err;
        EXPECT_NE(ran.err.find("(--press Cancel cancelled it)"), std::string::npos) << ran.err;
    }
    cvtest::stop_xvfb(&xvfb);
}

// Without an X server the mode is refused before the photo is read (here
// there is none to read): exit 2, naming DISPLAY and the server.
TEST(EmberlineInteractiveRefused, WithoutAnXServerItIsAUsageError) {
    const std::string dir = cvtest::test_tmp_dir();
    for (const std::string display : {"", ":4999"}) {
        SCOPED_TRACE(display);
        const Settings settings;
        // RunEmberline leaves DISPLAY out for an empty name.
        const cvtest::Ran ran =
            RunEmberline({dir + "/no-such-photo.png", "-o", dir + "/out.png", "--interactive"}, settings, display);
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find("DISPLAY"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find(display.empty() ? "X server" : display), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find("no-such-photo"), std::string::npos) << ran.err;
    }
}

} // namespace
