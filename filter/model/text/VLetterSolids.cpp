/*
 * Tells whether two placed letter contours meet, going from cheap tests to costly ones. A contour
 * is reduced to a convex hull, and placing it puts both ends of the prism, its bounds and its
 * depth axis into the world. A pair of prisms is tested by bounds first, then by a flat polygon
 * test when the axes are parallel and no clearance is asked, otherwise by GJK. Only when two hulls
 * meet are the contours cut into convex pieces, which are placed and tested the same way. Solids
 * must be placed before they are asked.
 */
#include "model/text/VLetterSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/text/ConvexPieces.h"

namespace {

using Point = VLetterSolid::Point;

Point Sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point Neg(const Point& a) { return {-a.x, -a.y, -a.z}; }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// With c equal to a, this is the direction at right angles to a that leans towards b; it is zero
// when a and b are parallel.
Point TripleCross(const Point& a, const Point& b, const Point& c) { return Cross(Cross(a, b), c); }

// Positive when o, a, b turn counter-clockwise, zero when they lie on one line: (0,0), (1,0),
// (1,1) gives 1 x 1 - 0 x 1 = 1.
double Cross2(const ContourPoint& o, const ContourPoint& a, const ContourPoint& b) {
  return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// The point of the set farthest along d.
const Point& Farthest(const std::vector<Point>& front, const std::vector<Point>& back,
                      const Point& d) {
  // The front set must not be empty; on a tie the earlier point stays.
  const Point* best = &front[0];
  double most = Dot(*best, d);
  for (const std::vector<Point>* set : {&front, &back})
    for (const Point& p : *set) {
      const double along = Dot(p, d);
      if (along > most) most = along, best = &p;
    }
  return *best;
}

// The projections of a point set onto an axis.
void Project(const std::vector<Point>& points, const Point& axis, double& lo, double& hi) {
  // Needs at least one point. The results are distances only along a unit axis.
  lo = hi = Dot(points[0], axis);
  for (const Point& p : points) {
    const double d = Dot(p, axis);
    lo = std::min(lo, d), hi = std::max(hi, d);
  }
}

// Whether the two convex polygons (points in order, in one plane
// perpendicular to `axis`) overlap by more than `eps`: no edge of either
// separates them.
bool PolygonsOverlap(const std::vector<Point>& a, const std::vector<Point>& b, const Point& axis,
                     double eps) {
  // Both polygons must offer their edges, since the separating line may run along an edge of just
  // one of them.
  for (const std::vector<Point>* edges : {&a, &b}) {
    const std::size_t n = edges->size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Point along = Sub((*edges)[(i + 1) % n], (*edges)[i]);
      const Point normal = Cross(along, axis);
      const double length = std::sqrt(Dot(normal, normal));
      // A repeated point or a zero axis gives no normal to divide by, so that edge cannot separate
      // anything.
      if (!(length > 0.0)) continue;
      const Point unit{normal.x / length, normal.y / length, normal.z / length};
      double aLo, aHi, bLo, bHi;
      Project(a, unit, aLo, aHi);
      Project(b, unit, bLo, bHi);
      // Ranges that only touch count as apart: 0 to 2 and 2 to 3 are separated because 2 <= 2 +
      // eps.
      if (aHi <= bLo + eps || bHi <= aLo + eps) return false;
    }
  }
  return true;
}

// The simplex steps of GJK (the origin tested against the Minkowski
// difference): a is the newest point. They return true when the tetrahedron
// holds the origin, and otherwise keep the feature nearest the origin and
// the direction to search next.
void TriangleStep(Point& a, Point& b, Point& c, Point& d, int& size, Point& dir) {
  // The kept points must end up in b and c (and d for a triangle), because the caller writes the
  // next support point into a.
  const Point ab = Sub(b, a), ac = Sub(c, a), ao = Neg(a);
  const Point n = Cross(ab, ac);
  size = 2;
  // The cross product lies in the triangle's plane and points away from c, so a positive value
  // puts the origin beyond edge ab.
  if (Dot(Cross(ab, n), ao) > 0.0) {
    c = a;
    dir = TripleCross(ab, ao, ab);
    return;
  }
  if (Dot(Cross(n, ac), ao) > 0.0) {
    b = a;
    dir = TripleCross(ac, ao, ac);
    return;
  }
  size = 3;
  // The kept triangle is wound so that its normal points to the side searched next. The other
  // branch swaps two corners for this, and TetrahedronStep relies on it to get outward face
  // normals.
  if (Dot(n, ao) > 0.0) {
    d = c, c = b, b = a;
    dir = n;
    return;
  }
  d = b, b = a;
  dir = Neg(n);
}

bool TetrahedronStep(Point& a, Point& b, Point& c, Point& d, int& size, Point& dir) {
  // Only the three faces at a are tested: a was found by searching from face bcd towards the
  // origin, so the origin is not behind that face.
  const Point ao = Neg(a);
  const Point abc = Cross(Sub(b, a), Sub(c, a));
  const Point acd = Cross(Sub(c, a), Sub(d, a));
  const Point adb = Cross(Sub(d, a), Sub(b, a));
  size = 3;
  if (Dot(abc, ao) > 0.0) {
    d = c, c = b, b = a;
    dir = abc;
    return false;
  }
  if (Dot(acd, ao) > 0.0) {
    b = a;
    dir = acd;
    return false;
  }
  if (Dot(adb, ao) > 0.0) {
    // The order matters: d is saved into c before b overwrites it, which leaves the face as a, d,
    // b with its winding kept.
    c = d, d = b, b = a;
    dir = adb;
    return false;
  }
  return true;
}

} // namespace

void ContourHull(const FlatContour& contour, std::vector<ContourPoint>& hull) {
  std::vector<ContourPoint> p(contour.points, contour.points + contour.count);
  std::sort(p.begin(), p.end(), [](const ContourPoint& a, const ContourPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  // Sorting has put equal points side by side, so this also drops a closing point that repeats the
  // first.
  p.erase(std::unique(p.begin(), p.end(),
                      [](const ContourPoint& a, const ContourPoint& b) {
                        return a.x == b.x && a.y == b.y;
                      }),
          p.end());
  hull.clear();
  if (p.size() < 3) {
    hull = p;
    return;
  }
  // Andrew's monotone chain: the lower chain, then the upper one.
  hull.resize(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0.0) --k;
    hull[k++] = p[i];
  }
  // The last sorted point already ends the lower chain, so the walk starts one before it; the
  // bound `lower` keeps the upper chain from removing points of the lower one.
  for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0.0) --k;
    hull[k++] = p[i];
  }
  // The upper chain ends on the starting point again, so one entry is dropped: a unit square fills
  // five entries and keeps four.
  hull.resize(k - 1);
}

void VLetterSolid::Place(const std::vector<ContourPoint>& hull, float halfDepth,
                         const KMatrix4x4& placement) {
  const std::size_t count = hull.size();
  fFront.resize(count);
  fBack.resize(count);
  if (count == 0) return;
  // Each point's share of x and y is summed once for both ends, in the
  // order of a whole transform, and the bounds grow over the front, then
  // the back.
  const auto& m = placement.m;
  const double front = -halfDepth, back = halfDepth;
  const Point frontShift{front * m[2][0], front * m[2][1], front * m[2][2]};
  const Point backShift{back * m[2][0], back * m[2][1], back * m[2][2]};
  const auto grow = [this](const Point& q) {
    fLo = {std::min(fLo.x, q.x), std::min(fLo.y, q.y), std::min(fLo.z, q.z)};
    fHi = {std::max(fHi.x, q.x), std::max(fHi.y, q.y), std::max(fHi.z, q.z)};
  };
  for (std::size_t i = 0; i < count; ++i) {
    const double x = hull[i].x, y = hull[i].y;
    const Point plane{x * m[0][0] + y * m[1][0], x * m[0][1] + y * m[1][1],
                      x * m[0][2] + y * m[1][2]};
    fFront[i] = {plane.x + frontShift.x + m[3][0], plane.y + frontShift.y + m[3][1],
                 plane.z + frontShift.z + m[3][2]};
    fBack[i] = {plane.x + backShift.x + m[3][0], plane.y + backShift.y + m[3][1],
                plane.z + backShift.z + m[3][2]};
    // The bounds start afresh from the first point, since the solid may still hold those of an
    // earlier placement.
    if (i == 0) fLo = fHi = fFront[0];
    grow(fFront[i]);
  }
  for (const Point& q : fBack) grow(q);
  // The depth runs across the plane of the letter's x and y.
  const Point x{placement.m[0][0], placement.m[0][1], placement.m[0][2]};
  const Point y{placement.m[1][0], placement.m[1][1], placement.m[1][2]};
  const Point n = Cross(x, y);
  const double length = std::sqrt(Dot(n, n));
  // When the placed x and y span no plane, as at a scale of 0, the axis is zero; its dot product
  // in Meets is then 0 and the general search takes over.
  fAxis = length > 0.0 ? Point{n.x / length, n.y / length, n.z / length} : Point{0.0, 0.0, 0.0};
}

bool VLetterSolid::Meets(const VLetterSolid& other, double clearance) const {
  if (Empty() || other.Empty()) return false;
  const VLetterSolid& a = *this;
  const VLetterSolid& b = other;
  const double extent = std::max({a.fHi.x - a.fLo.x, a.fHi.y - a.fLo.y, a.fHi.z - a.fLo.z,
                                  b.fHi.x - b.fLo.x, b.fHi.y - b.fLo.y, b.fHi.z - b.fLo.z});
  // The tolerance follows the size of the letters: an extent of 100 with no clearance gives
  // 0.0001.
  const double eps = 1e-6 * extent + clearance;
  if (a.fHi.x < b.fLo.x - eps || b.fHi.x < a.fLo.x - eps || a.fHi.y < b.fLo.y - eps ||
      b.fHi.y < a.fLo.y - eps || a.fHi.z < b.fLo.z - eps || b.fHi.z < a.fLo.z - eps)
    return false;

  // Letters of one plane (or of parallel planes): their depth ranges along
  // the common axis, then their hulls across it.
  if (clearance <= 0.0 && std::fabs(Dot(a.fAxis, b.fAxis)) > 1.0 - 1e-6) {
    double aLo, aHi, bLo, bHi, lo, hi;
    // Both solids are measured along a's axis, so the ranges compare even when b's axis points the
    // opposite way.
    Project(a.fFront, a.fAxis, aLo, aHi);
    Project(a.fBack, a.fAxis, lo, hi);
    aLo = std::min(aLo, lo), aHi = std::max(aHi, hi);
    Project(b.fFront, a.fAxis, bLo, bHi);
    Project(b.fBack, a.fAxis, lo, hi);
    bLo = std::min(bLo, lo), bHi = std::max(bHi, hi);
    // Flat letters in one plane meet; deep ones that only touch do not.
    const bool flat = aHi - aLo <= eps || bHi - bLo <= eps;
    // Two flat letters at depth 0 would count as apart by the deep test (0 <= 0 + eps), so they
    // are apart only when a real gap lies between them.
    if (flat ? (aHi < bLo - eps || bHi < aLo - eps) : (aHi <= bLo + eps || bHi <= aLo + eps))
      return false;
    // Seen along the axis both ends of a prism coincide, so the front outlines are enough.
    return PolygonsOverlap(a.fFront, b.fFront, a.fAxis, eps);
  }

  // GJK over the two point sets, the second grown by a ball of the
  // clearance.
  auto support = [&](const Point& d) {
    // The farthest point of the difference a - b along d is a's farthest along d less b's farthest
    // against d.
    const Point p = Sub(Farthest(a.fFront, a.fBack, d), Farthest(b.fFront, b.fBack, Neg(d)));
    const double length = std::sqrt(Dot(d, d));
    if (!(clearance > 0.0 && length > 0.0)) return p;
    const double grow = clearance / length;
    return Point{p.x + grow * d.x, p.y + grow * d.y, p.z + grow * d.z};
  };
  Point dir = Sub(Point{(a.fLo.x + a.fHi.x) / 2, (a.fLo.y + a.fHi.y) / 2, (a.fLo.z + a.fHi.z) / 2},
                  Point{(b.fLo.x + b.fHi.x) / 2, (b.fLo.y + b.fHi.y) / 2, (b.fLo.z + b.fHi.z) / 2});
  if (Dot(dir, dir) == 0.0) dir = {1.0, 0.0, 0.0};
  Point c = support(dir);
  dir = Neg(c);
  if (Dot(dir, dir) == 0.0) return true;
  Point bb = support(dir);
  // If even the farthest point does not pass the origin, a plane separates the solids; a value of
  // 0 means they only touch.
  if (Dot(bb, dir) <= 0.0) return false;
  const Point cb = Sub(c, bb);
  dir = TripleCross(cb, Neg(bb), cb);
  // The origin lies on the segment's line, so any perpendicular will do; the second try covers a
  // segment along x, where the first product is zero.
  if (Dot(dir, dir) == 0.0) {
    dir = Cross(cb, Point{1.0, 0.0, 0.0});
    if (Dot(dir, dir) == 0.0) dir = Cross(cb, Point{0.0, 0.0, -1.0});
  }
  Point aa{}, d{};
  int size = 2;
  for (int iteration = 0; iteration < 64; ++iteration) {
    if (Dot(dir, dir) == 0.0) return true; // the origin lies on the simplex
    aa = support(dir);
    if (Dot(aa, dir) <= 0.0) return false;
    ++size;
    if (size == 3)
      TriangleStep(aa, bb, c, d, size, dir);
    else if (TetrahedronStep(aa, bb, c, d, size, dir))
      return true;
  }
  // After 64 rounds without a decision the letters count as meeting.
  return true;
}

ContourShape::ContourShape(const FlatContour& contour, std::uint64_t serial)
    : fSerial(serial), fPoints(contour.points, contour.points + contour.count) {
  ContourHull(contour, fHull);
}

// The comparison is by bytes, and the count is checked first so that it stays within both lists.
bool ContourShape::SamePoints(const FlatContour& contour) const {
  return contour.count == fPoints.size() &&
         (fPoints.empty() ||
          std::memcmp(contour.points, fPoints.data(), fPoints.size() * sizeof(ContourPoint)) == 0);
}

const std::vector<std::vector<ContourPoint>>& ContourShape::Pieces() {
  // The flag is set after the cut, so a cut that throws is tried again on the next call.
  if (!fCut) {
    FlatContour contour;
    contour.points = fPoints.data();
    contour.count = std::uint32_t(fPoints.size());
    ConvexPieces(contour, fPieces);
  }
  fCut = true;
  return fPieces;
}

void VContourSolid::Place(ContourShape& shape, float halfDepth, const KMatrix4x4& placement) {
  fShape = &shape;
  fHalfDepth = halfDepth;
  fPlacement = placement;
  fHull.Place(shape.Hull(), halfDepth, placement);
  // The pieces still hold the previous placement; clearing the flag makes Pieces() place them anew
  // when next asked.
  fPiecesPlaced = false;
}

const std::vector<VLetterSolid>& VContourSolid::Pieces() const {
  // A solid that was never placed has no shape and returns an empty list.
  if (!fPiecesPlaced && fShape != nullptr) {
    const std::vector<std::vector<ContourPoint>>& pieces = fShape->Pieces();
    fPieces.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
      fPieces[i].Place(pieces[i], fHalfDepth, fPlacement);
  }
  fPiecesPlaced = true;
  return fPieces;
}

bool VContourSolid::Meets(const VContourSolid& other, double clearance) const {
  if (!fHull.Meets(other.fHull, clearance)) return false;
  // Testing each piece against the other's whole hull first skips most pairs, and leaves the other
  // contour uncut until one of these pieces reaches its hull.
  for (const VLetterSolid& a : Pieces())
    if (a.Meets(other.fHull, clearance))
      for (const VLetterSolid& b : other.Pieces())
        if (a.Meets(b, clearance)) return true;
  return false;
}
