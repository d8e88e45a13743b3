/* fa_flip.cpp - flipping the diagonals of a region's triangles (see
 * fa_flip.h). A region has tens of triangles at most, so neighbours are
 * found by looking through them all. */
#include "fa_flip.h"

#include <vector>

namespace {

struct Triangle {
  CtPointer v[3];
};

std::vector<Triangle> g_triangles;

constexpr size_t kMostTriangles = 128;
constexpr int kMostPasses = 8;

/* The triangle other than self with the edge q -> p, and the place of its
 * vertex off that edge; -1 when the edge is on the region's boundary. */
int across(size_t self, CtPointer p, CtPointer q, int *opposite) {
  for (size_t j = 0; j < g_triangles.size(); j++) {
    if (j == self) continue;
    const CtPointer *w = g_triangles[j].v;
    for (int e = 0; e < 3; e++)
      if (w[e] == q && w[(e + 1) % 3] == p) {
        *opposite = (e + 2) % 3;
        return static_cast<int>(j);
      }
  }
  return -1;
}

/* One pass over every edge between two triangles; whether any flipped. */
bool flip_pass(FaDiagonalTest test) {
  bool flipped = false;
  for (size_t i = 0; i < g_triangles.size(); i++)
    for (int e = 0; e < 3; e++) {
      const CtPointer p = g_triangles[i].v[e], q = g_triangles[i].v[(e + 1) % 3],
                      r = g_triangles[i].v[(e + 2) % 3];
      int o = 0;
      const int j = across(i, p, q, &o);
      if (j < 0) continue;
      const CtPointer s = g_triangles[j].v[o];
      if (s == r || !test(p, s, q, r)) continue;
      /* The quadrilateral p, s, q, r cut along s-r. */
      g_triangles[i] = {{s, q, r}};
      g_triangles[j] = {{r, p, s}};
      flipped = true;
      break; /* the triangle changed: its edges are taken again next pass */
    }
  return flipped;
}

} // namespace

void fa_flip_begin(void) { g_triangles.clear(); }

CtStatus fa_flip_add(CtPointer a, CtPointer b, CtPointer c) {
  g_triangles.push_back({{a, b, c}});
  return 0;
}

void fa_flip_improve(FaDiagonalTest test) {
  /* Each flip makes its pair strictly better by the test's measure, and a
   * pass or two settles a region; the passes are bounded all the same, and
   * a region too large for a search through all its triangles per edge
   * (a cell holding a long, fine run of a trim) goes out as clipped. */
  if (g_triangles.size() > kMostTriangles) return;
  for (int pass = 0; pass < kMostPasses; pass++)
    if (!flip_pass(test)) break;
}

void fa_flip_emit(CtStatus (*emit)(CtPointer a, CtPointer b, CtPointer c)) {
  for (const Triangle &t : g_triangles) emit(t.v[0], t.v[1], t.v[2]);
}
