/*
 * Files solids under the grid cells their bounds cross, and takes the newest ones out again. Add
 * and AddNone append one entry and one stamp per solid, so an index means the same solid in both
 * arrays. Truncate undoes this from the end, relying on the links having been pushed in solid
 * order.
 */
#include "model/text/VSolidGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// A solid or query crossing more cells than this goes everywhere.
constexpr double kMostCells = 512.0;
// Cell indices are kept within 21 bits each way; clamping keeps their order,
// so bounds that overlap still share a cell.
constexpr double kFarthestCell = double((1 << 20) - 1);

// Floor keeps negative positions in their own cells: -0.5 with cell size 2 gives -1, not 0.
// Clamping comes before the cast, which is undefined for a double out of the integer's range.
std::int32_t CellIndex(double v, double cell) {
  return std::int32_t(std::clamp(std::floor(v / cell), -kFarthestCell, kFarthestCell));
}

} // namespace

// Three 21-bit fields fill bits 0 to 62. A negative index keeps its low 21 bits, so -1 becomes
// 0x1FFFFF, and indices within the clamped range never share a key.
std::uint64_t VSolidGrid::Key(std::int32_t x, std::int32_t y, std::int32_t z) {
  const auto part = [](std::int32_t v) { return std::uint64_t(std::uint32_t(v) & 0x1FFFFFu); };
  return part(x) | part(y) << 21 | part(z) << 42;
}

bool VSolidGrid::CellsOf(const Point& lo, const Point& hi, double margin, Range& range) const {
  const double los[3] = {lo.x - margin, lo.y - margin, lo.z - margin};
  const double his[3] = {hi.x + margin, hi.y + margin, hi.z + margin};
  if (!(fCell > 0.0)) return false;
  double cells = 1.0;
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(los[a]) || !std::isfinite(his[a]) || !(los[a] <= his[a])) return false;
    range.lo[a] = CellIndex(los[a], fCell);
    range.hi[a] = CellIndex(his[a], fCell);
    // Counted in doubles, so huge ranges cannot overflow: 8 by 8 by 8 cells just pass, 9 by 8 by 8
    // do not.
    cells *= double(range.hi[a]) - double(range.lo[a]) + 1.0;
  }
  return cells <= kMostCells;
}

bool VSolidGrid::FirstVisit(std::uint32_t index) {
  if (fStamp[index] == fQuery) return false;
  fStamp[index] = fQuery;
  return true;
}

void VSolidGrid::AddNone() {
  fEntries.push_back({{}, Entry::kNone});
  fStamp.push_back(0);
}

void VSolidGrid::Add(const Point& lo, const Point& hi) {
  const std::uint32_t index = std::uint32_t(fEntries.size());
  const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  if (std::isfinite(extent)) fLargest = std::max(fLargest, extent);
  // Set once and then left alone while solids remain, since the stored keys depend on it. Solids
  // added before it is set go everywhere.
  if (!(fCell > 0.0) && std::isfinite(extent) && extent > 0.0) fCell = extent;
  Entry entry{{}, Entry::kEverywhere};
  if (CellsOf(lo, hi, 0.0, entry.cells)) entry.where = Entry::kCells;
  fEntries.push_back(entry);
  fStamp.push_back(0);
  if (entry.where == Entry::kEverywhere) {
    fEverywhere.push_back(index);
    return;
  }
  const Range& r = entry.cells;
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
      for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
        const std::uint64_t key = Key(x, y, z);
        const auto [cell, added] = fCells.try_emplace(key, kNoLink);
        // The new link takes over the cell's former head, or kNoLink in a fresh cell, and then
        // becomes the head itself.
        fLinks.push_back({index, cell->second, key});
        cell->second = std::uint32_t(fLinks.size() - 1);
      }
}

void VSolidGrid::Truncate(std::size_t count) {
  while (fEntries.size() > count) {
    const std::uint32_t index = std::uint32_t(fEntries.size() - 1);
    const Entry entry = fEntries.back();
    fEntries.pop_back();
    fStamp.pop_back();
    if (entry.where == Entry::kEverywhere) {
      while (!fEverywhere.empty() && fEverywhere.back() >= index) fEverywhere.pop_back();
    } else if (entry.where == Entry::kCells) {
      // Its links are the newest: each was its cell's first.
      while (!fLinks.empty() && fLinks.back().solid >= index) {
        const Link& link = fLinks.back();
        const auto cell = fCells.find(link.cell);
        // The cell's last link takes the cell with it; otherwise the next older link becomes the
        // head again.
        if (link.next == kNoLink)
          fCells.erase(cell);
        else
          cell->second = link.next;
        fLinks.pop_back();
      }
    }
  }
  // Only an emptied grid may choose a new cell size. After a partial truncation fLargest may still
  // be that of a forgotten solid.
  if (fEntries.empty()) {
    fCells.clear();
    fLinks.clear();
    fEverywhere.clear();
    fCell = fLargest = 0.0;
  }
}
