// ContourShapes: the shapes (hull and convex pieces, VLetterSolids.h) of
// the contours a text's letters are spaced by, kept from one build of the
// text to the next: a contour's shape depends on its points alone, not on
// where the letter goes, so a rebuild after a change of path, depth or
// placement cuts none again. Contours with the same points share a shape;
// a contour asked for again at the same address is checked against the
// points its shape was made of. Each build's end forgets the shapes it did
// not ask for, so the shapes kept are those of the text last built. Each
// shape made has a serial of its own, never given to another.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/fonts/GlyphContours.h"
#include "model/text/VLetterSolids.h"

class ContourShapes {
 public:
  // The shape of a contour with these points; it stays in place until
  // EndBuild forgets it.
  ContourShape& Of(const FlatContour& contour);
  // Forgets the shapes, and the contours' addresses, not asked for since
  // the last call.
  void EndBuild();

 private:
  struct Kept {
    Kept(const FlatContour& contour, std::uint64_t serial) : shape(contour, serial) {}
    ContourShape shape;
    bool used = true;
  };
  struct Known {
    Kept* kept;
    bool used;
  };
  static std::uint64_t HashOf(const FlatContour& contour);
  std::unordered_map<std::uint64_t, std::vector<std::unique_ptr<Kept>>> fByPoints;
  std::unordered_map<const FlatContour*, Known> fByContour;
  std::uint64_t fMade = 0; // shapes made so far: the next one's serial
};
