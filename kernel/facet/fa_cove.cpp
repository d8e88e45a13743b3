/* fa_cove.cpp - covering a crossed cell with regions (see fa_cove.h).
 *
 * The boundary entries, their sorted order and the polygon array are
 * module-level and kept between cells; one cell is covered at a time. */
#include "fa_cove.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "core/mm_alloc.h"
#include "core/ss_flist.h"

namespace {

// Cuts a parameter cell into the regions that crossing chains make of it and emits them as
// polygons or triangles. The chains' starting points are sorted along the cell's ring; each region
// is then walked along a chain and on along the ring to the next start, until it closes. Lone
// points are bridged to other loops, a pole side is drawn together to a corner, and the loops go
// out through the output callback. All steps share one module-level state, which fa_cove_init
// clears, so the callbacks have to be set after it.
constexpr CtDouble kEps = FA_EPSILON_2D;
constexpr CtInt32 kPolygonChunk = 256;

// box is u min, u max, v min, v max. ring holds the cell's corners counterclockwise, each followed
// by its side's midpoint if there is one, hence at most 8. sorted points into entries, and
// capacity stands for both arrays.
struct CoveState {
  CtBoolean initialised;
  /* Holder rule: the kernel's own. */
  CtFreeList region_pool; /* 0xd0031 */
  CtDouble box[4];
  CtSegment ring[8];
  CtInt32 n;
  FaBoundaryEntry *entries;
  FaBoundaryEntry **sorted;
  CtInt32 count, capacity;
  CtPointer *polygon;
  CtInt32 polygon_capacity;
  CtDouble second_tolerance;
  FaCoverOut output;
  FaMakeData make_data;
  CtBoolean triangles; /* emission mode above 2 */
  FaDiagonalTest diagonal_test;
  FaRegionPlane region_plane;
};
CoveState g_cove;

/* A region's ring while it is clipped in the plane: its segments, their
 * vertex data, their points in the plane and their cover parameters (kept
 * between regions: no allocation once they have grown). */
struct PlaneRing {
  std::vector<CtSegment> segments;
  std::vector<CtPointer> data;
  std::vector<std::array<CtDouble, 2>> points, cover;
  std::vector<std::pair<CtPointer, CtInt32>> index; /* by datum */
  CtDouble turn;                                    /* the ring's in the plane: 1 or -1 */
  bool folds;
};
PlaneRing g_plane;

bool eq_at(CtDouble a, CtDouble b, CtDouble tol) { return fa_equal_at(a, b, tol); }

/* Position along a side's direction. */
CtDouble along(CtNat8 type, CtSegment s) {
  // Sides run counterclockwise: 0 with growing u, 1 with growing v, 2 and 3 back again. The
  // negation makes a larger value mean further along on all four.
  switch (type) {
  case 0: return s->u;
  case 1: return s->v;
  case 2: return -s->u;
  default: return -s->v;
  }
}

CtDouble side_coordinate(CtNat8 type, CtSegment s) { return type & 1 ? s->v : s->u; }

// Points closer than kEps on a side count as one place, and neither is ahead of the other. Both
// have to lie on the side that type names.
bool ahead(CtNat8 type, CtSegment p, CtSegment of) {
  return along(type, p) > along(type, of) &&
         !fa_equal_at(side_coordinate(type, p), side_coordinate(type, of), kEps);
}

// capacity moves once both arrays have grown. If the second one fails, entries is merely longer
// than capacity says, and the old sorted array still holds.
bool grow_entries(void) {
  if (g_cove.count < g_cove.capacity) return true;
  CtInt32 capacity = g_cove.capacity + 16;
  auto *e = static_cast<FaBoundaryEntry *>(
      mm_realloc(g_cove.entries, sizeof(FaBoundaryEntry) * capacity));
  if (!e) return false;
  g_cove.entries = e;
  auto *s = static_cast<FaBoundaryEntry **>(
      mm_realloc(g_cove.sorted, sizeof(FaBoundaryEntry *) * capacity));
  if (!s) return false;
  g_cove.sorted = s;
  g_cove.capacity = capacity;
  return true;
}

void free_arrays(void) {
  mm_free(g_cove.entries);
  mm_free(g_cove.sorted);
  mm_free(g_cove.polygon);
  g_cove.entries = nullptr;
  g_cove.sorted = nullptr;
  g_cove.polygon = nullptr;
  g_cove.count = g_cove.capacity = g_cove.polygon_capacity = 0;
}

// Tries kEps first and then second_tolerance, 1e-9. If both miss, the entry is still filled in,
// with index 0 and type 0, and the callers here go on with that.
bool locate(CtSegment point, CtSegmentLoop chain, FaBoundaryEntry *entry) {
  return fa_boundary_locate(point, chain, kEps, entry) ||
         fa_boundary_locate(point, chain, g_cove.second_tolerance, entry);
}

CtSegment add_copy(CtSegment s) {
  CtDouble uv[2] = {s->u, s->v};
  return CnNewSegment(uv, s->data, nullptr);
}

} // namespace

CtStatus fa_cove_init(void) {
  if (g_cove.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_cove = CoveState{};
  g_cove.region_pool = CvFreeListCreate(0xd0031, sizeof(FaRegionRecord));
  if (!g_cove.region_pool) return CV_STATUS_ERROR_MEMORY;
  g_cove.second_tolerance = 1e-9;
  g_cove.initialised = CV_TRUE;
  return 0;
}

// The arrays grow again on demand, since their capacities drop to 0 along with them. The callbacks
// and the pool itself stay.
CtStatus fa_cove_reset(void) {
  if (!g_cove.initialised) return CV_STATUS_ERROR_ARGUMENT;
  free_arrays();
  return CvFreeListPurge(g_cove.region_pool);
}

CtStatus fa_cove_term(void) {
  if (!g_cove.initialised) return CV_STATUS_ERROR_ARGUMENT;
  free_arrays();
  CtStatus status = CvFreeListDestroy(g_cove.region_pool);
  g_cove = CoveState{};
  return status;
}

// Finds the ring piece a point lies on and snaps the point onto the box side, in place. Pieces are
// tried in ring order, and just the far end is tested, as an earlier piece has taken what lies
// before. A corner goes to the piece that starts there: in a unit cell (1, 0) is not short of the
// end of piece 0, so it falls to piece 1.
CtBoolean fa_boundary_locate(CtSegment point, CtSegmentLoop chain, CtDouble tol,
                             FaBoundaryEntry *entry) {
  const CtDouble *box = g_cove.box;
  for (CtInt32 i = 0; i < g_cove.n; i++) {
    CtSegment a = g_cove.ring[i], b = g_cove.ring[(i + 1) % g_cove.n];
    CtNat8 type = 4;
    if (eq_at(point->u, a->u, tol) && eq_at(point->u, b->u, tol)) {
      if (!eq_at(point->u, box[0], tol)) {
        if (point->v < b->v) point->u = box[1], type = 1;
      } else if (point->v > b->v) {
        point->u = box[0], type = 3;
      }
    } else if (eq_at(point->v, a->v, tol) && eq_at(point->v, b->v, tol)) {
      if (!eq_at(point->v, box[2], tol)) {
        if (point->u > b->u) point->v = box[3], type = 2;
      } else if (point->u < b->u) {
        point->v = box[2], type = 0;
      }
    }
    if (type < 4) {
      *entry = {point, chain, CV_FALSE, static_cast<CtNat8>(i), type};
      return CV_TRUE;
    }
  }
  *entry = {point, chain, CV_FALSE, 0, 0};
  return CV_FALSE;
}

// Lists where the chains start, in walking order; where they end is located by cover_regions as it
// gets there. When the arrays cannot grow, the failure is noted and the answer is false.
CtBoolean fa_boundary_entries_build(CtSegmentLoop chains) {
  g_cove.count = 0;
  for (CtSegmentLoop c = chains; c; c = c->next) {
    if (!grow_entries()) {
      fa_2d_note_failure();
      return CV_FALSE;
    }
    locate(c->first, c, &g_cove.entries[g_cove.count]);
    g_cove.count++;
  }
  /* Growing may move the entries: they are pointed at once all are in. */
  FaBoundaryEntry **s = g_cove.sorted;
  for (CtInt32 i = 0; i < g_cove.count; i++) s[i] = &g_cove.entries[i];
  // The sort is stable so that, of chains starting at the same place, the one earlier in the list
  // stays in front and is the one kept below.
  std::stable_sort(s, s + g_cove.count, [](const FaBoundaryEntry *a, const FaBoundaryEntry *b) {
    if (a->index != b->index) return a->index < b->index;
    return along(a->type, a->point) < along(b->type, b->point);
  });
  auto same = [](const FaBoundaryEntry *a, const FaBoundaryEntry *b) {
    return a->type == b->type && fa_equal_at(side_coordinate(a->type, a->point),
                                             side_coordinate(b->type, b->point), kEps);
  };
  CtInt32 kept = 0;
  for (CtInt32 i = 0; i < g_cove.count; i++)
    if (kept == 0 || !same(s[kept - 1], s[i])) s[kept++] = s[i];
  // Round the ring the last entry is the first one's neighbour, so that pair is compared too.
  if (kept > 1 && same(s[kept - 1], s[0])) kept--;
  g_cove.count = kept;
  return CV_TRUE;
}

// Looks further on along the same piece, then for the first entry on a later piece, then starts
// round again at sorted[0]. The sorting makes the first hit the nearest. The entry found may be a
// used one: the return value says whether some entry is still unused. With no entries at all,
// *entry is null.
CtBoolean fa_boundary_next(CtInt32 index, CtSegment point, FaBoundaryEntry **entry) {
  FaBoundaryEntry **s = g_cove.sorted, *found = nullptr;
  bool unused = false;
  for (CtInt32 i = 0; i < g_cove.count; i++) unused = unused || !s[i]->used;
  for (CtInt32 i = 0; i < g_cove.count && !found; i++)
    if (s[i]->index == index && ahead(s[i]->type, s[i]->point, point)) found = s[i];
  for (CtInt32 i = 0; i < g_cove.count && !found; i++)
    if (s[i]->index > index) found = s[i];
  if (!found && g_cove.count) found = s[0];
  *entry = found;
  return unused;
}

CtBoolean fa_boundary_not_ahead(const FaBoundaryEntry *entry, CtSegment point) {
  return !ahead(entry->type, point, entry->point);
}

namespace {

/* What one region's walk saw, for its record. */
struct RegionNotes {
  CtInt32 chains, interior, added;
  bool skipped;
  CtNat8 entry_type, exit_type;
  CtSegment entry, exit; /* of the chain */
  CtSegment last_interior;
};

FaRegionRecord *region_record(const RegionNotes &r, CtSegmentLoop loop, FaRegionRecord *before) {
  auto *rec = static_cast<FaRegionRecord *>(ss_flist_allocate_own(g_cove.region_pool));
  if (!rec) return nullptr;
  CtNat8 kind;
  // A lone chain is classed by where it leaves relative to where it enters. From side 3 to side 1,
  // (1 + 4 - 3) % 4 is 2, so the sides are opposite: kind 2. From 3 to 0, the next side round, is
  // kind 1, and from 0 to 3 kind 3. On one side, kind 4 means that the entry lies ahead of the
  // exit.
  if (r.skipped || r.chains > 1)
    kind = 8;
  else if (r.chains == 0)
    kind = 6;
  else if (r.exit_type == r.entry_type)
    kind = ahead(r.entry_type, r.entry, r.exit) ? 4 : 5;
  else if ((r.exit_type + 4 - r.entry_type) % 4 == 2)
    kind = 2;
  else if (r.exit_type == (r.entry_type + 1) % 4)
    kind = 1;
  else
    kind = 3;
  const CtNat8 none = r.chains == 0 ? 4 : 5;
  *rec = FaRegionRecord{kind,
                        r.chains == 1 ? r.entry_type : none,
                        r.chains == 1 ? r.exit_type : none,
                        r.interior,
                        r.added,
                        r.last_interior,
                        loop,
                        before};
  return rec;
}

/* The regions walked from the open and point pieces O, prepended to
 * result, with their records when asked; false (the failure noted) when
 * memory runs out. */
bool cover_regions(CtSegmentLoop open, CtSegmentLoop *result, FaRegionRecord **records) {
  if (!fa_boundary_entries_build(open) || g_cove.count == 0) return g_cove.count == 0;
  FaBoundaryEntry *cur = g_cove.sorted[0];
  // Carried over from region to region, so it is the current region's own vertex just when
  // notes.interior is not 0.
  CtSegment last_interior = nullptr;
  for (;;) {
    // Each turn of the outer loop walks one region. The adds are not checked one by one;
    // fa_seglist_failed is asked once, when the region is closed.
    fa_seglist_begin();
    FaBoundaryEntry *region_first = nullptr;
    bool any_unused = true;
    FaBoundaryEntry *next = nullptr;
    RegionNotes notes = {};
    auto added = [&](CtSegment s) {
      if (s) notes.added++;
      return s;
    };
    for (;;) {
      // After a region closes, cur may be an entry already used. The guard bounds the search by
      // the number of entries.
      for (CtInt32 guard = 0; cur->used && guard <= g_cove.count; guard++)
        fa_boundary_next(cur->index, cur->point, &cur);
      cur->used = CV_TRUE;
      if (!region_first) region_first = cur;
      CtDouble at_entry[2] = {cur->point->u, cur->point->v};
      added(fa_seglist_add_or_replace(at_entry, cur->point->data));
      FaBoundaryEntry exit = *cur;
      CtSegmentLoop chain = cur->chain;
      if (!(chain->flags & FA_LOOP_POINT)) {
        for (CtSegment s = chain->first->next; s && s != chain->last; s = s->next)
          if (CtSegment c = added(add_copy(s))) {
            notes.interior++;
            last_interior = c;
          }
        // Locating comes before the copy because it may move the chain's last point onto the side.
        // For a point piece, exit stays the copy of its entry.
        locate(chain->last, chain, &exit);
        added(add_copy(chain->last));
        if (notes.chains++ == 0) {
          notes.entry_type = cur->type;
          notes.exit_type = exit.type;
          notes.entry = cur->point;
          notes.exit = chain->last;
        }
      }
      any_unused = fa_boundary_next(exit.index, exit.point, &next);
      // Used entries are passed over, except region_first, which closes the region. Passing one
      // sets skipped, which makes the record kind 8 whatever else was seen.
      for (CtInt32 guard = 0; next->used && next != region_first && guard <= g_cove.count;
           guard++) {
        fa_boundary_next(next->index, next->point, &next);
        notes.skipped = true;
      }
      // False when the next entry is on the same piece but not ahead of the exit, or is the point
      // piece just visited. The walk then goes right round the ring and adds all n vertices.
      bool straight =
          next->index != exit.index || (ahead(next->type, next->point, exit.point) &&
                                        (!(chain->flags & FA_LOOP_POINT) || next->chain != chain));
      CtInt32 n = g_cove.n, from = exit.index + 1, to = next->index;
      if (!straight) {
        for (CtInt32 i = 0; i < n; i++) added(add_copy(g_cove.ring[(from + i) % n]));
      } else if (next->index != exit.index) {
        // Vertex i starts piece i, so the vertices from exit.index + 1 through next->index lie in
        // between. With n = 4, an exit on piece 3 and the next entry on piece 1, i runs over 4 and
        // 5 and adds ring[0] and ring[1].
        for (CtInt32 i = from;; i++) {
          added(add_copy(g_cove.ring[i % n]));
          if (i % n == to) break;
        }
      }
      if (!any_unused || next->used) break;
      cur = next;
    }
    *result = fa_seglist_end(FA_LOOP_OUTER_CLOSED, *result);
    if (fa_seglist_failed()) {
      fa_2d_note_failure();
      return false;
    }
    if (records) {
      notes.last_interior = last_interior;
      FaRegionRecord *rec = region_record(notes, *result, *records);
      if (!rec) {
        fa_2d_note_failure();
        return false;
      }
      *records = rec;
    }
    if (!any_unused) return true;
    cur = next;
    fa_boundary_next(cur->index, cur->point, &cur);
  }
}

} // namespace

// The regions come first in the returned list, followed by copies of the closed pieces. The ring
// is kept by pointer, so its segments have to live through the call. Null means either that there
// was nothing to cover or that a failure was noted.
CtSegmentLoop fa_cover_cell(CtInt32 n, const CtDouble box[4], CtSegment *ring, CtSegmentLoop pieces,
                            FaRegionRecord **records) {
  if (records) *records = nullptr;
  std::copy(box, box + 4, g_cove.box);
  g_cove.n = n;
  std::copy(ring, ring + n, g_cove.ring);
  // The open chains are copied as records around the caller's segments, which is why open is
  // destroyed with CV_FALSE. Closed pieces go into the result and so get segments of their own
  // below.
  CtSegmentLoop open = pieces ? fa_loops_copy(pieces, FA_COPY_RECORDS, nullptr) : nullptr;
  if (pieces && !open) {
    fa_2d_note_failure();
    return nullptr;
  }
  CtSegmentLoop closed = fa_loops_split_by_flags(&open, FA_LOOP_CLOSED);
  if (closed && !fa_loops_copy(closed, FA_COPY_SEGMENTS, nullptr)) {
    fa_loops_destroy(&closed, CV_FALSE, nullptr);
    fa_loops_destroy(&open, CV_FALSE, nullptr);
    fa_2d_note_failure();
    return nullptr;
  }
  CtSegmentLoop result = closed;
  // Without open chains nothing crosses the ring. If the outermost closed loop is a hole or a
  // point, the cell around it is covered as well, and the ring goes in as an outer loop; otherwise
  // the closed loops are the answer as they stand.
  if (!open) {
    CtSegmentLoop outermost = nullptr;
    for (CtSegmentLoop l = closed; l && !outermost; l = l->next)
      if (fa_loop_depth(l, closed) == 0) outermost = l;
    if (!outermost) return closed;
    CtSegmentFlag f = outermost->flags;
    if ((f & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY)) || !(f & (FA_LOOP_HOLE | FA_LOOP_POINT)))
      return closed;
    fa_seglist_begin();
    for (CtInt32 i = 0; i < n; i++) add_copy(ring[i]);
    result = fa_seglist_end(FA_LOOP_OUTER_CLOSED, closed);
    if (fa_seglist_failed()) {
      fa_loops_destroy(&result, CV_TRUE, nullptr);
      fa_2d_note_failure();
    }
    return result;
  }
  // Records describe walked regions alone, so none are made when closed loops are part of the
  // result.
  bool ok = cover_regions(open, &result, closed ? nullptr : records);
  fa_loops_destroy(&open, CV_FALSE, nullptr);
  if (!ok) {
    fa_loops_destroy(&result, CV_TRUE, nullptr);
    if (records) {
      fa_region_records_free(*records);
      *records = nullptr;
    }
  }
  return result;
}

void fa_region_records_free(FaRegionRecord *records) {
  while (records) {
    FaRegionRecord *next = records->next;
    ss_flist_deallocate_own(g_cove.region_pool, records);
    records = next;
  }
}

// Joins lone points to the nearest vertex of another loop, so that they become corners of it, and
// answers whether a point was joined. A point that falls on an existing vertex is left in the list
// as it is.
CtBoolean fa_loops_attach_points(CtSegmentLoop *list) {
  CtBoolean any = CV_FALSE;
  CtSegmentLoop prev = nullptr;
  for (CtSegmentLoop loop = *list; loop;) {
    CtSegmentLoop after = loop->next;
    if (!(loop->flags & FA_LOOP_POINT) || !loop->first) {
      prev = loop;
      loop = after;
      continue;
    }
    CtSegment p = loop->first;
    CtSegment best = nullptr;
    CtSegmentLoop best_loop = nullptr;
    CtDouble best_d = 0, best_angle = 0;
    bool already_vertex = false;
    // The angle at s, counterclockwise from its outgoing side to the point, from 0 up to 2 pi.
    // With the side along +v and the point along +u, -pi/2 becomes 3 pi/2. The smallest one
    // settles ties, which bridging itself brings about by doubling a vertex.
    auto angle_ccw = [&](CtSegment s) {
      CtDouble a = std::atan2(s->next->v - s->v, s->next->u - s->u);
      CtDouble b = std::atan2(p->v - s->v, p->u - s->u);
      CtDouble d = b - a;
      while (d < 0) d += 2 * std::numbers::pi;
      while (d >= 2 * std::numbers::pi) d -= 2 * std::numbers::pi;
      return d;
    };
    for (CtSegmentLoop q = *list; q && !already_vertex; q = q->next) {
      if (q == loop || !q->first) continue;
      CtSegment s = q->first;
      do {
        CtDouble du = p->u - s->u, dv = p->v - s->v, d = du * du + dv * dv;
        // d is a squared distance, so kEps bounds the square here.
        if (std::fabs(d) < kEps) {
          already_vertex = true;
          break;
        }
        bool point_loop = q->flags & FA_LOOP_POINT;
        if (!best || (d < best_d && !fa_equal_at(d, best_d, kEps)) || point_loop) {
          best = s, best_loop = q, best_d = d;
          best_angle = point_loop ? 0 : angle_ccw(s);
        } else if (fa_equal_at(d, best_d, kEps) && !(best_loop->flags & FA_LOOP_POINT)) {
          CtDouble a = angle_ccw(s);
          if (a < best_angle) best = s, best_loop = q, best_angle = a;
        }
        s = s->next;
      } while (s && s != q->first);
    }
    if (already_vertex || !best) {
      prev = loop;
      loop = after;
      continue;
    }
    if (best_loop->flags & FA_LOOP_POINT) {
      best->next = p;
      p->next = best;
      best_loop->last = p;
      best_loop->flags = (best_loop->flags & 0x806) | 0x15;
    } else {
      // A bridge runs out to p and back: a, best, c becomes a, best, p, copy, c. The copy is taken
      // before best->next changes, since it has to lead on to c. If it cannot be made, both loops
      // are still whole.
      CtSegment copy = fa_segment_copy(best, nullptr);
      if (!copy) {
        fa_2d_note_failure();
        return any;
      }
      best->next = p;
      p->next = copy;
      if (best_loop->last == best) best_loop->last = copy;
    }
    if (prev)
      prev->next = after;
    else
      *list = after;
    // p now belongs to the other loop, so the record is emptied before it is destroyed.
    loop->first = loop->last = nullptr;
    loop->next = nullptr;
    CvSegmentLoopDestroy(loop, nullptr);
    any = CV_TRUE;
    loop = after;
  }
  return any;
}

// Draws the loops together towards one corner of the box along a pole side. The lowest bit set in
// sides picks the side: 6 gives side 1. Segments are moved and removed in place.
void fa_regions_collapse_pole(CtSegmentLoop list, const CtDouble box[4], CtNat8 sides) {
  int side = -1;
  for (int k = 0; k < 4 && side < 0; k++)
    if (sides & (1 << k)) side = k;
  if (side < 0) return;
  const CtDouble du = box[1] - box[0], dv = box[3] - box[2];
  auto on_side = [&](CtSegment s) {
    switch (side) {
    case 0: return fa_equal_at(s->v, box[2], kEps);
    case 1: return fa_equal_at(s->u, box[1], kEps);
    case 2: return fa_equal_at(s->v, box[3], kEps);
    default: return fa_equal_at(s->u, box[0], kEps);
    }
  };
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    if (!loop->first) continue;
    CtSegment last = loop->last ? loop->last : fa_segs_last(loop->first);
    /* Drop every vertex on the side whose predecessor is on it too. */
    CtSegment a = last, b = loop->first;
    bool all = true;
    for (CtSegment s = loop->first;; s = s->next) {
      all = all && on_side(s);
      if (s == last) break;
    }
    // A loop lying wholly on the side would be eaten away down to one vertex, so it is left out.
    if (!all) {
      bool done = false;
      while (!done) {
        CtSegment c = b->next;
        // Settled before last may move back to a; afterwards the comparison would no longer
        // recognise the end.
        done = b == last;
        if (on_side(a) && on_side(b) && b != a) {
          a->next = c;
          if (b == loop->first) loop->first = c;
          if (b == last) last = a, loop->last = a;
          CvSegmentDestroy(b, nullptr);
        } else {
          a = b;
        }
        b = c;
      }
    }
    for (CtSegment s = loop->first;; s = s->next) {
      // Both fractions are taken before a coordinate changes. For side 0 of a unit cell, (1, 0.5)
      // has sv = 0.5 and moves to u = 0.5, while (1, 0) moves to u = 0 and (1, 1) stays: the
      // square becomes a triangle.
      CtDouble su = (s->u - box[0]) / du, sv = (s->v - box[2]) / dv;
      switch (side) {
      case 0: s->u = box[0] + sv * (s->u - box[0]); break;
      case 1: s->v = s->v + su * (box[3] - s->v); break;
      case 2: s->u = s->u + sv * (box[1] - s->u); break;
      default: s->v = box[2] + su * (s->v - box[2]); break;
      }
      if (s == last) break;
    }
  }
}

void fa_cove_set_output(FaCoverOut output, FaMakeData make_data, CtNat32 mode) {
  g_cove.output = output;
  g_cove.make_data = make_data;
  g_cove.triangles = mode > 2;
}

void fa_cove_set_diagonal_test(FaDiagonalTest test) { g_cove.diagonal_test = test; }

// Loops of fewer than three vertices are passed over. The array is used again for the next loop,
// so the output has to take what it needs during the call.
CtBoolean fa_emit_loops_as_polygons(CtSegmentLoop list) {
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    if (!loop->first) continue;
    CtInt32 n = 0;
    CtSegment s = loop->first;
    do {
      if (n >= g_cove.polygon_capacity) {
        CtInt32 capacity = g_cove.polygon_capacity + kPolygonChunk;
        auto *p =
            static_cast<CtPointer *>(mm_realloc(g_cove.polygon, sizeof(CtPointer) * capacity));
        if (!p) {
          fa_2d_note_failure();
          return CV_FALSE;
        }
        g_cove.polygon = p;
        g_cove.polygon_capacity = capacity;
      }
      g_cove.polygon[n++] = s->data;
      s = s->next;
    } while (s && s != loop->first);
    if (g_cove.output && n >= 3) g_cove.output(n, g_cove.polygon, 1);
  }
  // Gives back what one large loop needed. If shrinking fails, the larger array is still valid and
  // is kept.
  if (g_cove.polygon_capacity > kPolygonChunk) {
    auto *p =
        static_cast<CtPointer *>(mm_realloc(g_cove.polygon, sizeof(CtPointer) * kPolygonChunk));
    if (p) {
      g_cove.polygon = p;
      g_cove.polygon_capacity = kPolygonChunk;
    }
  }
  return CV_TRUE;
}

namespace {

CtStatus emit_triangle_data(CtPointer a, CtPointer b, CtPointer c) {
  CtPointer data[3] = {a, b, c};
  g_cove.output(3, data, 1);
  return 0;
}

} // namespace

void fa_cove_set_region_plane(FaRegionPlane plane) { g_cove.region_plane = plane; }

namespace {

/* Whether the sides a -> b and c -> d cross or touch. */
bool sides_meet(const std::array<CtDouble, 2> &a, const std::array<CtDouble, 2> &b,
                const std::array<CtDouble, 2> &c, const std::array<CtDouble, 2> &d) {
  // More than a shortcut: for (0,0)-(1,0) and (2,0)-(3,0) all four turns are 0, and the last test
  // would say they meet. Their boxes are apart, which settles it here.
  if (std::max(a[0], b[0]) < std::min(c[0], d[0]) || std::max(c[0], d[0]) < std::min(a[0], b[0]) ||
      std::max(a[1], b[1]) < std::min(c[1], d[1]) || std::max(c[1], d[1]) < std::min(a[1], b[1]))
    return false;
  auto turn = [](const std::array<CtDouble, 2> &p, const std::array<CtDouble, 2> &q,
                 const std::array<CtDouble, 2> &r) {
    const CtDouble t = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    return t > 0 ? 1 : t < 0 ? -1 : 0;
  };
  const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
  return t1 * t2 <= 0 && t3 * t4 <= 0;
}

/* Whether the ring of the plane's points is simple: no two sides but
 * neighbours meet, and no point is given twice. */
bool plane_ring_simple(void) {
  const auto &p = g_plane.points;
  const size_t n = p.size();
  for (size_t i = 0; i < n; i++) {
    const size_t i1 = (i + 1) % n;
    for (size_t j = i + 1; j < n; j++) {
      const size_t j1 = (j + 1) % n;
      if (j == i1 || j1 == i) continue;
      if (sides_meet(p[i], p[i1], p[j], p[j1])) return false;
    }
  }
  return true;
}

/* The loop's points in the region plane: false when the plane declines
 * them or the ring there has no area. */
bool plane_points(CtSegmentLoop loop) {
  PlaneRing &r = g_plane;
  r.segments.clear();
  r.data.clear();
  r.index.clear();
  try {
    CtSegment s = loop->first;
    do {
      r.index.emplace_back(s->data, static_cast<CtInt32>(r.segments.size()));
      r.segments.push_back(s);
      r.data.push_back(s->data);
      s = s->next;
    } while (s && s != loop->first);
    r.points.resize(r.segments.size());
    r.cover.resize(r.segments.size());
  } catch (const std::bad_alloc &) {
    return false;
  }
  const auto n = static_cast<CtInt32>(r.segments.size());
  // Three points can be cut into triangles in just one way, so the plane has nothing to offer
  // below four.
  if (n < 4 ||
      !g_cove.region_plane(n, r.data.data(), reinterpret_cast<CtDouble(*)[2]>(r.points.data())))
    return false;
  CtDouble area = 0;
  for (CtInt32 i = 0; i < n; i++) {
    const auto &a = r.points[i], &b = r.points[(i + 1) % n];
    // Sums up to twice the signed area, positive for a counterclockwise ring. The negated test
    // below turns away a NaN as well as a zero.
    area += a[0] * b[1] - a[1] * b[0];
  }
  if (!(std::fabs(area) > 0)) return false;
  r.turn = area > 0 ? 1 : -1;
  std::sort(r.index.begin(), r.index.end());
  return true;
}

/* The datum's point in the plane (null when the ring has no such datum). */
const std::array<CtDouble, 2> *plane_point(CtPointer datum) {
  const auto &x = g_plane.index;
  // Positions start at 0, so -1 sorts before them and the search lands on the first vertex that
  // has the datum.
  auto it = std::lower_bound(x.begin(), x.end(), std::make_pair(datum, CtInt32{-1}));
  return it != x.end() && it->first == datum ? &g_plane.points[it->second] : nullptr;
}

/* Notes a triangle that turns against its ring in the plane. */
CtStatus note_fold(CtPointer a, CtPointer b, CtPointer c) {
  const auto *p = plane_point(a), *q = plane_point(b), *r = plane_point(c);
  if (!p || !q || !r) return 0;
  const CtDouble t =
      ((*q)[0] - (*p)[0]) * ((*r)[1] - (*p)[1]) - ((*q)[1] - (*p)[1]) * ((*r)[0] - (*p)[0]);
  // With turn = 1, the triangle (0,0), (0,1), (1,0) has t = -1 and counts as a fold. A flat one
  // has t = 0 and does not.
  if (g_plane.turn * t < 0) g_plane.folds = true;
  return 0;
}

/* Whether the loop's triangles clipped in the cover's parameters fold
 * over in the region plane, and the ring there is simple: then it is
 * clipped there, its points moved into the plane (turning as in the
 * cover) until loop_from_plane. */
bool loop_to_plane(CtSegmentLoop loop) {
  if (!plane_points(loop)) return false;
  g_plane.folds = false;
  // A trial run in the cover's parameters: note_fold emits nothing and just watches. The costlier
  // test of the whole ring comes last, when a fold has been seen.
  if (CvSegmentLoopTriangulate(loop, note_fold) != 0 || !g_plane.folds || !plane_ring_simple())
    return false;
  for (size_t i = 0; i < g_plane.segments.size(); i++) {
    CtSegment s = g_plane.segments[i];
    g_plane.cover[i] = {s->u, s->v};
    s->u = g_plane.turn * g_plane.points[i][0];
    s->v = g_plane.points[i][1];
  }
  return true;
}

// Has to run before the next loop is tried, as g_plane holds the saved parameters of one loop at a
// time.
void loop_from_plane(void) {
  for (size_t i = 0; i < g_plane.segments.size(); i++) {
    g_plane.segments[i]->u = g_plane.cover[i][0];
    g_plane.segments[i]->v = g_plane.cover[i][1];
  }
}

} // namespace

// The caller has to go on with the list returned, since the decomposition answers a list of its
// own.
CtSegmentLoop fa_emit_regions(CtSegmentLoop list, CtBoolean decompose) {
  if (decompose) list = fa_loops_monotone(list, 1, 0, g_cove.make_data);
  if (!g_cove.triangles) {
    fa_emit_loops_as_polygons(list);
    return list;
  }
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    if (!loop->first || !g_cove.output) continue;
    const bool planar = g_cove.region_plane && loop_to_plane(loop);
    CtStatus status;
    if (g_cove.diagonal_test) {
      // With a diagonal test the triangles are held back until their diagonals have been improved,
      // and this happens while a planar loop still has its plane coordinates.
      fa_flip_begin();
      status = CvSegmentLoopTriangulate(loop, fa_flip_add);
      fa_flip_improve(g_cove.diagonal_test);
      fa_flip_emit(emit_triangle_data);
    } else {
      status = CvSegmentLoopTriangulate(loop, emit_triangle_data);
    }
    if (planar) loop_from_plane();
    // Running out of memory ends the emission; after other failures the next loop is still tried.
    // The cover's coordinates are back in place by now.
    if (status == CV_STATUS_ERROR_MEMORY) {
      fa_2d_note_failure();
      break;
    }
  }
  return list;
}

void fa_emit_region_record(const FaRegionRecord *r) {
  if (!r || !r->loop || !r->loop->first || !g_cove.output) return;
  const CtSegment first = r->loop->first;
  auto triangle = [](CtSegment a, CtSegment b, CtSegment c) {
    emit_triangle_data(a->data, b->data, c->data);
  };
  // A region with a single interior vertex is fanned from it, one triangle for each side that does
  // not touch it. For the loop A, P, B, C with apex P, the walk jumps from A over P to B, emits B,
  // C, P, and the closing step adds C, A, P.
  const bool fan_kind = r->kind == 1 || r->kind == 2 || r->kind == 3 || r->kind == 5 ||
                        r->kind == 8 || (r->kind == 4 && r->second_count != 3);
  if (fan_kind && r->first_count == 1 && r->segment) {
    const CtSegment apex = r->segment;
    CtSegment prev = first, cur = first->next;
    while (cur && cur != first) {
      if (cur == apex) { /* onto the apex: on to the vertex after it */
        prev = cur->next;
        if (!prev || prev == first) break;
        cur = prev->next;
        continue;
      }
      triangle(prev, cur, apex);
      prev = cur;
      cur = cur->next;
    }
    if (prev && prev != first && prev != apex) triangle(prev, first, apex);
  } else if ((r->kind == 4 || r->kind == 7) && r->second_count == 3) {
    triangle(first, first->next, first->next->next);
  } else if (r->kind >= 1 && r->kind <= 8) {
    // The loop is cut out of its list so that fa_emit_regions sees it alone, and is linked back
    // afterwards.
    CtSegmentLoop alone = r->loop, rest = alone->next;
    alone->next = nullptr;
    fa_emit_regions(alone, CV_FALSE);
    alone->next = rest;
  }
}

// Points are joined before the pole side collapses, as the collapse changes the distances that
// choose their neighbours. The loops are decomposed when a point was joined or there is more than
// one of them; a lone loop is emitted as it is.
void fa_cover_emit_partial_cell(FaQuadCell *cell, CtSegmentLoop pieces, CtNat32 mode,
                                FaMakeData make_data, FaCoverOut output) {
  fa_cove_set_output(output, make_data, mode);
  CtNat8 poles = 0;
  fa_cell_pole_sides(cell, &poles);
  CtPointer corners[4], mids[4];
  fa_cell_corners(cell, corners);
  fa_cell_side_midpoints(cell, mids);
  auto *c0 = static_cast<CtSegment>(corners[0]), *c2 = static_cast<CtSegment>(corners[2]);
  const CtDouble box[4] = {c0->u, c2->u, c0->v, c2->v};
  CtSegment ring[8];
  CtInt32 n = 0;
  bool ok = true;
  for (int k = 0; k < 4 && ok; k++) {
    for (CtPointer p : {corners[k], mids[k]}) {
      if (!p) continue;
      auto *s = static_cast<CtSegment>(p);
      CtDouble uv[2] = {s->u, s->v};
      ring[n] = CvSegmentCreate(uv, s->data, nullptr);
      if (!ring[n])
        ok = false;
      else
        n++;
    }
  }
  CtSegmentLoop regions = ok ? fa_cover_cell(n, box, ring, pieces) : nullptr;
  // The regions have their own copies of the ring's vertices, so the ring can go at once. n counts
  // the segments actually made, which covers a ring broken off by a failure.
  for (CtInt32 i = 0; i < n; i++) CvSegmentDestroy(ring[i], nullptr);
  if (!ok) {
    fa_2d_note_failure();
    return;
  }
  CtBoolean attached = fa_loops_attach_points(&regions);
  if (poles) fa_regions_collapse_pole(regions, box, poles);
  regions = fa_emit_regions(regions, attached || (regions && regions->next));
  fa_loops_destroy(&regions, CV_TRUE, nullptr);
}
