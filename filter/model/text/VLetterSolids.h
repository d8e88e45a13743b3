// VLetterSolids: conservative solids of placed letters, to tell whether two
// letters laid along a curve meet. Each outer contour of a character stands
// for the convex hull of its points, drawn through the character's depth: a
// right prism that holds every point of the built contour; where two hulls
// meet, the convex pieces of the contours (ConvexPieces.h), drawn through
// the depth alike, tell whether the letters' shapes do. A placement matrix
// (points as row vectors, VAlignedText::PlacementMatrix) takes the prisms
// into the world.
//
// Two solids meet when their prisms share a point of positive extent: when
// their depth axes are parallel (letters of one plane), by the hulls in that
// plane and the depth ranges along the axis; otherwise by a search for a
// separating direction over the two point sets (GJK). Solids that only touch
// do not meet. Asked with a clearance, they meet when they come closer than
// it, by the search over the one set and the other grown by a ball. The
// general search answers "meet" when it cannot decide, which keeps letters
// apart rather than let them overlap.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/KMatrix4x4.h"
#include "model/fonts/GlyphContours.h"

// The convex hull of a contour's points, counter-clockwise, without repeats;
// fewer than three points for a contour of no area.
void ContourHull(const FlatContour& contour, std::vector<ContourPoint>& hull);

// A convex prism: one hull or convex piece drawn through the depth.
class VLetterSolid {
 public:
  // The hull at depth -halfDepth to halfDepth in its own coordinates, placed
  // by `placement`. Keeps its storage from one placement to the next.
  void Place(const std::vector<ContourPoint>& hull, float halfDepth, const KMatrix4x4& placement);

  bool Meets(const VLetterSolid& other, double clearance = 0.0) const;
  bool Empty() const { return fFront.empty(); }

  struct Point {
    double x, y, z;
  };
  // The world bounds of a solid that is not empty.
  const Point& Lo() const { return fLo; }
  const Point& Hi() const { return fHi; }

 private:
  std::vector<Point> fFront, fBack; // the hull's points at either end of the depth
  Point fLo{}, fHi{};               // the world bounds
  Point fAxis{};                    // the unit direction of the depth
};

// A contour's hull, and the convex pieces of the area it encloses
// (ConvexPieces.h), cut when first asked for: most letters never come near
// enough to another to need them. It keeps its own copy of the points.
class ContourShape {
 public:
  // `serial` tells this shape from every other its maker made.
  explicit ContourShape(const FlatContour& contour, std::uint64_t serial = 0);
  std::uint64_t Serial() const { return fSerial; }
  const std::vector<ContourPoint>& Hull() const { return fHull; }
  const std::vector<std::vector<ContourPoint>>& Pieces();
  // Whether the contour has the points this shape was made of.
  bool SamePoints(const FlatContour& contour) const;

 private:
  std::uint64_t fSerial;
  std::vector<ContourPoint> fPoints;
  std::vector<ContourPoint> fHull;
  std::vector<std::vector<ContourPoint>> fPieces;
  bool fCut = false;
};

// A placed contour's solid: its hull's prism, and within it its pieces',
// placed when first needed. Two meet (come closer than the clearance) when
// their hulls do and two of their pieces do, so the answer follows the
// letters' shapes rather than their hulls. The shape must outlive the solid.
class VContourSolid {
 public:
  void Place(ContourShape& shape, float halfDepth, const KMatrix4x4& placement);
  bool Meets(const VContourSolid& other, double clearance) const;
  // Its hull's prism: two solids whose hulls' bounds lie further apart than
  // the clearance (and a millionth of their extent) do not meet.
  const VLetterSolid& Hull() const { return fHull; }

 private:
  const std::vector<VLetterSolid>& Pieces() const;

  ContourShape* fShape = nullptr;
  float fHalfDepth = 0.0f;
  KMatrix4x4 fPlacement;
  VLetterSolid fHull;
  mutable std::vector<VLetterSolid> fPieces;
  mutable bool fPiecesPlaced = false;
};
