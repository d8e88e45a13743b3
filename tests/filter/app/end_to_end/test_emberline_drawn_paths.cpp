// A custom path drawn with the draw tools comes back from the custom paths
// file as the same path: two runs of the filter in process (the kernel
// renderer, one settings folder), the first drawing a seeded path as a
// person does (New Path..., clicks and drags of the draw tool, repeated
// points, a point dragged, another deleted) and pressing OK, the second
// pressing OK on the path it reads back. The path the second run holds is
// the one the first held, points, knots, start frame and the text's frames
// along it, and the two runs write the same picture.
#include "emberline_runs.h"
#include "app/host/FilterEntry.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/MainWindow.h"
#include "framework/KernelRendererBinding.h"
#include "host/filter_host.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/curves/VCurveCtrlPoints.h"
#include "model/curves/VKnots.h"
#include "model/paths/VNurbsCurvePath.h"
#include "support/test_paths.h"
#include "win32/win_files.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace hl = w32::headless;

constexpr int kWidth = 160, kHeight = 120;
// Lengths along the path at which the text's frames are compared.
constexpr int kFrameSamples = 24;

// The path the view holds: its control points and knots, closed flag, the
// text's start frame, and the text's frames along it.
struct HeldPath {
    bool found = false;
    std::vector<float> points;
    std::vector<double> knots;
    bool closed = false;
    std::vector<float> frames;
};

void Append(std::vector<float>& to, const KVector3D& v) {
    to.insert(to.end(), {v.x, v.y, v.z});
}

HeldPath PathOfTheView() {
    HeldPath held;
    auto* path =
        gMainView != nullptr ? dynamic_cast<VNurbsCurvePath*>(gMainView->GetPathCurve()) : nullptr;
    const VCNurbsCurve* curve = path != nullptr ? path->GetCurve() : nullptr;
    if (curve == nullptr || curve->ctrlPoints == nullptr || curve->knots == nullptr) return held;
    held.found = true;
    for (int i = 0; i < curve->ctrlPoints->count; ++i) {
        const KVector3D& p = curve->ctrlPoints->points[i];
        held.points.insert(held.points.end(), {p.x, p.y, p.z, p.w});
    }
    held.knots.assign(curve->knots->values, curve->knots->values + curve->knots->count);
    held.closed = curve->closed != 0;
    KVector3D tangent, second;
    path->GetStartFrame(tangent, second);
    Append(held.frames, tangent);
    Append(held.frames, second);
    for (int k = 0; k < kFrameSamples; ++k) {
        KVector3D point, t, n, b;
        if (!path->FrameAtLength(path->Length() * float(k) / kFrameSamples, point, t, n, b))
            continue;
        Append(held.frames, t);
        Append(held.frames, n);
    }
    return held;
}

// A press, moves and a release of the left button in the view, as the
// system delivers them.
void Press(POINT at) {
    SendMessageA(gMainView->GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
}
void Move(POINT to) {
    SendMessageA(gMainView->GetWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
}
void Release(POINT at) {
    SendMessageA(gMainView->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
void Drag(POINT from, POINT to) {
    Press(from);
    for (int step = 1; step <= 3; ++step)
        Move(POINT{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3});
    Release(to);
}

// The person's drawing for a seed: anchors clicked (zero-length handles) or
// dragged out (handles), some clicked twice in one place; then one anchor
// dragged elsewhere with the point tool and another deleted.
std::vector<hl::Step> DrawingSteps(unsigned seed, int& anchorsLeft) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(14, kWidth - 14), y(14, kHeight - 14), pull(-12, 12),
        coin(0, 2);
    std::vector<POINT> anchors;
    const int count = 3 + int(random() % 3);
    for (int i = 0; i < count; ++i) anchors.push_back(POINT{x(random), y(random)});
    std::vector<int> kinds;
    for (int i = 0; i < count; ++i) kinds.push_back(coin(random));
    std::vector<POINT> handles;
    for (int i = 0; i < count; ++i) handles.push_back(POINT{pull(random), pull(random)});
    const int dragged = 1 + int(random() % unsigned(count - 1));
    int deleted = int(random() % unsigned(count));
    if (deleted == dragged) deleted = (deleted + 1) % count;
    const POINT draggedTo{x(random), y(random)};
    anchorsLeft = count - 1;

    std::vector<hl::Step> steps;
    steps.push_back(hl::Call([](HWND) { hl::ScriptDialog("#147", {hl::Ok()}); }));
    steps.push_back(hl::Choose(ctl::kPathCombo, "New Path..."));
    steps.push_back(hl::Call([=](HWND) {
        for (int i = 0; i < count; ++i) {
            const POINT a = anchors[size_t(i)];
            if (kinds[size_t(i)] == 1) {
                const POINT h = handles[size_t(i)];
                Drag(a, POINT{a.x + h.x, a.y + h.y});
            } else {
                Press(a);
                Release(a);
                if (kinds[size_t(i)] == 2) {
                    // The point clicked again: a segment of no length.
                    Press(a);
                    Release(a);
                }
            }
        }
    }));
    steps.push_back(hl::Click(ctl::kPathToolDragPoint));
    steps.push_back(hl::Call([=](HWND) {
        const POINT a = anchors[size_t(dragged)];
        Press(a);
        Release(a);
        Drag(a, draggedTo);
    }));
    steps.push_back(hl::Click(ctl::kPathToolDeletePoint));
    steps.push_back(hl::Call([=](HWND) {
        const POINT a = deleted == dragged ? draggedTo : anchors[size_t(deleted)];
        Press(a);
        Release(a);
    }));
    return steps;
}

class DrawnPaths : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        config_ = cvtest::test_tmp_dir() + "/drawn-paths-" + std::to_string(GetParam());
        std::filesystem::remove_all(config_);
        std::filesystem::create_directories(config_);
        photo_ = host::Image(kWidth, kHeight, 3);
        for (int yy = 0; yy < kHeight; ++yy)
            for (int xx = 0; xx < kWidth; ++xx) {
                std::uint8_t* p = &photo_.pixels[(size_t(yy) * kWidth + size_t(xx)) * 3];
                p[0] = std::uint8_t(200 - yy);
                p[1] = std::uint8_t(120 + xx / 4);
                p[2] = 40;
            }
    }

    // One run of the filter with the settings folder: the steps, the path
    // the view then holds, OK. The image the run wrote.
    host::Image Run(std::vector<hl::Step> steps, HeldPath& held) {
        W32SetWindowsDirectory(config_.c_str());
        hl::Reset();
        EXPECT_TRUE(BindKernelRendererLibrary(KERNEL_RENDERER_LIBRARY));
        steps.push_back(hl::Call([&](HWND) { held = PathOfTheView(); }));
        steps.push_back(hl::Click(ctl::kOk));
        hl::ScriptModeless("KESTREL", std::move(steps), {hl::Click(ctl::kCancel)});
        host::FilterHost host(photo_, false);
        const host::RunOutcome outcome = host.Run(&ENTRYPOINT);
        EXPECT_TRUE(outcome.applied);
        hl::Reset();
        BindKernelRenderer(KernelRendererEntries{});
        W32SetWindowsDirectory(nullptr);
        return host.Result();
    }

    std::string config_;
    host::Image photo_;
};

TEST_P(DrawnPaths, ThePathReadBackIsThePathHeldAndRendersAlike) {
    int anchorsLeft = 0;
    HeldPath drawn, readBack;
    const host::Image first = Run(DrawingSteps(GetParam(), anchorsLeft), drawn);
    const host::Image second = Run({}, readBack);

    ASSERT_TRUE(drawn.found) << "no path was drawn";
    ASSERT_TRUE(readBack.found) << "no path was read back";
    // The drawing made segments of four points, and the text was rendered
    // along the path.
    EXPECT_GE(drawn.points.size(), size_t(4 * anchorsLeft - 4));
    EXPECT_NE(first.pixels, photo_.pixels);

    EXPECT_EQ(readBack.points, drawn.points);
    EXPECT_EQ(readBack.knots, drawn.knots);
    EXPECT_EQ(readBack.closed, drawn.closed);
    ASSERT_EQ(readBack.frames.size(), drawn.frames.size());
    for (size_t i = 0; i < drawn.frames.size(); ++i)
        EXPECT_NEAR(readBack.frames[i], drawn.frames[i], 1e-5f) << "frame value " << i;
    EXPECT_TRUE(second.pixels == first.pixels) << "the two runs wrote different pictures";
}

INSTANTIATE_TEST_SUITE_P(Seeds, DrawnPaths, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
