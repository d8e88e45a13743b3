/* hl_visible.cpp - the last pass of a hidden-line frame: which segments
 * are hidden by a face, found by halving the screen.
 *
 * Each cell carries the faces that overlap it and the segments whose
 * midpoints lie in it. A face found to overlap a half cell keeps where its
 * search succeeded (the vertex inside, or the boundary edge crossing), so
 * the halves below resume from there; a face that covers a half cell
 * entirely is marked so and never tested again below it. Once a cell holds
 * few segments and faces, each segment's midpoint is tested against each
 * face: behind its plane and inside its outline means hidden. */
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "hl_sort_key.h"
#include "hl_vars.h"

namespace {

constexpr CtFloat kEps = 0.0001f;
/* A leaf with fewer segments or faces than this tests every pair. */
constexpr CtNat32 kFewSegments = 4;

struct Cell {
  CtFloat x0, x1, y0, y1;
  bool holds(CtFloat x, CtFloat y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  int outcode(CtFloat x, CtFloat y) const {
    return (x < x0 ? 1 : 0) | (x > x1 ? 2 : 0) | (y < y0 ? 4 : 0) | (y > y1 ? 8 : 0);
  }
};

/* Whether the point lies inside the ring (screen x and y): crossings of
 * the horizontal through the point are counted on its left. */
bool inside(const HlOffsets *o, CtVref ring, CtFloat px, CtFloat py) {
  if (!ring) return false;
  bool odd = false;
  CtVref r = ring;
  do {
    const CtHPoint p0 = hl_screen(o, (CtVert)r->item), p1 = hl_screen(o, (CtVert)r->next->item);
    if ((p0.y > py) != (p1.y > py)) {
      bool left;
      if (p0.x < px && p1.x < px) {
        left = true;
      } else if (p0.x >= px && p1.x >= px) {
        left = false;
      } else {
        const CtFloat dx = p1.x - p0.x, dy = p1.y - p0.y;
        left = ((px - p0.x) * dy - (py - p0.y) * dx) * dy > 0;
      }
      odd ^= left;
    }
    r = r->next;
  } while (r != ring);
  return odd;
}

/* Whether a boundary edge crosses the cell: its end points are not both
 * beyond one side, and its line passes through the cell. */
bool edge_crosses(const HlOffsets *o, CtEdge e, const Cell &c) {
  if (hl_edge_flags(o, e) & CV_EDGE_FLAG_BRIDGING) return false;
  CtHPoint a, b;
  if (!hl_edge_ends(o, e, &a, &b)) return false;
  if (c.outcode(a.x, a.y) & c.outcode(b.x, b.y)) return false;
  HlEdgeData line;
  if (const HlEdgeData *d = hl_edge_data(o, e))
    line = *d;
  else
    hl_line(&line, &a, &b);
  const CtFloat xmax = line.a > 0 ? c.x1 : c.x0, ymax = line.b > 0 ? c.y1 : c.y0;
  const CtFloat xmin = line.a > 0 ? c.x0 : c.x1, ymin = line.b > 0 ? c.y0 : c.y1;
  return line.a * xmax + line.b * ymax + line.c >= -kEps &&
         line.a * xmin + line.b * ymin + line.c <= kEps;
}

/* The face as it overlaps the half cell, or false when it does not. */
bool overlap(const HlFace *f, const Cell &half, HlFace *child) {
  *child = *f;
  if (!f->start) return true; /* covers the parent, so the half too */
  if (f->x1 < half.x0 || f->x0 > half.x1 || f->y1 < half.y0 || f->y0 > half.y1) return false;
  const HlOffsets *o = hl_offsets(f->prim);
  if (CtVref r = f->first) {
    do {
      const CtHPoint h = hl_screen(o, (CtVert)r->item);
      if (half.holds(h.x, h.y)) {
        child->first = r;
        return true;
      }
      r = r->next;
    } while (r != f->end);
  }
  child->first = nullptr;
  int side = hl_side_of(o, f->poly, f->start);
  CtEdge e = f->start;
  do {
    if (edge_crosses(o, e, half)) {
      child->start = e;
      return true;
    }
    e = hl_next_around(o, f->poly, e, &side);
  } while (e && e != f->stop);
  CtVref ring = (CtVref)hl_ptr(f->poly, o->poly_vrefsclip);
  if (inside(o, ring, (half.x0 + half.x1) / 2, (half.y0 + half.y1) / 2)) {
    child->start = nullptr;
    return true;
  }
  return false;
}

bool hidden_by(const HlSegment *seg, const HlFace *f, CtPoly e0, CtPoly e1) {
  if (f->poly == e0 || f->poly == e1) return false;
  const HlOffsets *o = hl_offsets(f->prim);
  const HlPlane *p = (const HlPlane *)hl_ptr(f->poly, o->poly_hl);
  if (!p) return false;
  const CtHPoint &m = seg->mid;
  if (p->a * m.x + p->b * m.y + p->c * m.z + p->d > p->c * hl_state->depth_tol) return false;
  return !f->start || inside(o, (CtVref)hl_ptr(f->poly, o->poly_vrefsclip), m.x, m.y);
}

/* The segment's two polygons: the faces that never hide it. */
void own_polygons(const HlSegment *seg, CtPoly *e0, CtPoly *e1) {
  const HlOffsets *o = hl_offsets(seg->prim);
  *e0 = (CtPoly)hl_ptr2(seg->edge, o->edge_polys, 0);
  *e1 = (CtPoly)hl_ptr2(seg->edge, o->edge_polys, 1);
}

bool visible_among(const HlSegment *seg, const HlFace *faces) {
  CtPoly e0, e1;
  own_polygons(seg, &e0, &e1);
  bool visible = true;
  for (const HlFace *f = faces; f && visible; f = f->next) visible = !hidden_by(seg, f, e0, e1);
  return visible;
}

void output(const HlSegment *seg, bool visible) {
  const HlOffsets *o = hl_offsets(seg->prim);
  const CtEdgeFlag own = hl_edge_flags(o, seg->edge);
  const CtEdgeFlag flags = own | (visible ? CV_EDGE_FLAG_VISIBLE : CV_EDGE_FLAG_HIDDEN);
  if (!(flags & hl_state->output_mask)) return;
  CtHPoint a, b;
  if (!hl_edge_ends(o, seg->edge, &a, &b)) return;
  if (seg->t0 > 0 || seg->t1 < 1) {
    const CtHPoint from = a, d = {b.x - a.x, b.y - a.y, b.z - a.z, 0};
    a = {from.x + seg->t0 * d.x, from.y + seg->t0 * d.y, from.z + seg->t0 * d.z, 1};
    b = {from.x + seg->t1 * d.x, from.y + seg->t1 * d.y, from.z + seg->t1 * d.z, 1};
  }
  hl_output(&a, &b, seg->prim, seg->edge, flags);
}

/* Segments at one midpoint: lines lying on one another, as the edges of
 * polygons stacked in one place give. */
struct Group {
  CtPoly hiders[3]; /* the first three faces found hiding the midpoint */
  int count;
};

/* A segment's index in a leaf and the bits of its midpoint. */
using Keyed = HlSortKey<3>;

/* Classes and draws a leaf's segments in list order. Segments with one
 * midpoint are hidden by the same faces but their own polygons, so the
 * faces are searched once for each midpoint, not once for each segment:
 * a segment is visible when none of the faces found (three at most: two
 * may be its own) lies beyond its own two polygons. Polygons stacked one
 * upon another then cost their number, not its square. */
CtStatus classify_leaf(const HlSegNode *segs, CtNat32 nsegs, const HlFace *faces, CtNat32 nfaces) {
  if (nsegs < kFewSegments || nfaces < kFewSegments) {
    for (const HlSegNode *n = segs; n; n = n->next) output(n->seg, visible_among(n->seg, faces));
    return 0;
  }
  static thread_local std::vector<Keyed> keyed;
  static thread_local std::vector<uint32_t> group_of;
  static thread_local std::vector<Group> groups;
  keyed.clear();
  uint32_t index = 0;
  for (const HlSegNode *n = segs; n; n = n->next, index++) {
    const CtFloat mid[3] = {n->seg->mid.x, n->seg->mid.y, n->seg->mid.z};
    Keyed k;
    memcpy(k.key, mid, sizeof k.key);
    k.index = index;
    keyed.push_back(k);
  }
  std::sort(keyed.begin(), keyed.end());
  group_of.resize(keyed.size());
  groups.clear();
  for (size_t k = 0; k < keyed.size(); k++) {
    if (k == 0 || !keyed[k].same_key(keyed[k - 1])) groups.push_back(Group{{}, -1});
    group_of[keyed[k].index] = (uint32_t)(groups.size() - 1);
  }
  index = 0;
  for (const HlSegNode *n = segs; n; n = n->next, index++) {
    Group &g = groups[group_of[index]];
    if (g.count < 0) { /* the first segment at the point: its faces are found */
      if (CtStatus st = hl_interrupted()) return st;
      g.count = 0;
      for (const HlFace *f = faces; f && g.count < 3; f = f->next)
        if (hidden_by(n->seg, f, nullptr, nullptr)) g.hiders[g.count++] = f->poly;
    }
    CtPoly e0, e1;
    own_polygons(n->seg, &e0, &e1);
    bool visible = true;
    for (int h = 0; h < g.count && visible; h++) visible = g.hiders[h] == e0 || g.hiders[h] == e1;
    output(n->seg, visible);
  }
  return 0;
}

CtStatus subdivide(const Cell &cell, CtInt32 level, const HlFace *faces, CtNat32 nfaces,
                   const HlSegNode *segs, CtNat32 nsegs) {
  HlState *s = hl_state;
  if (CtStatus st = hl_interrupted()) return st;
  if (*s->status_word & CV_STATUS_INTERRUPTED) return CV_STATUS_INTERRUPTED;
  if (nsegs == 0) return 0; /* nothing to draw here */
  if (level <= 0 || (nsegs < s->max_segments && nfaces < s->max_faces))
    return classify_leaf(segs, nsegs, faces, nfaces);
  const CtInt32 next = level - 1;
  const bool along_y = next & 1;
  Cell halves[2] = {cell, cell};
  const CtFloat mid = along_y ? (cell.y0 + cell.y1) / 2 : (cell.x0 + cell.x1) / 2;
  if (along_y)
    halves[0].y1 = halves[1].y0 = mid;
  else
    halves[0].x1 = halves[1].x0 = mid;
  HlFace *hf[2] = {nullptr, nullptr};
  HlSegNode *hs[2] = {nullptr, nullptr};
  CtNat32 nf[2] = {0, 0}, ns[2] = {0, 0};
  CtStatus st = 0;
  for (const HlSegNode *n = segs; n && !st; n = n->next) {
    const int h = (along_y ? n->seg->mid.y : n->seg->mid.x) > mid ? 1 : 0;
    HlSegNode *node = (HlSegNode *)hl_alloc(HL_POOL_SEG_NODE);
    if (!node) {
      st = CV_STATUS_WARNING_MEMORY;
      break;
    }
    *node = {hs[h], n->seg};
    hs[h] = node;
    ns[h]++;
  }
  /* A half without segments draws nothing: its faces are not sought. */
  for (int h = 0; h < 2 && !st; h++)
    for (const HlFace *f = faces; f && ns[h]; f = f->next) {
      HlFace child;
      if (!overlap(f, halves[h], &child)) continue;
      HlFace *node = (HlFace *)hl_alloc(HL_POOL_FACE);
      if (!node) {
        st = CV_STATUS_WARNING_MEMORY;
        break;
      }
      *node = child;
      node->next = hf[h];
      hf[h] = node;
      nf[h]++;
    }
  for (int h = 0; h < 2 && !st; h++) st = subdivide(halves[h], next, hf[h], nf[h], hs[h], ns[h]);
  for (int h = 0; h < 2; h++) {
    hl_free_faces(hf[h]);
    hl_free_seg_nodes(hs[h]);
  }
  return st;
}

/* Makes the face's plane pass through `near`, its vertex nearest the
 * middle of the clip box, when it misses that vertex by more than
 * rounding. The plane's offset comes from the polygon's own plane, held in
 * single precision: for a polygon reaching far out of the view (a facet of
 * a sphere of radius 1e18) it can miss the part in view by more than the
 * depth of the whole view, and hide what lies in front of the polygon. */
void anchor_plane(const HlFace *f, const CtHPoint &near) {
  const HlOffsets *o = hl_offsets(f->prim);
  HlPlane *p = (HlPlane *)hl_ptr(f->poly, o->poly_hl);
  if (!p) return;
  const double through = (double)p->a * near.x + (double)p->b * near.y + (double)p->c * near.z;
  const double miss = through + p->d;
  const double size = 1 + fabs((double)near.x) + fabs((double)near.y) + fabs((double)near.z);
  if (fabs(miss) > 1e-4 * size) p->d = (CtFloat)-through;
}

} // namespace

CtStatus hl_visibility(void) {
  HlState *s = hl_state;
  const CtFloat *box = s->clip_box;
  const CtFloat mx = (box[0] + box[1]) / 2, my = (box[2] + box[3]) / 2, mz = (box[4] + box[5]) / 2;
  for (HlFace *f = s->faces; f; f = f->next) { /* every position is final now */
    const HlOffsets *o = hl_offsets(f->prim);
    const CtVref ring = f->first;
    CtVref r = ring;
    f->x0 = f->y0 = HUGE_VALF;
    f->x1 = f->y1 = -HUGE_VALF;
    CtHPoint near = hl_screen(o, (CtVert)r->item);
    CtFloat nearest = HUGE_VALF;
    do {
      const CtHPoint h = hl_screen(o, (CtVert)r->item);
      f->x0 = fminf(f->x0, h.x), f->x1 = fmaxf(f->x1, h.x);
      f->y0 = fminf(f->y0, h.y), f->y1 = fmaxf(f->y1, h.y);
      const CtFloat d = fmaxf(fmaxf(fabsf(h.x - mx), fabsf(h.y - my)), fabsf(h.z - mz));
      if (d < nearest) nearest = d, near = h;
      r = r->next;
    } while (r != ring);
    anchor_plane(f, near);
  }
  const Cell root = {box[0], box[1], box[2], box[3]};
  return subdivide(root, (CtInt32)s->max_depth, s->faces, (CtNat32)s->face_count, s->segments,
                   (CtNat32)s->segment_count);
}
