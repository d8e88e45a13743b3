#include "model/text/ConvexPieces.h"

#include <algorithm>

#include "model/text/VLetterSolids.h"

namespace {

double Cross(const ContourPoint& o, const ContourPoint& a, const ContourPoint& b) {
  return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// Whether p lies inside or on the counter-clockwise triangle abc.
bool InTriangle(const ContourPoint& p, const ContourPoint& a, const ContourPoint& b,
                const ContourPoint& c) {
  return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

// The polygon's points counter-clockwise, without the repeated last point
// and without consecutive repeats.
std::vector<ContourPoint> Ring(const FlatContour& contour) {
  std::vector<ContourPoint> ring;
  for (std::uint32_t i = 0; i < contour.count; ++i) {
    const ContourPoint& p = contour.points[i];
    if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y) ring.push_back(p);
  }
  while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
    ring.pop_back();
  double area = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const ContourPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
    area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
  }
  if (area < 0.0) std::reverse(ring.begin(), ring.end());
  return ring;
}

// Whether two edges of the ring that share no corner cross or touch.
bool CrossesItself(const std::vector<ContourPoint>& ring) {
  const std::size_t n = ring.size();
  auto sign = [](double v) { return (v > 0.0) - (v < 0.0); };
  for (std::size_t i = 0; i < n; ++i) {
    const ContourPoint &a = ring[i], &b = ring[(i + 1) % n];
    for (std::size_t j = i + 2; j < n; ++j) {
      if ((j + 1) % n == i) continue;
      const ContourPoint &c = ring[j], &d = ring[(j + 1) % n];
      const int s1 = sign(Cross(a, b, c)), s2 = sign(Cross(a, b, d));
      const int s3 = sign(Cross(c, d, a)), s4 = sign(Cross(c, d, b));
      if (s1 * s2 <= 0 && s3 * s4 <= 0 && (s1 | s2 | s3 | s4) != 0) return true;
    }
  }
  return false;
}

// Triangles (indices into the ring, counter-clockwise) cut off as ears, and
// the cuts, each the edge from an ear's next corner to its previous one;
// false when some corner is left that is no ear.
bool ClipEars(const std::vector<ContourPoint>& ring, std::vector<std::vector<std::size_t>>& pieces,
              std::vector<std::pair<std::size_t, std::size_t>>& cuts) {
  std::vector<std::size_t> left(ring.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
  // Each pass removes a corner or gives up, so the passes are bounded by
  // the ring's size.
  while (left.size() > 3) {
    const std::size_t n = left.size();
    bool clipped = false;
    for (std::size_t k = 0; k < n && !clipped; ++k) {
      const std::size_t a = left[(k + n - 1) % n], b = left[k], c = left[(k + 1) % n];
      const double turn = Cross(ring[a], ring[b], ring[c]);
      if (turn < 0.0) continue;
      if (turn > 0.0) {
        bool ear = true;
        for (std::size_t m = 0; m < n && ear; ++m) {
          const std::size_t q = left[m];
          if (q != a && q != b && q != c && InTriangle(ring[q], ring[a], ring[b], ring[c]))
            ear = false;
        }
        if (!ear) continue;
        pieces.push_back({a, b, c});
        cuts.emplace_back(c, a);
      }
      // A corner on a straight run, or a spike of no area, goes without a
      // triangle.
      left.erase(left.begin() + std::ptrdiff_t(k));
      clipped = true;
    }
    if (!clipped) return false;
  }
  if (Cross(ring[left[0]], ring[left[1]], ring[left[2]]) > 0.0)
    pieces.push_back({left[0], left[1], left[2]});
  return true;
}

// Where the directed edge from u to v runs in a piece, or the piece's size.
std::size_t EdgeAt(const std::vector<std::size_t>& piece, std::size_t u, std::size_t v) {
  for (std::size_t i = 0; i < piece.size(); ++i)
    if (piece[i] == u && piece[(i + 1) % piece.size()] == v) return i;
  return piece.size();
}

// Joins the pieces on either side of each cut where the joined polygon is
// convex at the cut's two ends (the other corners keep their turns).
void JoinAcrossCuts(const std::vector<ContourPoint>& ring,
                    std::vector<std::vector<std::size_t>>& pieces,
                    const std::vector<std::pair<std::size_t, std::size_t>>& cuts) {
  for (const auto& [u, v] : cuts) {
    // The piece that runs u to v and the one that runs v to u.
    std::size_t p = pieces.size(), q = pieces.size(), i = 0, j = 0;
    for (std::size_t k = 0; k < pieces.size() && (p == pieces.size() || q == pieces.size()); ++k) {
      if (pieces[k].empty()) continue;
      if (const std::size_t at = EdgeAt(pieces[k], u, v); at < pieces[k].size()) p = k, i = at;
      if (const std::size_t at = EdgeAt(pieces[k], v, u); at < pieces[k].size()) q = k, j = at;
    }
    if (p == pieces.size() || q == pieces.size() || p == q) continue;
    std::vector<std::size_t>& a = pieces[p];
    std::vector<std::size_t>& b = pieces[q];
    const std::size_t na = a.size(), nb = b.size();
    // a: ... before, u, v, after ...; b: ... bBefore, v, u, bAfter ...
    const std::size_t before = a[(i + na - 1) % na], after = a[(i + 2) % na];
    const std::size_t bBefore = b[(j + nb - 1) % nb], bAfter = b[(j + 2) % nb];
    if (Cross(ring[before], ring[u], ring[bAfter]) < 0.0 ||
        Cross(ring[bBefore], ring[v], ring[after]) < 0.0)
      continue;
    // a from v round to u, then b from u's next round to v's previous.
    std::vector<std::size_t> joined;
    joined.reserve(na + nb - 2);
    for (std::size_t k = 0; k < na; ++k) joined.push_back(a[(i + 1 + k) % na]);
    for (std::size_t k = 2; k < nb; ++k) joined.push_back(b[(j + k) % nb]);
    a = std::move(joined);
    b.clear();
  }
}

} // namespace

void ConvexPieces(const FlatContour& contour, std::vector<std::vector<ContourPoint>>& pieces) {
  pieces.clear();
  const std::vector<ContourPoint> ring = Ring(contour);
  std::vector<std::vector<std::size_t>> cut;
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  if (ring.size() < 3) return;
  if (ring.size() > kMostPiecePoints || CrossesItself(ring) || !ClipEars(ring, cut, cuts)) {
    pieces.emplace_back();
    ContourHull(contour, pieces.back());
    if (pieces.back().size() < 3) pieces.clear();
    return;
  }
  JoinAcrossCuts(ring, cut, cuts);
  for (const std::vector<std::size_t>& piece : cut) {
    if (piece.empty()) continue;
    std::vector<ContourPoint>& out = pieces.emplace_back();
    for (const std::size_t k : piece) out.push_back(ring[k]);
  }
}
