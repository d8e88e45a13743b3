// A custom path drawn with the draw tools comes back from the custom paths
// file as the same path: two runs of the filter in process (the kernel
// renderer, one settings folder), the first drawing a seeded path as a
// person does (a text typed, wider than the view or not; New Path..., clicks
// and drags of the draw tool or a shape tool's box, repeated points, a point
// dragged, another deleted) and pressing OK, the second choosing the path by
// its name and pressing OK on the path it reads back. The path the second run holds is
// the one the first held, points, knots, start frame and the text's frames
// along it, and the two runs write the same picture.
#include "emberline_runs.h"
#include "app/host/FilterEntry.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/MainWindow.h"
#include "app/scene/VKestrelModel.h"
#include "framework/K3DSystem.h"
#include "framework/K3DViewMatrix.h"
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
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace hl = w32::headless;

constexpr int kWidth = 160, kHeight = 120;
// The name the drawn path is kept under.
constexpr const char* kDrawnName = "Drawn";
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

// Where the anchor that starts segment `segment` of the view's Bezier path
// (its last point past the last segment) is drawn in the view, as the view
// stands now: a framing that moved the camera moved it too.
POINT AnchorOnWindow(int segment) {
    auto* path =
        gMainView != nullptr ? dynamic_cast<VNurbsCurvePath*>(gMainView->GetPathCurve()) : nullptr;
    const VCNurbsCurve* curve = path != nullptr ? path->GetCurve() : nullptr;
    if (curve == nullptr || curve->ctrlPoints == nullptr || curve->ctrlPoints->count < 4)
        return POINT{-100, -100};
    const int segments = curve->ctrlPoints->count / 4;
    const int k = std::clamp(segment, 0, segments);
    KVector3D p = curve->ctrlPoints->points[k < segments ? 4 * k : 4 * segments - 1];
    KMatrix4x4 m;
    gMainView->GetPathModel()->GetTransform(m, K3DObject::kTransformComplete);
    p.Transform(m).Homogenize();
    K3DViewMatrix* matrix = K3DSystem::GetInstance()->GetViewMatrix();
    matrix->SetViewer(dynamic_cast<DExtViewer*>(static_cast<WView*>(gMainView)));
    KMatrix4x4 view;
    gMainView->GetViewTransform(view);
    p.Transform(view);
    matrix->WorldToWindow(p);
    return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

int SegmentsOfTheView() {
    auto* path =
        gMainView != nullptr ? dynamic_cast<VNurbsCurvePath*>(gMainView->GetPathCurve()) : nullptr;
    const VCNurbsCurve* curve = path != nullptr ? path->GetCurve() : nullptr;
    return curve != nullptr && curve->ctrlPoints != nullptr ? curve->ctrlPoints->count / 4 : 0;
}

// The draw tools a path is made with.
enum class Tool { kDraw, kEllipse, kPolygon, kStar };

struct Drawing {
    unsigned seed;
    Tool tool;
    const char* text; // typed before New Path... (null: the text as it starts)
};

void PrintTo(const Drawing& d, std::ostream* out) {
    static const char* const names[] = {"draw", "ellipse", "polygon", "star"};
    *out << "seed " << d.seed << ", " << names[int(d.tool)] << ", text "
         << (d.text != nullptr ? d.text : "(as it starts)");
}

// The person's drawing: the text typed; New Path...; with the draw tool,
// anchors clicked (zero-length handles) or dragged out (handles), some
// clicked twice in one place; with a shape tool, its box dragged out; then
// one anchor dragged elsewhere with the point tool and another deleted,
// each pressed where the view then draws it. `framed` is told whether the
// typed text moved the camera (a text wider than the view).
std::vector<hl::Step> DrawingSteps(const Drawing& drawing, int& anchorsLeft, bool& framed) {
    std::mt19937 random(drawing.seed);
    std::uniform_int_distribution<int> x(14, kWidth - 14), y(14, kHeight - 14), pull(-12, 12),
        coin(0, 2);
    std::vector<POINT> anchors;
    const int count = 3 + int(random() % 3);
    for (int i = 0; i < count; ++i) anchors.push_back(POINT{x(random), y(random)});
    std::vector<int> kinds;
    for (int i = 0; i < count; ++i) kinds.push_back(coin(random));
    std::vector<POINT> handles;
    for (int i = 0; i < count; ++i) handles.push_back(POINT{pull(random), pull(random)});
    const unsigned dragPick = random(), deletePick = random();
    const POINT draggedTo{x(random), y(random)};
    anchorsLeft = drawing.tool == Tool::kDraw ? count - 1 : 2;

    std::vector<hl::Step> steps;
    if (drawing.text != nullptr) {
        steps.push_back(hl::SetText(ctl::kTextEdit, drawing.text));
        steps.push_back(hl::Call([&framed](HWND) {
            KMatrix4x4 scale, orbit, pan;
            gMainView->GetTransforms(scale, orbit, pan);
            framed = scale.Get(0, 0) < 1.0f;
        }));
    }
    steps.push_back(hl::Call([](HWND) {
        hl::ScriptDialog("#147", {hl::SetText(ctl::kPathName, kDrawnName), hl::Ok()});
    }));
    steps.push_back(hl::Choose(ctl::kPathCombo, "New Path..."));
    switch (drawing.tool) {
    case Tool::kDraw:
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
        break;
    case Tool::kEllipse:
    case Tool::kPolygon:
    case Tool::kStar: {
        if (drawing.tool == Tool::kStar) {
            // The star shares the polygon's button: its options choose it.
            steps.push_back(hl::Call([](HWND dialog) {
                hl::ScriptDialog("#148", {hl::Click(ctl::kStar), hl::Ok()});
                SendMessageA(dialog, WM_COMMAND,
                             MAKEWPARAM(ctl::kPathToolPolygon, BN_DOUBLECLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, ctl::kPathToolPolygon)));
            }));
        }
        steps.push_back(hl::Click(drawing.tool == Tool::kEllipse   ? ctl::kPathToolEllipse
                                  : drawing.tool == Tool::kPolygon ? ctl::kPathToolPolygon
                                                                   : ctl::kPathToolStar));
        const POINT from = anchors[0], to = anchors[1];
        steps.push_back(hl::Call([=](HWND) { Drag(from, to); }));
        break;
    }
    }
    steps.push_back(hl::Click(ctl::kPathToolDragPoint));
    steps.push_back(hl::Call([=](HWND) {
        const int segments = SegmentsOfTheView();
        if (segments < 1) return;
        const POINT a = AnchorOnWindow(1 + int(dragPick % unsigned(segments)));
        Press(a);
        Release(a);
        Drag(a, draggedTo);
    }));
    steps.push_back(hl::Click(ctl::kPathToolDeletePoint));
    steps.push_back(hl::Call([=](HWND) {
        const int segments = SegmentsOfTheView();
        if (segments < 1) return;
        const POINT a = AnchorOnWindow(int(deletePick % unsigned(segments + 1)));
        Press(a);
        Release(a);
    }));
    return steps;
}

class DrawnPaths : public ::testing::TestWithParam<Drawing> {
protected:
    void SetUp() override {
        config_ = cvtest::test_tmp_dir() + "/drawn-paths-" + std::to_string(GetParam().seed) + "-" +
                  std::to_string(int(GetParam().tool)) +
                  (GetParam().text != nullptr ? "-typed" : "");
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
    bool framed = false;
    HeldPath drawn, readBack;
    const host::Image first = Run(DrawingSteps(GetParam(), anchorsLeft, framed), drawn);
    // The next run, which starts on the path, chooses the Line and then the
    // path by its name.
    const host::Image second = Run(
        {hl::Choose(ctl::kPathCombo, "Line"), hl::Choose(ctl::kPathCombo, kDrawnName)}, readBack);

    if (GetParam().text != nullptr) {
        EXPECT_TRUE(framed) << "the typed text was not wider than the view";
    }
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

// Seeded drawings with the draw tool and every shape tool, each on the text
// the window starts with and on a text wider than the view, which the view
// frames before the path is drawn.
const Drawing kDrawings[] = {
    {1, Tool::kDraw, nullptr},           {2, Tool::kDraw, nullptr},
    {3, Tool::kDraw, nullptr},           {4, Tool::kDraw, nullptr},
    {5, Tool::kDraw, nullptr},           {6, Tool::kDraw, nullptr},
    {7, Tool::kDraw, "Acme Studio"},     {8, Tool::kDraw, "Acme Studio"},
    {9, Tool::kDraw, "Acme Studio"},     {10, Tool::kEllipse, nullptr},
    {11, Tool::kEllipse, "Acme Studio"}, {12, Tool::kPolygon, nullptr},
    {13, Tool::kPolygon, "Acme Studio"}, {14, Tool::kStar, nullptr},
    {15, Tool::kStar, "Acme Studio"},
};
INSTANTIATE_TEST_SUITE_P(Drawings, DrawnPaths, ::testing::ValuesIn(kDrawings));

} // namespace
