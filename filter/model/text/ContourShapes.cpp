/*
 * Finds a contour's shape by address first, then by a hash of its points, and makes a new one only
 * when both fail. Of marks what it hands out as used; EndBuild drops what is unmarked and clears
 * the marks, so it belongs after a build's last Of.
 */
#include "model/text/ContourShapes.h"

#include <cstring>

std::uint64_t ContourShapes::HashOf(const FlatContour& contour) {
  // FNV-1a over the points' coordinates, a 32-bit word at a time.
  std::uint64_t hash = 14695981039346656037ull ^ contour.count;
  for (std::uint32_t i = 0; i < contour.count; ++i)
    for (const float v : {contour.points[i].x, contour.points[i].y}) {
      std::uint32_t word;
      std::memcpy(&word, &v, sizeof word);
      hash = (hash ^ word) * 1099511628211ull;
    }
  return hash;
}

ContourShape& ContourShapes::Of(const FlatContour& contour) {
  const auto known = fByContour.find(&contour);
  if (known != fByContour.end() && known->second.kept->shape.SamePoints(contour)) {
    known->second.used = known->second.kept->used = true;
    return known->second.kept->shape;
  }
  // The hash only picks the bucket; SamePoints decides, so colliding contours still get separate
  // shapes.
  std::vector<std::unique_ptr<Kept>>& same = fByPoints[HashOf(contour)];
  Kept* kept = nullptr;
  for (const std::unique_ptr<Kept>& k : same)
    if (k->shape.SamePoints(contour)) {
      kept = k.get();
      break;
    }
  if (kept == nullptr) kept = same.emplace_back(std::make_unique<Kept>(contour, ++fMade)).get();
  kept->used = true;
  fByContour[&contour] = {kept, true};
  return kept->shape;
}

void ContourShapes::EndBuild() {
  // An address asked for names a shape asked for, which stays.
  for (auto at = fByContour.begin(); at != fByContour.end();) {
    if (at->second.used) {
      at->second.used = false;
      ++at;
    } else {
      at = fByContour.erase(at);
    }
  }
  for (auto at = fByPoints.begin(); at != fByPoints.end();) {
    std::vector<std::unique_ptr<Kept>>& same = at->second;
    std::size_t kept = 0;
    for (std::unique_ptr<Kept>& k : same)
      if (k->used) {
        k->used = false;
        // Flags used, unused, used move the third pointer to slot 1, and resize(2) trims the tail.
        // Only the owning pointers move, so the Kept addresses held in fByContour stay valid.
        same[kept++] = std::move(k);
      }
    same.resize(kept);
    at = same.empty() ? fByPoints.erase(at) : std::next(at);
  }
}
