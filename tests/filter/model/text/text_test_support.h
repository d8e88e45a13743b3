// Hand-made glyph outlines for the character and layout tests, and readers
// of the groups the text builds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "model/fonts/GlyphContours.h"
#include "qd3d.h"

namespace texttest {

using Points = std::vector<ContourPoint>;

// The unit square (0, 0) - (1, 1) clockwise with y up, the first point
// repeated at the end.
inline Points Square(float x0 = 0.0f, float y0 = 0.0f, float size = 1.0f) {
  return {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}};
}

// The same square run counter-clockwise, as holes run.
inline Points HoleSquare(float x0, float y0, float size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
}

// n points on a circle (n + 1 with the repeated first), clockwise unless
// counterClockwise.
inline Points Circle(float cx, float cy, float r, int n, bool counterClockwise = false) {
  Points p;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * M_PI * (i % n) / n * (counterClockwise ? 1.0 : -1.0);
    p.push_back(
        {static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  return p;
}

// Owns contours and glyphs made from point lists; kinds 0 (corners) unless
// curved, then 1 (inside a curve).
class Outlines {
 public:
  OutlineContour* Outline(const Points& points, bool curved = false) {
    OutlineContour& c = outlines_.emplace_back();
    Fill(c, points, curved);
    return &c;
  }
  HoleContour* AddHole(OutlineContour* outline, const Points& points, bool curved = false) {
    HoleContour& h = holes_.emplace_back();
    Fill(h, points, curved);
    HoleContour** at = &outline->holes;
    while (*at) at = &(*at)->next;
    *at = &h;
    return &h;
  }
  // A character with the outline (null: none), its bounds taken from it.
  GlyphOutline* Glyph(OutlineContour* outline, float advance, GlyphOutline* after = nullptr) {
    GlyphOutline& g = glyphs_.emplace_back();
    g.advance = advance;
    g.outlines = outline;
    if (outline) {
      g.minX = g.maxX = outline->points[0].x;
      g.minY = g.maxY = outline->points[0].y;
      for (std::uint32_t i = 0; i < outline->count; ++i) {
        g.minX = std::fmin(g.minX, outline->points[i].x);
        g.maxX = std::fmax(g.maxX, outline->points[i].x);
        g.minY = std::fmin(g.minY, outline->points[i].y);
        g.maxY = std::fmax(g.maxY, outline->points[i].y);
      }
    }
    if (after) after->next = &g;
    return &g;
  }
  // count characters, each the unit square with the advance, linked.
  GlyphOutline* SquareText(int count, float advance) {
    GlyphOutline* first = nullptr;
    GlyphOutline* last = nullptr;
    for (int i = 0; i < count; ++i) {
      last = Glyph(Outline(Square()), advance, last);
      if (!first) first = last;
    }
    return first;
  }

 private:
  void Fill(FlatContour& c, const Points& points, bool curved) {
    points_.push_back(points);
    kinds_.emplace_back(points.size(), curved ? kPointInserted : kPointSegmentEnd);
    c.points = points_.back().data();
    c.kinds = kinds_.back().data();
    c.count = static_cast<std::uint32_t>(points.size());
  }

  std::deque<Points> points_;
  std::deque<std::vector<std::uint8_t>> kinds_;
  std::deque<OutlineContour> outlines_;
  std::deque<HoleContour> holes_;
  std::deque<GlyphOutline> glyphs_;
};

// The members of a group, each a new reference that Members' destructor
// releases.
class Members {
 public:
  explicit Members(TQ3GroupObject group) {
    TQ3GroupPosition at = nullptr;
    Q3Group_GetFirstPosition(group, &at);
    while (at) {
      TQ3Object object = nullptr;
      Q3Group_GetPositionObject(group, at, &object);
      objects_.push_back(object);
      Q3Group_GetNextPosition(group, &at);
    }
  }
  ~Members() {
    for (TQ3Object o : objects_) Q3Object_Dispose(o);
  }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  std::size_t size() const { return objects_.size(); }
  TQ3Object operator[](std::size_t i) const { return objects_[i]; }
  std::vector<TQ3ObjectType> Types() const {
    std::vector<TQ3ObjectType> out;
    for (TQ3Object o : objects_) out.push_back(Q3Object_GetLeafType(o));
    return out;
  }

 private:
  std::vector<TQ3Object> objects_;
};

} // namespace texttest
