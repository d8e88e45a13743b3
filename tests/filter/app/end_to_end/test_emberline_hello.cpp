// The filter end to end: "Hello" in DejaVu Sans rendered over a generated
// 640 x 480 photo by the emberline command, as a user runs it.
//
// Where the text may be is worked out apart from the renderer: the text
// model's bounding box (read from the filter run in this process, through
// the same host stand-in and script, which also renders as OK does: its
// alpha must be 0 outside) is turned by the Home view's orbit
// (10 degrees about x) and projected by a pinhole camera at (0, 0, 10)
// looking at the origin with a horizontal field of view of 45 degrees.
// Outside that rectangle, grown by 2 pixels, the result must equal the photo
// byte for byte; inside, the text's blue must show. A second run with the
// same settings folder and no settings of its own renders the stored text
// again: the same picture within 2 levels.
#include "emberline_runs.h"

#include "app/host/FilterEntry.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/KernelRendererBinding.h"
#include "framework/WGWorld.h"
#include "host/filter_host.h"
#include "host/png_io.h"
#include "support/run_program.h"
#include "support/test_paths.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace hl = w32::headless;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMargin = 2;

using cvtest::Ran;

using e2e::Load;
using e2e::Spawn;

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The Home view's pinhole projection of a world-space box, in pixels.
PixelRect ProjectHome(const TQ3BoundingBox& box, int width, int height) {
    const double pi = 3.14159265358979323846;
    const double orbit = 10.0 * pi / 180.0;
    const double halfTan = std::tan(45.0 * pi / 180.0 / 2.0);
    const double aspect = double(width) / height;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int corner = 0; corner < 8; ++corner) {
        const double x = corner & 1 ? box.max.x : box.min.x;
        const double y = corner & 2 ? box.max.y : box.min.y;
        const double z = corner & 4 ? box.max.z : box.min.z;
        // The orbit turns the scene about x; the camera sits at z = 10.
        const double ty = y * std::cos(orbit) - z * std::sin(orbit);
        const double tz = y * std::sin(orbit) + z * std::cos(orbit);
        const double depth = 10.0 - tz;
        const double nx = x / (depth * halfTan);
        const double ny = ty * aspect / (depth * halfTan);
        const double px = (nx + 1.0) * width / 2.0;
        const double py = (1.0 - ny) * height / 2.0;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    return {int(std::floor(minX)) - kMargin, int(std::floor(minY)) - kMargin,
            int(std::ceil(maxX)) + kMargin, int(std::ceil(maxY)) + kMargin};
}

// The text model's world-space box as the filter builds it for this script:
// the filter runs here through the host stand-in and is cancelled after the
// box is read.
struct InProcess {
    TQ3BoundingBox box{};
    // The final render's alpha, row by row (empty when nothing was rendered).
    std::vector<std::uint8_t> alpha;
};

// The text model's world-space box and the final render's alpha as the
// filter makes them for this script with the kernel renderer: the filter
// runs here through the host stand-in, renders as OK does, and is cancelled.
InProcess RenderInProcess(const host::Image& photo, const std::string& configHome) {
    W32SetWindowsDirectory(configHome.c_str());
    hl::Reset();
    EXPECT_TRUE(BindKernelRendererLibrary(KERNEL_RENDERER_LIBRARY));
    InProcess seen;
    seen.box.isEmpty = kQ3True;
    hl::ScriptModeless(
        "KESTREL",
        {hl::SetText(1041, "Hello"), hl::Choose(1043, "DejaVu Sans"), hl::Call([&](HWND) {
             VKestrelModel* model = gMainView != nullptr ? gMainView->GetTextModel() : nullptr;
             if (model == nullptr) return;
             model->UpdateBounds(gMainView);
             model->GetBoundingBox(seen.box);
             if (!gWindowObject->OnRender()) return;
             const KGWorld* render = gMainView->GetRenderBuffer();
             if (render == nullptr || render->GetWidth() != kWidth ||
                 render->GetHeight() != kHeight)
                 return;
             for (int y = 0; y < kHeight; ++y) {
                 const auto* row = reinterpret_cast<const std::uint32_t*>(
                     reinterpret_cast<const std::uint8_t*>(render->GetBaseAddress()) +
                     std::size_t(y) * std::size_t(std::uint16_t(render->GetRowBytes())));
                 for (int x = 0; x < kWidth; ++x) seen.alpha.push_back(std::uint8_t(row[x] >> 24));
             }
         }),
         hl::Click(1018)},
        {hl::Click(1018)});
    host::FilterHost host(photo, false);
    host.Run(&ENTRYPOINT);
    hl::Reset();
    BindKernelRenderer(KernelRendererEntries{});
    W32SetWindowsDirectory(nullptr);
    return seen;
}

TEST(EmberlineEndToEnd, HelloInBlueOverThePhotoAndAgainFromTheStoredSettings) {
    const std::string dir = cvtest::test_tmp_dir();
    const std::string photoPath = dir + "/photo.png";
    // The settings folder of the two command runs.
    const e2e::SettingsFolder settings;
    ASSERT_FALSE(settings.Path().empty());
    const std::string& config = settings.Path();
    const Ran made =
        Spawn({EMBERLINE_SAMPLE, "--size", "640x480", photoPath}, config, dir + "/sample.err");
    ASSERT_EQ(made.status, 0) << made.err;
    const host::Image photo = Load(photoPath);
    ASSERT_EQ(photo.width, kWidth);
    ASSERT_EQ(photo.channels, 3);

    const InProcess inProcess = RenderInProcess(photo, dir + "/config-in-process");
    ASSERT_FALSE(inProcess.box.isEmpty);
    const PixelRect text = ProjectHome(inProcess.box, kWidth, kHeight);
    ASSERT_GT(text.right - text.left, 20);
    ASSERT_LT(text.right - text.left, kWidth);
    ASSERT_EQ(inProcess.alpha.size(), std::size_t(kWidth) * kHeight);
    std::size_t coveredOutside = 0, coveredInside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (inProcess.alpha[std::size_t(y) * kWidth + x] != 0)
                (text.Contains(x, y) ? coveredInside : coveredOutside) += 1;
    EXPECT_EQ(coveredOutside, 0u);
    EXPECT_GT(coveredInside, 500u);

    const std::string first = dir + "/hello.png";
    const Ran ran = Spawn({EMBERLINE_COMMAND, photoPath, "-o", first, "--set", "text=Hello",
                           "--set", "font=DejaVu Sans", "--press", "OK"},
                          config, dir + "/first.err");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const host::Image out = Load(first);
    ASSERT_EQ(out.width, kWidth);
    ASSERT_EQ(out.height, kHeight);
    ASSERT_EQ(out.channels, 3);

    std::size_t outsideChanged = 0, blue = 0, blueOutside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = (std::size_t(y) * kWidth + x) * 3;
            const std::uint8_t* o = &out.pixels[at];
            const std::uint8_t* p = &photo.pixels[at];
            const bool inside = text.Contains(x, y);
            if (!inside && (o[0] != p[0] || o[1] != p[1] || o[2] != p[2])) ++outsideChanged;
            const bool isBlue = o[2] > 96 && o[2] > o[0] + 48 && o[2] > o[1] + 24;
            const bool wasBlue = p[2] > 96 && p[2] > p[0] + 48 && p[2] > p[1] + 24;
            if (isBlue && !wasBlue) (inside ? blue : blueOutside) += 1;
        }
    EXPECT_EQ(outsideChanged, 0u) << "text box " << text.left << "," << text.top << " - "
                                  << text.right << "," << text.bottom;
    EXPECT_GT(blue, 500u) << "the text's blue is missing";
    EXPECT_EQ(blueOutside, 0u);

    // The same settings folder, nothing set: the stored "Hello" again.
    const std::string second = dir + "/again.png";
    const Ran again = Spawn({EMBERLINE_COMMAND, photoPath, "-o", second, "--press", "OK"}, config,
                            dir + "/second.err");
    ASSERT_EQ(again.status, 0) << again.err;
    const host::Image repeat = Load(second);
    ASSERT_EQ(repeat.pixels.size(), out.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(out.pixels[i]) - int(repeat.pixels[i])));
    EXPECT_LE(worst, 2);
}

} // namespace
