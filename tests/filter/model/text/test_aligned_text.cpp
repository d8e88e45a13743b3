// The text laid out along a path: the group's contents after a build, where
// the characters land (world positions from the recording renderer), the
// closed path's wrap, the skipped characters and the all-or-nothing build.
#include <cmath>
#include <memory>
#include <string>

#include "filter/model/paths/path_test_support.h"
#include "filter/model/text/aligned_text_fixture.h"
#include "filter/model/text/text_test_support.h"
#include "framework/FailureCodes.h"
#include "model/paths/AnalyticPaths.h"
#include "model/text/VAlignedText.h"

namespace {

using texttest::AlignedText;
using texttest::Members;

TEST_F(AlignedText, NoGlyphsLeaveTheAttributeSetAndTheBackfacingStyle) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  VCurveData placement(&line);
  VAlignedText text;
  text.SetDiffuseColor(0.0f, 0.4f, 1.0f);
  text.Build(nullptr, placement, false, 1.0f, nullptr);
  Members m(text.GetQ3Object());
  ASSERT_EQ(m.Types(), (std::vector<TQ3ObjectType>{kQ3SetTypeAttribute, kQ3StyleTypeBackfacing}));
  TQ3BackfacingStyle style;
  ASSERT_EQ(Q3BackfacingStyle_Get(m[1], &style), kQ3Success);
  EXPECT_EQ(style, kQ3BackfacingStyleRemove);
  TQ3ColorRGB colour{};
  ASSERT_EQ(Q3AttributeSet_Get(m[0], kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
  EXPECT_FLOAT_EQ(colour.g, 0.4f);
}

TEST_F(AlignedText, TheWidthRunsFromTheFirstLeftEdgeToTheLastRightEdge) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  VCurveData placement(&line);
  placement.spacing = 0.5f;
  GlyphOutline* text = outlines.SquareText(3, 1.5f);
  text->minX = -0.25f;
  // 0.5 + (3 + 0.5) x 2 + 2 x 1
  EXPECT_FLOAT_EQ(VAlignedText::TextWidth(text, placement), 9.5f);
  EXPECT_FLOAT_EQ(VAlignedText::TextWidth(nullptr, placement), 0.0f);
}

TEST_F(AlignedText, OnAnOpenPathPositionRunsFromStartToEnd) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  VCurveData placement(&line);
  GlyphOutline* glyphs = outlines.SquareText(3, 1.5f); // 8 wide at scale 2
  VAlignedText text;
  for (bool hollow : {false, true}) {
    SCOPED_TRACE(hollow);
    placement.position = 0.0f;
    text.Build(glyphs, placement, hollow, 1.0f, nullptr);
    EXPECT_EQ(text.CountObjects(), 5u);
    auto [lo, hi] = XRange(text);
    EXPECT_NEAR(lo, -24.0f, 1e-5f);
    EXPECT_NEAR(hi, -16.0f, 1e-5f);

    placement.position = 100.0f;
    text.Build(glyphs, placement, hollow, 1.0f, nullptr);
    std::tie(lo, hi) = XRange(text);
    EXPECT_NEAR(lo, 16.0f, 1e-5f);
    EXPECT_NEAR(hi, 24.0f, 1e-5f);
  }
}

TEST_F(AlignedText, CharactersWhoseCentreLiesBeyondAnOpenPathAreMissing) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  VCurveData placement(&line);
  placement.position = 100.0f;
  // 20 characters 3 apart: centres at 1, 4, ..., 46 lie on the path of 48.
  GlyphOutline* glyphs = outlines.SquareText(20, 1.5f);
  VAlignedText text;
  text.Build(glyphs, placement, false, 1.0f, nullptr);
  EXPECT_EQ(text.CountObjects(), 2u + 16u);
  EXPECT_NEAR(XRange(text).first, -24.0f, 1e-5f);

  // A space between two letters builds nothing and still advances.
  GlyphOutline* a = outlines.Glyph(outlines.Outline(texttest::Square()), 1.5f);
  GlyphOutline* space = outlines.Glyph(nullptr, 1.5f, a);
  outlines.Glyph(outlines.Outline(texttest::Square()), 1.5f, space);
  placement.position = 0.0f;
  text.Build(a, placement, false, 1.0f, nullptr);
  EXPECT_EQ(text.CountObjects(), 2u + 2u);
  EXPECT_NEAR(XRange(text).second, -24.0f + 6.0f + 2.0f, 1e-5f);
}

TEST_F(AlignedText, OnAClosedPathTheMiddleSitsAtThePositionAndTheTextWraps) {
  VCurveEllipse ellipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  VCurveData placement(&ellipse);
  VAlignedText text;
  // One character: its centre at half the length, the bottom of the ellipse.
  text.Build(outlines.SquareText(1, 1.5f), placement, false, 1.0f, nullptr);
  {
    Members m(text.GetQ3Object());
    ASSERT_EQ(m.size(), 3u);
    Members placed(m[2]);
    TQ3Vector3D at;
    ASSERT_EQ(Q3TranslateTransform_Get(placed[0], &at), kQ3Success);
    EXPECT_XYZ(at, 0.0f, -4.0f, 0.0f, 1e-3f);
  }
  // Three at 100 %: centres at L - 3, L and L + 3; the last two wrap.
  placement.position = 100.0f;
  text.Build(outlines.SquareText(3, 1.5f), placement, false, 1.0f, nullptr);
  Members m(text.GetQ3Object());
  ASSERT_EQ(m.size(), 5u);
  KVector3D p, t, n, b;
  const float at[] = {ellipse.Length() - 3.0f, 0.0f, 3.0f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ellipse.FrameAtLength(at[i], p, t, n, b));
    Members placed(m[2 + i]);
    TQ3Vector3D shift;
    ASSERT_EQ(Q3TranslateTransform_Get(placed[0], &shift), kQ3Success);
    EXPECT_XYZ(shift, p.x, p.y, p.z, 1e-3f);
  }
}

TEST_F(AlignedText, CharactersRunAlongTheTangentAndUpTheSecondAxis) {
  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  VCurveData placement(&wave);
  placement.position = 30.0f;
  placement.slant = 0.5f;
  placement.offsetX = 1.0f;
  placement.offsetY = 2.0f;
  GlyphOutline* glyph = outlines.SquareText(1, 1.5f);
  VAlignedText text;
  text.Build(glyph, placement, false, 1.0f, nullptr);

  const float xs = 2.0f, ys = 2.0f, c = 1.0f, half = 0.2f;
  const float s = (wave.Length() - 2.0f) * 0.3f;
  KVector3D P, T, N, B;
  ASSERT_TRUE(wave.FrameAtLength(s + c, P, T, N, B));
  auto expected = [&](float x, float y, float z) {
    const float along = xs * x + 0.5f * ys * y + 1.0f - c, up = ys * y + 2.0f, out = z - half;
    return TQ3Point3D{P.x + along * T.x + up * N.x + out * B.x,
                      P.y + along * T.y + up * N.y + out * B.y,
                      P.z + along * T.z + up * N.z + out * B.z};
  };
  Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer_);
  const auto pieces = WorldPoints(text);
  ASSERT_FALSE(pieces.empty());
  std::size_t k = 0;
  for (const Q3RecordedCall* call : log->geometry()) {
    for (std::size_t i = 0; i < call->points.size(); ++i) {
      const TQ3Point3D& local = call->points[i];
      const TQ3Point3D want = expected(local.x, local.y, local.z);
      EXPECT_XYZ(pieces[k][i], want.x, want.y, want.z, 1e-4f);
    }
    ++k;
  }

  // The matrix form agrees in the character's plane (its z scale differs).
  const KMatrix4x4 m = VAlignedText::PlacementMatrix(c, P, T, N, B, 0.0f, placement);
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.3f, 0.8f}}) {
    const tuple_3d q = tuple_3d(x, y, 0.0f, 1.0f) * m;
    const TQ3Point3D want = expected(x, y, half);
    EXPECT_XYZ(q, want.x, want.y, want.z, 1e-4f);
  }
}

// Placement worked out by hand, in double: a vector turned about a unit
// axis by the right-hand rule (Rodrigues' formula).
struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Of(const KVector3D& v) { return {v.x, v.y, v.z}; }
V3 Turn(V3 v, V3 axis, double degrees) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  return c * v + s * Cross(axis, v) + (Dot(axis, v) * (1.0 - c)) * axis;
}

struct PlacementCase {
  const char* name;
  std::int32_t plane;
  bool fixed;
  float r1, r2, r3, slant, offsetX, offsetY;
};

// Where a point of the character (x, y, z in the character's own group)
// lands: scaled (z by zScale), slanted, offset, set into the frame by the
// plane (or turned a quarter for a fixed orientation), moved back by
// c x tangent, turned by the three rotations (the third first), and put
// on the path point. The matrix form moves back by c x tangent after the
// rotations instead (backFirst false).
V3 Placed(V3 x, const PlacementCase& k, double xs, double ys, double zScale, double c, V3 P, V3 T,
          V3 N, V3 B, bool backFirst) {
  V3 q{xs * x.x + k.slant * ys * x.y + k.offsetX, ys * x.y + k.offsetY, zScale * x.z};
  const V3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  if (k.fixed) {
    if (k.plane == kPlaneAlongZ) q = Turn(q, Y, 90.0);
    if (k.plane == kPlaneAlongY) q = Turn(q, X, -90.0);
    if (k.plane == kPlaneAlongX) q = Turn(q, Z, 90.0);
  } else if (k.plane == kPlaneAlongX) {
    q = q.x * T + q.y * N + q.z * B;
  } else if (k.plane == kPlaneAlongY) {
    q = q.x * B + q.y * T + q.z * N;
  } else if (k.plane == kPlaneAlongZ) {
    q = q.x * N + q.y * B + q.z * T;
  }
  const V3 back = -c * T;
  if (backFirst) q = q + back;
  q = k.fixed ? Turn(Turn(Turn(q, Z, k.r3), Y, k.r2), X, k.r1)
              : Turn(Turn(Turn(q, B, k.r3), N, k.r2), T, k.r1);
  if (!backFirst) q = q + back;
  return q + P;
}

TEST_F(AlignedText, RotationsPlanesFixedOrientationSlantAndOffsetsPlaceEveryPoint) {
  const PlacementCase cases[] = {
      {"along x, turned", kPlaneAlongX, false, 30.0f, -45.0f, 60.0f, 0.25f, 0.5f, -1.0f},
      {"along x", kPlaneAlongX, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"along x, the second turn alone", kPlaneAlongX, false, 0.0f, 35.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"along x, first and third", kPlaneAlongX, false, -50.0f, 0.0f, 75.0f, 0.0f, 0.0f, 0.0f},
      {"along y", kPlaneAlongY, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"along y, turned", kPlaneAlongY, false, 10.0f, 20.0f, 30.0f, -0.5f, 1.0f, 2.0f},
      {"along z, turned", kPlaneAlongZ, false, -70.0f, 15.0f, 120.0f, 0.3f, -1.0f, 0.5f},
      {"plane 7: the frame left out", 7, false, 25.0f, 35.0f, 45.0f, 0.0f, 0.5f, 0.5f},
      {"fixed, along x", kPlaneAlongX, true, 30.0f, -45.0f, 60.0f, 0.25f, 0.5f, -1.0f},
      {"fixed, along y", kPlaneAlongY, true, 0.0f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"fixed, along z", kPlaneAlongZ, true, -20.0f, 40.0f, -60.0f, -0.2f, 2.0f, 1.0f},
  };
  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  const float xs = 2.0f, ys = 2.0f, c = 1.0f, half = 0.2f;
  for (const PlacementCase& k : cases) {
    SCOPED_TRACE(k.name);
    VCurveData placement(&wave);
    placement.position = 30.0f;
    placement.orientationPlane = k.plane;
    placement.fixedOrientation = k.fixed;
    placement.rotation1 = k.r1;
    placement.rotation2 = k.r2;
    placement.rotation3 = k.r3;
    placement.slant = k.slant;
    placement.offsetX = k.offsetX;
    placement.offsetY = k.offsetY;
    VAlignedText text;
    text.Build(outlines.SquareText(1, 1.5f), placement, false, 1.0f, nullptr);

    const float s = (wave.Length() - 2.0f) * 0.3f;
    KVector3D P, T, N, B;
    ASSERT_TRUE(wave.FrameAtLength(s + c, P, T, N, B));
    Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer_);
    const auto pieces = WorldPoints(text);
    ASSERT_FALSE(pieces.empty());
    std::size_t piece = 0;
    for (const Q3RecordedCall* call : log->geometry()) {
      for (std::size_t i = 0; i < call->points.size(); ++i) {
        const TQ3Point3D& local = call->points[i];
        const V3 want = Placed({local.x, local.y, local.z - half}, k, xs, ys, 1.0, c, Of(P), Of(T),
                               Of(N), Of(B), true);
        EXPECT_XYZ(pieces[piece][i], want.x, want.y, want.z, 1e-4f);
      }
      ++piece;
    }

    // The matrix form: c x tangent taken off after the rotations, z scaled
    // by the mean of the two scales.
    const KMatrix4x4 m = VAlignedText::PlacementMatrix(c, P, T, N, B, 0.0f, placement);
    for (const V3 x : {V3{0, 0, 0}, V3{1, 0, 0}, V3{0.3, 0.8, 0}, V3{0.5, 0.5, 0.4}}) {
      const tuple_3d q = tuple_3d(static_cast<float>(x.x), static_cast<float>(x.y),
                                  static_cast<float>(x.z), 1.0f) *
                         m;
      const V3 want = Placed(x, k, xs, ys, (xs + ys) / 2.0, c, Of(P), Of(T), Of(N), Of(B), false);
      EXPECT_XYZ(q, want.x, want.y, want.z, 1e-4f);
    }

    // Each row of the orientation alone, as a further line takes its
    // letters' up direction: the character's axis set into the frame and
    // turned, and the very numbers of the whole orientation matrix.
    if (!k.fixed) {
      KMatrix4x4 whole;
      VAlignedText::AlongPathMatrix(whole, T, N, B, placement);
      PlacementCase bare = k;
      bare.slant = bare.offsetX = bare.offsetY = 0.0f;
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const KVector3D got = VAlignedText::AlongPathRow(row, T, N, B, placement);
        const V3 axis{double(row == 0), double(row == 1), double(row == 2)};
        const V3 want =
            Placed(axis, bare, 1.0, 1.0, 1.0, 0.0, V3{0, 0, 0}, Of(T), Of(N), Of(B), false);
        EXPECT_XYZ(got, want.x, want.y, want.z, 1e-5f);
        EXPECT_EQ(got.x, whole.m[row][0]);
        EXPECT_EQ(got.y, whole.m[row][1]);
        EXPECT_EQ(got.z, whole.m[row][2]);
      }
    }
  }
}

// A path that throws from the second frame it is asked for.
class FailingPath : public VCurveAxis {
 public:
  FailingPath() : VCurveAxis(-24.0f, 24.0f, 24.0f) {}
  void OwnFrameAtLength(float s, KVector3D& p, KVector3D& t, KVector3D& n, KVector3D& b) override {
    if (++calls == 2) ThrowFailure(kFailQ3Status);
    VCurveAxis::OwnFrameAtLength(s, p, t, n, b);
  }
  int calls = 0;
};

TEST_F(AlignedText, AFailedBuildLeavesOnlyTheAttributeSet) {
  FailingPath path;
  VCurveData placement(&path);
  VAlignedText text;
  EXPECT_EQ(ThrownCode(
                [&] { text.Build(outlines.SquareText(3, 1.5f), placement, false, 1.0f, nullptr); }),
            kFailQ3Status);
  Members m(text.GetQ3Object());
  EXPECT_EQ(m.Types(), (std::vector<TQ3ObjectType>{kQ3SetTypeAttribute}));
}

TEST_F(AlignedText, NoPathOrAnEmptyPathBuildsNoCharacter) {
  VCurveData placement(nullptr);
  VAlignedText text;
  text.Build(outlines.SquareText(2, 1.5f), placement, true, 1.0f, nullptr);
  EXPECT_EQ(text.CountObjects(), 2u);
}

} // namespace
