// Draw contexts over Win32 device contexts, headless: the region the
// renderer sees, the pane, double buffering, and a lit box drawn into a
// child window, checked pixel by pixel against the faces and edges a ray
// through each pixel meets: no hidden face or edge shows through.
#include "box_window.h"
#include "q3_test_support.h"

#include "win32/win_headless.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kClear = 0x000C143Fu; // (0.05, 0.08, 0.25) x 255, truncated, as 0x00RRGGBB

// Which face of the box window's box each pixel of the child shows, worked
// by casting a ray through the pixel's centre: the camera on the z axis at
// `eye` (5 in the box window) looking at the origin with up +y, its field
// of view (0.6 radians) across the child's shorter side (its height), the
// box from its own data. Faces
// are 2k (the low side along axis k) and 2k + 1 (the high side), with the
// axes orientation, major, minor.
class BoxSight {
public:
    static constexpr int kNone = -1; // no face: the ray misses the box
    static constexpr int kEdge = -2; // a pixel whose neighbours show other faces
    struct Edge {
        TQ3Point3D from, to;
        bool seen; // one of its faces faces the camera
    };

    explicit BoxSight(TQ3GeometryObject box, double eye = 5, double fov = 0.6) : eye_(eye) {
        TQ3BoxData data{};
        EXPECT_EQ(Q3Box_GetData(box, &data), kQ3Success);
        origin_ = data.origin;
        axis_[0] = data.orientation;
        axis_[1] = data.majorAxis;
        axis_[2] = data.minorAxis;
        Q3Box_EmptyData(&data);
        focal_ = BoxWindow::kChildHeight / 2.0 / std::tan(fov / 2);
        for (int k = 0; k < 3; ++k)
            for (int corner = 0; corner < 4; ++corner) {
                const int a = (k + 1) % 3, b = (k + 2) % 3;
                TQ3Point3D from = origin_;
                Add(from, axis_[a], corner & 1);
                Add(from, axis_[b], corner >> 1 & 1);
                TQ3Point3D to = from;
                Add(to, axis_[k], 1);
                const bool seen = Front(2 * a + (corner & 1)) || Front(2 * b + (corner >> 1 & 1));
                edges_.push_back({from, to, seen});
            }
    }

    // The face hit first by the ray through window point (px, py).
    int FaceAt(double px, double py) const {
        const double eye[3] = {0, 0, eye_};
        const double dir[3] = {(px - BoxWindow::kChildWidth / 2.0) / focal_,
                               -(py - BoxWindow::kChildHeight / 2.0) / focal_, -1};
        double enter = -1e30, leave = 1e30;
        int face = kNone;
        for (int k = 0; k < 3; ++k) {
            const TQ3Vector3D &a = axis_[k];
            const double length2 = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
            const double s =
                ((eye[0] - origin_.x) * a.x + (eye[1] - origin_.y) * a.y + (eye[2] - origin_.z) * a.z) / length2;
            const double ds = (dir[0] * a.x + dir[1] * a.y + dir[2] * a.z) / length2;
            if (ds == 0) {
                if (s < 0 || s > 1)
                    return kNone;
                continue;
            }
            double t0 = -s / ds, t1 = (1 - s) / ds;
            int side = 0;
            if (t0 > t1) {
                std::swap(t0, t1);
                side = 1;
            }
            if (t0 > enter) {
                enter = t0;
                face = 2 * k + side;
            }
            leave = std::min(leave, t1);
        }
        return enter < leave && enter > 0 ? face : kNone;
    }
    // The face of pixel (x, y) when the centres of it and its eight
    // neighbours all show that one face (or all miss the box), else kEdge.
    int Interior(int x, int y) const {
        const int face = FaceAt(x + 0.5, y + 0.5);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (FaceAt(x + dx + 0.5, y + dy + 0.5) != face)
                    return kEdge;
        return face;
    }
    // The outward normal of a face.
    TQ3Vector3D Normal(int face) const {
        const TQ3Vector3D &a = axis_[face / 2];
        const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        const double sign = face % 2 ? 1 : -1;
        return {float(sign * a.x / n), float(sign * a.y / n), float(sign * a.z / n)};
    }
    // Whether a face faces the eye.
    bool Front(int face) const {
        TQ3Point3D on = origin_;
        Add(on, axis_[face / 2], face % 2);
        const TQ3Vector3D n = Normal(face);
        return n.x * (0 - on.x) + n.y * (0 - on.y) + n.z * (eye_ - on.z) > 0;
    }
    // The cosine between a face's normal and the direction to the sun (the
    // box window's directional light shines along (-0.4, -0.5, -1)).
    double Sun(int face) const {
        const TQ3Vector3D n = Normal(face);
        const double l = std::sqrt(0.16 + 0.25 + 1.0);
        return (n.x * 0.4 + n.y * 0.5 + n.z * 1.0) / l;
    }
    void Project(const TQ3Point3D &p, double &px, double &py) const {
        const double depth = eye_ - p.z;
        px = BoxWindow::kChildWidth / 2.0 + focal_ * p.x / depth;
        py = BoxWindow::kChildHeight / 2.0 - focal_ * p.y / depth;
    }
    // Whether pixel (x, y)'s centre lies within `reach` pixels of an edge's
    // picture, among the edges seen or those not seen.
    bool NearEdge(int x, int y, bool seen, double reach) const {
        for (const Edge &e : edges_) {
            if (e.seen != seen)
                continue;
            double ax, ay, bx, by;
            Project(e.from, ax, ay);
            Project(e.to, bx, by);
            const double cx = x + 0.5, cy = y + 0.5, dx = bx - ax, dy = by - ay;
            const double t = std::clamp(((cx - ax) * dx + (cy - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            if (std::hypot(ax + t * dx - cx, ay + t * dy - cy) <= reach)
                return true;
        }
        return false;
    }
    const std::vector<Edge> &Edges() const { return edges_; }

private:
    static void Add(TQ3Point3D &p, const TQ3Vector3D &v, int times) {
        p.x += float(times) * v.x;
        p.y += float(times) * v.y;
        p.z += float(times) * v.z;
    }
    double eye_;
    TQ3Point3D origin_{};
    TQ3Vector3D axis_[3]{};
    double focal_ = 1;
    std::vector<Edge> edges_;
};

// A camera placement on the z axis looking at the origin.
const TQ3CameraPlacement *Placement(double eye) {
    static TQ3CameraPlacement placement;
    placement = {{0, 0, float(eye)}, {0, 0, 0}, {0, 1, 0}};
    return &placement;
}

// Whether two 0x00RRGGBB pixels are within `levels` in every channel.
bool Near(uint32_t a, uint32_t b, int levels) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > levels)
            return false;
    return true;
}

class Win32DrawContextTest : public Q3Test {
protected:
    void TearDown() override {
        EXPECT_EQ(w32::headless::LiveWindows(), 0u) << "a window was left alive";
        w32::headless::Reset();
        Q3Test::TearDown();
    }
    // The child's pixels, top row first.
    static std::vector<uint32_t> Pixels(HDC dc) {
        std::vector<uint32_t> all;
        for (int y = 0; y < BoxWindow::kChildHeight; ++y)
            for (int x = 0; x < BoxWindow::kChildWidth; ++x)
                all.push_back(Pixel(dc, x, y));
        return all;
    }
    static uint32_t Pixel(HDC dc, int x, int y) {
        W32Pixels p{};
        EXPECT_TRUE(W32GetDCPixels(dc, &p));
        return static_cast<const uint32_t *>(p.bits)[size_t(y) * size_t(p.rowBytes / 4) + size_t(x)];
    }
};

TEST_F(Win32DrawContextTest, TheRegionIsTheClientAreaInRgb32AndTheTypeIsItsOwn) {
    BoxWindow w;
    ASSERT_NE(w.drawContext, nullptr);
    EXPECT_EQ(Q3DrawContext_GetType(w.drawContext), TQ3ObjectType(kQ3DrawContextTypeWin32DC));
    EXPECT_NE(Q3DrawContext_GetType(w.drawContext), TQ3ObjectType(kQ3DrawContextTypePixmap));
    HDC got = nullptr;
    EXPECT_EQ(Q3Win32DCDrawContext_GetDC(w.drawContext, &got), kQ3Success);
    EXPECT_EQ(got, w.dc);
    TQ3XDrawRegion region = nullptr;
    ASSERT_EQ(Q3XDrawContext_GetDrawRegion(w.drawContext, &region), kQ3Success);
    TQ3XDrawRegion next = region;
    EXPECT_EQ(Q3XDrawRegion_GetNextRegion(region, &next), kQ3Success);
    EXPECT_EQ(next, nullptr) << "one region";
    TQ3XDrawRegionDescriptor *d = nullptr;
    ASSERT_EQ(Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesClearFlag, &d), kQ3Success);
    EXPECT_EQ(d->pixelType, kQ3XDevicePixelTypeRGB32);
    EXPECT_EQ(d->width, TQ3Uns32(BoxWindow::kChildWidth));
    EXPECT_EQ(d->height, TQ3Uns32(BoxWindow::kChildHeight));
    EXPECT_EQ(Pixel(w.dc, 0, 0), 0x00FFFFFFu) << "double buffered: the back image is cleared, not the window";
    EXPECT_EQ(Q3XDrawRegion_End(region), kQ3Success);
    EXPECT_EQ(Pixel(w.dc, 0, 0), kClear) << "shown at the end of the frame";

    TQ3Win32DCDrawContextData bad{};
    bad.hdc = reinterpret_cast<HDC>(&bad);
    EXPECT_EQ(Q3Win32DCDrawContext_New(&bad), nullptr);
    Q3Error_Get(nullptr);
}

TEST_F(Win32DrawContextTest, TheInteractiveRendererDrawsALitBoxIntoTheChildWindowHidingItsBackFaces) {
    BoxWindow w;
    ASSERT_TRUE(w.Render());
    const BoxSight sight(w.box);
    const std::vector<uint32_t> picture = Pixels(w.dc);
    auto at = [&](int x, int y) { return picture[size_t(y) * BoxWindow::kChildWidth + size_t(x)]; };

    // Every pixel whose centre misses the box (and its neighbours' too) is
    // the clear colour; every one inside a face shows that face, within a
    // few levels of the face's middle colour: no pixel of a farther face
    // shows through.
    int inside[6] = {}, wrong = 0, outsideWrong = 0;
    std::vector<uint32_t> middle(6, 0);
    for (int f = 0; f < 6; ++f) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 1; y + 1 < BoxWindow::kChildHeight; ++y)
            for (int x = 1; x + 1 < BoxWindow::kChildWidth; ++x)
                if (sight.Interior(x, y) == f) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n > 0)
            middle[size_t(f)] = at(int(sx / n), int(sy / n));
    }
    for (int y = 1; y + 1 < BoxWindow::kChildHeight; ++y)
        for (int x = 1; x + 1 < BoxWindow::kChildWidth; ++x) {
            const int f = sight.Interior(x, y);
            if (f == BoxSight::kNone) {
                outsideWrong += at(x, y) != kClear;
            } else if (f >= 0) {
                ++inside[f];
                wrong += !Near(at(x, y), middle[size_t(f)], 24);
            }
        }
    EXPECT_EQ(outsideWrong, 0);
    EXPECT_EQ(wrong, 0) << "pixels of a face that show another";
    // The faces are as bright as the sun falls on them: red rises with the
    // cosine between the face's normal and the light.
    for (int f = 0; f < 6; ++f)
        for (int g = 0; g < 6; ++g)
            if (inside[f] > 0 && inside[g] > 0 && sight.Sun(f) > sight.Sun(g) + 0.05) {
                EXPECT_GT(middle[size_t(f)] >> 16 & 0xFF, middle[size_t(g)] >> 16 & 0xFF) << f << " " << g;
            }

    // the top window shows the child's pixels at the child's place
    const int cx = BoxWindow::kChildWidth / 2, cy = BoxWindow::kChildHeight / 2;
    std::vector<DWORD> composed(size_t(BoxWindow::kWidth) * BoxWindow::kHeight);
    ASSERT_TRUE(W32ComposeWindow(w.top, composed.data(), BoxWindow::kWidth, BoxWindow::kHeight));
    EXPECT_EQ(composed[size_t(BoxWindow::kChildY + cy) * BoxWindow::kWidth + BoxWindow::kChildX + cx], at(cx, cy));
    EXPECT_EQ(composed[0], 0x00C0C0C0u) << "the top window's button-face background";
}

TEST_F(Win32DrawContextTest, AnOutlineOverTheBoxShowsItsFrontEdgesAndHidesItsBackOnes) {
    // The camera as the filter's views place theirs: 30 away, the near
    // plane at 0.001 and the far one at 1000; the field of view narrowed to
    // show the box as large as the box window does.
    BoxWindow w;
    const double eye = 30, fov = 2 * std::atan(std::tan(0.3) * 5 / eye);
    ASSERT_EQ(Q3Camera_SetPlacement(w.camera, Placement(eye)), kQ3Success);
    const TQ3CameraRange range{0.001f, 1000.0f};
    ASSERT_EQ(Q3Camera_SetRange(w.camera, &range), kQ3Success);
    ASSERT_EQ(Q3ViewAngleAspectCamera_SetFOV(w.camera, float(fov)), kQ3Success);
    ASSERT_TRUE(w.Render());
    const std::vector<uint32_t> plain = Pixels(w.dc);
    const BoxSight sight(w.box, eye, fov);

    // The box again with its twelve edges as white unlit lines, as a
    // selection outline is drawn.
    Q3Hold unlit(Q3NULLIllumination_New());
    Q3Hold white(Q3AttributeSet_New());
    const TQ3ColorRGB whiteColour{1, 1, 1};
    Q3AttributeSet_Add(white.object, kQ3AttributeTypeDiffuseColor, &whiteColour);
    std::vector<TQ3Object> lines;
    for (const BoxSight::Edge &e : sight.Edges()) {
        TQ3LineData data{{{e.from, nullptr}, {e.to, nullptr}}, white.object};
        lines.push_back(Q3Line_New(&data));
    }
    ASSERT_EQ(Q3View_StartRendering(w.view), kQ3Success);
    TQ3ViewStatus status;
    do {
        Q3Object_Submit(w.illumination, w.view);
        Q3Object_Submit(w.material, w.view);
        Q3Object_Submit(w.box, w.view);
        Q3Object_Submit(unlit.object, w.view);
        for (TQ3Object line : lines)
            Q3Object_Submit(line, w.view);
        status = Q3View_EndRendering(w.view);
    } while (status == kQ3ViewStatusRetraverse);
    for (TQ3Object line : lines)
        Q3Object_Dispose(line);
    ASSERT_EQ(status, kQ3ViewStatusDone);
    const std::vector<uint32_t> outlined = Pixels(w.dc);

    // Away from the edges that can be seen, the outline changed nothing:
    // the back edges run behind the faces unseen.
    int changed = 0, crossed = 0;
    for (int y = 1; y + 1 < BoxWindow::kChildHeight; ++y)
        for (int x = 1; x + 1 < BoxWindow::kChildWidth; ++x) {
            const size_t i = size_t(y) * BoxWindow::kChildWidth + size_t(x);
            if (sight.NearEdge(x, y, true, 2.0))
                continue;
            changed += outlined[i] != plain[i];
            crossed += sight.NearEdge(x, y, false, 0.5);
        }
    EXPECT_EQ(changed, 0) << "pixels away from the seen edges that the outline changed";
    EXPECT_GT(crossed, 20) << "back edges run over the faces";
    // Along every edge that can be seen, the outline shows white.
    for (const BoxSight::Edge &e : sight.Edges()) {
        if (!e.seen)
            continue;
        for (double s : {0.25, 0.5, 0.75}) {
            const TQ3Point3D p{e.from.x + float(s) * (e.to.x - e.from.x), e.from.y + float(s) * (e.to.y - e.from.y),
                               e.from.z + float(s) * (e.to.z - e.from.z)};
            double px, py;
            sight.Project(p, px, py);
            bool shown = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    shown = shown || outlined[size_t(int(py) + dy) * BoxWindow::kChildWidth + size_t(int(px) + dx)] ==
                                         0x00FFFFFFu;
            EXPECT_TRUE(shown) << "edge point " << px << "," << py;
        }
    }
}

TEST_F(Win32DrawContextTest, APaneInClientCoordinatesIsTheOnlyPartDrawnWithOrWithoutDoubleBuffering) {
    for (TQ3Boolean doubleBuffer : {kQ3True, kQ3False}) {
        SCOPED_TRACE(doubleBuffer);
        BoxWindow w;
        ASSERT_EQ(Q3DrawContext_SetDoubleBufferState(w.drawContext, doubleBuffer), kQ3Success);
        TQ3Area pane{{40, 30}, {120, 90}};
        ASSERT_EQ(Q3DrawContext_SetPane(w.drawContext, &pane), kQ3Success);
        PatBlt(w.dc, 0, 0, BoxWindow::kChildWidth, BoxWindow::kChildHeight, WHITENESS);
        ASSERT_TRUE(w.Render());
        EXPECT_EQ(Pixel(w.dc, 39, 30), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 40, 29), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 120, 89), 0x00FFFFFFu);
        EXPECT_EQ(Pixel(w.dc, 40, 30), kClear);
        EXPECT_EQ(Pixel(w.dc, 119, 89), kClear);
        EXPECT_NE(Pixel(w.dc, 80, 60), kClear) << "the box, centred in the pane";
        EXPECT_NE(Pixel(w.dc, 80, 60), 0x00FFFFFFu);
    }
}

} // namespace
