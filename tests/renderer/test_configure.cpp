// The renderer's configuration data block and its configure and splash
// dialogs, driven through the 3D system's renderer calls with a scripted
// user on the headless window system.
#include "front_fixture.h"

#include "win32/win32.h"
#include "win32/win_headless.h"

#include <array>
#include <cstring>

namespace fronttest {
namespace {

namespace hl = w32::headless;

// The kernel's clock is the window system's clock here, so the splash sees
// the time the script's clock steps make.
CtNat32 window_clock() { return (CtNat32)GetTickCount(); }

// Each test starts with a new renderer, an emptied window system and the splash not yet shown, so
// its first configure call runs two dialogs, the splash and then the configure dialog. Scripts are
// queued under the dialog's template name before configure() is called.
class Configure : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    hl::Reset();
    // Must follow FrontTest::SetUp, which installs the test clock as the kernel's source; in the
    // other order the splash would not see the script's clock steps.
    ss_clock_set_source(window_clock);
    // This state is global and outlives a renderer, so it is cleared here to keep a test
    // independent of those run before it.
    q3_configure.splash_shown = CV_FALSE;
    ASSERT_TRUE(register_front());
    renderer = new_renderer();
    ASSERT_NE(renderer, nullptr);
  }
  void TearDown() override {
    // Counted before the reset, so that a dialog or owner window left open by the test is
    // reported.
    EXPECT_EQ(hl::LiveWindows(), 0u);
    hl::Reset();
    FrontTest::TearDown();
  }
  TQ3Uns32 flags() {
    TQ3Uns32 f = 0;
    EXPECT_EQ(Q3Corvane_BR_GetConfigureFlags(renderer, &f), kQ3Success);
    return f;
  }
  // Lays out three words, low byte first: the magic at 0, the version at 4 and the flags at 12.
  // The rest stays zero. Flags 5 give byte 12 the value 5 and bytes 13 to 15 zero.
  std::array<unsigned char, 56> block(TQ3Uns32 flags_word, TQ3Uns32 magic = 0x4372566Eu) {
    std::array<unsigned char, 56> b{};
    for (int i = 0; i < 4; ++i) {
      b[i] = (unsigned char)(magic >> (8 * i));
      b[4 + i] = (unsigned char)(0x00010030u >> (8 * i));
      b[12 + i] = (unsigned char)(flags_word >> (8 * i));
    }
    return b;
  }
  // Runs the configure method with no owner window.
  TQ3Boolean configure(TQ3Status expected = kQ3Success) {
    TQ3DialogAnchor anchor = {owner};
    TQ3Boolean cancelled = kQ3False;
    EXPECT_EQ(Q3Renderer_ModalConfigure(renderer, anchor, &cancelled), expected);
    return cancelled;
  }
  // The splash closes on the timer; the steps are more than it needs.
  static void script_splash() {
    // Ten steps make 5000 ms, while the splash closes after 3500.
    std::vector<hl::Step> ticks(10, hl::Clock(500));
    hl::ScriptDialog("SplashDialog", ticks);
  }
  // Where a dialog of this window size must land on a 1024 x 768 screen.
  static void expect_placed(const RECT &r) {
    // The splash, 414 x 141, lands at left (1024 - 414) / 2 = 305 and top 627 / 4.5 = 139, the
    // fraction dropped. The configure dialog, 252 x 286, lands at 386 and 107.
    int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, (1024 - w) / 2);
    EXPECT_EQ(r.top, (int)((768 - h) / 4.5));
  }
  TQ3RendererObject renderer = nullptr;
  void *owner = nullptr;
};

TEST_F(Configure, ANewRenderersBlockIsTheMagicTheVersionAndFlagsSeven) {
  TQ3Uns32 size = 0;
  // A null buffer of size 0 is a question for the size alone and succeeds.
  ASSERT_EQ(Q3Renderer_GetConfigurationData(renderer, nullptr, 0, &size), kQ3Success);
  EXPECT_EQ(size, 56u);
  // Four bytes more than the block, filled with a value the block does not end in, so that a write
  // past byte 55 would show.
  std::array<unsigned char, 60> got;
  got.fill(0xAA);
  ASSERT_EQ(Q3Renderer_GetConfigurationData(renderer, got.data(), 60, &size), kQ3Success);
  EXPECT_EQ(size, 56u);
  const unsigned char head[16] = {0x6E, 0x56, 0x72, 0x43, 0x30, 0x00, 0x01, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(got.data(), head, 16), 0);
  for (int i = 16; i < 56; ++i) EXPECT_EQ(got[i], 0) << "byte " << i;
  EXPECT_EQ(got[56], 0xAA); // nothing past the block
  // One byte too few is refused, yet the needed size is still reported.
  EXPECT_EQ(Q3Renderer_GetConfigurationData(renderer, got.data(), 55, &size), kQ3Failure);
  EXPECT_EQ(size, 56u);
}

TEST_F(Configure, TheFlagsAreTheLittleEndianWordAtOffsetTwelve) {
  // Three flag bits give the eight values 0 to 7, so every combination is tried.
  for (TQ3Uns32 f = 0; f < 8; ++f) {
    ASSERT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer, f), kQ3Success);
    std::array<unsigned char, 56> got{};
    TQ3Uns32 size = 0;
    ASSERT_EQ(Q3Renderer_GetConfigurationData(renderer, got.data(), 56, &size), kQ3Success);
    EXPECT_EQ(got[12], f);
    EXPECT_EQ(got[13] | got[14] | got[15], 0);
  }
}

TEST_F(Configure, SettingWordFiveTurnsAntiAliasingOffForTheNextPass) {
  // Anti-aliasing is the bit worth 2: 5 lacks it and gives a preview render, 7 has it and gives a
  // full one. The same renderer and view serve both passes, so the change must be picked up when a
  // pass starts.
  std::array<unsigned char, 56> b = block(5);
  ASSERT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 56), kQ3Success);
  EXPECT_EQ(flags(), 5u);
  Pixmap &p = pixmap(8, 6, kQ3PixelTypeRGB32, true, {1, 0, 0, 0});
  TQ3ViewObject v = view(renderer, camera(1.0f), p.context);
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  EXPECT_EQ(q3_private_of_renderer(renderer)->last_render, CV_EXECUTE_REN_PREVIEW);

  b = block(7);
  ASSERT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 56), kQ3Success);
  ASSERT_EQ(Q3View_StartRendering(v), kQ3Success);
  EXPECT_EQ(Q3View_EndRendering(v), kQ3ViewStatusDone);
  EXPECT_EQ(q3_private_of_renderer(renderer)->last_render, CV_EXECUTE_REN_FULL);
}

TEST_F(Configure, AWrongSizeOrMagicIsRefusedAndKeepsTheFlags) {
  // 3 differs from the default 7 and from the 5 in the refused blocks, so both a reset and a
  // partly applied block would be noticed.
  ASSERT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer, 3), kQ3Success);
  std::array<unsigned char, 56> b = block(5);
  EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 55), kQ3Failure);
  EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 57), kQ3Failure);
  b = block(5, 0x6E567243u); // the magic's bytes the other way round
  EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 56), kQ3Failure);
  EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer, nullptr, 56), kQ3Failure);
  EXPECT_EQ(flags(), 3u);
  // The version and the reserved bytes are not looked at.
  b = block(1);
  // Byte 4 is the low byte of the version and byte 40 lies in the zero tail after the flags.
  b[4] = 0x99;
  b[40] = 0x77;
  EXPECT_EQ(Q3Renderer_SetConfigurationData(renderer, b.data(), 56), kQ3Success);
  EXPECT_EQ(flags(), 1u);
}

TEST_F(Configure, TheFirstConfigureShowsTheSplashUntilTheSeventhTickAndTheSecondNone) {
  std::string splash_text;
  // The text has to be read by a step while the splash is open, as its window is gone once
  // configure() returns. This step takes no clock time but counts as one of the steps used.
  std::vector<hl::Step> ticks{hl::Call([&](HWND d) {
    char text[64];
    GetDlgItemTextA(d, 1008, text, sizeof text);
    splash_text = text;
  })};
  for (int i = 0; i < 10; ++i) ticks.push_back(hl::Clock(500));
  hl::ScriptDialog("SplashDialog", ticks);
  hl::ScriptDialog("ConfigureDialog", {hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  ASSERT_EQ(hl::DialogRuns().size(), 2u);
  const hl::DialogRun &splash = hl::DialogRuns()[0];
  EXPECT_EQ(splash.templateName, "SplashDialog");
  // 3000 ms is not more than 3000: the sixth tick leaves it open.
  EXPECT_EQ(splash.endedAt - splash.startedAt, 3500u);
  EXPECT_EQ(splash.stepsUsed, 1u + 7u);
  EXPECT_EQ(splash_text, kNickname);
  expect_placed(splash.windowRect);
  const hl::DialogRun &dialog = hl::DialogRuns()[1];
  EXPECT_EQ(dialog.templateName, "ConfigureDialog");
  expect_placed(dialog.windowRect);
  // The splash is 272 x 83 units (408 x 135 pixels) in a 3-pixel frame;
  // the configure dialog 164 x 161 units (246 x 262) with a caption.
  EXPECT_EQ(splash.windowRect.right - splash.windowRect.left, 414);
  EXPECT_EQ(splash.windowRect.bottom - splash.windowRect.top, 141);
  EXPECT_EQ(dialog.windowRect.right - dialog.windowRect.left, 252);
  // 262 pixels of content, 6 for the frame and 18 for the caption.
  EXPECT_EQ(dialog.windowRect.bottom - dialog.windowRect.top, 286);

  // No splash is scripted this time; if one were shown, it would be the third run in place of the
  // configure dialog.
  hl::ScriptDialog("ConfigureDialog", {hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  ASSERT_EQ(hl::DialogRuns().size(), 3u);
  EXPECT_EQ(hl::DialogRuns()[2].templateName, "ConfigureDialog");
  EXPECT_EQ(flags(), 7u);
  EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(Configure, ASplashWithoutATimerEndsAtOnce) {
  // With no timer the splash could never be closed by a tick, so it must end by itself. It has no
  // script here, and the empty diagnostics below show that it did not wait for one.
  hl::FailSetTimer(1);
  hl::ScriptDialog("ConfigureDialog", {hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  ASSERT_EQ(hl::DialogRuns().size(), 2u);
  EXPECT_EQ(hl::DialogRuns()[0].templateName, "SplashDialog");
  EXPECT_EQ(hl::DialogRuns()[0].endedAt, hl::DialogRuns()[0].startedAt);
  EXPECT_TRUE(hl::Diagnostics().empty());
}

TEST_F(Configure, CancelKeepsTheFlagsAndReportsCancelled) {
  script_splash();
  // Both boxes are changed first, so flags still at 7 prove that Cancel dropped the changes; OK
  // would have given 4.
  hl::ScriptDialog("ConfigureDialog", {hl::Toggle(1011), hl::Toggle(1012), hl::Cancel()});
  EXPECT_EQ(configure(), kQ3True);
  EXPECT_EQ(flags(), 7u);
}

TEST_F(Configure, OkAfterUncheckingShadowsGivesSix) {
  script_splash();
  std::string caption;
  hl::ScriptDialog("ConfigureDialog", {hl::Call([&](HWND d) {
                                         char text[64];
                                         GetWindowTextA(d, text, sizeof text);
                                         caption = text;
                                       }),
                                       hl::Toggle(1011), hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  // Box 1011 is the shadows bit, worth 1: 7 - 1 = 6.
  EXPECT_EQ(flags(), 6u);
  EXPECT_EQ(caption, "Corvane Brisa 1.3");
}

TEST_F(Configure, UncheckingAntiAliasingGreysTransparencyAndKeepsItsCheck) {
  script_splash();
  // Each variable starts at the opposite of what is expected, so a step that never ran fails the
  // test.
  bool enabled_before = false, enabled_after = true;
  UINT check_after = 0;
  hl::ScriptDialog(
      "ConfigureDialog",
      {hl::Call([&](HWND d) { enabled_before = IsWindowEnabled(GetDlgItem(d, 1013)); }),
       hl::Toggle(1012), hl::Call([&](HWND d) {
         enabled_after = IsWindowEnabled(GetDlgItem(d, 1013));
         check_after = IsDlgButtonChecked(d, 1013);
       }),
       hl::Toggle(1013), // a greyed box cannot be clicked
       hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  EXPECT_TRUE(enabled_before);
  EXPECT_FALSE(enabled_after);
  EXPECT_EQ(check_after, UINT(BST_CHECKED));
  // 7 less 2 for anti-aliasing. Had the click on the greyed box counted, transparency's 4 would be
  // gone too and the result would be 1.
  EXPECT_EQ(flags(), 5u); // shadows and transparency kept

  // Opened again with anti-aliasing off, transparency starts greyed.
  bool enabled_at_start = true;
  hl::ScriptDialog(
      "ConfigureDialog",
      {hl::Call([&](HWND d) { enabled_at_start = IsWindowEnabled(GetDlgItem(d, 1013)); }),
       hl::Toggle(1012), hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  EXPECT_FALSE(enabled_at_start);
  // Only anti-aliasing was switched back on, 5 + 2, so transparency kept its bit while greyed.
  EXPECT_EQ(flags(), 7u);
}

TEST_F(Configure, TheDialogsOwnerIsDisabledWhileTheyRun) {
  HWND window = CreateWindowExA(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // configure() passes this window as the dialogs' anchor; in the other tests it is null.
  owner = window;
  bool enabled_inside = true;
  script_splash();
  hl::ScriptDialog("ConfigureDialog",
                   {hl::Call([&](HWND) { enabled_inside = IsWindowEnabled(window); }), hl::Ok()});
  EXPECT_EQ(configure(), kQ3False);
  EXPECT_FALSE(enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(window));
  // The test owns this window; left alive, it would fail the window count in TearDown.
  DestroyWindow(window);
}

TEST_F(Configure, ADialogWithoutAScriptEndsCancelledInsteadOfHanging) {
  script_splash();
  EXPECT_EQ(configure(), kQ3True);
  EXPECT_EQ(flags(), 7u);
  // The single diagnostic is for the configure dialog, since the splash had its script.
  EXPECT_EQ(hl::Diagnostics().size(), 1u);
}

} // namespace
} // namespace fronttest
