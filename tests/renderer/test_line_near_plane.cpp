// Lines that cross the near plane, and the eye's plane behind it, through
// the kernel renderer: the part in front of the near plane is drawn, as the
// interactive renderer draws it. The camera sits at (0, 0, 10) looking at
// the origin with the near plane 1 in front of it (z = 9); a 64 x 48
// picture, the lines green and unlit.
#include <string>
#include <vector>

#include "front_fixture.h"

namespace fronttest {
namespace {

class NearPlaneLineTest : public FrontTest {
 protected:
  // Green pixels of the picture the renderer draws of the geometry.
  size_t green_pixels(TQ3RendererObject renderer, const std::vector<TQ3GeometryObject> &geometry) {
    Pixmap &drawn = pixmap(64, 48, kQ3PixelTypeARGB32, true, {0, 0, 0, 0});
    TQ3ViewObject v = view(renderer, camera(1.0f), drawn.context);
    TQ3ShaderObject unlit = keep(Q3NULLIllumination_New());
    EXPECT_EQ(Q3View_StartRendering(v), kQ3Success);
    TQ3ViewStatus status;
    do {
      Q3Object_Submit(unlit, v);
      for (TQ3GeometryObject g : geometry) Q3Object_Submit(g, v);
      status = Q3View_EndRendering(v);
    } while (status == kQ3ViewStatusRetraverse);
    EXPECT_EQ(status, kQ3ViewStatusDone);
    size_t count = 0;
    for (TQ3Uns32 y = 0; y < 48; y++)
      for (TQ3Uns32 x = 0; x < 64; x++) count += (drawn.word(x, y) >> 8 & 255) > 64;
    return count;
  }

  TQ3AttributeSet green() {
    TQ3AttributeSet set = Q3AttributeSet_New();
    const TQ3ColorRGB colour = {0, 1, 0};
    Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &colour);
    return keep(set);
  }

  TQ3GeometryObject polyline(const std::vector<TQ3Point3D> &points) {
    std::vector<TQ3Vertex3D> vertices;
    for (const TQ3Point3D &p : points) vertices.push_back({p, nullptr});
    if (vertices.size() == 2) {
      TQ3LineData data = {{vertices[0], vertices[1]}, green()};
      return keep(Q3Line_New(&data));
    }
    TQ3PolyLineData data = {(TQ3Uns32)vertices.size(), vertices.data(), nullptr, green()};
    return keep(Q3PolyLine_New(&data));
  }

  // Where the segment from `front` (in front of the near plane z = 9) to
  // `behind` crosses that plane, moved along its ray from the eye to the
  // plane z = 0: a point in front that the camera sees in the same place.
  static TQ3Point3D seen_at_crossing(TQ3Point3D front, TQ3Point3D behind) {
    const float t = (9 - front.z) / (behind.z - front.z);
    const float x = front.x + t * (behind.x - front.x), y = front.y + t * (behind.y - front.y);
    // The eye at (0, 0, 10): E + 10 (C - E) lies on z = 0.
    return {10 * x, 10 * y, 0};
  }
};

TEST_F(NearPlaneLineTest, ALineThroughTheEyesPlaneDrawsItsPartInFront) {
  ASSERT_TRUE(register_front());
  struct Case {
    const char *what;
    std::vector<TQ3Point3D> points; // a line, or a polyline
    // The same picture drawn with lines wholly in front: each crossing
    // replaced by seen_at_crossing (one crossing of a polyline's behind
    // vertex per side).
    std::vector<std::vector<TQ3Point3D>> in_front;
  };
  const TQ3Point3D a{1, 1, 0}, b{0, 1, 0}, c{1, 1, 0}, d{1, 1, 0}, e{-1, -1, 0}, f{2, 0.5f, 0},
      g{1, -1, 0}, h{2.5f, 1.8f, -1}, p0{-2, 1, 0}, p2{2, -1, 0}, p3{2, 1, -3};
  const TQ3Point3D apex{0, 0, 14};
  const std::vector<Case> cases = {
      // The three: steep from behind the eye, from just behind it,
      // shallow from far behind.
      {"steep, from behind the eye", {{0, 0, 20}, a}, {{a, seen_at_crossing(a, {0, 0, 20})}}},
      {"from just behind the eye", {{0, 0, 12}, b}, {{b, seen_at_crossing(b, {0, 0, 12})}}},
      {"shallow, from far behind", {{-1, -1, 30}, c}, {{c, seen_at_crossing(c, {-1, -1, 30})}}},
      {"from the eye's plane", {{-1, 0, 10}, d}, {{d, seen_at_crossing(d, {-1, 0, 10})}}},
      {"from between the eye and the near plane",
       {{0.2f, 0, 9.5f}, e},
       {{e, seen_at_crossing(e, {0.2f, 0, 9.5f})}}},
      {"across the picture from far behind",
       {{-30, 0, 40}, f},
       {{f, seen_at_crossing(f, {-30, 0, 40})}}},
      {"from in front to behind", {g, {0, 0, 15}}, {{g, seen_at_crossing(g, {0, 0, 15})}}},
      {"towards the edge", {{0, 0, 11}, h}, {{h, seen_at_crossing(h, {0, 0, 11})}}},
      {"a polyline through the eye's plane",
       {p0, apex, p2, p3},
       {{p0, seen_at_crossing(p0, apex)}, {seen_at_crossing(p2, apex), p2, p3}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<TQ3GeometryObject> crossing = {polyline(k.points)};
    std::vector<TQ3GeometryObject> in_front;
    for (const auto &points : k.in_front) in_front.push_back(polyline(points));
    const size_t interactive =
        green_pixels(keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive)), crossing);
    EXPECT_GT(interactive, 4u);
    // Every flag: the A-buffer (anti-aliased) and the scanline renderer,
    // with shadows and transparency or without.
    for (TQ3Uns32 flags = 0; flags < 8; flags++) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      auto drawn = [&](const std::vector<TQ3GeometryObject> &geometry) {
        TQ3RendererObject renderer = new_renderer();
        EXPECT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer, flags), kQ3Success);
        return green_pixels(renderer, geometry);
      };
      const size_t kernel = drawn(crossing), expected = drawn(in_front);
      EXPECT_GT(expected, 4u);
      EXPECT_NEAR(double(kernel), double(expected), 2.0);
      // The interactive renderer draws a line one pixel wide, the kernel
      // one half a pixel to each side of it: on a pixel edge, two.
      EXPECT_GE(kernel + 2, interactive);
      EXPECT_LE(kernel, 3 * interactive + 2);
    }
  }
}

} // namespace
} // namespace fronttest
