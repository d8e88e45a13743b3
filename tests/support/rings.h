// Reference rings as vectors, for comparing in tests.
#pragma once

#include <vector>

#include "cv.h"

namespace cvtest {

// The vertices a vertex-reference ring names, in ring order from the node
// after the one the ring is held by (the ring's first); empty for null.
inline std::vector<CtVert> ring_verts(CtVref ring) {
  std::vector<CtVert> out;
  if (!ring) return out;
  CtVref r = ring;
  do {
    r = r->next;
    out.push_back((CtVert)r->item);
  } while (r != ring);
  return out;
}

} // namespace cvtest
