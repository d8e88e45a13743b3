// VSolidGrid: the placed letters' solids by where they lie, so that a letter
// is tested only against those whose bounds come near its own. Each solid's
// world bounds go into the cells of a uniform grid they cross (cells the
// size of the first solid added); a query visits once each solid in the
// cells its bounds, grown by a margin, cross. Every solid whose bounds come
// within the margin of the query's is visited (others may be too), so a
// test that answers "apart" for bounds further apart than the margin gives
// the answer of a test of every pair. A solid crossing too many cells, or
// with bounds that are not finite, is visited by every query, and a query
// crossing too many cells visits every solid: the answer stays whole, and
// the work per letter stays that of its neighbours on any sensible text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/text/VLetterSolids.h"

class VSolidGrid {
 public:
  using Point = VLetterSolid::Point;

  // Solid `Count()` has these bounds (none: it meets nothing, and no query
  // visits it).
  void Add(const Point& lo, const Point& hi);
  void AddNone();
  std::size_t Count() const { return fEntries.size(); }
  // Forgets the solids from `count` on.
  void Truncate(std::size_t count);
  // The largest extent of any solid's bounds so far.
  double LargestExtent() const { return fLargest; }

  // Calls visit(index) once for each solid that may lie within `margin` of
  // the bounds, until it answers true; answers whether one did.
  template <typename Visit>
  bool Any(const Point& lo, const Point& hi, double margin, Visit&& visit);

 private:
  struct Range {
    std::int32_t lo[3], hi[3];
  };
  struct Entry {
    Range cells;
    enum : std::uint8_t { kNone, kCells, kEverywhere } where;
  };
  bool CellsOf(const Point& lo, const Point& hi, double margin, Range& range) const;
  static std::uint64_t Key(std::int32_t x, std::int32_t y, std::int32_t z);
  bool FirstVisit(std::uint32_t index);

  // A cell's solids are a chain of links, newest first, so that adding a
  // solid makes no list of its own for each cell it crosses and forgetting
  // the newest solids unlinks them in turn.
  struct Link {
    std::uint32_t solid, next;
    std::uint64_t cell;
  };
  static constexpr std::uint32_t kNoLink = ~std::uint32_t(0);

  double fCell = 0.0, fLargest = 0.0;
  std::vector<Entry> fEntries;
  std::unordered_map<std::uint64_t, std::uint32_t> fCells; // each cell's newest link
  std::vector<Link> fLinks;
  std::vector<std::uint32_t> fEverywhere; // solids every query visits
  std::vector<std::uint32_t> fStamp;      // the query that last visited each
  std::uint32_t fQuery = 0;
};

template <typename Visit>
bool VSolidGrid::Any(const Point& lo, const Point& hi, double margin, Visit&& visit) {
  if (++fQuery == 0) {
    std::fill(fStamp.begin(), fStamp.end(), 0u);
    fQuery = 1;
  }
  Range r;
  if (!CellsOf(lo, hi, margin, r)) {
    for (std::uint32_t k = 0; k < fEntries.size(); ++k)
      if (fEntries[k].where != Entry::kNone && visit(k)) return true;
    return false;
  }
  for (const std::uint32_t k : fEverywhere)
    if (FirstVisit(k) && visit(k)) return true;
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
      for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
        const auto cell = fCells.find(Key(x, y, z));
        if (cell == fCells.end()) continue;
        for (std::uint32_t link = cell->second; link != kNoLink; link = fLinks[link].next) {
          const std::uint32_t k = fLinks[link].solid;
          if (FirstVisit(k) && visit(k)) return true;
        }
      }
  return false;
}
