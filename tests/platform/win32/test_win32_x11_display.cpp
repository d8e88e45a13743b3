// Dialogs on an X server of the test's own: the server shows what each step
// of a script did before the next step runs, and a window's screenshot holds
// what the server shows where it lies, another window over it included.
#include "user_test_support.h"

#include "support/xvfb_server.h"
#include "win32/win_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace user_test;
namespace hl = w32::headless;

// One Xvfb (24 bits deep) for the tests of this file, started with the
// first of them.
class X11Display : public UserTest {
protected:
    static void SetUpTestSuite() { name_ = cvtest::x_server(&xvfb_); }
    static void TearDownTestSuite() { cvtest::stop_xvfb(&xvfb_); }
    void SetUp() override {
        UserTest::SetUp();
        if (name_.empty())
            CV_NO_X_SERVER();
        ASSERT_TRUE(W32UseX11Display(name_.c_str())) << name_;
    }
    void TearDown() override {
        W32CloseDisplay();
        UserTest::TearDown();
    }
    static std::vector<DWORD> Composed(HWND hwnd) {
        RECT c{};
        GetClientRect(hwnd, &c);
        std::vector<DWORD> pixels(size_t(c.right) * size_t(c.bottom));
        EXPECT_TRUE(W32ComposeWindow(hwnd, pixels.data(), c.right, c.bottom));
        return pixels;
    }
    // What the server holds of the window now, read straight from the
    // connection (nothing is sent to the server first).
    static std::vector<DWORD> OnServer(HWND hwnd) {
        auto *dpy = static_cast<Display *>(W32X11Connection());
        RECT c{};
        GetClientRect(hwnd, &c);
        std::vector<DWORD> pixels(size_t(c.right) * size_t(c.bottom));
        XImage *image =
            XGetImage(dpy, W32X11WindowOf(hwnd), 0, 0, unsigned(c.right), unsigned(c.bottom), AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        if (!image)
            return pixels;
        for (LONG y = 0; y < c.bottom; ++y)
            for (LONG x = 0; x < c.right; ++x)
                pixels[size_t(y) * size_t(c.right) + size_t(x)] = DWORD(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }
    static size_t Differing(const std::vector<DWORD> &a, const std::vector<DWORD> &b) {
        size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }

    static std::string name_;
    static pid_t xvfb_;
};

std::string X11Display::name_;
pid_t X11Display::xvfb_ = -1;

INT_PTR QuitOnCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

void RunLoop() {
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST_F(X11Display, TheServerShowsEachScriptStepBeforeTheNextRuns) {
    std::vector<size_t> differing;
    const auto look =
        hl::Call([&](HWND dialog) { differing.push_back(Differing(OnServer(dialog), Composed(dialog))); });
    hl::ScriptModeless("TestDialog", {look, hl::SetText(kEditId, "A longer text than before"), look,
                                      hl::Click(kCheckId), look, hl::Cancel()});
    HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, QuitOnCancel, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    RunLoop();
    EXPECT_EQ(differing, (std::vector<size_t>{0, 0, 0})) << "pixels the server showed otherwise than composed";
}

// A dialog that shows itself while it starts and paints its client in one
// colour, as a splash box does.
COLORREF g_fill = RGB(0x20, 0x40, 0xC0);

INT_PTR ShowsItselfAndPaints(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        ShowWindow(dialog, SW_SHOW);
        return TRUE;
    }
    if (message == WM_PAINT) {
        // A child brought up to date first: its paint goes with this one.
        if (HWND child = GetWindow(dialog, GW_CHILD))
            UpdateWindow(child);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(dialog, &paint);
        RECT r{};
        GetClientRect(dialog, &r);
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    return FALSE;
}

// No loop runs after the window shows (the program goes on working): the
// server already has it painted, and UpdateWindow after a change sends the
// new paint.
TEST_F(X11Display, AWindowReachesTheServerPaintedBeforeAnyLoopRuns) {
    g_fill = RGB(0x20, 0x40, 0xC0);
    HWND dialog = CreateDialogParamA(TestModule(), "Plain", nullptr, ShowsItselfAndPaints, 0);
    ASSERT_NE(dialog, nullptr);
    const std::vector<DWORD> shown = OnServer(dialog);
    const DWORD blue = 0x2040C0, red = 0xC04020;
    EXPECT_EQ(size_t(std::count(shown.begin(), shown.end(), blue)), shown.size()) << "shown unpainted";
    g_fill = RGB(0xC0, 0x40, 0x20);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    const std::vector<DWORD> updated = OnServer(dialog);
    EXPECT_EQ(size_t(std::count(updated.begin(), updated.end(), red)), updated.size()) << "the update stayed local";

    // With a child that the paint updates while the window is still to be
    // painted: one paint each, the server shows both.
    HWND edit = CreateWindowExA(0, "EDIT", "Child", WS_CHILD | WS_VISIBLE | WS_BORDER, 2, 2, 40, 12, dialog, nullptr,
                                TestModule(), nullptr);
    ASSERT_NE(edit, nullptr);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    EXPECT_EQ(Differing(OnServer(dialog), Composed(dialog)), 0u);
    DestroyWindow(dialog);
}

// What another client sees of a window at the moments its program paints
// it: whether it was on the screen (mapped) then, and whether all of it
// was white.
struct Sighting {
    bool mapped = false;
    bool white = false;
};
std::vector<Sighting> g_sightings;
Display *g_watcher = nullptr;

void LookAt(HWND dialog) {
    const ::Window xw = W32X11WindowOf(dialog);
    XWindowAttributes a{};
    if (!xw || !XGetWindowAttributes(g_watcher, xw, &a))
        return;
    Sighting seen;
    seen.mapped = a.map_state == IsViewable;
    if (seen.mapped) {
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(g_watcher, xw, DefaultRootWindow(g_watcher), 0, 0, &x, &y, &child);
        XImage *image = XGetImage(g_watcher, DefaultRootWindow(g_watcher), x, y, unsigned(a.width), unsigned(a.height),
                                  AllPlanes, ZPixmap);
        if (image) {
            seen.white = true;
            for (int j = 0; j < a.height && seen.white; ++j)
                for (int i = 0; i < a.width && seen.white; ++i)
                    seen.white = (XGetPixel(image, i, j) & 0xFFFFFF) == 0xFFFFFF;
            XDestroyImage(image);
        }
    }
    g_sightings.push_back(seen);
}

INT_PTR WatchedWhilePainting(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        LookAt(dialog);
    return ShowsItselfAndPaints(dialog, message, wParam, lParam);
}

// A window is never on the screen unpainted: at its first paint it is not
// mapped yet, and from its mapping on it shows its pixels, never a blank
// (white) frame, however long its paints take.
TEST_F(X11Display, AWindowIsPaintedBeforeItMapsAndNeverShowsBlank) {
    g_watcher = XOpenDisplay(name_.c_str());
    ASSERT_NE(g_watcher, nullptr);
    g_sightings.clear();
    g_fill = RGB(0x20, 0x40, 0xC0);
    HWND dialog = CreateDialogParamA(TestModule(), "Plain", nullptr, WatchedWhilePainting, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(g_sightings.empty()) << "no paint";
    EXPECT_FALSE(g_sightings.front().mapped) << "painted first after it mapped";
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    LookAt(dialog);
    for (const Sighting &seen : g_sightings)
        EXPECT_FALSE(seen.white) << "shown white";
    EXPECT_TRUE(g_sightings.back().mapped);
    const std::vector<DWORD> shown = OnServer(dialog);
    EXPECT_EQ(size_t(std::count(shown.begin(), shown.end(), DWORD(0x2040C0))), shown.size());
    DestroyWindow(dialog);
    XCloseDisplay(g_watcher);
    g_watcher = nullptr;
}

// The second dialog lies over the first, offset by (dx, dy) client pixels:
// the first one's screenshot is its own pixels outside the overlap and the
// second one's inside it.
TEST_F(X11Display, AScreenshotHoldsTheWindowOverIt) {
    HWND under = CreateDialogParamA(TestModule(), "TestDialog", nullptr, QuitOnCancel, 0);
    ASSERT_NE(under, nullptr);
    ShowWindow(under, SW_SHOW);
    HWND over = CreateDialogParamA(TestModule(), "Plain", nullptr, QuitOnCancel, 0);
    ASSERT_NE(over, nullptr);
    SetDlgItemTextA(under, kEditId, "Under");
    constexpr int dx = 70, dy = 25;
    POINT origin{0, 0};
    ClientToScreen(under, &origin);
    RECT frame{}, client{};
    GetWindowRect(over, &frame);
    GetClientRect(over, &client);
    POINT overOrigin{0, 0};
    ClientToScreen(over, &overOrigin);
    SetWindowPos(over, nullptr, origin.x + dx - (overOrigin.x - frame.left), origin.y + dy - (overOrigin.y - frame.top),
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND edit = CreateWindowExA(0, "EDIT", "Over it", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 60, 18, over, nullptr,
                                TestModule(), nullptr);
    ASSERT_NE(edit, nullptr);
    ShowWindow(over, SW_SHOW);
    GdiFlush();

    const std::vector<DWORD> below = Composed(under), above = Composed(over);
    RECT u{}, o{};
    GetClientRect(under, &u);
    GetClientRect(over, &o);
    ASSERT_GT(u.right, dx + 10);
    ASSERT_GT(u.bottom, dy + 10);
    std::vector<DWORD> shot(below.size(), 0x123456u);
    ASSERT_TRUE(W32DisplayScreenshot(under, shot.data(), u.right, u.bottom));
    size_t wrongBelow = 0, wrongAbove = 0, overlap = 0;
    for (LONG y = 0; y < u.bottom; ++y)
        for (LONG x = 0; x < u.right; ++x) {
            const DWORD got = shot[size_t(y) * size_t(u.right) + size_t(x)];
            const LONG ox = x - dx, oy = y - dy;
            if (ox >= 0 && oy >= 0 && ox < o.right && oy < o.bottom) {
                ++overlap;
                wrongAbove += got != above[size_t(oy) * size_t(o.right) + size_t(ox)];
            } else {
                wrongBelow += got != below[size_t(y) * size_t(u.right) + size_t(x)];
            }
        }
    EXPECT_GT(overlap, 1000u);
    EXPECT_EQ(wrongAbove, 0u) << "where the window over it lies";
    EXPECT_EQ(wrongBelow, 0u) << "elsewhere";
    DestroyWindow(over);
    DestroyWindow(under);
}

// The keyboard as a user's: keys typed with xdotool (XTEST) into the X
// window that has the focus, while the window's messages are handled as a
// dialog's loop handles them.
class X11Typing : public X11Display {
protected:
    void SetUp() override {
        X11Display::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(cvtest::on_path("xdotool")) << "xdotool is needed to type on the X server (scripts/deps.sh)";
        static bool mapped = false;
        if (!mapped) {
            mapped = true;
            ASSERT_EQ(cvtest::map_spare_keys(
                          static_cast<Display *>(W32X11Connection()),
                          {{XK_eacute, XK_Eacute}, {XK_ccedilla, XK_Ccedilla}, {XK_udiaeresis, XK_Udiaeresis}}),
                      "");
        }
    }

    static void Dispatch(HWND dialog) {
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
    }

    // Runs a program on the server (argv[0] found on $PATH) with `input` on
    // its standard input while `dialog`'s messages are handled, and answers
    // what it wrote on its standard output.
    static std::string Run(HWND dialog, const std::vector<std::string> &args, const std::string &input = "") {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            ADD_FAILURE() << "no pipe";
            return "";
        }
        const pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", name_.c_str(), 1);
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size()))
            ADD_FAILURE() << "could not give " << args[0] << " its input";
        close(in[1]);
        std::string output;
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool ended = false;
        while (!ended) {
            ended = waitpid(child, &status, WNOHANG) == child;
            pollfd fd{out[0], POLLIN, 0};
            while (poll(&fd, 1, 0) > 0) {
                char buffer[256];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                output.append(buffer, size_t(n));
            }
            W32DisplayPump(5);
            Dispatch(dialog);
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << args[0] << " did not end";
                break;
            }
        }
        close(out[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " failed: " << status;
        return output;
    }

    // Types `keys` (xdotool's arguments) into `dialog`'s X window, then
    // handles what they made.
    static void Type(HWND dialog, const std::vector<std::string> &keys) {
        auto *dpy = static_cast<Display *>(W32X11Connection());
        XSetInputFocus(dpy, W32X11WindowOf(dialog), RevertToParent, CurrentTime);
        XSync(dpy, False);
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), keys.begin(), keys.end());
        Run(dialog, args);
        XSync(dpy, False); // every event it made is in the queue
        do                 // each event's message handled before the next is taken
            Dispatch(dialog);
        while (W32DisplayPump(0));
        Dispatch(dialog);
        GdiFlush();
    }

    static std::string Text(HWND dialog, int id) {
        char text[256] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
};

// What the keys type arrives whole: punctuation, a minus, shifted and
// non-ASCII characters (UTF-8), Backspace; and the server shows the field
// as composed.
TEST_F(X11Typing, KeysTypeTheirCharactersIntoAField) {
    HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, QuitOnCancel, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    struct Case {
        std::string before;
        std::vector<std::string> keys;
        std::string field;
    } const cases[] = {
        {"", {"type", "--delay", "20", "My.Path, x-1'z"}, "My.Path, x-1'z"},
        {"", {"type", "--delay", "20", "--", "-12.5;[a]/=+_"}, "-12.5;[a]/=+_"},
        {"", {"type", "--delay", "20", "éÇÜ !"}, "éÇÜ !"},
        // Backspace deletes the last character whole; Delete deletes and
        // types nothing.
        {"Abé", {"key", "--delay", "20", "End", "BackSpace", "Home", "Delete", "z"}, "zb"},
    };
    for (const Case &c : cases) {
        SetDlgItemTextA(dialog, kEditId, c.before.c_str());
        SetFocus(GetDlgItem(dialog, kEditId));
        Type(dialog, c.keys);
        EXPECT_EQ(Text(dialog, kEditId), c.field) << c.keys.back();
    }
    EXPECT_EQ(Differing(OnServer(dialog), Composed(dialog)), 0u) << "the server shows otherwise than composed";
    DestroyWindow(dialog);
}

// An open drop-down list highlights the next item whose first character
// is the one typed, case folded beyond ASCII (never one that merely shares
// its first byte), and Return chooses it; closed, it takes no characters.
TEST_F(X11Typing, ADropDownListJumpsToTheItemOfTheTypedCharacter) {
    HWND dialog = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(300), nullptr, QuitOnCancel, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND list = GetDlgItem(dialog, kDropListId);
    for (const char *item : {"Ébène", "Zinc", "ça", "Ulm", "Über", "Été"})
        SendMessageA(list, CB_ADDSTRING, 0, LPARAM(item));
    SendMessageA(list, CB_SETCURSEL, 1, 0);
    struct Case {
        const char *typed;
        int chosen;
    } const cases[] = {
        {"Ç", 2}, // "Ç" chooses "ça", not "Ébène" (Ç and É share their first byte)
        {"é", 5}, // "é" chooses "Été", the next after "ça" of the É items
        {"é", 0}, // and again "Ébène", round the list
        {"ü", 4}, // "ü" chooses "Über", not "Ulm"
        {"u", 3},
    };
    SetFocus(list);
    Type(dialog, {"type", "Ç"});
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1) << "the closed list took a character";
    for (const Case &c : cases) {
        Type(dialog, {"key", "F4"});
        Type(dialog, {"type", c.typed});
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), cases[0].typed == c.typed ? 1 : (&c)[-1].chosen)
            << "the highlight's move chose " << c.typed;
        Type(dialog, {"key", "Return"});
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.chosen) << c.typed;
    }
    EXPECT_EQ(Differing(OnServer(dialog), Composed(dialog)), 0u) << "the server shows otherwise than composed";
    DestroyWindow(dialog);
}

// A person's editing on the server: Shift with the caret keys selects, a
// click places the caret, and Ctrl+C and Ctrl+V go through the server's
// CLIPBOARD to and from another program (xclip).
TEST_F(X11Typing, ShiftSelectsAClickPlacesTheCaretAndTheClipboardIsTheServers) {
    ASSERT_TRUE(cvtest::on_path("xclip")) << "xclip is the other program of the clipboard (scripts/deps.sh)";
    HWND dialog = CreateDialogParamA(TestModule(), "TestDialog", nullptr, QuitOnCancel, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND edit = GetDlgItem(dialog, kEditId);
    SetDlgItemTextA(dialog, kEditId, "Hello");
    SetFocus(edit);
    Type(dialog, {"key", "--delay", "20", "End", "shift+Left", "shift+Left", "shift+Left", "Z"});
    EXPECT_EQ(Text(dialog, kEditId), "HeZ");

    // A click between "H" and "e" puts what is typed there.
    SetDlgItemTextA(dialog, kEditId, "Hello");
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageA(edit, WM_GETFONT, 0, 0)));
    SIZE h{};
    GetTextExtentPoint32A(dc, "H", 1, &h);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    POINT at{2 + h.cx, 4};
    MapWindowPoints(edit, dialog, &at, 1);
    Type(dialog, {"mousemove", "--window", std::to_string(W32X11WindowOf(dialog)), std::to_string(at.x),
                  std::to_string(at.y), "click", "1", "type", "Q"});
    EXPECT_EQ(Text(dialog, kEditId), "HQello");

    // Copied here, read by another program.
    Type(dialog, {"key", "--delay", "20", "ctrl+a", "ctrl+c"});
    EXPECT_EQ(Run(dialog, {"xclip", "-selection", "clipboard", "-o"}), "HQello");
    // Copied by another program, pasted here (the first line, after "HQ").
    Run(dialog, {"xclip", "-selection", "clipboard", "-i"}, "Crème brûlée\nsecond line");
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 2, 2);
    Type(dialog, {"key", "ctrl+v"});
    EXPECT_EQ(Text(dialog, kEditId), "HQCrème brûléeello");
    // And cut here, read there.
    SendMessageA(edit, EM_SETSEL, 0, 2);
    Type(dialog, {"key", "ctrl+x"});
    EXPECT_EQ(Text(dialog, kEditId), "Crème brûléeello");
    EXPECT_EQ(Run(dialog, {"xclip", "-selection", "clipboard", "-o"}), "HQ");
    DestroyWindow(dialog);
}

// Escape while a drop-down list is open closes the list with the choice
// as it was (the highlight the Down moved is dropped), and the dialog goes
// on; Return chooses the highlighted item; Escape then cancels the dialog.
TEST_F(X11Typing, EscapeInAnOpenListClosesTheListNotTheDialog) {
    HWND dialog = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(300), nullptr, QuitOnCancel, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND list = GetDlgItem(dialog, kDropListId);
    for (const char *item : {"One", "Two", "Three"})
        SendMessageA(list, CB_ADDSTRING, 0, LPARAM(item));
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    SetFocus(list);
    Type(dialog, {"key", "--delay", "20", "F4", "Down", "Escape"});
    ASSERT_TRUE(IsWindow(dialog)) << "Escape in the open list cancelled the dialog";
    EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    Type(dialog, {"key", "--delay", "20", "F4", "Down", "Return"});
    ASSERT_TRUE(IsWindow(dialog)) << "Return in the open list reached the dialog";
    EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1)
        << "Escape kept the first Down's highlight, or Return chose none";
    Type(dialog, {"key", "Escape"});
    EXPECT_FALSE(IsWindow(dialog)) << "Escape with the list closed cancels";
}

} // namespace
