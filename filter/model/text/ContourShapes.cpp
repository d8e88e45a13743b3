#include "model/text/ContourShapes.h"

#include <cstring>

std::uint64_t ContourShapes::HashOf(const FlatContour& contour) {
  // FNV-1a over the points' bytes.
  std::uint64_t hash = 14695981039346656037ull ^ contour.count;
  const auto* bytes = reinterpret_cast<const unsigned char*>(contour.points);
  const std::size_t size = std::size_t(contour.count) * sizeof(ContourPoint);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

ContourShape& ContourShapes::Of(const FlatContour& contour) {
  const auto known = fByContour.find(&contour);
  if (known != fByContour.end()) return *known->second;
  std::vector<Kept>& same = fByPoints[HashOf(contour)];
  ContourShape* shape = nullptr;
  for (Kept& kept : same)
    if (kept.shape->SamePoints(contour)) {
      kept.used = true;
      shape = kept.shape.get();
      break;
    }
  if (shape == nullptr) {
    same.push_back({std::make_unique<ContourShape>(contour), true});
    shape = same.back().shape.get();
  }
  fByContour.emplace(&contour, shape);
  return *shape;
}

void ContourShapes::EndBuild() {
  fByContour.clear();
  for (auto at = fByPoints.begin(); at != fByPoints.end();) {
    std::vector<Kept>& same = at->second;
    std::size_t kept = 0;
    for (Kept& k : same)
      if (k.used) {
        k.used = false;
        same[kept++] = std::move(k);
      }
    same.resize(kept);
    at = same.empty() ? fByPoints.erase(at) : std::next(at);
  }
}
