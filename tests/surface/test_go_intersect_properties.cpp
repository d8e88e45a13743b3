// Intersecting faceted shapes in seeded random placements, checked by what
// must hold whatever the placement: the cut edges of each mesh close into
// loops, a closed mesh stays closed, both meshes carry the same seam, and
// a run that fails leaves both meshes as they were.
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "geops_fixture.h"
#include "mesh_reader.h"
#include "shape_meshes.h"

namespace {

using namespace cvtest;

// Every facet ring as positions: equal before and after means unchanged.
std::vector<float> fingerprint(CtPrim prim) {
  // Each ring's size goes in before its coordinates, so the same points divided into other rings
  // compare unequal. The comparison is exact and also notices a changed facet order or a ring
  // starting at another vertex.
  std::vector<float> out;
  for (CtPoly p : polys_of(prim)) {
    std::vector<CtVert> ring = ring_of(prim, p);
    out.push_back((float)ring.size());
    for (CtVert v : ring) {
      P3 x = world_of(prim, v);
      out.insert(out.end(), x.begin(), x.end());
    }
  }
  return out;
}

struct Seam {
  double length = 0;
  int loose_ends = 0; // vertices met by an odd number of cut edges
};

// A closed loop meets each of its vertices twice, and loops that cross at a vertex still give an
// even count, while an open chain leaves two loose ends.
Seam seam_of(CtPrim prim) {
  Seam s;
  std::map<CtVert, int> degree;
  for (CtEdge e : edges_of(prim)) {
    if (!(edge_flags(prim, e) & 0x200)) continue;
    auto [a, b] = edge_ends(prim, e);
    P3 p = world_of(prim, a), q = world_of(prim, b);
    s.length +=
        std::sqrt((double)(p[0] - q[0]) * (p[0] - q[0]) + (double)(p[1] - q[1]) * (p[1] - q[1]) +
                  (double)(p[2] - q[2]) * (p[2] - q[2]));
    degree[a]++;
    degree[b]++;
  }
  for (auto &[v, n] : degree) s.loose_ends += n % 2;
  return s;
}

// run() destroys prim, so a Shape serves for one run only. closed decides whether loose ends are
// judged and is handed to mesh_faults.
struct Shape {
  CtPrim prim;
  bool closed;
};

class IntersectPropertyTest : public GeopsTest {
 protected:
  // Both meshes have to be cut, since run() compares the seam of one with the seam of the other.
  void SetUp() override {
    GeopsTest::SetUp();
    CtData d;
    CvDataSetBoolean(&d, CV_TRUE);
    ASSERT_EQ(CvControlSet(CV_CONTROL_ISECT_UPDATE_BOTH, &d), 0u);
  }
  // Intersects a with b and answers what does not hold; size is the
  // shapes' scale, crossing whether their surfaces surely cross.
  std::string run(Shape a, Shape b, double size, bool crossing) {
    // Taken before the call, as the intersection changes the meshes in place. The log is cleared
    // so that a failure lists only this run's messages.
    std::vector<float> before_a = fingerprint(a.prim), before_b = fingerprint(b.prim);
    clear_log();
    CtPref ra = CvPrimitiveReferenceCreate(a.prim), rb = CvPrimitiveReferenceCreate(b.prim);
    CtStatus status = CvPrimitiveReferenceIntersect(ra, rb);
    CvPrimitiveReferenceDestroy(ra, CV_FALSE);
    CvPrimitiveReferenceDestroy(rb, CV_FALSE);
    std::ostringstream out;
    // A failed run is reported even when both meshes are unchanged. The seam checks apply only to
    // a run that succeeded.
    if (status) {
      out << "status 0x" << std::hex << status << std::dec << " (messages";
      for (CtInt32 n : numbers()) out << " " << n;
      out << "); ";
      if (before_a != fingerprint(a.prim)) out << "a changed; ";
      if (before_b != fingerprint(b.prim)) out << "b changed; ";
    } else {
      Seam sa = seam_of(a.prim), sb = seam_of(b.prim);
      // Where either mesh is open, a seam may rightly stop at its border, so loose ends count only
      // when both are closed.
      const bool whole = a.closed && b.closed;
      if (whole && sa.loose_ends) out << "a: " << sa.loose_ends << " loose ends; ";
      if (whole && sb.loose_ends) out << "b: " << sb.loose_ends << " loose ends; ";
      std::string fa = mesh_faults(a.prim, a.closed), fb = mesh_faults(b.prim, b.closed);
      if (!fa.empty()) out << "a: " << fa;
      if (!fb.empty()) out << "b: " << fb;
      // Both limits grow with the shapes: at size 0.01 the seams may differ by 1e-5, and a seam
      // shorter than 1e-4 counts as missing.
      if (std::fabs(sa.length - sb.length) > 1e-3 * size)
        out << "seams of " << sa.length << " and " << sb.length << "; ";
      if (crossing && sa.length < 1e-2 * size) out << "no seam; ";
    }
    CvPrimitiveDestroy(a.prim);
    CvPrimitiveDestroy(b.prim);
    // Empty when everything holds, which is why the tests compare with an empty string.
    return out.str();
  }
};

// A random direction times length.
std::array<double, 3> towards(Rng &rng, double length) {
  Placement t = rng.turn();
  return {t.rot[0] * length, t.rot[3] * length, t.rot[6] * length};
}

TEST_F(IntersectPropertyTest, SpherePairsInRandomPlacementsKeepClosedSeams) {
  // The fixed seed repeats the same placements in each run, so the pair number in a message
  // identifies a case. Adding, removing or reordering a draw changes the pairs after it.
  Rng rng(86);
  for (int k = 0; k < 200; k++) {
    // Scale and facet kind are tied through k: odd pairs use triangles at scales 0.01 and 100,
    // even pairs go without at 1 and 0.001.
    const double scale = k % 4 == 1 ? 0.01 : k % 4 == 2 ? 0.001 : k % 4 == 3 ? 100 : 1;
    const bool triangles = k % 2;
    double r1 = rng.uniform(0.6, 1.2), r2 = rng.uniform(0.6, 1.2);
    // Spheres cross when their distance lies between the difference and the sum of the radii. The
    // margin of 0.15 keeps the faceted surfaces crossing too: radii 1 and 0.7 give distances from
    // 0.45 to 1.55.
    double d = rng.uniform(std::fabs(r1 - r2) + 0.15, r1 + r2 - 0.15);
    Placement pa = rng.turn(), pb = rng.turn();
    pa.scale = r1 * scale;
    pb.scale = r2 * scale;
    pb.shift = towards(rng, d * scale);
    Shape a{sphere_mesh(8, 14, triangles, pa), true}, b{sphere_mesh(8, 14, triangles, pb), true};
    EXPECT_EQ(run(a, b, scale, true), "") << "pair " << k << " scale " << scale;
  }
}

TEST_F(IntersectPropertyTest, FinelyFacetedSpherePairsKeepClosedSeams) {
  // Small facets leave slivers along the seam that later pairs meet again.
  Rng rng(89);
  for (int k = 0; k < 4; k++) {
    Placement pa = rng.turn(), pb = rng.turn();
    pb.shift = towards(rng, rng.uniform(0.3, 1.2));
    Shape a{sphere_mesh(36, 60, k % 2, pa), true}, b{sphere_mesh(36, 60, k % 2, pb), true};
    EXPECT_EQ(run(a, b, 1, true), "") << "pair " << k;
  }
}

TEST_F(IntersectPropertyTest, BoxPairsAndBoxesWithSpheresKeepClosedSeams) {
  Rng rng(87);
  for (int k = 0; k < 200; k++) {
    const double scale = k % 3 == 1 ? 0.01 : k % 3 == 2 ? 0.001 : 1;
    Placement pa = rng.turn(), pb = rng.turn();
    pa.scale = pb.scale = scale;
    pb.shift = towards(rng, rng.uniform(0.3, 0.9) * scale);
    std::array<double, 3> ha = {rng.uniform(0.4, 1), rng.uniform(0.4, 1), rng.uniform(0.4, 1)};
    Shape a{box_mesh(ha, pa), true};
    // Even pairs are two boxes and odd ones a box with a sphere, in triangles for every other
    // sphere. Braced lists are evaluated left to right, so the order of the random draws is fixed.
    Shape b =
        k % 2 ? Shape{sphere_mesh(8, 14, k % 4 == 1, pb), true}
              : Shape{box_mesh({rng.uniform(0.4, 1), rng.uniform(0.4, 1), rng.uniform(0.4, 1)}, pb),
                      true};
    // Crossing is false because these random sizes and shifts do not guarantee that the surfaces
    // meet. A missing seam is accepted, but the other checks still apply.
    EXPECT_EQ(run(a, b, scale, false), "") << "pair " << k << " scale " << scale;
  }
}

TEST_F(IntersectPropertyTest, ToriAndPlanesKeepTheirSeams) {
  Rng rng(88);
  for (int k = 0; k < 60; k++) {
    Placement pa = rng.turn(), pb = rng.turn();
    pb.shift = towards(rng, rng.uniform(0, 0.5));
    Shape a{torus_mesh(1, 0.4, 16, 8, pa), true};
    Shape b;
    switch (k % 3) {
    case 0: b = {sphere_mesh(8, 14, false, pb), true}; break;
    // The only open shape here, so loose ends are not judged for this pair, while the torus must
    // still come out closed. The first argument varies as 2, 1, 4, 3 for k = 1, 4, 7, 10.
    case 1: pb.scale = 3, b = {square_mesh(1 + k % 4, pb), false}; break;
    default: b = {box_mesh({0.5, 0.7, 1.5}, pb), true}; break;
    }
    // The sphere and the square must leave a seam on the torus; for the box, k % 3 == 2, none is
    // demanded.
    EXPECT_EQ(run(a, b, 1, k % 3 != 2), "") << "pair " << k;
  }
}

TEST_F(IntersectPropertyTest, NearlyCoincidentSpheresKeepClosedSeams) {
  // Equal spheres barely apart: their facets meet at grazing angles.
  struct Case {
    double offset, scale;
  } cases[] = {{0.01, 1}, {0.1, 1}, {0.3, 0.01}, {0.3, 0.001}, {0.5, 1}};
  for (const Case &c : cases) {
    Placement pa, pb;
    pa.scale = pb.scale = c.scale;
    // The offset is relative to the scale: 0.3 at scale 0.01 shifts by 0.003. Neither sphere is
    // turned, so their facets stay aligned and nearly coincide.
    pb.shift = {c.offset * c.scale, 0, 0};
    Shape a{sphere_mesh(16, 32, false, pa), true}, b{sphere_mesh(16, 32, false, pb), true};
    EXPECT_EQ(run(a, b, c.scale, true), "") << "offset " << c.offset << " scale " << c.scale;
  }
}

} // namespace
