// The main window's rendering half run headless: the real filter entry
// through the host stand-in, the main dialog driven by a modeless script as
// a user's clicks and keys. Renders are counted on a recording renderer bound
// in place of the kernel renderer.
#include "headless_run_fixture.h"
#include "app/host/FilterEntry.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphContours.h"
#include "host/filter_host.h"
#include "qd3d/q3_recording_renderer.h"
#include "support/test_paths.h"
#include "win32/win_common_dialogs.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace hl = w32::headless;

enum Control {
    kOk = 1017,
    kCancel = 1018,
    kPreview = 1021,
    kTextEdit = 1041,
    kFontCombo = 1043,
    kSurfaceCombo = 1082,
    kFacesLabel = 1083,
    kFacesColor = 1084,
    kSidesColor = 1086,
    kLinkColors = 1087,
};

host::Image Photo(int width, int height) {
    host::Image image(width, height, 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return image;
}

class RenderingHandlers : public HeadlessRunTest {
protected:
    // Runs the filter on the photo with the script; a failed step or a
    // dialog left open cancels.
    host::RunOutcome Run(host::FilterHost& host, std::vector<hl::Step> steps) {
        hl::ScriptModeless("KESTREL", std::move(steps), {hl::Click(kCancel)});
        return host.Run(&ENTRYPOINT);
    }

    // Frames the kernel renderer (the recording double) has started.
    static int Frames() {
        if (gKernelDouble.alphaRenderers.empty()) return 0;
        int frames = 0;
        for (TQ3RendererObject renderer : gKernelDouble.alphaRenderers)
            if (const Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer))
                for (const Q3RecordedCall& call : log->calls)
                    if (call.method == Q3_FOUR_CHAR('r', 'd', 'c', 'l')) ++frames;
        return frames;
    }

    static hl::Step Check(std::function<void(HWND)> check) { return hl::Call(std::move(check)); }
};

TEST_F(RenderingHandlers, OkWithAnEmptyTextWarnsAndTheWindowStays) {
    host::FilterHost host(Photo(64, 48), false);
    bool stayed = false;
    hl::AnswerMessageBoxes({IDOK});
    const auto outcome =
        Run(host, {hl::SetText(kTextEdit, ""), hl::Click(kOk),
                   Check([&](HWND) { stayed = gWindowObject != nullptr; }), hl::Click(kCancel)});
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(outcome.applied);
    EXPECT_EQ(outcome.result, kResultReported);
    ASSERT_FALSE(hl::MessageBoxes().empty());
    EXPECT_EQ(hl::MessageBoxes().front().text, "Warning!\nNothing to render!");
    EXPECT_EQ(Frames(), 0);
}

TEST_F(RenderingHandlers, OkAfterAPreviewAtFullSizeRendersNoSecondTime) {
    struct Case {
        const char* name;
        int width, height; // a 1024 x 768 desktop reduces 900 x 700 by 2
        int framesOfTheRender;
    };
    for (const Case& c : {Case{"not reduced", 64, 48, 0}, Case{"reduced", 900, 700, 1}}) {
        hl::Reset();
        KernelRendererDouble::Bind();
        host::FilterHost host(Photo(c.width, c.height), false);
        int afterPreview = -1, afterRender = -1;
        bool rendered = false;
        // The render runs as OK runs it; the frames are counted while the
        // 3D system (and the recording renderer's log) still exists.
        Run(host, {hl::SetText(kTextEdit, "Hi"), hl::Click(kPreview), Check([&](HWND) {
                       afterPreview = Frames();
                       rendered = gWindowObject->OnRender();
                       afterRender = Frames();
                   }),
                   hl::Click(kCancel)});
        EXPECT_TRUE(rendered) << c.name;
        EXPECT_EQ(afterPreview, 1) << c.name;
        EXPECT_EQ(afterRender - afterPreview, c.framesOfTheRender) << c.name;
        KernelRendererDouble::Unbind();
    }
}

// A kernel render that ends cancelled (the kernel reports an interrupt as
// a cancelled pass), the final one after OK or a preview: the run ends as
// the user's cancel, -128, with the host's image as it was.
TEST_F(RenderingHandlers, AnInterruptedRenderEndsTheRunAsACancelAndLeavesTheImage) {
    for (int button : {kOk, kPreview}) {
        SCOPED_TRACE(button == kOk ? "OK" : "Preview");
        hl::Reset();
        KernelRendererDouble::Bind();
        const host::Image photo = Photo(64, 48);
        host::FilterHost host(photo, false);
        bool interrupting = false;
        const auto outcome =
            Run(host, {hl::SetText(kTextEdit, "Hi"), Check([&](HWND) {
                           for (TQ3RendererObject r : gKernelDouble.alphaRenderers)
                               if (Q3RecordingLog* log = Q3RecordingRenderer_Log(r)) {
                                   log->endPassAnswers.assign(4, kQ3ViewStatusCancelled);
                                   interrupting = true;
                               }
                       }),
                       hl::Click(button)});
        EXPECT_TRUE(interrupting);
        EXPECT_EQ(outcome.result, kResultUserCanceled);
        EXPECT_FALSE(outcome.applied);
        EXPECT_EQ(host.Result().pixels, photo.pixels);
        EXPECT_EQ(gWindowObject, nullptr);
        KernelRendererDouble::Unbind();
    }
}

TEST_F(RenderingHandlers, AFailedRequestForThePixelsRendersNothingAndTheWindowStays) {
    struct Case {
        std::int16_t error;
        std::size_t alerts; // out of memory is reported; other refusals are the host's
    };
    for (const Case& c : {Case{kResultMemFullErr, 1}, Case{kResultParamErr, 0}}) {
        hl::Reset();
        KernelRendererDouble::Bind();
        host::FilterHost host(Photo(64, 48), false);
        host.FailAdvanceState(3, c.error); // Start asks twice; OK's request is the third
        if (c.alerts) hl::AnswerMessageBoxes({IDOK});
        bool stayed = false;
        const auto outcome = Run(
            host, {hl::SetText(kTextEdit, "Hi"), hl::Click(kOk),
                   Check([&](HWND) { stayed = gWindowObject != nullptr; }), hl::Click(kCancel)});
        EXPECT_TRUE(stayed) << c.error;
        EXPECT_FALSE(outcome.applied) << c.error;
        EXPECT_EQ(Frames(), 0) << c.error;
        ASSERT_EQ(hl::MessageBoxes().size(), c.alerts) << c.error;
        if (c.alerts) {
            EXPECT_EQ(hl::MessageBoxes()[0].text,
                      "Quintara 3D EmberlineFilter can't complete your request.  Try "
                      "relaunching your application.");
        }
        KernelRendererDouble::Unbind();
    }
}

TEST_F(RenderingHandlers, AHostWithoutColourServicesPicksThroughTheColourDialog) {
    host::FilterHost host(Photo(64, 48), false);
    host.Record().colorServices = nullptr;
    hl::AnswerChooseColor(RGB(10, 20, 30));
    VColour16 face{};
    const auto outcome =
        Run(host, {Check([](HWND) { gMainView->SetFaceColor(65535, 0, 32768); }),
                   hl::Select(1000, 2), hl::Click(kFacesColor),
                   Check([&](HWND) { face = gMainView->GetFaceColor(); }), hl::Click(kCancel)});
    EXPECT_FALSE(outcome.applied);
    ASSERT_EQ(hl::ColorDialogs().size(), 1u);
    EXPECT_EQ(hl::ColorDialogs()[0].initial, RGB(255, 0, 128));
    EXPECT_EQ(face.red, 2560);
    EXPECT_EQ(face.green, 5120);
    EXPECT_EQ(face.blue, 7680);
}

TEST_F(RenderingHandlers, TexturesDisableTheColoursAndLinkKeepsTheSideColour) {
    host::FilterHost host(Photo(64, 48), false);
    const std::string notABitmap = cvtest::test_tmp_dir() + "/not-a-bitmap.bmp";
    std::ofstream(notABitmap) << "this is no bitmap";
    hl::AnswerOpenFileName(notABitmap);
    hl::AnswerMessageBoxes({IDOK});
    host.ScriptColour(0, 0, 255);
    bool disabledByTexture = false, enabledByColour = false;
    int surfaceAfterFailure = -1;
    VColour16 linkedSide{}, restoredSide{};
    const auto outcome = Run(
        host,
        {hl::Select(1000, 2), hl::Select(kSurfaceCombo, 3), // Leopard Skin
         Check([&](HWND d) { disabledByTexture = !IsWindowEnabled(GetDlgItem(d, kFacesColor)); }),
         hl::Select(kSurfaceCombo, 0), Check([&](HWND d) {
             enabledByColour = IsWindowEnabled(GetDlgItem(d, kFacesColor)) &&
                               IsWindowEnabled(GetDlgItem(d, kFacesLabel));
         }),
         // "New Texture..." with a file that is no bitmap: the alert names it, Color stays.
         Check([](HWND d) {
             HWND combo = GetDlgItem(d, kSurfaceCombo);
             hl::PostSelect(combo, static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) - 1);
         }),
         Check([&](HWND) { surfaceAfterFailure = gWindowObject->GetSurfaceSelection(); }),
         // Link on: a face colour goes to the sides too; Link off brings the kept side back.
         Check([&](HWND) { restoredSide = gMainView->GetSideColor(); }), hl::Click(kLinkColors),
         hl::Click(kFacesColor), Check([&](HWND) { linkedSide = gMainView->GetSideColor(); }),
         hl::Click(kLinkColors), Check([&](HWND) { restoredSide = gMainView->GetSideColor(); }),
         hl::Click(kCancel)});
    EXPECT_FALSE(outcome.applied);
    EXPECT_TRUE(disabledByTexture);
    EXPECT_TRUE(enabledByColour);
    EXPECT_EQ(surfaceAfterFailure, 0);
    bool alerted = false;
    for (const auto& box : hl::MessageBoxes())
        alerted = alerted || (box.text.find("cannot load texture file: ") != std::string::npos &&
                              box.text.find(notABitmap) != std::string::npos &&
                              box.text.find("Try choosing another file.") != std::string::npos);
    EXPECT_TRUE(alerted);
    EXPECT_EQ(linkedSide.blue, 65280);
    EXPECT_EQ(linkedSide.red, 0);
    EXPECT_EQ(restoredSide.blue, 34952); // the default side colour, kept while Link was on
}

} // namespace

namespace {

// From OK on the host shows the render's progress: the first report (none
// of the image's rows done, with the stage as status line) comes before the
// full-size image is asked for. A person who stops the render there stops it
// before the image is read: the run ends cancelled with the image as it
// was, and the host tells where it stopped.
TEST_F(RenderingHandlers, ProgressShowsFromOkOnAndAStopTellsWhereItStopped) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "rendered");
        hl::Reset();
        KernelRendererDouble::Bind();
        const host::Image photo = Photo(64, 48);
        host::FilterHost host(photo, false);
        std::size_t readsBeforeOk = 0, readsAtFirstProgress = 0;
        int progressCalls = 0;
        std::vector<std::string> lines;
        std::pair<std::int32_t, std::int32_t> first{-1, -1};
        host.SetProgressDisplay(
            [&](std::int32_t done, std::int32_t total) {
                if (progressCalls++ == 0) {
                    first = {done, total};
                    readsAtFirstProgress = host.AdvanceCalls().size();
                }
            },
            [&](const std::string& line) { lines.push_back(line); },
            [&] { return stop && progressCalls > 0; });
        const auto outcome =
            Run(host,
                {hl::SetText(kTextEdit, "Hi"),
                 Check([&](HWND) { readsBeforeOk = host.AdvanceCalls().size(); }), hl::Click(kOk)});
        ASSERT_GT(progressCalls, 0);
        EXPECT_EQ(readsAtFirstProgress, readsBeforeOk) << "the image was read before any progress";
        EXPECT_EQ(first, std::make_pair(std::int32_t(0), std::int32_t(48)));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Reading the image");
        if (!stop) {
            EXPECT_TRUE(outcome.applied);
            EXPECT_FALSE(host.Stop().stopped);
            KernelRendererDouble::Unbind();
            continue;
        }
        EXPECT_EQ(outcome.result, kResultUserCanceled);
        EXPECT_FALSE(outcome.applied);
        EXPECT_EQ(host.Result().pixels, photo.pixels);
        EXPECT_EQ(host.AdvanceCalls().size(), readsBeforeOk) << "the image was read after the stop";
        ASSERT_TRUE(host.Stop().stopped);
        EXPECT_EQ(host::DescribeStop(host.Stop()),
                  "the render was stopped in its progress window at 0% (0 of 48 rows done, "
                  "Reading the image)");
        KernelRendererDouble::Unbind();
    }
}

} // namespace

namespace {

// A font the start-up list offers whose file is emptied, cut to a few bytes
// or removed before its letters are first drawn, then chosen and OK pressed:
// the person is told in words that name the font, every letter of the text
// stands as the missing-glyph box with its room, and the render goes on.
// The fonts are copies in a folder of the test's own: the first (the
// default, drawn at once) stays whole, the second is the one changed. The
// font sets are built once a process, so the test is its process's first
// to build them (as each test runs on its own).
TEST_F(RenderingHandlers, AFontFileChangedBeforeItsLettersAreDrawnIsToldAndBoxesStandIn) {
    struct Change {
        const char* name;
        int keep; // bytes left in place, -1 for the file removed
    };
    for (const Change& change :
         {Change{"emptied", 0}, Change{"cut to a few bytes", 12}, Change{"removed", -1}}) {
        SCOPED_TRACE(change.name);
        hl::Reset();
        KernelRendererDouble::Bind();
        const std::string folder =
            cvtest::test_tmp_dir() + "/changed-font-" + std::to_string(change.keep + 1);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string chosen = folder + "/Chosen.ttf";
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   folder + "/Default.ttf");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", chosen);
        const std::string conf = folder + ".conf";
        std::ofstream(conf)
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
            << "<fontconfig><dir>" << folder << "</dir><cachedir>" << folder
            << ".cache</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);

        host::FilterHost host(Photo(64, 48), false);
        hl::AnswerMessageBoxes({IDOK, IDOK, IDOK});
        std::vector<GlyphOutline> letters;
        std::uint32_t listed = 0;
        const auto outcome =
            Run(host, {Check([&](HWND) {
                           // The list is made and the default font drawn; the
                           // chosen font's file changes now.
                           listed = GetTrueTypeFontSet().GetCount();
                           if (change.keep < 0) {
                               std::filesystem::remove(chosen);
                           } else {
                               std::filesystem::resize_file(chosen, std::uintmax_t(change.keep));
                           }
                       }),
                       hl::Choose(kFontCombo, "DejaVu Sans Bold"), hl::SetText(kTextEdit, "Hi"),
                       Check([&](HWND) {
                           for (const GlyphOutline* g = gWindowObject->GetView()->GetOutlines(); g;
                                g = g->next)
                               letters.push_back(*g);
                       }),
                       hl::Click(kOk)});
        unsetenv("FONTCONFIG_FILE");

        ASSERT_EQ(listed, 2u) << "the font sets were built before the test's fonts were offered";
        EXPECT_TRUE(outcome.applied);
        std::string told;
        for (const auto& box : hl::MessageBoxes()) told += box.text + "\n";
        EXPECT_EQ(told.find("Nothing to render!"), std::string::npos) << told;
        EXPECT_NE(
            told.find(
                "The font \"DejaVu Sans Bold\" can no longer be read (its file is gone, empty or "
                "damaged): a box stands in for 'H' and 'i'."),
            std::string::npos)
            << told;
        // Each letter is the box, 0.05 to 0.55 em across and 0.7 em high,
        // with its room.
        ASSERT_EQ(letters.size(), 2u);
        for (const GlyphOutline& g : letters) {
            EXPECT_TRUE(g.outlines != nullptr);
            EXPECT_GT(g.advance, 0.55f);
            EXPECT_NEAR(g.minX, 0.05f, 1e-4f);
            EXPECT_NEAR(g.maxX, 0.55f, 1e-4f);
            EXPECT_NEAR(g.maxY - g.minY, 0.7f, 1e-4f);
        }
        KernelRendererDouble::Unbind();
    }
}

} // namespace
