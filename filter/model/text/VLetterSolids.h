// VLetterSolids: conservative solids of placed letters, to tell whether two
// letters laid along a curve meet. Each outer contour of a character stands
// for the convex hull of its points, drawn through the character's depth: a
// right prism that holds every point of the built contour. A placement
// matrix (points as row vectors, VAlignedText::PlacementMatrix) takes the
// hull into the world.
//
// Two solids meet when their prisms share a point of positive extent: when
// their depth axes are parallel (letters of one plane), by the hulls in that
// plane and the depth ranges along the axis; otherwise by a search for a
// separating direction over the two point sets (GJK). Solids that only touch
// do not meet. The general search answers "meet" when it cannot decide,
// which keeps letters apart rather than let them overlap.
#pragma once

#include <vector>

#include "framework/KMatrix4x4.h"
#include "model/fonts/GlyphContours.h"

// The convex hull of a contour's points, counter-clockwise, without repeats;
// fewer than three points for a contour of no area.
void ContourHull(const FlatContour& contour, std::vector<ContourPoint>& hull);

class VLetterSolid {
 public:
  // The hull at depth -halfDepth to halfDepth in its own coordinates, placed
  // by `placement`. Keeps its storage from one placement to the next.
  void Place(const std::vector<ContourPoint>& hull, float halfDepth, const KMatrix4x4& placement);

  bool Meets(const VLetterSolid& other) const;
  bool Empty() const { return fFront.empty(); }

  struct Point {
    double x, y, z;
  };

 private:
  std::vector<Point> fFront, fBack; // the hull's points at either end of the depth
  Point fLo{}, fHi{};               // the world bounds
  Point fAxis{};                    // the unit direction of the depth
};
