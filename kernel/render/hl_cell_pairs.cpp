/* hl_cell_pairs.cpp - the pairs of a crowded cell's edges worth testing.
 *
 * Views with the same screen ends and line are one group: whatever another
 * edge does to one of them, it does at the same parameter to all, and two
 * of them are parallel. Groups whose lines point the same way within a
 * hair (a tight cluster, found by sorting the lines' angles) are parallel
 * to one another and never paired. The rest are swept in x: a group meets
 * only the groups of other clusters (or of its own loose one) whose boxes
 * in the cell overlap its own, and a pair of groups is kept when their
 * edges meet where a split changes something. Its members' pairs are then
 * tested one by one in the order of a test of every pair, so that every
 * split list comes out as that test leaves it. A view with a number that
 * is not finite is paired with every other. */
#include "hl_cell_pairs.h"
#include "hl_sort_key.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/* Lines within this angle of one another are taken together (radians). */
constexpr double kAngleGap = 1e-5;
/* A cluster no wider than this holds parallel lines only: for normals of
 * length at most kMaxNormal, the cross product of two of them stays below
 * the crossing test's tolerance, rounding included. */
constexpr double kTightWidth = 4e-5;
constexpr double kMaxNormal = 1.001;

struct Group {
  uint32_t first, count; /* its views in `members` */
  uint32_t cluster;
  bool silhouette; /* one of its views is */
  CtFloat x0, x1, y0, y1;
  double angle, normal;
};

/* A view's index and the bits of what its geometry is read from. */
using Keyed = HlSortKey<7>;

Keyed keyed(const std::vector<HlEdgeView> &views, uint32_t i) {
  const HlEdgeView &v = views[i];
  const CtFloat f[7] = {v.a.x, v.a.y, v.b.x, v.b.y, v.d->a, v.d->b, v.d->c};
  Keyed k;
  memcpy(k.key, f, sizeof f);
  k.index = i;
  return k;
}

struct Scratch {
  std::vector<uint32_t> order, members, wild, by_angle, by_x, live;
  std::vector<Group> groups;
  std::vector<Keyed> keyed;
  std::vector<uint8_t> tight;
  std::vector<double> lo, hi; /* each cluster's angles */
  std::vector<std::vector<uint32_t>> active;
};

bool finite_view(const HlEdgeView &v) {
  const CtFloat f[9] = {v.a.x, v.a.y, v.a.z, v.b.x, v.b.y, v.b.z, v.d->a, v.d->b, v.d->c};
  for (CtFloat x : f)
    if (!std::isfinite(x)) return false;
  return true;
}

void make_groups(const std::vector<HlEdgeView> &views, const HlCell &cell, Scratch &s) {
  s.keyed.clear();
  for (uint32_t i : s.order) s.keyed.push_back(keyed(views, i));
  std::sort(s.keyed.begin(), s.keyed.end());
  s.members.clear();
  for (const Keyed &k : s.keyed) s.members.push_back(k.index);
  for (size_t k = 0; k < s.keyed.size();) {
    const HlEdgeView &v = views[s.members[k]];
    Group g{};
    g.first = (uint32_t)k;
    for (const Keyed &first = s.keyed[k]; k < s.keyed.size() && s.keyed[k].same_key(first); k++) {
      g.count++;
      g.silhouette = g.silhouette || views[s.members[k]].silhouette();
    }
    g.x0 = fmaxf(fminf(v.a.x, v.b.x), cell.x0);
    g.x1 = fminf(fmaxf(v.a.x, v.b.x), cell.x1);
    g.y0 = fmaxf(fminf(v.a.y, v.b.y), cell.y0);
    g.y1 = fminf(fmaxf(v.a.y, v.b.y), cell.y1);
    g.angle = atan2((double)v.d->b, (double)v.d->a);
    if (g.angle < 0) g.angle += M_PI;
    if (g.angle >= M_PI) g.angle -= M_PI;
    g.normal = hypot((double)v.d->a, (double)v.d->b);
    s.groups.push_back(g);
  }
}

/* Clusters of lines by angle (modulo a half turn), and which are tight. */
void make_clusters(Scratch &s) {
  std::vector<Group> &gs = s.groups;
  s.by_angle.resize(gs.size());
  for (uint32_t i = 0; i < gs.size(); i++) s.by_angle[i] = i;
  std::sort(s.by_angle.begin(), s.by_angle.end(),
            [&](uint32_t i, uint32_t j) { return gs[i].angle < gs[j].angle; });
  uint32_t cluster = 0;
  for (size_t k = 0; k < s.by_angle.size(); k++) {
    if (k > 0 && gs[s.by_angle[k]].angle - gs[s.by_angle[k - 1]].angle > kAngleGap) cluster++;
    gs[s.by_angle[k]].cluster = cluster;
  }
  const size_t n = s.by_angle.size();
  /* The last cluster goes round to the first: its angles count a half
   * turn less. */
  const bool wraps =
      cluster > 0 && gs[s.by_angle[0]].angle + M_PI - gs[s.by_angle[n - 1]].angle <= kAngleGap;
  size_t wrapped_from = n;
  if (wraps)
    for (; wrapped_from > 0 && gs[s.by_angle[wrapped_from - 1]].cluster == cluster; wrapped_from--)
      gs[s.by_angle[wrapped_from - 1]].cluster = 0;
  const uint32_t clusters = wraps ? cluster : cluster + 1;
  s.lo.assign(clusters, HUGE_VAL);
  s.hi.assign(clusters, -HUGE_VAL);
  s.tight.assign(clusters, 1);
  for (size_t k = 0; k < n; k++) {
    const Group &g = gs[s.by_angle[k]];
    const double a = k >= wrapped_from ? g.angle - M_PI : g.angle;
    s.lo[g.cluster] = std::min(s.lo[g.cluster], a);
    s.hi[g.cluster] = std::max(s.hi[g.cluster], a);
    if (!(g.normal <= kMaxNormal)) s.tight[g.cluster] = 0;
  }
  for (uint32_t c = 0; c < clusters; c++)
    if (!(s.hi[c] - s.lo[c] <= kTightWidth)) s.tight[c] = 0;
  if (s.active.size() < clusters) s.active.resize(clusters);
  for (uint32_t c = 0; c < clusters; c++) s.active[c].clear();
}

void add_pairs(const Scratch &s, const Group &g, const Group &h, std::vector<uint64_t> *pairs) {
  for (uint32_t a = 0; a < g.count; a++)
    for (uint32_t b = 0; b < h.count; b++) {
      const uint64_t i = s.members[g.first + a], j = s.members[h.first + b];
      pairs->push_back(i < j ? i << 32 | j : j << 32 | i);
    }
}

/* Whether a pair of groups can change a split list. */
bool groups_meet(const std::vector<HlEdgeView> &views, const Scratch &s, const Group &g,
                 const Group &h, const HlCell &cell) {
  if (!g.silhouette && !h.silhouette) return false;
  if (fmaxf(g.x0, h.x0) - kHlCrossEps > fminf(g.x1, h.x1) + kHlCrossEps) return false;
  if (fmaxf(g.y0, h.y0) - kHlCrossEps > fminf(g.y1, h.y1) + kHlCrossEps) return false;
  CtFloat t1, t2;
  if (!hl_edges_meet(views[s.members[g.first]], views[s.members[h.first]], cell, &t1, &t2))
    return false;
  return !hl_split_changes_nothing(t1) || !hl_split_changes_nothing(t2);
}

void sweep(const std::vector<HlEdgeView> &views, Scratch &s, const HlCell &cell,
           std::vector<uint64_t> *pairs) {
  const std::vector<Group> &gs = s.groups;
  s.by_x.resize(gs.size());
  for (uint32_t i = 0; i < gs.size(); i++) s.by_x[i] = i;
  std::sort(s.by_x.begin(), s.by_x.end(), [&](uint32_t i, uint32_t j) {
    return gs[i].x0 < gs[j].x0 || (gs[i].x0 == gs[j].x0 && i < j);
  });
  s.live.clear();
  for (uint32_t gi : s.by_x) {
    const Group &g = gs[gi];
    const CtFloat from = g.x0 - kHlCrossEps;
    size_t kept = 0;
    for (size_t k = 0; k < s.live.size(); k++) {
      const uint32_t c = s.live[k];
      std::vector<uint32_t> &list = s.active[c];
      const bool skip = c == g.cluster && s.tight[c];
      if (!skip) {
        /* Groups ending before this one starts end before every later one. */
        for (size_t m = 0; m < list.size();) {
          const Group &h = gs[list[m]];
          if (from > h.x1 + kHlCrossEps) {
            list[m] = list.back();
            list.pop_back();
            continue;
          }
          if (groups_meet(views, s, g, h, cell)) add_pairs(s, g, h, pairs);
          m++;
        }
      }
      if (!list.empty()) s.live[kept++] = c;
    }
    s.live.resize(kept);
    std::vector<uint32_t> &own = s.active[g.cluster];
    if (own.empty()) s.live.push_back(g.cluster);
    own.push_back(gi);
  }
}

} // namespace

void hl_cell_pairs(const std::vector<HlEdgeView> &views, const HlCell &cell,
                   std::vector<uint64_t> *pairs) {
  static thread_local Scratch s;
  pairs->clear();
  s.order.clear();
  s.wild.clear();
  s.groups.clear();
  for (uint32_t i = 0; i < views.size(); i++)
    (finite_view(views[i]) ? s.order : s.wild).push_back(i);
  for (uint32_t w : s.wild)
    for (uint32_t j = 0; j < views.size(); j++)
      if (j != w && (j > w || finite_view(views[j])))
        pairs->push_back(w < j ? (uint64_t)w << 32 | j : (uint64_t)j << 32 | w);
  make_groups(views, cell, s);
  make_clusters(s);
  sweep(views, s, cell, pairs);
  std::sort(pairs->begin(), pairs->end());
}
