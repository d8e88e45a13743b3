// The emberline command on a layer whose transparency is protected, as a
// user runs it: "Hello" over the sample photo with a transparency, with and
// without a preview first.
//
// What the colours must be comes from another path through the filter: the
// same photo without its transparency, run as a flat image. The final render
// lays the text over a protected layer's colours as over a flat image's, so
// without a preview every colour equals the flat run's. A preview at full
// size already is the final image; it keeps the colours where the photo is
// fully transparent and lays the text over them elsewhere, as the flat run
// does. The transparency is the photo's, byte for byte, in every run.
#include "emberline_runs.h"

#include "host/png_io.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Outcome {
    cvtest::Ran ran;
    host::Image image;
};

Outcome RunHello(const std::string& in, const std::string& out, std::vector<std::string> extra,
                 const std::string& errPath) {
    const e2e::SettingsFolder settings;
    std::vector<std::string> args = {EMBERLINE_COMMAND, in,           "-o",    out,
                                     "--set",           "text=Hello", "--set", "font=DejaVu Sans"};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome outcome{e2e::Spawn(args, settings.Path(), errPath), {}};
    if (outcome.ran.status == 0) outcome.image = e2e::Load(out);
    return outcome;
}

bool SameColour(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 3) == 0;
}

TEST(EmberlineProtectedTransparency, TheTextLandsOnTheColoursAndTheTransparencyStaysAsItWas) {
    const std::string dir = cvtest::test_tmp_dir();
    const std::string layer = dir + "/layer.png", flat = dir + "/flat.png";
    const e2e::SettingsFolder sampleSettings;
    const cvtest::Ran made =
        e2e::Spawn({EMBERLINE_SAMPLE, "--alpha", "--size",
                    std::to_string(kWidth) + "x" + std::to_string(kHeight), layer},
                   sampleSettings.Path(), dir + "/sample.err");
    ASSERT_EQ(made.status, 0) << made.err;
    const host::Image photo = e2e::Load(layer);
    ASSERT_EQ(photo.channels, 4);
    host::Image colours(kWidth, kHeight, 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) std::memcpy(colours.Pixel(x, y), photo.Pixel(x, y), 3);
    std::string error;
    ASSERT_TRUE(host::WritePng(flat, colours, error)) << error;

    const Outcome reference =
        RunHello(flat, dir + "/flat-out.png", {"--press", "OK"}, dir + "/flat.err");
    ASSERT_EQ(reference.ran.status, 0) << reference.ran.err;
    std::size_t text = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!SameColour(reference.image.Pixel(x, y), colours.Pixel(x, y))) ++text;
    ASSERT_GT(text, 500u) << "the flat run shows the text";

    const std::string shownPath = dir + "/protected-shown.png";
    const struct Case {
        const char* name;
        std::vector<std::string> script;
        bool previewed;
    } cases[] = {
        {"protected", {"--protect-alpha", "--press", "OK"}, false},
        {"protected-preview",
         {"--protect-alpha", "--display-out", shownPath, "--press", "Preview", "--press", "OK"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "/" + c.name + ".png";
        const Outcome run = RunHello(layer, out, c.script, dir + "/" + c.name + ".err");
        ASSERT_EQ(run.ran.status, 0) << run.ran.err;
        const host::Image& result = run.image;
        ASSERT_EQ(result.width, kWidth);
        ASSERT_EQ(result.height, kHeight);
        ASSERT_EQ(result.channels, 4);
        std::size_t changed = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* o = result.Pixel(x, y);
                const std::uint8_t* p = photo.Pixel(x, y);
                ASSERT_EQ(o[3], p[3]) << "the transparency at " << x << "," << y;
                const bool transparent = p[3] == 0;
                const std::uint8_t* expected =
                    c.previewed && transparent ? p : reference.image.Pixel(x, y);
                ASSERT_TRUE(SameColour(o, expected)) << x << "," << y;
                if (!transparent && !SameColour(o, p)) ++changed;
            }
        }
        EXPECT_GT(changed, 500u) << "the text's pixels";
    }

    // What the preview showed: the output's colours through the photo's
    // transparency.
    const host::Image shown = e2e::Load(shownPath);
    const host::Image previewed = e2e::Load(dir + "/protected-preview.png");
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    std::size_t opaque = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(shown.Pixel(x, y)[3], photo.Pixel(x, y)[3]) << x << "," << y;
            if (photo.Pixel(x, y)[3] != 255) continue;
            ++opaque;
            ASSERT_TRUE(SameColour(shown.Pixel(x, y), previewed.Pixel(x, y))) << x << "," << y;
        }
    EXPECT_GT(opaque, 1000u);
}

} // namespace
