// Fragment lists: insertion order, pruning and the resolution of a pixel,
// against colours worked out by hand from the samples each fragment shows.
#include "ar_state_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Fragments = ArStateTest;

CtPrim prim_a = reinterpret_cast<CtPrim>(0x1000);
CtPrim prim_b = reinterpret_cast<CtPrim>(0x2000);
CtPrim prim_bg = reinterpret_cast<CtPrim>(0x3000);

ArFragment opaque(CtColour c, CtNat32 mask, CtInt32 zmin, CtInt32 zmax, CtPrim prim = prim_a) {
  ArFragment f{};
  f.colour = c;
  f.alpha = 1.0f;
  f.mask = mask;
  f.zmin = zmin;
  f.zmax = zmax;
  f.opaque = 1;
  f.full = mask == 0xffffffffu;
  f.prim = prim;
  return f;
}

ArFragment transparent(CtColour c, CtColour t, CtNat32 mask, CtInt32 zmin, CtInt32 zmax,
                       CtPrim prim = prim_a) {
  ArFragment f = opaque(c, mask, zmin, zmax, prim);
  f.trans = t;
  f.opaque = 0;
  return f;
}

// The background fragment as the stage sets it up: full, farthest, opaque,
// alpha 0 (it adds no opacity).
ArFragment background(CtColour c) {
  ArFragment f = opaque(c, 0xffffffffu, 0x7fffffff, 0x7fffffff, prim_bg);
  f.alpha = 0.0f;
  return f;
}

void chain(std::vector<ArFragment *> list) {
  ar_fragments_clear();
  for (size_t i = 0; i < list.size(); i++) list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
  ar_state->frag_head = list.empty() ? nullptr : list[0];
  ar_state->frag_count = (CtInt32)list.size();
}

#define EXPECT_COLOUR(c, r, g, b)                                                                  \
  do {                                                                                             \
    EXPECT_NEAR((c).red, (r), 1e-5);                                                               \
    EXPECT_NEAR((c).green, (g), 1e-5);                                                             \
    EXPECT_NEAR((c).blue, (b), 1e-5);                                                              \
  } while (0)

const CtColour red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};

TEST_F(Fragments, InsertSortsByDepthRange) {
  // (name, zmin, zmax) in insertion order, and the list it must give.
  struct In {
    char name;
    CtInt32 zmin, zmax;
  };
  const In ins[] = {
      {'A', 10, 20}, // alone
      {'B', 5, 30},  // nearer minimum: in front
      {'C', 10, 15}, // equal minimum, smaller maximum: before A
      {'D', 10, 20}, // same range as A: before it
      {'E', 5, 30},  // same range as the first fragment: after it
      {'F', 40, 50}, // farthest: last
  };
  std::vector<ArFragment> frags(6);
  ar_fragments_clear();
  for (int i = 0; i < 6; i++) {
    frags[i] = opaque(red, 0xffffffffu, ins[i].zmin, ins[i].zmax);
    ar_fragment_insert(&frags[i]);
  }
  std::string order;
  for (ArFragment *f = ar_state->frag_head; f; f = f->next) order += ins[f - frags.data()].name;
  EXPECT_EQ(order, "BECDAF");
  EXPECT_EQ(ar_state->frag_count, 6);
}

TEST_F(Fragments, PruneCutsBehindTheFirstHidingFragment) {
  ArFragment partial = opaque(red, 0xffff0000u, 0, 10);           // does not hide: partial
  ArFragment glass = transparent(red, green, 0xffffffffu, 5, 12); // does not hide: transparent
  ArFragment overlapping = opaque(red, 0xffffffffu, 6, 25);       // overlaps the next
  ArFragment wall = opaque(green, 0xffffffffu, 20, 30);           // hides what lies behind
  ArFragment behind = opaque(blue, 0xffffffffu, 30, 40);
  ArFragment far = opaque(blue, 0xffffffffu, 50, 60);
  chain({&partial, &glass, &overlapping, &wall, &behind, &far});
  ar_fragments_prune();
  EXPECT_EQ(ar_state->frag_count, 4);
  EXPECT_EQ(wall.next, nullptr);
}

TEST_F(Fragments, HalfCoveredPixel) {
  // Opaque red over the left half: over a blue background the pixel is
  // their mean; with no background it is red scaled by the coverage.
  ArFragment f = opaque(red, 0xf0f0f0f0u, 100, 200);
  ArFragment bg = background(blue);
  chain({&f, &bg});
  ArResolved r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 0.5, 0, 0.5);
  EXPECT_NEAR(r.opacity, 0.5, 1e-6);
  chain({&f});
  r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 0.5, 0, 0);
  EXPECT_NEAR(r.opacity, 0.5, 1e-6);
}

// Red in front of green over a blue background, each case worked out by
// hand from the samples each fragment shows.
TEST_F(Fragments, TwoOpaqueFragmentsOverTheBackground) {
  struct Case {
    const char *what;
    CtNat32 red_mask;
    CtInt32 red_near, red_far;
    CtNat32 green_mask;
    CtInt32 green_near, green_far;
    CtPrim green_prim; // red is always prim_a
    CtInt32 partial;   // the pixel has partly covered fragments
    double r, g, b, opacity;
  };
  const Case cases[] = {
      // Red covers the left half (16 samples), green further back the top
      // half (8 samples not behind red), the background the remaining 8.
      {"nearest cover of each sample", 0xf0f0f0f0u, 100, 200, 0xffff0000u, 300, 400, prim_b, 1,
       16.0 / 32, 8.0 / 32, 8.0 / 32, 24.0 / 32},
      // Two triangles of one primitive split the pixel along an edge and
      // their depth ranges meet: their coverage-weighted mean, no seam.
      {"shared edge", 0x80e0f8feu, 100, 200, 0x7f1f0701u, 150, 250, prim_a, 1, 16.0 / 32, 16.0 / 32,
       0, 1},
      // Ranges [0, 100] and [50, 250]: red is in front by 250 - 0, green by
      // 100 - 50, so red takes 250 / 300 of the pixel.
      {"interpenetrating", 0xffffffffu, 0, 100, 0xffffffffu, 50, 250, prim_b, 0, 250.0 / 300,
       50.0 / 300, 0, 1},
      // The same ranges within one primitive: the nearer one wins outright.
      {"interpenetrating, one primitive", 0xffffffffu, 0, 100, 0xffffffffu, 50, 250, prim_a, 0, 1,
       0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ArFragment f = opaque(red, c.red_mask, c.red_near, c.red_far, prim_a);
    ArFragment n = opaque(green, c.green_mask, c.green_near, c.green_far, c.green_prim);
    ArFragment bg = background(blue);
    chain({&f, &n, &bg});
    ArResolved r = ar_pixel_resolve(c.partial);
    EXPECT_COLOUR(r.colour, c.r, c.g, c.b);
    EXPECT_NEAR(r.opacity, c.opacity, 1e-6);
  }
}

TEST_F(Fragments, TransparentFragmentShowsWhatLiesBehind) {
  // Co + To x Cb over the background; over an opaque green fragment
  // Co + To x green; the opacity is that of the glass alone over the
  // background (whose alpha is 0).
  CtColour co{0.2f, 0.1f, 0.0f}, to{0.5f, 0.25f, 0.5f}, cb{0.4f, 0.8f, 1.0f};
  ArFragment glass = transparent(co, to, 0xffffffffu, 10, 20);
  ArFragment bg = background(cb);
  chain({&glass, &bg});
  ArResolved r = ar_pixel_resolve(0);
  EXPECT_COLOUR(r.colour, 0.2 + 0.5 * 0.4, 0.1 + 0.25 * 0.8, 0.0 + 0.5 * 1.0);
  EXPECT_NEAR(r.opacity, 0.5, 1e-6); // 1 - largest transmission

  ArFragment wall = opaque(green, 0xffffffffu, 30, 40, prim_b);
  chain({&glass, &wall, &bg});
  r = ar_pixel_resolve(0);
  EXPECT_COLOUR(r.colour, 0.2, 0.1 + 0.25, 0.0);
  // The glass over an opaque wall (alpha 1): fully opaque.
  EXPECT_NEAR(r.opacity, 1.0, 1e-6);

  // Glass whose alpha is 0.5 lets (1 - alpha) of the background through too.
  glass.alpha = 0.5f;
  chain({&glass, &bg});
  r = ar_pixel_resolve(0);
  EXPECT_COLOUR(r.colour, 0.2 + 1.0 * 0.4, 0.1 + 0.75 * 0.8, 0.0 + 1.0 * 1.0);
}

TEST_F(Fragments, TransparentFragmentOverlappingItsOwnPrimitiveCountsItsOpacityOnce) {
  // Glass in front of another face of its own primitive, ranges
  // overlapping: the front face alone is resolved over the rest.
  CtColour co{0.2f, 0.2f, 0.2f}, to{0.5f, 0.5f, 0.5f};
  ArFragment glass = transparent(co, to, 0xffffffffu, 10, 30, prim_a);
  ArFragment back = opaque(green, 0xffffffffu, 20, 40, prim_a);
  ArFragment bg = background(blue);
  chain({&glass, &back, &bg});
  ArResolved r = ar_pixel_resolve(0);
  EXPECT_COLOUR(r.colour, 0.2, 0.2, 0.2 + 0.5);
  EXPECT_NEAR(r.opacity, 0.5, 1e-6);
}

TEST_F(Fragments, PartialTransparentFragmentOverBackground) {
  // Glass over the top half only: top samples Co + To x Cb, bottom Cb.
  CtColour co{0.2f, 0.0f, 0.0f}, to{0.5f, 0.5f, 0.5f}, cb{0.0f, 0.0f, 0.8f};
  ArFragment glass = transparent(co, to, 0xffff0000u, 10, 20);
  ArFragment bg = background(cb);
  chain({&glass, &bg});
  ArResolved r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 0.5 * 0.2, 0.0, 0.5 * (0.5 * 0.8) + 0.5 * 0.8);
  EXPECT_NEAR(r.opacity, 0.25, 1e-6);
}

// Fragments of one plane of one primitive in a pixel become one: masks
// ORed, ranges widened; anything that tells them apart keeps them apart.
TEST_F(Fragments, AddMergesFragmentsOfOnePlaneOfOnePrimitive) {
  const CtDouble plane[3] = {1000, 10, 20}, same_plane[3] = {1000, 10, 20},
                 other_plane[3] = {2000, 10, 20};
  struct Case {
    const char *name;
    CtPrim prim;
    CtInt32 gx;
    const CtDouble *plane;
    bool opaque;
    bool merged;
  } cases[] = {
      {"one plane", prim_a, 5, plane, true, true},
      {"equal coefficients of its own", prim_a, 5, same_plane, true, true},
      {"another primitive", prim_b, 5, plane, true, false},
      {"other gradients", prim_a, 6, plane, true, false},
      {"a parallel plane", prim_a, 5, other_plane, true, false},
      {"transparent", prim_a, 5, plane, false, false},
      {"no plane", prim_a, 5, nullptr, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ArFragment first = opaque(red, 0xf0f0f0f0u, 100, 200);
    first.gx = 5, first.gy = 7, first.depth_plane = plane;
    ArFragment near = opaque(blue, 0xffffffffu, 0, 50, prim_b); // in front of both
    ArFragment second = opaque(green, 0x0f0f0f0fu, 40, 260, c.prim);
    second.gx = c.gx, second.gy = 7, second.depth_plane = c.plane;
    if (!c.opaque) second.opaque = 0;
    ar_fragments_clear();
    ar_fragment_add(&first, 3, 4);
    ar_fragment_add(&near, 3, 4);
    ar_fragment_add(&second, 3, 4);
    if (c.merged) {
      // The first takes the second's samples and range and moves to where
      // its new range sorts.
      EXPECT_EQ(ar_state->frag_count, 2);
      EXPECT_EQ(ar_state->frag_head, &near);
      EXPECT_EQ(near.next, &first);
      EXPECT_EQ(first.next, nullptr);
      EXPECT_EQ(first.mask, 0xffffffffu);
      EXPECT_EQ(first.zmin, 40);
      EXPECT_EQ(first.zmax, 260);
    } else {
      EXPECT_EQ(ar_state->frag_count, 3);
      EXPECT_EQ(first.mask, 0xf0f0f0f0u);
      EXPECT_EQ(first.zmin, 100);
    }
  }
}

// The depth plane answers the plane's depth at pixel corners: depth 0 at
// the near and 2147483647 at the far distance.
TEST_F(Fragments, DepthPlaneOfAScreenPlane) {
  const CtNat32 resolution[2] = {200, 100};
  ar_state->resolution = resolution;
  // z = 0.25 + 0.5 x: A x + C z + D = 0 with A = 0.5, C = -1, D = 0.25.
  const CtFloat plane[4] = {0.5f, 0.0f, -1.0f, 0.25f};
  CtDouble d[3];
  ASSERT_TRUE(ar_depth_plane(plane, d));
  const double unit = 2147483647.0;
  EXPECT_NEAR(d[0] + d[1] * 100 + d[2] * 50, (0.25 + 0.5 * 0.5) * unit, 1e-3);
  EXPECT_NEAR(d[0] + d[1] * 200 + d[2] * 100, 0.75 * unit, 1e-3);
  const CtFloat edge_on[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_FALSE(ar_depth_plane(edge_on, d));
  // So nearly edge on that its depths are beyond any integer.
  const CtFloat almost_edge_on[4] = {1.0f, 0.0f, 1e-30f, 0.0f};
  EXPECT_FALSE(ar_depth_plane(almost_edge_on, d));
}

// Fragments are shaded when the resolution first reads them: one hidden
// behind nearer full coverage, and the background behind full coverage,
// never are.
std::vector<ArFragment *> g_shaded;
void record_shading(ArFragment *f) {
  f->needs_shading = 0;
  g_shaded.push_back(f);
}

TEST_F(Fragments, ResolutionShadesOnlyWhatItReaches) {
  ArFragment front = opaque(red, 0xffffffffu, 0, 10, prim_a);
  ArFragment hidden = opaque(green, 0xffffffffu, 20, 30, prim_b);
  ArFragment bg = background(blue);
  ar_state->frag_shade = record_shading;
  for (ArFragment *f : {&front, &hidden, &bg}) f->needs_shading = 1;
  g_shaded.clear();
  chain({&front, &hidden, &bg});
  ArResolved r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 1, 0, 0);
  EXPECT_EQ(g_shaded, (std::vector<ArFragment *>{&front}));

  // The front covers the top half: the fragment behind shows in the
  // bottom half and is shaded, the background it hides is not.
  front.mask = 0xffff0000u;
  for (ArFragment *f : {&front, &hidden, &bg}) f->needs_shading = 1;
  g_shaded.clear();
  r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 0.5, 0.5, 0);
  EXPECT_EQ(g_shaded.size(), 2u);
  EXPECT_EQ(bg.needs_shading, 1u);

  // A fragment reached only over samples it does not cover (its samples
  // all lie behind the front) stays unshaded; the background shows.
  ArFragment tucked = opaque(green, 0xff000000u, 20, 30, prim_b);
  for (ArFragment *f : {&front, &tucked, &bg}) f->needs_shading = 1;
  g_shaded.clear();
  chain({&front, &tucked, &bg});
  r = ar_pixel_resolve(1);
  EXPECT_COLOUR(r.colour, 0.5, 0, 0.5);
  // Each shown fragment is shaded once, in whichever order the walk meets them.
  std::sort(g_shaded.begin(), g_shaded.end());
  std::vector<ArFragment *> shown{&bg, &front};
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(g_shaded, shown);
  ar_state->frag_shade = nullptr;
}

} // namespace

namespace {

// The resolution of the current list through the general walk of weighted
// means, as ar_pixel_resolve answered it for partial coverage.
ArResolved general_resolve() {
  ArFragment *head = ar_state->frag_head;
  ArResolved r = ar_fragment_resolve(head, 0xffffffffu);
  r.colour = {r.colour.red * r.coverage, r.colour.green * r.coverage, r.colour.blue * r.coverage};
  return r;
}

} // namespace

// Opaque fragments that lie one behind another (or belong to one
// primitive) are resolved by summing what each shows front to back: the
// same colour, coverage and opacity as the general walk, up to rounding.
TEST_F(Fragments, LayeredOpaqueFragmentsResolveAsTheGeneralWalkDoes) {
  const CtColour red{0.9f, 0.1f, 0.1f}, green{0.2f, 0.7f, 0.3f}, blue{0.1f, 0.2f, 0.8f},
      grey{0.5f, 0.5f, 0.5f};
  struct Case {
    const char *name;
    std::vector<ArFragment> fragments; // nearest first
  };
  const Case cases[] = {
      {"an edge over a full fragment behind",
       {opaque(red, 0xff00ff00u, 0, 10), opaque(green, 0xffffffffu, 20, 30, prim_b)}},
      {"three partial layers over the background",
       {opaque(red, 0xf0f0f0f0u, 0, 10), opaque(green, 0xffff0000u, 20, 30, prim_b),
        opaque(blue, 0x0000ffffu, 40, 50, prim_a), background(grey)}},
      {"two faces of one primitive overlapping in depth",
       {opaque(red, 0xfff00000u, 0, 25), opaque(green, 0x0ffff000u, 20, 30), background(grey)}},
      {"samples nothing covers",
       {opaque(red, 0xc0000000u, 0, 10), opaque(blue, 0x000000ffu, 20, 30, prim_b)}},
      // Not layered, so resolved through the general walk.
      {"another primitive inside the depth range of a nearer face",
       {opaque(red, 0xffff0000u, 0, 100), opaque(blue, 0xffffffffu, 30, 40, prim_b),
        background(grey)}},
      {"another primitive behind a face of the nearer one's, still inside its range",
       {opaque(red, 0xffffffffu, 0, 100), opaque(green, 0x00ffff00u, 10, 20),
        opaque(blue, 0xffffffffu, 30, 40, prim_b)}},
      {"a transparent fragment in front",
       {transparent(red, {0.5f, 0.5f, 0.5f}, 0xffff0000u, 0, 10),
        opaque(blue, 0xffffffffu, 30, 40, prim_b)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ArFragment> frags = c.fragments;
    std::vector<ArFragment *> list;
    for (ArFragment &f : frags) list.push_back(&f);
    chain(list);
    ArResolved want = general_resolve();
    ArResolved got = ar_pixel_resolve(1);
    EXPECT_NEAR(got.colour.red, want.colour.red, 1e-6f);
    EXPECT_NEAR(got.colour.green, want.colour.green, 1e-6f);
    EXPECT_NEAR(got.colour.blue, want.colour.blue, 1e-6f);
    EXPECT_NEAR(got.coverage, want.coverage, 1e-6f);
    EXPECT_NEAR(got.opacity, want.opacity, 1e-6f);
  }
}

namespace {

// Glass of one colour and one transmission, full cover, of primitive prim.
ArFragment glass(CtInt32 zmin, CtInt32 zmax, CtPrim prim, CtNat32 mask = 0xffffffffu) {
  return transparent({0.1f, 0.2f, 0.05f}, {0.8f, 0.5f, 0.9f}, mask, zmin, zmax, prim);
}

// Colour and opacity of m panes of glass() over the background colour bg
// (alpha 0): c (1 + T + ... + T^(m-1)) + T^m bg, and 1 - (1 - o)^m with
// o = 1 - the largest transmission. Whatever order the panes take, the
// same.
void through_panes(int m, CtColour bg, CtColour *colour, double *opacity) {
  const double c[3] = {0.1, 0.2, 0.05}, t[3] = {0.8, 0.5, 0.9}, b[3] = {bg.red, bg.green, bg.blue};
  double out[3];
  for (int k = 0; k < 3; k++) {
    const double tm = std::pow(t[k], m);
    out[k] = c[k] * (1 - tm) / (1 - t[k]) + tm * b[k];
  }
  *colour = {(CtFloat)out[0], (CtFloat)out[1], (CtFloat)out[2]};
  *opacity = 1 - std::pow(0.9, m);
}

} // namespace

// Panes of glass of different primitives stacked in one pixel, every
// depth range overlapping every other (each nearer pane reaches further
// back than the next begins): every pane is seen through those before it,
// in whichever order, and the walk visits each pair once (the stack of a
// hundred resolves at once).
TEST_F(Fragments, ManyInterpenetratingPanesEachShowOnce) {
  const CtColour grey{0.5f, 0.5f, 0.5f};
  for (int count : {3, 10, 30, 100}) {
    SCOPED_TRACE(count);
    std::vector<ArFragment> frags;
    for (int i = 0; i < count; i++)
      frags.push_back(
          glass(10 * i, 10 * i + 1000 + 7 * (i % 5), reinterpret_cast<CtPrim>(0x10000 + 16 * i)));
    frags.push_back(background(grey));
    std::vector<ArFragment *> list;
    for (ArFragment &f : frags) list.push_back(&f);
    chain(list);
    CtColour want;
    double opacity;
    through_panes(count, grey, &want, &opacity);
    ArResolved r = ar_pixel_resolve(0);
    EXPECT_NEAR(r.colour.red, want.red, 1e-4);
    EXPECT_NEAR(r.colour.green, want.green, 1e-4);
    EXPECT_NEAR(r.colour.blue, want.blue, 1e-4);
    EXPECT_NEAR(r.opacity, opacity, 1e-4);
  }
}

// The same panes covering different samples: each sample shows the panes
// that cover it, the pixel the mean over its samples.
TEST_F(Fragments, InterpenetratingPanesOfPartialCoverShowOverTheirOwnSamples) {
  const CtColour grey{0.5f, 0.5f, 0.5f};
  std::vector<ArFragment> frags;
  CtNat32 masks[40];
  CtNat32 bits = 0x9e3779b9u;
  for (int i = 0; i < 40; i++) {
    bits ^= bits << 13, bits ^= bits >> 17, bits ^= bits << 5;
    masks[i] = bits | (1u << (i % 32)); // never empty
    frags.push_back(
        glass(10 * i, 10 * i + 600, reinterpret_cast<CtPrim>(0x10000 + 16 * i), masks[i]));
  }
  frags.push_back(background(grey));
  std::vector<ArFragment *> list;
  for (ArFragment &f : frags) list.push_back(&f);
  chain(list);
  double sum[3] = {0, 0, 0}, opacity = 0;
  for (int s = 0; s < 32; s++) {
    int m = 0;
    for (CtNat32 mask : masks) m += (mask >> s) & 1;
    CtColour c;
    double o;
    through_panes(m, grey, &c, &o);
    sum[0] += c.red / 32, sum[1] += c.green / 32, sum[2] += c.blue / 32;
    opacity += (m ? o : 0.0) / 32;
  }
  ArResolved r = ar_pixel_resolve(1);
  EXPECT_NEAR(r.colour.red, sum[0], 1e-4);
  EXPECT_NEAR(r.colour.green, sum[1], 1e-4);
  EXPECT_NEAR(r.colour.blue, sum[2], 1e-4);
  EXPECT_NEAR(r.coverage, 1.0, 1e-6);
  EXPECT_NEAR(r.opacity, opacity, 1e-4);
}

// Three panes of different colours whose depth ranges all overlap: each
// nearer one is in front of the next by the share of their ranges that
// puts it there (R = (max N - min F) / ((max N - min F) + (max F - min N))),
// which gives four orders with their chances; the pixel is what each
// order shows, composited front to back, weighted by its chance.
TEST_F(Fragments, ThreeInterpenetratingPanesBlendTheirOrders) {
  const CtColour c[3] = {{0.3f, 0.0f, 0.1f}, {0.0f, 0.2f, 0.1f}, {0.1f, 0.1f, 0.4f}};
  const CtColour t[3] = {{0.5f, 0.5f, 0.5f}, {0.25f, 0.75f, 0.5f}, {0.6f, 0.2f, 0.4f}};
  const CtColour bg{0.2f, 0.6f, 1.0f};
  const CtInt32 range[3][2] = {{0, 100}, {40, 200}, {80, 400}};
  ArFragment f[4];
  for (int i = 0; i < 3; i++)
    f[i] = transparent(c[i], t[i], 0xffffffffu, range[i][0], range[i][1],
                       reinterpret_cast<CtPrim>(0x10000 + 16 * i));
  f[3] = background(bg);
  chain({&f[0], &f[1], &f[2], &f[3]});
  const double r12 = 200.0 / 260, r23 = 360.0 / 480, r13 = 400.0 / 420;
  const struct {
    int order[3];
    double chance;
  } orders[] = {{{0, 1, 2}, r12 * r23},
                {{0, 2, 1}, r12 * (1 - r23)},
                {{1, 0, 2}, (1 - r12) * r13},
                {{1, 2, 0}, (1 - r12) * (1 - r13)}};
  double want[3] = {0, 0, 0};
  for (const auto &o : orders) {
    const float *bgc = &bg.red;
    for (int k = 0; k < 3; k++) {
      double seen = bgc[k];
      for (int i = 2; i >= 0; i--) seen = (&c[o.order[i]].red)[k] + (&t[o.order[i]].red)[k] * seen;
      want[k] += o.chance * seen;
    }
  }
  ArResolved r = ar_pixel_resolve(0);
  EXPECT_COLOUR(r.colour, want[0], want[1], want[2]);
}
