// Solid characters read back from the 3D system: the order of the group,
// texture coordinates of caps and walls, wall normals, transparency and the
// side colour.
#include <cmath>

#include "filter/framework/Q3FrameworkTest.h"
#include "filter/model/paths/path_test_support.h"
#include "filter/model/text/text_test_support.h"
#include "model/text/VSolidChar.h"

namespace {

using texttest::Members;
using texttest::Outlines;

class SolidChar : public Q3FrameworkTest {
 protected:
  // GoogleTest builds a new fixture for every test, so contours added in one test are not there in
  // the next.
  Outlines outlines;
};

// The value starts as NaN, which equals nothing, so if the attribute is missing the caller's
// comparisons fail too instead of passing on a leftover zero. EXPECT is used because ASSERT cannot
// leave a function that returns a value.
TQ3Param2D UV(TQ3AttributeSet set) {
  TQ3Param2D uv{NAN, NAN};
  EXPECT_EQ(Q3AttributeSet_Get(set, kQ3AttributeTypeSurfaceUV, &uv), kQ3Success);
  return uv;
}

// Asks for presence alone, without recording a failure. Tests call this where a normal may rightly
// be absent, since Normal() fails the test when there is none.
bool HasNormal(TQ3AttributeSet set) {
  return Q3AttributeSet_Contains(set, kQ3AttributeTypeNormal) == kQ3True;
}

TQ3Vector3D Normal(TQ3AttributeSet set) {
  TQ3Vector3D n{NAN, NAN, NAN};
  EXPECT_EQ(Q3AttributeSet_Get(set, kQ3AttributeTypeNormal, &n), kQ3Success);
  return n;
}

// The trigrid's data (released by the caller with Q3TriGrid_EmptyData).
TQ3TriGridData Grid(TQ3Object grid) {
  TQ3TriGridData data{};
  EXPECT_EQ(Q3TriGrid_GetData(grid, &data), kQ3Success);
  return data;
}

TEST_F(SolidChar, ASquareWithAHoleBuildsCapsAndWallsInOrder) {
  OutlineContour* square = outlines.Outline(texttest::Square());
  outlines.AddHole(square, texttest::HoleSquare(0.25f, 0.25f, 0.5f));
  VSolidChar solid(*square, 10.0f, -0.5f, 1.5f, 1.0f, nullptr);
  EXPECT_FLOAT_EQ(solid.GetDepth(), 2.0f);
  // The scale is one over the height range: 1 / (1.5 - (-0.5)) = 0.5.
  EXPECT_FLOAT_EQ(solid.GetUVScale(), 0.5f);

  Members m(solid.GetQ3Object());
  // The rest of the test indexes by this order: 0 the shift, 1 the front cap, 2 the back cap, 3
  // the square's wall, 4 the hole's wall.
  ASSERT_EQ(m.Types(),
            (std::vector<TQ3ObjectType>{kQ3TransformTypeTranslate, kQ3GeometryTypeGeneralPolygon,
                                        kQ3GeometryTypeGeneralPolygon, kQ3GeometryTypeTriGrid,
                                        kQ3GeometryTypeTriGrid}));
  TQ3Vector3D shift;
  ASSERT_EQ(Q3TranslateTransform_Get(m[0], &shift), kQ3Success);
  // Half the depth of 2: the geometry runs from z = 0 to z = 2, and the shift centres it on z = 0.
  EXPECT_XYZ(shift, 0.0f, 0.0f, -1.0f, 0.0f);

  // Front cap at z = 0: u = x / 2, v = (y + 0.5) / 2.
  TQ3GeneralPolygonData front{}, back{};
  ASSERT_EQ(Q3GeneralPolygon_GetData(m[1], &front), kQ3Success);
  ASSERT_EQ(Q3GeneralPolygon_GetData(m[2], &back), kQ3Success);
  // Each cap is one polygon with two contours, the square first and its hole second.
  ASSERT_EQ(front.numContours, 2u);
  ASSERT_EQ(back.numContours, 2u);
  for (TQ3Uns32 c = 0; c < 2; ++c) {
    const TQ3GeneralPolygonContourData& f = front.contours[c];
    const TQ3GeneralPolygonContourData& b = back.contours[c];
    ASSERT_EQ(f.numVertices, 4u);
    ASSERT_EQ(b.numVertices, 4u);
    for (TQ3Uns32 i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << "contour " << c << " vertex " << i);
      const TQ3Vertex3D& v = f.vertices[i];
      EXPECT_EQ(v.point.z, 0.0f);
      const TQ3Param2D uv = UV(v.attributeSet);
      EXPECT_FLOAT_EQ(uv.u, 0.5f * v.point.x);
      EXPECT_FLOAT_EQ(uv.v, 0.5f * (v.point.y + 0.5f));
      // The back cap: reversed, at the depth, with the same coordinates.
      const TQ3Vertex3D& w = b.vertices[3 - i];
      EXPECT_XYZ(w.point, v.point.x, v.point.y, 2.0f, 0.0f);
      const TQ3Param2D backUV = UV(w.attributeSet);
      EXPECT_EQ(backUV.u, uv.u);
      EXPECT_EQ(backUV.v, uv.v);
    }
  }
  // The square's own corners have x = 0 or 1, so 0.25 shows that contour 1 is the hole.
  EXPECT_EQ(front.contours[1].vertices[0].point.x, 0.25f);
  // GetData filled these structures with copies that EmptyData frees, so front and back must not
  // be read after this.
  Q3GeneralPolygon_EmptyData(&front);
  Q3GeneralPolygon_EmptyData(&back);

  // Walls: 2 rows of 5 columns, the upper at the depth; straight walls carry
  // no normals; the first and last column share u, v runs the whole length.
  for (std::size_t k : {3u, 4u}) {
    TQ3TriGridData wall = Grid(m[k]);
    ASSERT_EQ(wall.numRows, 2u);
    // Four corners and the first one again. The repeated column closes the wall and lets one place
    // carry two values of v, 0 at the start and the full length at the end.
    ASSERT_EQ(wall.numColumns, 5u);
    // Four sides of 1 make 4 and four sides of 0.5 make 2, so v ends at 0.5 * 4 = 2 on the
    // square's wall and at 1 on the hole's.
    const float perimeter = k == 3 ? 4.0f : 2.0f;
    for (TQ3Uns32 i = 0; i < 5; ++i) {
      // Vertices are stored row by row: i is a column of the upper row, 5 + i the same column of
      // the lower one, and 9 the lower row's last.
      EXPECT_EQ(wall.vertices[i].point.z, 2.0f);
      EXPECT_EQ(wall.vertices[5 + i].point.z, 0.0f);
      EXPECT_FALSE(HasNormal(wall.vertices[i].attributeSet));
      EXPECT_FALSE(HasNormal(wall.vertices[5 + i].attributeSet));
      EXPECT_FLOAT_EQ(UV(wall.vertices[i].attributeSet).u, 0.5f * 2.0f / 2.0f);
      EXPECT_FLOAT_EQ(UV(wall.vertices[5 + i].attributeSet).u, 0.0f);
    }
    EXPECT_FLOAT_EQ(UV(wall.vertices[0].attributeSet).v, 0.0f);
    EXPECT_FLOAT_EQ(UV(wall.vertices[4].attributeSet).v, 0.5f * perimeter);
    EXPECT_FLOAT_EQ(UV(wall.vertices[9].attributeSet).v, 0.5f * perimeter);
    Q3TriGrid_EmptyData(&wall);
  }
}

TEST_F(SolidChar, DepthZeroGivesTwoCapsAndNoWalls) {
  // Both bounds are 0, so the height range has no reciprocal and the scale falls back to 1.
  VSolidChar solid(*outlines.Outline(texttest::Square()), 0.0f, 0.0f, 0.0f, 1.0f, nullptr);
  EXPECT_FLOAT_EQ(solid.GetUVScale(), 1.0f); // yMax = yMin
  Members m(solid.GetQ3Object());
  EXPECT_EQ(m.Types(),
            (std::vector<TQ3ObjectType>{kQ3TransformTypeTranslate, kQ3GeometryTypeGeneralPolygon,
                                        kQ3GeometryTypeGeneralPolygon}));
}

TEST_F(SolidChar, OnlyOpacityBelowOneMakesTheCharacterTransparent) {
  for (float opacity : {1.0f, 0.99f}) {
    SCOPED_TRACE(opacity);
    const bool transparent = opacity < 1.0f;
    VSolidChar solid(*outlines.Outline(texttest::Square()), 10.0f, 0.0f, 1.0f, opacity, nullptr);
    Members m(solid.GetQ3Object());
    // An opaque square has a shift, two caps and one wall. Transparency puts a backfacing style in
    // front of them, which moves every later index up by one.
    ASSERT_EQ(m.size(), transparent ? 5u : 4u);
    if (transparent) {
      ASSERT_EQ(Q3Object_GetLeafType(m[0]), kQ3StyleTypeBackfacing);
      TQ3BackfacingStyle style;
      ASSERT_EQ(Q3BackfacingStyle_Get(m[0], &style), kQ3Success);
      EXPECT_EQ(style, kQ3BackfacingStyleBoth);
    }
    const std::size_t cap = transparent ? 2 : 1;
    // These are the front cap and the wall: members 1 and 3 when opaque, 2 and 4 when transparent.
    for (std::size_t k : {cap, cap + 2}) {
      TQ3AttributeSet own = nullptr;
      // A geometry without attributes leaves the pointer null, which counts below as having no
      // transparency. A set that is returned is a new reference, disposed of at the end of the
      // loop.
      Q3Geometry_GetAttributeSet(m[k], &own);
      TQ3ColorRGB colour{};
      const bool has =
          own && Q3AttributeSet_Get(own, kQ3AttributeTypeTransparencyColor, &colour) == kQ3Success;
      EXPECT_EQ(has, transparent);
      if (has) {
        EXPECT_FLOAT_EQ(colour.g, 0.99f);
      }
      if (own) Q3Object_Dispose(own);
    }
  }
}

TEST_F(SolidChar, CurvedWallsCarryUnitNormalsOutOfTheMaterial) {
  OutlineContour* disc = outlines.Outline(texttest::Circle(0, 0, 2.0f, 32), true);
  outlines.AddHole(disc, texttest::Circle(0.5f, 0, 0.5f, 16, true), true);
  VSolidChar solid(*disc, 5.0f, -2.0f, 2.0f, 1.0f, nullptr);
  Members m(solid.GetQ3Object());
  ASSERT_EQ(m.size(), 5u);
  for (std::size_t k : {3u, 4u}) {
    const float cx = k == 3 ? 0.0f : 0.5f;
    const float out = k == 3 ? 1.0f : -1.0f; // a hole's normals point into it
    TQ3TriGridData wall = Grid(m[k]);
    for (TQ3Uns32 i = 0; i < wall.numColumns; ++i) {
      SCOPED_TRACE(i);
      const TQ3Vertex3D& v = wall.vertices[i];
      ASSERT_TRUE(HasNormal(v.attributeSet));
      const TQ3Vector3D n = Normal(v.attributeSet);
      const TQ3Vector3D lower = Normal(wall.vertices[wall.numColumns + i].attributeSet);
      // The wall runs straight along z, so both rows must hold exactly the same normal.
      EXPECT_XYZ(lower, n.x, n.y, n.z, 0.0f);
      EXPECT_NEAR(std::hypot(n.x, n.y), 1.0f, 1e-5f);
      EXPECT_EQ(n.z, 0.0f);
      const float r = std::hypot(v.point.x - cx, v.point.y);
      // The dot product of the normal with the unit direction from the circle's centre, which is 1
      // when they agree. On the hole, the point (1, 0) lies 0.5 right of the centre and its normal
      // is (-1, 0), so -1 * (-1 * 0.5) / 0.5 = 1.
      EXPECT_NEAR(out * (n.x * (v.point.x - cx) + n.y * v.point.y) / r, 1.0f, 1e-4f);
    }
    Q3TriGrid_EmptyData(&wall);
  }
}

TEST_F(SolidChar, CornersBetweenStraightAndCurvedRunsUseTheStraightSegment) {
  // (0,0) corner, (0,1) corner, then a curved run (1,1) (1,0) back to (0,0).
  OutlineContour* c = outlines.Outline(texttest::Square());
  // Only points 2 and 3 become curve points, so the contour holds both changes, from straight to
  // curved and back.
  c->kinds[2] = kPointInserted;
  c->kinds[3] = kPointInserted;
  VSolidChar solid(*c, 5.0f, 0.0f, 1.0f, 1.0f, nullptr);
  Members m(solid.GetQ3Object());
  TQ3TriGridData wall = Grid(m[3]);
  // Column 1 (0,1): the next point is curved: the segment arriving, (0,0)
  // to (0,1), turned left: (-1, 0).
  TQ3Vector3D n = Normal(wall.vertices[1].attributeSet);
  // The contour runs clockwise, so a left turn, (x, y) to (-y, x), points out of the material: (0,
  // 1) becomes (-1, 0).
  EXPECT_XYZ(n, -1.0f, 0.0f, 0.0f, 1e-6f);
  // Column 0 (0,0): the previous point (1,0) is curved: the segment leaving.
  n = Normal(wall.vertices[0].attributeSet);
  EXPECT_XYZ(n, -1.0f, 0.0f, 0.0f, 1e-6f);
  // Column 2 (1,1), inside the curve: from (0,1) to (1,0).
  n = Normal(wall.vertices[2].attributeSet);
  // The step (1, -1) turned left is (1, 1), and dividing by its length gives the square root of
  // 0.5 in x and y.
  EXPECT_XYZ(n, std::sqrt(0.5f), std::sqrt(0.5f), 0.0f, 1e-6f);
  Q3TriGrid_EmptyData(&wall);
}

TEST_F(SolidChar, RepeatedPointsGiveNoNaNNormals) {
  // A curved contour whose neighbours of one point coincide.
  texttest::Points p = texttest::Circle(0, 0, 1.0f, 12);
  // Points 3, 4 and 5 are now the same. Only point 4 has two equal neighbours, which give no
  // direction to turn into a normal; points 3 and 5 each still have one distinct neighbour.
  p.insert(p.begin() + 4, {p[3], p[3]});
  VSolidChar solid(*outlines.Outline(p, true), 5.0f, -1.0f, 1.0f, 1.0f, nullptr);
  Members m(solid.GetQ3Object());
  TQ3TriGridData wall = Grid(m[3]);
  int without = 0;
  // Covers both rows, so the column without a normal is counted twice.
  for (TQ3Uns32 i = 0; i < 2 * wall.numColumns; ++i) {
    if (!HasNormal(wall.vertices[i].attributeSet)) {
      ++without;
      continue;
    }
    const TQ3Vector3D n = Normal(wall.vertices[i].attributeSet);
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y)) << i;
  }
  EXPECT_EQ(without, 2); // the one column between its coinciding neighbours
  Q3TriGrid_EmptyData(&wall);
}

TEST_F(SolidChar, ASideColourWrapsEachWallInAColouredGroup) {
  const VColour16 sides{0, 0, 34952};
  VSolidChar solid(*outlines.Outline(texttest::Square()), 10.0f, 0.0f, 1.0f, 1.0f, &sides);
  Members m(solid.GetQ3Object());
  // The group takes the wall's place after the shift and the two caps, so the count is the same as
  // without a side colour.
  ASSERT_EQ(m.size(), 4u);
  ASSERT_EQ(Q3Object_IsType(m[3], kQ3ShapeTypeGroup), kQ3True);
  Members walls(m[3]);
  // The colour has to come before the trigrid, because attributes in a group apply to the members
  // drawn after them.
  ASSERT_EQ(walls.Types(),
            (std::vector<TQ3ObjectType>{kQ3SetTypeAttribute, kQ3GeometryTypeTriGrid}));
  TQ3ColorRGB colour{};
  ASSERT_EQ(Q3AttributeSet_Get(walls[0], kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
  // The 16-bit channels are scaled from 0..65535 to 0..1, so 34952 reads back as about 0.533.
  EXPECT_XYZ(TQ3Vector3D({colour.r, colour.g, colour.b}), 0.0f, 0.0f, 34952.0f / 65535.0f, 1e-7f);
}

} // namespace
