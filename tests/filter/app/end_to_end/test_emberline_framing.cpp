// The filter end to end, framing: the emberline command runs on landscape,
// portrait and square photos; the text's bounds in the picture the window
// showed (--display-out: the 3D view drawn by the interactive renderer over
// the reduced photo), scaled to the photo, match its bounds in the output
// the final render wrote, within 3 % of the text's size.
#include "host/png_io.h"
#include "emberline_runs.h"
#include "support/run_program.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using cvtest::Ran;

using e2e::Load;
using e2e::Spawn;

bool Blue(const std::uint8_t* p) {
    return p[2] > 96 && p[2] > p[0] + 48 && p[2] > p[1] + 24;
}

// The bounds, in the picture's pixels (right and bottom exclusive), of the
// pixels that are the text's blue where the photo under them is not blue;
// `under` is the photo at the picture's size.
struct Bounds {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    int count = 0;
};
Bounds BlueBounds(const host::Image& picture, const host::Image& under) {
    Bounds b;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (!Blue(picture.Pixel(x, y)) || Blue(under.Pixel(x, y))) continue;
            b.left = std::min(b.left, double(x));
            b.top = std::min(b.top, double(y));
            b.right = std::max(b.right, double(x + 1));
            b.bottom = std::max(b.bottom, double(y + 1));
            ++b.count;
        }
    return b;
}

TEST(EmberlineFraming, TheViewAndTheOutputFrameTheTextAlike) {
    const std::string dir = cvtest::test_tmp_dir();
    const e2e::SettingsFolder settings;
    ASSERT_FALSE(settings.Path().empty());
    const std::string& config = settings.Path();
    const char* sizes[] = {"400x300", "300x400", "300x300"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        const std::string stem = dir + "/framing-" + size;
        const Ran made =
            Spawn({EMBERLINE_SAMPLE, "--size", size, stem + ".png"}, config, stem + "-sample.err");
        ASSERT_EQ(made.status, 0) << made.err;
        const Ran ran =
            Spawn({EMBERLINE_COMMAND, stem + ".png", "-o", stem + "-out.png", "--display-out",
                   stem + "-shown.png", "--preview-out", stem + "-preview.png", "--set",
                   "text=Hello", "--set", "font=DejaVu Sans", "--press", "OK"},
                  config, stem + ".err");
        ASSERT_EQ(ran.status, 0) << ran.err;
        const host::Image photo = Load(stem + ".png");
        const host::Image out = Load(stem + "-out.png");
        const host::Image shown = Load(stem + "-shown.png");
        const host::Image preview = Load(stem + "-preview.png");
        ASSERT_EQ(shown.width, preview.width);
        ASSERT_EQ(shown.height, preview.height);
        ASSERT_GT(shown.width, 0);

        const Bounds final = BlueBounds(out, photo);
        const Bounds view = BlueBounds(shown, preview);
        ASSERT_GT(final.count, 300);
        ASSERT_GT(view.count, 100);
        const double sx = double(photo.width) / shown.width;
        const double sy = double(photo.height) / shown.height;
        const double width = final.right - final.left, height = final.bottom - final.top;
        EXPECT_NEAR(view.left * sx, final.left, 0.03 * width);
        EXPECT_NEAR(view.right * sx, final.right, 0.03 * width);
        EXPECT_NEAR(view.top * sy, final.top, 0.03 * height);
        EXPECT_NEAR(view.bottom * sy, final.bottom, 0.03 * height);
    }
}

} // namespace
