// What a person sees of the main dialog, headless: its controls paint
// their text and pictures, and the picture is written as a PNG under the
// build folder (main_dialog.png in the test's scratch folder) to look at.
#include "main_window_fixture.h"

#include "app/host/FilterEntry.h"
#include "app/resources/AboutPicture.h"
#include "app/resources/HelpPage.h"
#include "app/resources/ResourceIds.h"
#include "app/window/AboutBox.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "host/png_io.h"
#include "support/run_program.h"
#include "support/test_paths.h"
#include "support/xvfb_server.h"
#include "win32/win_display.h"
#include "win32/win_headless.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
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

// A control that shows a label, and what of its width the label may use:
// a static text all of it, a check box what its box and the gap after it
// (13 + 4 pixels) leave, a push button what its edges (3 pixels each side)
// leave.
enum class Kind { Text, Check, Push };
struct Labelled {
    int id;
    Kind kind;
};

// A label's text as the user sees it, drawn in the control's own font,
// against the room the control gives it.
struct Measured {
    int id = 0;
    std::string text;
    int textWidth = 0;
    int room = 0;
};

Measured Measure(HWND owner, const Labelled& l) {
    Measured m;
    m.id = l.id;
    HWND item = GetDlgItem(owner, l.id);
    char text[128] = {};
    GetWindowTextA(item, text, sizeof text);
    m.text = text;
    HDC dc = GetDC(item);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(m.text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    m.textWidth = size.cx;
    RECT r{};
    GetClientRect(item, &r);
    m.room = r.right - (l.kind == Kind::Check ? 13 + 4 : l.kind == Kind::Push ? 6 : 0);
    return m;
}

// The main dialog's labels, check boxes and buttons with text.
constexpr Labelled kMainLabels[] = {
    {ctl::kTextLabel, Kind::Text},
    {ctl::kFontLabel, Kind::Text},
    {ctl::kPathLabel, Kind::Text},
    {ctl::kPathValue1Label, Kind::Text},
    {ctl::kPathValue2Label, Kind::Text},
    {ctl::kConvertPath, Kind::Push},
    {ctl::kSurfaceLabel, Kind::Text},
    {ctl::kFacesLabel, Kind::Text},
    {ctl::kSidesLabel, Kind::Text},
    {ctl::kLinkColors, Kind::Check},
    {ctl::kTransparencyLabel, Kind::Text},
    {ctl::kAmbienceLabel, Kind::Text},
    {ctl::kIntensityLabel, Kind::Text},
    {ctl::kRendererLabel, Kind::Text},
    {ctl::kRendererOptions, Kind::Push},
    {ctl::kShowPath, Kind::Check},
    {ctl::kShowImage, Kind::Check},
    {ctl::kShowLights, Kind::Check},
    {ctl::kShowText, Kind::Check},
    {ctl::kShowGrid, Kind::Check},
    {ctl::kPreview, Kind::Push},
    {ctl::kOptions, Kind::Push},
    {ctl::kControls, Kind::Push},
    {ctl::kHelp, Kind::Push},
    {ctl::kViewLabel, Kind::Text},
    {ctl::kCancel, Kind::Push},
    {ctl::kOk, Kind::Push},
};

// The numeric controls panel's.
constexpr Labelled kPanelLabels[] = {
    {1101, Kind::Text},
    {1102, Kind::Text},
    {1103, Kind::Text},
    {1104, Kind::Text},
    {1105, Kind::Text},
    {1106, Kind::Text},
    {1107, Kind::Text},
    {1108, Kind::Text},
    {1140, Kind::Text},
    {1141, Kind::Text},
    {1142, Kind::Text},
    {1143, Kind::Text},
    {1144, Kind::Text},
    {1145, Kind::Text},
    {1146, Kind::Text},
    {ctl::kResetText, Kind::Push},
    {ctl::kResetCamera, Kind::Push},
    {IDOK, Kind::Push},
};

constexpr int kAnalyticPaths = 8;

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

// Every label, check box and button shows its text whole in the dialog
// font: the main dialog's with each of the analytic paths' parameter
// labels, and the numeric controls panel's.
TEST_F(MainWindowTest, EveryLabelShowsWholeInTheDialogFont) {
    std::vector<Measured> measured;
    std::vector<std::function<void()>> steps;
    auto measureMain = [&measured] {
        for (const Labelled& l : kMainLabels) measured.push_back(Measure(Dialog(), l));
    };
    steps.push_back([] { w32::headless::PostSelect(Item(ctl::kMainTabs), 1); });
    for (int path = 0; path < kAnalyticPaths; ++path) {
        steps.push_back([path] { w32::headless::PostSelect(Item(ctl::kPathCombo), path); });
        steps.push_back(measureMain);
    }
    steps.push_back([] { Click(ctl::kControls); });
    steps.push_back([&measured] {
        HWND panel = FindWindowA(nullptr, "Numeric Controls");
        ASSERT_NE(panel, nullptr);
        for (const Labelled& l : kPanelLabels) measured.push_back(Measure(panel, l));
        PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(ctl::kCancel, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(ctl::kCancel)));
    });
    RunStart(320, 240, std::move(steps));

    ASSERT_EQ(measured.size(), kAnalyticPaths * std::size(kMainLabels) + std::size(kPanelLabels));
    std::vector<std::string> pathLabels;
    for (const Measured& m : measured) {
        EXPECT_FALSE(m.text.empty()) << "control " << m.id;
        EXPECT_LE(m.textWidth, m.room) << "control " << m.id << ": \"" << m.text << "\"";
        if (m.id == ctl::kPathValue1Label || m.id == ctl::kPathValue2Label)
            pathLabels.push_back(m.text);
    }
    // The paths' parameters were all seen.
    for (const char* label :
         {"Height:", "Width:", "Amplitude:", "Wavelength:", "Pitch:", "Radius:"})
        EXPECT_NE(std::find(pathLabels.begin(), pathLabels.end(), label), pathLabels.end())
            << label;
}

namespace {

// The entries of a combo box of the main dialog, as the user sees them.
std::vector<std::string> Entries(int combo) {
    std::vector<std::string> entries;
    const auto count =
        static_cast<int>(SendMessageA(GetDlgItem(gMainDialog, combo), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        SendMessageA(GetDlgItem(gMainDialog, combo), CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// One line of text as the window's own font draws it from (0, 0) on a
// 200 x 20 paper of the colour, cut to the font's line height.
Picture LineAsDrawn(HWND window, const char* text, COLORREF paper, COLORREF ink) {
    Picture line;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 20);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont =
        SelectObject(memory, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    RECT all{0, 0, 200, 20};
    HBRUSH brush = CreateSolidBrush(paper);
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, ink);
    TextOutA(memory, 0, 0, text, static_cast<int>(std::strlen(text)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(memory, &metrics);
    line.width = 200;
    line.height = std::min<int>(20, metrics.tmHeight);
    for (int y = 0; y < line.height; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            line.pixels.push_back(static_cast<DWORD>(GetRValue(c)) << 16 |
                                  static_cast<DWORD>(GetGValue(c)) << 8 | GetBValue(c));
        }
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return line;
}

} // namespace

// The help window shows a page of help text at the picture's size of 332 x
// 1154 dialog units: its first line is the title drawn in the help window's
// own font, the page names every tab, path, view and tool key the window
// offers, and its text ends within the page. The window is written as
// help_window.png in the test's scratch folder to look at.
TEST_F(MainWindowTest, TheHelpWindowShowsAPageOfHelpInTheDialogFont) {
    Picture shown, title;
    RECT picture{}, expected{0, 0, 332, 1154};
    std::vector<std::string> names;
    RunStart(120, 80,
             {[] { Click(ctl::kHelp); },
              [&] {
                  ASSERT_NE(gHelpWindow, nullptr);
                  W32WriteScreenshotPNG(gHelpWindow,
                                        (cvtest::test_tmp_dir() + "/help_window.png").c_str());
                  shown = Compose(gHelpWindow);
                  GetClientRect(GetDlgItem(gHelpWindow, ctl::kHelpPicture), &picture);
                  MapDialogRect(gHelpWindow, &expected);
                  // The title as the help window's font draws it.
                  title = LineAsDrawn(gHelpWindow, HelpPageText()[0].text, RGB(0xFF, 0xFF, 0xFF),
                                      RGB(0x14, 0x20, 0x60));
                  for (int combo : {ctl::kPathCombo, ctl::kViewCombo, ctl::kSurfaceCombo})
                      for (const std::string& e : Entries(combo))
                          // Not the separators, nor paths and views a user named.
                          if (e.find("---") == std::string::npos && e.rfind("Custom ", 0) != 0)
                              names.push_back(e);
                  PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(ctl::kCancel, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Item(ctl::kCancel)));
              }});
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(picture.right, expected.right);
    EXPECT_EQ(picture.bottom, expected.bottom);
    // The first line: the title at the page's margin, pixel for pixel.
    int differing = 0;
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x)
            differing += title.At(x, y) != shown.At(kHelpMargin + x, kHelpMargin + y);
    EXPECT_EQ(differing, 0);

    std::string page;
    for (const HelpPiece& piece : HelpPageText()) page += std::string(piece.text) + "\n";
    for (const char* tab : {"Text", "Path", "Surface", "Scene"}) names.push_back(tab);
    for (const char* key : {"(V)", "(L)", "(W)", "(R)", "(S)", "(D)", "(M)", "(T)", "(C)", "(O)"})
        names.push_back(key);
    for (const char* control : {"Preview", "Options...", "Controls...", "Help...", "Cancel", "OK",
                                "Convert...", "Link", "Transparency", "Ambient", "Intensity",
                                "Renderer", "Faces", "Sides", "Image", "Lights", "Grid"})
        names.push_back(control);
    for (const std::string& name : names) EXPECT_NE(page.find(name), std::string::npos) << name;

    std::vector<DWORD> pixels(static_cast<size_t>(picture.right) * picture.bottom);
    EXPECT_LE(DrawHelpPage(pixels.data(), picture.right, picture.bottom), picture.bottom)
        << "the text ends within the page";
}

// The filter's version as the host reads it from the property list: the
// "vers" property's value, major << 16 | minor.
std::string ReportedVersion() {
    std::uint32_t size = 0;
    const std::uint8_t* bytes = PluginPropertyList(&size);
    const std::string_view list(reinterpret_cast<const char*>(bytes), size);
    const std::size_t key = list.find("srev"); // the key code as stored, little-endian
    if (key == std::string_view::npos) return "";
    const std::uint8_t* value = bytes + key + 12; // past key, id and length
    const std::uint32_t vers =
        value[0] | value[1] << 8 | value[2] << 16 | static_cast<std::uint32_t>(value[3]) << 24;
    return "Version " + std::to_string(vers >> 16) + "." + std::to_string(vers & 0xFFFF);
}

// A click on the logo opens the about box at its picture's size of 200 x 120
// dialog units. The picture names the filter in the box's own font (its
// first line, pixel for pixel as that font draws it), gives the version the
// host reads from the filter's property list, and ends on a line telling
// that a click closes the box; its words lie inside the picture. A click
// closes it. The box is written as about_box.png in the test's scratch
// folder to look at.
TEST_F(MainWindowTest, TheAboutBoxNamesTheFilterAndItsVersionInTheDialogFont) {
    Picture shown, name, version, closing;
    RECT picture{}, client{}, expected{0, 0, 200, 120};
    HWND about = nullptr;
    int nameWidth = 0;
    bool closed = false;
    const std::string reported = ReportedVersion();
    ASSERT_EQ(reported, "Version 4.0");
    RunStart(120, 80,
             {[] { Click(ctl::kLogo); },
              [&] {
                  about = GetActiveWindow();
                  ASSERT_NE(about, Dialog());
                  ASSERT_NE(GetDlgItem(about, ctl::kAboutPicture), nullptr);
                  W32WriteScreenshotPNG(about, (cvtest::test_tmp_dir() + "/about_box.png").c_str());
                  shown = Compose(about);
                  GetClientRect(GetDlgItem(about, ctl::kAboutPicture), &picture);
                  GetClientRect(about, &client);
                  MapDialogRect(about, &expected);
                  const char* title = "Quintara 3D EmberlineFilter";
                  name = LineAsDrawn(about, title, RGB(0x14, 0x20, 0x60), RGB(0xFF, 0xFF, 0xFF));
                  version = LineAsDrawn(about, reported.c_str(), RGB(0x14, 0x20, 0x60),
                                        RGB(0xF8, 0xE0, 0xA0));
                  closing = LineAsDrawn(about, "Click anywhere to close this box.",
                                        RGB(0xE8, 0x90, 0x40), RGB(0x14, 0x20, 0x60));
                  HDC dc = GetDC(about);
                  HGDIOBJ old = SelectObject(
                      dc, reinterpret_cast<HFONT>(SendMessageA(about, WM_GETFONT, 0, 0)));
                  SIZE extent{};
                  GetTextExtentPoint32A(dc, title, static_cast<int>(std::strlen(title)), &extent);
                  nameWidth = extent.cx;
                  SelectObject(dc, old);
                  ReleaseDC(about, dc);
                  w32::headless::PostClick(about);
              },
              [&] {
                  closed = !IsWindow(about);
                  PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(ctl::kCancel, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Item(ctl::kCancel)));
              }});
    ASSERT_GT(shown.width, 0);
    EXPECT_TRUE(closed) << "a click closes the about box";
    EXPECT_EQ(picture.right, expected.right);
    EXPECT_EQ(picture.bottom, expected.bottom);
    EXPECT_EQ(client.right, picture.right);
    EXPECT_EQ(client.bottom, picture.bottom);

    // Where the picture put its words, drawn again at the box's size.
    std::vector<DWORD> pixels(static_cast<size_t>(picture.right) * picture.bottom);
    const AboutLayout layout = DrawAboutPicture(pixels.data(), picture.right, picture.bottom);
    // The name on one line at the margin, the version as the last line of
    // the words at the top, and the closing line, each pixel for pixel.
    struct Line {
        const char* what;
        const Picture* drawn;
        int top;
    };
    for (const Line& line : {Line{"name", &name, kAboutMargin},
                             Line{"version", &version, layout.wordsBottom - version.height},
                             Line{"closing", &closing, layout.closingTop}}) {
        int differing = 0;
        for (int y = 0; y < line.drawn->height; ++y)
            for (int x = 0; x < line.drawn->width; ++x)
                differing += line.drawn->At(x, y) != shown.At(kAboutMargin + x, line.top + y);
        EXPECT_EQ(differing, 0) << line.what;
    }
    // The words lie inside the picture: the name fits its width, the words
    // at the top end above the closing line, which ends above the bottom.
    EXPECT_LE(kAboutMargin + nameWidth, picture.right - kAboutMargin);
    EXPECT_LT(layout.wordsBottom, layout.closingTop);
    EXPECT_LE(layout.closingBottom, picture.bottom);
    EXPECT_GT(layout.closingBottom - layout.closingTop, 0);
}

namespace {

// What the X server holds of the window's client area now, read on the
// stand-in's own connection (after what it sent, nothing sent first).
Picture OnServer(HWND window) {
    auto* dpy = static_cast<Display*>(W32X11Connection());
    RECT client{};
    GetClientRect(window, &client);
    Picture p;
    p.width = client.right;
    p.height = client.bottom;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    XImage* image = XGetImage(dpy, W32X11WindowOf(window), 0, 0, unsigned(p.width),
                              unsigned(p.height), AllPlanes, ZPixmap);
    EXPECT_NE(image, nullptr);
    if (!image) return p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] =
                static_cast<DWORD>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
}

int Differing(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// An X server of the test's own for the main window.
class MainWindowOnX : public MainWindowTest {
protected:
    void SetUp() override {
        display_ = cvtest::x_server(&xvfb_);
        if (display_.empty()) CV_NO_X_SERVER();
        ASSERT_TRUE(W32UseX11Display(display_.c_str()));
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        W32CloseDisplay();
        cvtest::stop_xvfb(&xvfb_);
    }
    std::string display_;
    pid_t xvfb_ = -1;
};

// The server shows the main dialog painted when the first step runs, and
// the splash painted as soon as it shows, before any loop ran: the about
// picture, not a white box. Both are left as PNG files to look at.
TEST_F(MainWindowOnX, TheSplashAndTheMainDialogShowPaintedBeforeAnythingWaits) {
    Picture dialogShown, dialogComposed, splashShown, splashComposed;
    RunStart(120, 80,
             {[&] {
                  dialogShown = OnServer(Dialog());
                  dialogComposed = Compose(Dialog());
                  W32WriteScreenshotPNG(Dialog(),
                                        (cvtest::test_tmp_dir() + "/first_step.png").c_str());
                  HWND splash = ShowSplash(Dialog());
                  ASSERT_NE(splash, nullptr);
                  splashShown = OnServer(splash);
                  W32WriteScreenshotPNG(splash, (cvtest::test_tmp_dir() + "/splash.png").c_str());
                  splashComposed = Compose(splash);
                  DestroyWindow(splash);
              },
              [&] {
                  PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(ctl::kCancel, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Item(ctl::kCancel)));
              }});
    ASSERT_GT(dialogShown.width, 0);
    EXPECT_EQ(Differing(dialogShown, dialogComposed), 0) << "the main dialog showed unpainted";
    ASSERT_GT(splashShown.width, 0);
    const long white =
        std::count(splashShown.pixels.begin(), splashShown.pixels.end(), DWORD(0xFFFFFF));
    EXPECT_LT(white, static_cast<long>(splashShown.pixels.size()) / 2) << "the splash is white";
    EXPECT_EQ(Differing(splashShown, splashComposed), 0) << "the splash showed unpainted";
}

host::Image LoadPng(const std::string& path) {
    host::Image image;
    host::PngReadInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, image, info, error)) << path << ": " << error;
    return image;
}

// Where `part` lies in `whole`, its colours pixel for pixel (an alpha
// channel aside); {-1, -1} when nowhere.
std::pair<int, int> Find(const host::Image& whole, const host::Image& part) {
    if (whole.channels < 3 || part.channels < 3) return {-1, -1};
    auto same = [&](int ox, int oy) {
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                if (!std::equal(part.Pixel(x, y), part.Pixel(x, y) + 3,
                                whole.Pixel(ox + x, oy + y)))
                    return false;
        return true;
    };
    for (int oy = 0; oy + part.height <= whole.height; ++oy)
        for (int ox = 0; ox + part.width <= whole.width; ++ox)
            if (same(ox, oy)) return {ox, oy};
    return {-1, -1};
}

} // namespace

// The view as a user sees it after Preview, through the emberline command
// headless and on an X server of the test's own (640 x 480, which the
// 400 x 300 photo fits unreduced): the window's picture (--screenshot)
// holds, whole, the picture the filter showed (--display-out), and that
// picture is the photo where the text is not and the text's blue where it
// differs from the photo.
TEST(MainDialogView, ThePreviewShowsInTheViewAreaHeadlessAndOnAnXServer) {
    for (const bool onX : {false, true}) {
        SCOPED_TRACE(onX ? "on an X server" : "headless");
        const std::string dir = cvtest::test_tmp_dir() + (onX ? "/x11" : "/headless");
        // Settings of its own, none left by an earlier run of the test.
        std::filesystem::remove_all(dir + "/config");
        std::filesystem::create_directories(dir + "/config");
        const std::string photo = dir + "/photo.png", err = dir + "/stderr.txt";
        ASSERT_EQ(cvtest::run_program({EMBERLINE_SAMPLE, "--size", "400x300", photo}, err).status,
                  0);

        pid_t xvfb = -1;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0 &&
                std::string(*e).rfind("DISPLAY=", 0) != 0 &&
                std::string(*e).rfind("EMBERLINE_DISPLAY=", 0) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
        if (onX) {
            const std::string display = cvtest::x_server(&xvfb);
            if (display.empty()) {
                if (cvtest::x_server_required()) ADD_FAILURE() << cvtest::kNoXServer;
                continue;
            }
            env.push_back("DISPLAY=" + display);
            env.push_back("EMBERLINE_DISPLAY=x11");
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const cvtest::Ran ran = cvtest::run_program(
            {EMBERLINE_COMMAND, photo, "-o", dir + "/out.png", "--set", "text=Hello", "--set",
             "font=DejaVu Sans", "--press", "Preview", "--screenshot", dir + "/win.png",
             "--display-out", dir + "/shown.png", "--press", "OK"},
            err, envp.data());
        cvtest::stop_xvfb(&xvfb);
        ASSERT_EQ(ran.status, 0) << ran.err;

        const host::Image window = LoadPng(dir + "/win.png"), shown = LoadPng(dir + "/shown.png"),
                          original = LoadPng(photo);
        ASSERT_EQ(shown.width, 400);
        ASSERT_EQ(shown.height, 300);
        const auto [x, y] = Find(window, shown);
        EXPECT_GE(x, 0) << "the shown picture is not in the window's view area";
        EXPECT_GE(y, 0);

        int text = 0, blue = 0;
        for (int py = 0; py < shown.height; ++py)
            for (int px = 0; px < shown.width; ++px) {
                const std::uint8_t *s = shown.Pixel(px, py), *o = original.Pixel(px, py);
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(s[c]) - int(o[c])));
                if (d <= 24) continue;
                ++text;
                blue += s[2] > s[0] + 40 && s[2] > s[1];
            }
        // "Hello" covers a few percent of the picture, and what differs from
        // the photo is the text's blue (its shading and edges aside).
        EXPECT_GT(text, shown.width * shown.height / 50);
        EXPECT_LT(text, shown.width * shown.height / 2);
        EXPECT_GT(blue, text * 8 / 10);
    }
}
