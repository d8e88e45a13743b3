// The convex pieces that tell letters' shapes apart: for real glyph outlines
// and seeded random simple polygons, every piece is convex and runs
// counter-clockwise, the pieces' areas add up to the contour's, a point
// inside the contour lies in a piece and one outside lies in none, and
// there are no more than four times the fewest pieces possible. A contour
// that crosses itself is one piece, its hull.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "model/text/ConvexPieces.h"
#include "model/text/VLetterSolids.h"

namespace {

using Ring = std::vector<ContourPoint>;

double Cross(const ContourPoint& o, const ContourPoint& a, const ContourPoint& b) {
  return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

double Area(const ContourPoint* p, std::size_t n) {
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const ContourPoint &a = p[i], &b = p[(i + 1) % n];
    area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
  }
  return area / 2.0;
}

// Even-odd inside test.
bool Inside(const ContourPoint* p, std::size_t n, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    if ((p[i].y > y) != (p[j].y > y) &&
        x < p[i].x + (y - p[i].y) / (p[j].y - p[i].y) * (p[j].x - p[i].x))
      in = !in;
  return in;
}

// Whether (x, y) lies in the convex counter-clockwise piece, `margin` out
// of it counting as in (a negative margin asks for its inside).
bool InPiece(const Ring& piece, double x, double y, double margin) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const ContourPoint &a = piece[i], &b = piece[(i + 1) % piece.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0.0) continue;
    if ((double(b.x - a.x) * (y - a.y) - double(b.y - a.y) * (x - a.x)) / length < -margin)
      return false;
  }
  return true;
}

// Checks the pieces of a closed contour (its first point repeated).
void ExpectPiecesFill(const Ring& closed, std::mt19937& random) {
  FlatContour contour;
  contour.points = const_cast<ContourPoint*>(closed.data());
  contour.count = std::uint32_t(closed.size());
  std::vector<Ring> pieces;
  ConvexPieces(contour, pieces);
  const std::size_t n = closed.size() - 1;
  const double area = std::fabs(Area(closed.data(), n));
  ASSERT_FALSE(pieces.empty());
  double sum = 0.0;
  float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const ContourPoint& p : closed)
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x), y0 = std::fmin(y0, p.y),
    y1 = std::fmax(y1, p.y);
  const double size = std::fmax(x1 - x0, y1 - y0), eps = 1e-6 * size;
  for (const Ring& piece : pieces) {
    ASSERT_GE(piece.size(), 3u);
    for (std::size_t i = 0; i < piece.size(); ++i)
      EXPECT_GE(Cross(piece[i], piece[(i + 1) % piece.size()], piece[(i + 2) % piece.size()]),
                -eps * size)
          << "a piece turns back";
    sum += Area(piece.data(), piece.size());
  }
  EXPECT_NEAR(sum, area, 1e-5 * area + eps * size);
  // Reflex corners: the fewest convex pieces are at least half of them and
  // one.
  std::size_t reflex = 0;
  const double turn = Area(closed.data(), n) > 0.0 ? 1.0 : -1.0;
  for (std::size_t i = 0; i < n; ++i)
    reflex += turn * Cross(closed[(i + n - 1) % n], closed[i], closed[(i + 1) % n]) < 0.0;
  EXPECT_LE(pieces.size(), 4 * ((reflex + 1) / 2 + 1));
  std::uniform_real_distribution<double> px(x0, x1), py(y0, y1);
  for (int k = 0; k < 400; ++k) {
    const double x = px(random), y = py(random);
    bool inAny = false, strictlyInAny = false;
    for (const Ring& piece : pieces) {
      inAny = inAny || InPiece(piece, x, y, eps);
      strictlyInAny = strictlyInAny || InPiece(piece, x, y, -eps);
    }
    if (Inside(closed.data(), n, x, y))
      EXPECT_TRUE(inAny) << "(" << x << ", " << y << ") of the contour is in no piece";
    else
      EXPECT_FALSE(strictlyInAny) << "(" << x << ", " << y << ") off the contour is in a piece";
  }
}

TEST(ConvexPieces, GlyphOutlinesAreCutIntoConvexPiecesThatFillThem) {
  std::uint32_t current = 0;
  BuildFontList(&current);
  KList* list = GetFontList();
  bool found = false;
  for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
    if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, "DejaVu Sans") == 0)
      SelectFont(p), found = true;
  ASSERT_TRUE(found);
  GlyphOutline* head = nullptr;
  ASSERT_TRUE(BuildTextOutlines("BCgW@&%Sk3e", 1, 0, 0, 1.0f, kAlignLeft, &head));
  std::mt19937 random(98);
  int contours = 0;
  for (const GlyphOutline* g = head; g; g = g->next)
    for (const OutlineContour* c = g->outlines; c; c = c->next, ++contours) {
      SCOPED_TRACE(std::string("'") + char(g->code) + "'");
      ExpectPiecesFill(Ring(c->points, c->points + c->count), random);
    }
  EXPECT_GE(contours, 11);
  FreeGlyphOutlines(head);
  FreeFontList();
}

TEST(ConvexPieces, RandomSimplePolygonsAreCutIntoConvexPiecesThatFillThem) {
  // Star-shaped polygons: corners round the origin, each within its own
  // share of the turn (so that no two in a row are half a turn apart) and
  // at its own random distance, either way round.
  std::mt19937 random(1998);
  std::uniform_real_distribution<double> jitter(0.0, 0.5), radius(0.2, 3.0);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 3 + trial % 60;
    Ring ring;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * 3.14159265358979 * (i + jitter(random)) / n, r = radius(random);
      ring.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    if (trial % 2) std::reverse(ring.begin(), ring.end());
    ring.push_back(ring.front());
    std::string corners;
    for (const ContourPoint& p : ring)
      corners += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    SCOPED_TRACE("trial " + std::to_string(trial) + ":" + corners);
    ExpectPiecesFill(ring, random);
  }
}

TEST(ConvexPieces, AContourThatCrossesItselfIsItsHull) {
  // A bow tie, and a square whose edge turns back across itself.
  const Ring bowTie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
  const Ring crossing = {{0, 0}, {4, 0}, {4, 4}, {1, 1}, {3, 1}, {0, 4}, {0, 0}};
  FlatContour contour;
  std::vector<Ring> pieces;
  for (const Ring* ring : {&bowTie, &crossing}) {
    contour.points = const_cast<ContourPoint*>(ring->data());
    contour.count = std::uint32_t(ring->size());
    ConvexPieces(contour, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    Ring hull;
    ContourHull(contour, hull);
    ASSERT_EQ(pieces[0].size(), hull.size());
    for (std::size_t i = 0; i < hull.size(); ++i) {
      EXPECT_EQ(pieces[0][i].x, hull[i].x);
      EXPECT_EQ(pieces[0][i].y, hull[i].y);
    }
  }
  // A contour of no area has no piece.
  const Ring flat = {{0, 0}, {1, 1}, {2, 2}, {0, 0}};
  contour.points = const_cast<ContourPoint*>(flat.data());
  contour.count = std::uint32_t(flat.size());
  ConvexPieces(contour, pieces);
  EXPECT_TRUE(pieces.empty());
}

} // namespace
