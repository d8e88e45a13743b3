// The filter end to end, framing: the emberline command runs on landscape,
// portrait and square photos; the text's bounds in the picture the window
// showed (--display-out: the 3D view drawn by the interactive renderer over
// the reduced photo), scaled to the photo, match its bounds in the output
// the final render wrote, within 3 % of the text's size. Over a table of
// photo sizes, paths, views and renderers, a text that runs past the view's
// edges is framed whole in the view and the output alike (within 2 % of the
// photo's width), and a camera the person moved is rendered as the view
// shows it, crop included.
#include "host/png_io.h"
#include "emberline_runs.h"
#include "app/persist/VKestrelWorkspace.h"
#include "win32/win_files.h"
#include "support/run_program.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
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

// The settings a table case runs with, and whether the camera is the
// filter's (the text framed whole) or one the person moved.
struct FramingCase {
    const char* name;
    const char* size;
    std::vector<std::string> sets;
    bool personsCamera = false;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

class EmberlineFramingTable : public ::testing::TestWithParam<FramingCase> {
protected:
    struct Pictures {
        host::Image photo, out, shown, preview;
    };
    // The photo of the case's size, and the run with its settings (OK
    // pressed) that wrote the output and the shown picture.
    Pictures Run(const std::string& stem, const std::vector<std::string>& sets) {
        const std::string photo = stem + ".png";
        if (!std::filesystem::exists(photo)) {
            const Ran made = Spawn({EMBERLINE_SAMPLE, "--size", GetParam().size, photo},
                                   settings_.Path(), stem + "-sample.err");
            EXPECT_EQ(made.status, 0) << made.err;
        }
        std::vector<std::string> args{EMBERLINE_COMMAND,
                                      photo,
                                      "-o",
                                      stem + "-out.png",
                                      "--display-out",
                                      stem + "-shown.png",
                                      "--preview-out",
                                      stem + "-preview.png"};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {"--press", "OK"});
        const Ran ran = Spawn(args, settings_.Path(), stem + ".err");
        EXPECT_EQ(ran.status, 0) << ran.err;
        return {Load(photo), Load(stem + "-out.png"), Load(stem + "-shown.png"),
                Load(stem + "-preview.png")};
    }

    // The person moved the camera in the last run: the stored view is a
    // custom one, zoomed in twice as far.
    void ZoomStoredCamera() {
        ASSERT_TRUE(W32SetWindowsDirectory((settings_.Path() + "/emberline").c_str()));
        {
            VKestrelWorkspace workspace(true);
            KMatrix4x4 scale = workspace.GetScaleTransform();
            scale.Scale(2.0f, 2.0f, 2.0f);
            workspace.SetScaleTransform(scale);
            workspace.fCamera.viewIndex = 7; // the "Custom View" entry
            EXPECT_TRUE(workspace.Save());
        }
        W32SetWindowsDirectory(nullptr);
    }

    e2e::SettingsFolder settings_;
};

TEST_P(EmberlineFramingTable, TheViewAndTheOutputShowOnePicture) {
    const FramingCase& c = GetParam();
    const std::string stem = cvtest::test_tmp_dir() + "/framing-table-" + c.name;
    Pictures p = Run(stem, c.sets);
    if (c.personsCamera) {
        ZoomStoredCamera();
        p = Run(stem, c.sets);
    }
    ASSERT_GT(p.photo.width, 0);
    ASSERT_GT(p.shown.width, 0);
    ASSERT_EQ(p.out.width, p.photo.width);
    const Bounds final = BlueBounds(p.out, p.photo);
    const Bounds view = BlueBounds(p.shown, p.preview);
    ASSERT_GT(final.count, 100);
    ASSERT_GT(view.count, 50);
    const double sx = double(p.photo.width) / p.shown.width;
    const double sy = double(p.photo.height) / p.shown.height;
    const double tolerance = 0.02 * p.photo.width;
    EXPECT_NEAR(view.left * sx, final.left, tolerance);
    EXPECT_NEAR(view.right * sx, final.right, tolerance);
    EXPECT_NEAR(view.top * sy, final.top, tolerance);
    EXPECT_NEAR(view.bottom * sy, final.bottom, tolerance);
    if (c.personsCamera) {
        // Cut at both edges, as the person zoomed it.
        EXPECT_EQ(final.left, 0);
        EXPECT_EQ(final.right, p.photo.width);
    } else {
        // The whole text, clear of every edge.
        EXPECT_GT(final.left, 0);
        EXPECT_GT(final.top, 0);
        EXPECT_LT(final.right, p.photo.width);
        EXPECT_LT(final.bottom, p.photo.height);
    }
}

const char* const kLongText = "text=The quick brown fox jumps over the lazy dog";

INSTANTIATE_TEST_SUITE_P(
    PathsViewsAndSizes, EmberlineFramingTable,
    ::testing::Values(
        FramingCase{"DefaultText300x200", "300x200", {}},
        FramingCase{"DefaultText4000x2667", "4000x2667", {"renderer=Interactive"}},
        FramingCase{"Portrait400x600", "400x600", {}},
        FramingCase{"Wave640x427", "640x427", {"path=Wave"}},
        FramingCase{"DecayingWaveTop500x333", "500x333", {"path=Decaying Wave", "view=Top"}},
        FramingCase{"BumpFront300x200", "300x200", {"path=Bump", "view=Front"}},
        FramingCase{
            "SphericalHelixLeftSide800x533", "800x533", {"path=Spherical Helix", "view=Left Side"}},
        FramingCase{"VortexWireFrame600x400", "600x400", {"path=Vortex", "renderer=WireFrame"}},
        FramingCase{
            "HelixLongText600x400", "600x400", {"path=Helix", kLongText, "renderer=Interactive"}},
        FramingCase{"Ellipse400x400", "400x400", {"path=Ellipse"}},
        FramingCase{"PersonsZoom600x400", "600x400", {}, true}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

} // namespace
