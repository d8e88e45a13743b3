// interpenetrate - cuts the seam where a faceted unit sphere passes
// through a box whose face lies 0.5 from the sphere's centre, and prints
// the sphere's facet, edge and cut-edge counts and the length of the cut
// (the circle's length is 2 pi sqrt(0.75) = 5.441). With --spheres it
// times the intersection of two spheres of about 5 000 facets each and
// prints the facet pairs tested per second.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cv.h"
#include "geometry_kernel.h"

namespace {

using bench::faceted_sphere;
using bench::GeometryKernel;
using bench::mesh;

// Cuts one closed mesh with another in the kernel and measures what the cut left in the first.
// Both modes of main build a pair of meshes, hand them to intersect() and read the result with
// seam(), which walks the mesh's polygon and edge lists. The cut shows up as flagged edges in the
// meshes themselves, so seam() must run after intersect() to see it. The kernel object in main has
// to be up before a mesh is built.
const char *kProgram = "interpenetrate";

/* An axis-aligned box, turned outwards. */
CtPrim box(const float lo[3], const float hi[3]) {
  std::vector<float> pos;
  // Bit 0 of i picks x, bit 1 y and bit 2 z, so corner 5 is (hi x, lo y, hi z). The face table
  // relies on this numbering.
  for (int i = 0; i < 8; i++)
    pos.insert(pos.end(), {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  std::vector<CtNat32> nverts(6, 4);
  // Corners run counter-clockwise seen from outside. The first face, 0 4 6 2 at low x, goes up z
  // and then up y, which gives a normal along -x.
  std::vector<CtNat32> idx = {0, 4, 6, 2, 1, 3, 7, 5, 0, 1, 5, 4,
                              2, 6, 7, 3, 0, 2, 3, 1, 4, 5, 7, 6};
  return mesh(pos, nverts, idx);
}

CtNat32 count(CtPrim prim, CtProp prop) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, prop, &d) || !d.value.ptr) return 0;
  return *static_cast<CtNat32 *>(d.value.ptr);
}

// T is both the handle asked about and the type of the answer, which suits links such as an edge's
// next edge.
template <class T>
T field(CtStatus (*get)(CtPrim, T, CtProp, CtData *), CtPrim prim, T x, CtProp prop) {
  CtData d;
  get(prim, x, prop, &d);
  return *static_cast<T *>(d.value.ptr);
}

struct Seam {
  CtNat32 facets = 0, edges = 0, cuts = 0;
  double length = 0;
};

// Also works on a mesh that has not been cut, where main uses it for the facet count alone.
Seam seam(CtPrim prim) {
  Seam s;
  CtData d;
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d);
  CtPoly first_poly = *static_cast<CtPoly *>(d.value.ptr);
  for (CtPoly p = first_poly; p;) {
    s.facets++;
    p = field<CtPoly>(CvPolygonGetProperty, prim, p, CV_PROP_POLY_NEXT);
    // A circular list comes back to its first polygon; without this test the walk would not end.
    if (p == first_poly) break;
  }
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_EDGES, &d);
  CtEdge first = *static_cast<CtEdge *>(d.value.ptr);
  for (CtEdge e = first; e;) {
    s.edges++;
    CvEdgeGetProperty(prim, e, CV_PROP_EDGE_FLAGS, &d);
    // Only edges carrying this flag count as part of the cut and add to its length.
    if (*static_cast<CtNat32 *>(d.value.ptr) & 0x200) {
      s.cuts++;
      CvEdgeGetProperty(prim, e, CV_PROP_EDGE_VREFS, &d);
      CtVref r = *static_cast<CtVref *>(d.value.ptr);
      const float *p[2];
      for (int k = 0; k < 2; k++) {
        // The edge's two ends are the first two entries of its vertex reference list.
        CvVertexGetProperty(prim, (CtVert)(k ? r->next : r)->item, CV_PROP_VERT_WORLD, &d);
        // Both position pointers are read together below, so the first must stay valid through the
        // second query.
        p[k] = static_cast<const float *>(d.value.ptr);
      }
      s.length += std::sqrt((double)(p[0][0] - p[1][0]) * (p[0][0] - p[1][0]) +
                            (double)(p[0][1] - p[1][1]) * (p[0][1] - p[1][1]) +
                            (double)(p[0][2] - p[1][2]) * (p[0][2] - p[1][2]));
    }
    e = field<CtEdge>(CvEdgeGetProperty, prim, e, CV_PROP_EDGE_NEXT);
    if (e == first) break;
  }
  (void)count;
  return s;
}

// The kernel intersects references, so each mesh gets a temporary one. They go with CV_FALSE
// because main still reads the meshes afterwards, and they go on failure too.
CtStatus intersect(CtPrim a, CtPrim b) {
  CtPref ra = CvPrimitiveReferenceCreate(a), rb = CvPrimitiveReferenceCreate(b);
  CtStatus status = CvPrimitiveReferenceIntersect(ra, rb);
  CvPrimitiveReferenceDestroy(ra, CV_FALSE);
  CvPrimitiveReferenceDestroy(rb, CV_FALSE);
  return status;
}

int usage(FILE *out, int code) {
  fprintf(out,
          "usage: %s [--rings N] [--sides N] [--spheres [--repeat N]]\n"
          "Cuts a faceted unit sphere (N rings of N sides, default 64 x 128) with a box whose\n"
          "face lies 0.5 from its centre and prints the sphere's facets, edges, cut edges and\n"
          "the cut's length (the circle: 5.441). --spheres times two spheres of 50 x 100\n"
          "(5 000 facets) each, half a unit apart, and prints the facet pairs per second.\n",
          kProgram);
  return code;
}

} // namespace

int main(int argc, char **argv) {
  int rings = 64, sides = 128, repeat = 3;
  bool spheres = false;
  // An option that takes a value needs an argument after it: a final "--rings" falls through to
  // the unknown argument message.
  for (int k = 1; k < argc; k++) {
    if (!strcmp(argv[k], "--help")) return usage(stdout, 0);
    if (!strcmp(argv[k], "--spheres"))
      spheres = true;
    else if (k + 1 < argc && !strcmp(argv[k], "--rings"))
      rings = atoi(argv[++k]);
    else if (k + 1 < argc && !strcmp(argv[k], "--sides"))
      sides = atoi(argv[++k]);
    else if (k + 1 < argc && !strcmp(argv[k], "--repeat"))
      repeat = atoi(argv[++k]);
    else {
      fprintf(stderr, "%s: unknown argument \"%s\"\n", kProgram, argv[k]);
      return usage(stderr, 2);
    }
  }
  // atoi gives 0 for text that is not a number, so "--rings x" is refused here.
  if (rings < 3 || sides < 3 || repeat < 1) {
    fprintf(stderr, "%s: rings and sides must be at least 3, repeat at least 1\n", kProgram);
    return 2;
  }
  GeometryKernel kernel;
  if (!kernel.ok) {
    fprintf(stderr, "%s: the kernel did not start\n", kProgram);
    return 1;
  }
  if (!spheres) {
    CtPrim s = faceted_sphere(rings, sides, 0);
    // The box reaches past the unit sphere everywhere except at x = 0.5, so that face alone makes
    // the cut.
    const float lo[3] = {0.5f, -1.5f, -1.5f}, hi[3] = {2.5f, 1.5f, 1.5f};
    CtPrim b = box(lo, hi);
    if (!s || !b) {
      fprintf(stderr, "%s: cannot build the meshes\n", kProgram);
      return 1;
    }
    CtStatus status = intersect(s, b);
    if (status) {
      fprintf(stderr, "%s: the intersection failed (0x%x)\n", kProgram, status);
      return 1;
    }
    Seam m = seam(s);
    printf("facets %u\nedges %u\ncut edges %u\ncut length %.4f\n", m.facets, m.edges, m.cuts,
           m.length);
    return 0;
  }
  std::vector<double> rates;
  for (int k = 0; k < repeat; k++) {
    // Each run needs a fresh pair, since the intersection leaves its cuts in the meshes.
    CtPrim a = faceted_sphere(50, 100, 0), b = faceted_sphere(50, 100, 0.5f);
    // Counted before the clock starts: 5 000 by 5 000 facets make 25 million pairs.
    double pairs = (double)seam(a).facets * seam(b).facets;
    auto t0 = std::chrono::steady_clock::now();
    CtStatus status = intersect(a, b);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status) {
      fprintf(stderr, "%s: the intersection failed (0x%x)\n", kProgram, status);
      return 1;
    }
    rates.push_back(pairs / seconds);
    printf("run %d: %.0f facet pairs in %.3f s, %.2f million a second, %u cut edges\n", k + 1,
           pairs, seconds, pairs / seconds / 1e6, seam(a).cuts);
    CvPrimitiveDestroy(a);
    CvPrimitiveDestroy(b);
  }
  // With an even number of runs this takes the upper middle rate: of 4, the third.
  std::sort(rates.begin(), rates.end());
  printf("median %.2f million facet pairs a second\n", rates[rates.size() / 2] / 1e6);
  return 0;
}
