/*
 * Turns an outer contour and its holes into caps and walls and adds them to the display group.
 * Build puts in the centring translation first, then BuildCaps and one BuildSide per contour, with
 * the geometry lying between z 0 and fDepth. Attribute sets for caps and walls live in a SetStore
 * that lasts as long as the method making them. ColumnNormal decides from the point kinds which
 * wall columns are shaded smoothly.
 */
#include "model/text/VSolidChar.h"

#include <cmath>
#include <vector>

#include "framework/DPolygon.h"
#include "framework/DStyleObject.h"
#include "framework/DTransformObject.h"
#include "framework/DTriGrid.h"
#include "framework/FailureCodes.h"

namespace {

// Attribute sets made for one cap or wall; the geometry keeps references of
// its own, so the sets go with the store.
class SetStore {
 public:
  // With the room reserved, NewSet's push_back cannot fail within the expected count and lose the
  // set just made.
  explicit SetStore(std::size_t expected) { fSets.reserve(expected); }
  ~SetStore() {
    for (TQ3AttributeSet set : fSets) Q3Object_Dispose(set);
  }
  // A copy would dispose of the same sets a second time.
  SetStore(const SetStore&) = delete;
  SetStore& operator=(const SetStore&) = delete;

  TQ3AttributeSet NewSet() {
    TQ3AttributeSet set = Q3AttributeSet_New();
    DObject::CheckNil(set);
    fSets.push_back(set);
    return set;
  }
  // A new set holding the texture coordinate (u, v).
  TQ3AttributeSet NewUV(float u, float v) { return AddUV(NewSet(), u, v); }
  static TQ3AttributeSet AddUV(TQ3AttributeSet set, float u, float v) {
    TQ3Param2D uv;
    Q3Param2D_Set(&uv, u, v);
    CheckStatus(Q3AttributeSet_Add(set, kQ3AttributeTypeSurfaceUV, &uv));
    return set;
  }

 private:
  std::vector<TQ3AttributeSet> fSets;
};

// Vertices of a contour without its repeated last point.
std::uint32_t CapVertices(const FlatContour& c) { return c.count > 0 ? c.count - 1 : 0; }

float PlanarDistance(const ContourPoint& a, const ContourPoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The wall normal of column i of n (the last point repeating the first), or
// false where the column keeps the facet normals: a corner between straight
// segments, or a segment of no length.
bool ColumnNormal(const ContourPoint* p, const std::uint8_t* kind, std::uint32_t n, std::uint32_t i,
                  TQ3Vector3D& normal) {
  // The first and last points coincide, so both ends step over the duplicate. With n = 5, columns
  // 0 and 4 both get prev 3 and next 1, hence the same normal and no seam.
  const std::uint32_t prev = i == 0 ? n - 2 : i - 1;
  const std::uint32_t next = i == n - 1 ? 1 : i + 1;
  ContourPoint a, b;
  // Inside a curve the direction is the chord between the neighbours. Where a curve starts or ends
  // it is that of the straight segment alone, so the normal there stays square to the flat wall.
  if (kind[i] != 0 || (kind[next] != 0 && kind[prev] != 0)) {
    a = p[prev];
    b = p[next];
  } else if (kind[next] != 0) {
    a = p[prev];
    b = p[i];
  } else if (kind[prev] != 0) {
    a = p[i];
    b = p[next];
  } else {
    return false;
  }
  const float length = PlanarDistance(a, b);
  // Negated so that a NaN length is refused along with zero.
  if (!(length > 0.0f)) return false;
  // The direction from a to b turned a quarter to the left: from (0, 0) to (3, 4) the length is 5
  // and the normal (-0.8, 0.6, 0).
  normal = {(a.y - b.y) / length, (b.x - a.x) / length, 0.0f};
  return true;
}

} // namespace

VSolidChar::VSolidChar(const OutlineContour& outline, float depthSetting, float yMin, float yMax,
                       float opacity, const VColour16* sideColour)
    : fDepth(depthSetting / 5.0f),
      fYMin(yMin),
      fYMax(yMax),
      fUVScale(yMax - yMin == 0.0f ? 1.0f : 1.0f / (yMax - yMin)),
      fOpacity(opacity),
      fSideColour(sideColour) {
  // A style acts on the group's later members, so it has to go in before the geometry. Showing
  // both faces lets the far side be seen through the near one.
  if (fOpacity < 1.0f) {
    DBackfacingStyle both;
    both.Set(kQ3BackfacingStyleBoth);
    Add(both);
  }
  // Virtual calls made from here reach this class's BuildCaps and VertexHook, not a derived
  // class's. A class that overrides them needs the other constructor, followed by its own call to
  // Build.
  Build(outline);
  fSideColour = nullptr; // the caller's colour is not kept beyond the build
}

VSolidChar::VSolidChar(float depthSetting, float yMin, float yMax, float opacity)
    : fDepth(depthSetting / 5.0f),
      fYMin(yMin),
      fYMax(yMax),
      fUVScale(yMax - yMin > 0.0f ? 1.0f / (yMax - yMin) : 1.0f),
      fOpacity(opacity) {}

void VSolidChar::Build(const OutlineContour& outline) {
  // Must precede the caps and walls to move them. A depth setting of 10 gives fDepth 2, and the
  // solid then spans z -1 to 1.
  DTranslateTransform centre(0.0f, 0.0f, -fDepth / 2.0f);
  Add(centre);
  BuildCaps(outline);
  // Without depth the two caps share one plane and walls would have no area.
  if (fDepth != 0.0f) {
    BuildOutlineSide(outline);
    for (const HoleContour* hole = outline.holes; hole; hole = hole->next) BuildHoleSide(*hole);
  }
}

void VSolidChar::BuildCaps(const OutlineContour& outline) {
  std::vector<const FlatContour*> contours{&outline};
  for (const HoleContour* hole = outline.holes; hole; hole = hole->next) contours.push_back(hole);

  std::vector<std::int32_t> counts;
  counts.reserve(contours.size());
  std::size_t total = 0;
  for (const FlatContour* c : contours) {
    counts.push_back(static_cast<std::int32_t>(CapVertices(*c)));
    total += CapVertices(*c);
  }

  SetStore sets(total);
  // Sized in full at once: the contour pointers collected below point into these arrays, and
  // growing them would leave those pointers dangling.
  std::vector<TQ3Vertex3D> front(total), back(total);
  std::vector<TQ3Vertex3D*> frontContours, backContours;
  std::size_t at = 0;
  for (const FlatContour* c : contours) {
    const std::uint32_t m = CapVertices(*c);
    for (std::uint32_t i = 0; i < m; ++i) {
      const ContourPoint& p = c->points[i];
      front[at + i] = {{p.x, p.y, 0.0f}, sets.NewUV(fUVScale * p.x, fUVScale * (p.y - fYMin))};
    }
    // Reversed, so the back cap faces the other way; the sets are shared.
    for (std::uint32_t i = 0; i < m; ++i) {
      // With m = 4, back vertices 0 to 3 take front vertices 3 to 0 of the same contour.
      const TQ3Vertex3D& v = front[at + m - 1 - i];
      back[at + i] = {{v.point.x, v.point.y, fDepth}, v.attributeSet};
    }
    frontContours.push_back(front.data() + at);
    backContours.push_back(back.data() + at);
    at += m;
  }

  const auto n = static_cast<std::int32_t>(contours.size());
  DGenPolygon frontCap(n, counts.data(), frontContours.data(), fOpacity);
  DGenPolygon backCap(n, counts.data(), backContours.data(), fOpacity);
  Add(frontCap);
  Add(backCap);
}

bool VSolidChar::VertexHook(TQ3AttributeSet, float) { return false; }

void VSolidChar::BuildOutlineSide(const OutlineContour& outline) {
  BuildSide(outline.points, outline.count, true, outline.kinds);
}

void VSolidChar::BuildHoleSide(const HoleContour& hole) {
  BuildSide(hole.points, hole.count, true, hole.kinds);
}

void VSolidChar::BuildSide(const ContourPoint* p, std::uint32_t n, bool withAttributes,
                           const std::uint8_t* kind) {
  if (n < 2) return; // no wall to stand on fewer than two points
  SetStore sets(withAttributes ? 2 * std::size_t{n} : 0);
  // Two rows of n columns in one array, the row at z fDepth first and the row at z 0 after it, as
  // the grid of n by 2 below is read.
  std::vector<TQ3Vertex3D> grid(2 * std::size_t{n});
  TQ3Vertex3D* upper = grid.data();
  TQ3Vertex3D* lower = grid.data() + n;
  float s = 0.0f;
  for (std::uint32_t i = 0; i < n; ++i) {
    upper[i] = {{p[i].x, p[i].y, fDepth}, nullptr};
    lower[i] = {{p[i].x, p[i].y, 0.0f}, nullptr};
    // The length walked so far. The last column lies on the first point but keeps the full
    // perimeter, so the texture does not run backwards over the closing segment: a unit square
    // gives 0, 1, 2, 3, 4.
    if (i > 0) s += PlanarDistance(p[i - 1], p[i]);
    if (!withAttributes) continue;
    upper[i].attributeSet = sets.NewSet();
    VertexHook(upper[i].attributeSet, p[i].y);
    SetStore::AddUV(upper[i].attributeSet, fUVScale * fDepth / 2.0f, fUVScale * s);
    lower[i].attributeSet = sets.NewUV(0.0f, fUVScale * s);
    TQ3Vector3D normal;
    if (ColumnNormal(p, kind, n, i, normal)) {
      CheckStatus(Q3AttributeSet_Add(upper[i].attributeSet, kQ3AttributeTypeNormal, &normal));
      CheckStatus(Q3AttributeSet_Add(lower[i].attributeSet, kQ3AttributeTypeNormal, &normal));
    }
  }

  DTriGrid wall(static_cast<std::int32_t>(n), 2, grid.data(), fOpacity);
  if (fSideColour == nullptr) {
    Add(wall);
    return;
  }
  DAttributeDisplayGroup coloured;
  // A full channel of 65535 becomes 1.0. The caps are added outside this group.
  coloured.SetDiffuseColor(fSideColour->red / 65535.0f, fSideColour->green / 65535.0f,
                           fSideColour->blue / 65535.0f);
  coloured.Add(wall);
  Add(coloured);
}
