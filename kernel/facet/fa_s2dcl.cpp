/* fa_s2dcl.cpp - clipping to a cell's box, point-in-loop tests, spikes,
 * orientation and seam images (see fa_s2dcl.h). */
#include "fa_s2dcl.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "fa_seggrid.h"

namespace {

// Serves both coordinates and edge parameters t in 0 to 1, so a cut within this tolerance of an
// edge's end counts as that end.
constexpr CtDouble kEps = FA_EPSILON_2D;
// Applies to angles in radians only: the spike test and the comparison of an angle sum with its
// limit.
constexpr CtDouble kAngleTol = 2.5e-7;
constexpr CtDouble kPi = std::numbers::pi;

bool eq(CtDouble a, CtDouble b) { return fa_equal_at(a, b, kEps); }

bool near_one(CtDouble t) { return std::fabs(t - 1) < (std::fabs(t) + 2) * kEps; }

/* The loop's segment after s along the next links, wrapping to first at a
 * null link (so every edge, the closing one too, is visited once). */
CtSegment ring_next(CtSegmentLoop loop, CtSegment s) { return s->next ? s->next : loop->first; }

// The stored last is trusted when set; only a null one costs a walk from first. Code that adds
// points after last must therefore move it, as fa_loop_clip_to_box does.
CtSegment loop_last(CtSegmentLoop loop) {
  return loop->last ? loop->last : fa_segs_last(loop->first);
}

// Splices a point between from and to, which must be adjacent, since from's next is overwritten.
// Nothing is linked until the segment exists, so a failed creation leaves the loop as it was and
// answers null.
CtSegment new_point(CtSegment from, CtSegment to, CtDouble t, CtSegmentLoop loop, CtBoolean share,
                    FaMakeData make_data) {
  CtDouble uv[2] = {from->u + t * (to->u - from->u), from->v + t * (to->v - from->v)};
  CtSegment s = CvSegmentCreate(uv, nullptr, to);
  if (!s) {
    fa_2d_note_failure();
    return nullptr;
  }
  // Rectangle loops get 0 even when sharing is on.
  CtInt32 flag = !(loop->flags & FA_LOOP_BOUNDARY) && share ? 1 : 0;
  s->data = make_data ? make_data(from, to, t, flag) : nullptr;
  from->next = s;
  return s;
}

// A doubling back can come out as an angle just above 0 or just below a full turn, so both ends of
// the range count. The slack near a full turn grows with the values compared.
bool spike_angle(CtDouble theta) {
  return std::fabs(theta) < kAngleTol ||
         std::fabs(theta - 2 * kPi) < (std::fabs(theta) + 2 * kPi + 1) * kAngleTol;
}

} // namespace

// Sorts each coordinate against its own pair of sides. Equality is tested before order, so a point
// a rounding outside counts as on the side, not out. When a box is so thin that both sides match,
// the min side wins.
FaBoxClass fa_point_box_class(CtDouble u, CtDouble v, const CtDouble box[4]) {
  FaBoxClass c{0, 0, CV_FALSE};
  const CtDouble x[2] = {u, v};
  for (int k = 0; k < 2; k++) {
    CtNat8 lo = static_cast<CtNat8>(1 << (2 * k)), hi = static_cast<CtNat8>(lo << 1);
    if (eq(x[k], box[2 * k]))
      c.on |= lo;
    else if (x[k] < box[2 * k])
      c.out |= lo;
    else if (eq(x[k], box[2 * k + 1]))
      c.on |= hi;
    else if (x[k] > box[2 * k + 1])
      c.out |= hi;
  }
  // Being on a side's line is not enough. With the box (0, 1, 0, 1), the point (0, 2) has on = 1
  // but out = 8, so it is not on the box.
  c.on_box = c.on != 0 && c.out == 0;
  return c;
}

// Tests the side lines alone and does not ask whether the point is beyond the other pair of sides.
// A corner gives two bits: (0, 1) in the box (0, 1, 0, 1) answers 1 | 8 = 9.
CtNat8 fa_point_box_sides(CtDouble u, CtDouble v, const CtDouble box[4]) {
  CtNat8 s = eq(u, box[0]) ? 1 : eq(u, box[1]) ? 2 : 0;
  return static_cast<CtNat8>(s | (eq(v, box[2]) ? 4 : eq(v, box[3]) ? 8 : 0));
}

// Sign of a cross product. For the bottom edge (0, 0) to (1, 0) of a unit box it is 0 - 0.5, below
// zero, so the centre is left. A centre exactly on the edge's line answers false.
CtBoolean fa_centre_left_of(const CtDouble box[4], CtSegment a, CtSegment b) {
  CtDouble cu = (box[0] + box[1]) / 2, cv = (box[2] + box[3]) / 2;
  return (cu - a->u) * (b->v - a->v) - (cv - a->v) * (b->u - a->u) < 0;
}

// True when p and b lie in the same direction from a, at whatever distances. A spike at b between
// a and c is thus fa_on_ray(a, b, c), with the vertex as the ray's origin.
CtBoolean fa_on_ray(CtSegment p, CtSegment a, CtSegment b) {
  CtDouble du = b->u - a->u, dv = b->v - a->v, eu = p->u - a->u, ev = p->v - a->v;
  CtDouble g = du * eu + dv * ev;
  // Drops opposite and perpendicular directions, and also steps so short that the divisions below
  // would mean nothing.
  if (g < kEps) return CV_FALSE;
  CtDouble dd = du * du + dv * dv, ee = eu * eu + ev * ev;
  // The shorter step is projected onto the longer one, so the divisor is the larger squared length
  // and the compared points stay close to a.
  if (dd > ee) return eq(a->u + du * g / dd, p->u) && eq(a->v + dv * g / dd, p->v);
  return eq(a->u + eu * g / ee, b->u) && eq(a->v + ev * g / ee, b->v);
}

// Narrows the parameter range 0 to 1 by one pair of sides at a time. From (-1, 0.5) to (3, 0.5) in
// a unit box, u gives (0 + 1) / 4 = 0.25 and (1 + 1) / 4 = 0.5, and v leaves them alone. The two
// parameters are written only on success, so a caller that reads them after a failure must have
// set them first.
CtBoolean fa_clip_segment(CtSegment p0, CtSegment p1, const CtDouble box[4], CtDouble *t_in,
                          CtDouble *t_out, CtInt32 *touch) {
  const CtDouble a[2] = {p0->u, p0->v}, b[2] = {p1->u, p1->v};
  for (int k = 0; k < 2; k++) {
    CtDouble lo = box[2 * k], hi = box[2 * k + 1];
    CtDouble mx = std::max(a[k], b[k]), mn = std::min(a[k], b[k]);
    // Rejects an edge wholly beyond one side, with tolerance. The parallel case below relies on
    // this: an edge that gets there is on a side or between the two.
    if ((lo > mx && !eq(lo, mx)) || (hi < mn && !eq(hi, mn))) return CV_FALSE;
  }
  CtDouble tin = 0, tout = 1;
  // Read once here because *touch is overwritten with the answer at the end.
  const bool accept_touch = touch && *touch;
  auto degenerate = [&] {
    // The second test catches a range squeezed to the start of the edge, where both parameters are
    // near zero.
    return eq(tin, tout) || (std::fabs(tin) < kEps && std::fabs(tout) < kEps);
  };
  for (int k = 0; k < 2; k++) {
    const int j = 1 - k;
    CtDouble lo = box[2 * k], hi = box[2 * k + 1], d = b[k] - a[k];
    if (std::fabs(d) <= kEps) {
      /* Along a side: kept only when it runs the side's way. */
      bool against_lo = k == 0 ? (a[j] < b[j]) : (b[j] < a[j]);
      // An edge with no length in either direction is refused on a side as well, since it has no
      // way to run.
      if (eq(a[k], lo) && (against_lo || eq(a[j], b[j]))) return CV_FALSE;
      if (!eq(a[k], lo) && eq(a[k], hi) && (!against_lo || eq(a[j], b[j]))) return CV_FALSE;
      continue;
    }
    CtDouble r = 1 / d;
    // For a falling coordinate the max side is met first, so the sides swap roles and ta stays the
    // entry and tb the exit.
    CtDouble ta = (r >= 0 ? lo : hi) - a[k], tb = (r >= 0 ? hi : lo) - a[k];
    ta *= r;
    tb *= r;
    tin = std::max(tin, std::max(ta, 0.0));
    tout = std::min(tout, std::min(tb, 1.0));
    // Without touch a range must have real length. With touch a single point passes, and so does a
    // range reversed by no more than the tolerance.
    bool reject = accept_touch ? (!degenerate() && tout < tin) : (tout <= tin || degenerate());
    if (reject) return CV_FALSE;
  }
  if (touch && *touch) *touch = degenerate() ? 1 : 0;
  *t_in = tin;
  *t_out = tout;
  return CV_TRUE;
}

namespace {

/* The crossings of the loop's edges left of (u, v) along v; -1 as soon as
 * the point is found on an edge crossing v, or with on_level also on an
 * edge that ends at or runs along v. */
int crossings_left(CtDouble u, CtDouble v, CtSegmentLoop loop, bool on_level) {
  int crossings = 0;
  CtSegment a = loop->first;
  do {
    CtSegment b = ring_next(loop, a);
    // Half-open rule: a vertex at v counts as below. A side passing through a vertex at v is then
    // counted once, a peak touching v twice or not at all, and an edge along v not at all, which
    // keeps the parity right.
    if ((a->v <= v) != (b->v <= v)) {
      CtDouble x = a->u - (a->u - b->u) * (a->v - v) / (a->v - b->v);
      if (eq(x, u)) return -1;
      if (x < u) crossings++;
    } else if (on_level && (a->v == v || b->v == v) && u >= std::min(a->u, b->u) &&
               u <= std::max(a->u, b->u)) {
      return -1;
    }
    a = b;
  } while (a != loop->first);
  return crossings;
}

} // namespace

// An odd number of crossings to the left means inside. An empty or null loop holds nothing, so it
// answers 2.
CtInt32 fa_point_in_loop(CtDouble u, CtDouble v, CtSegmentLoop loop) {
  if (!loop || !loop->first) return 2;
  const int crossings = crossings_left(u, v, loop, true);
  if (crossings < 0) return 1;
  return crossings & 1 ? 0 : 2;
}

// Takes the same parity without the on_level test, so only an edge crossing v through the point
// ends the scan early.
CtInt32 fa_point_inside_loop(CtDouble u, CtDouble v, CtSegmentLoop loop) {
  if (!loop || !loop->first) return 0;
  const int crossings = crossings_left(u, v, loop, false);
  if (crossings < 0) return 0;
  return crossings & 1;
}

// The first vertex off other's sides decides for the whole loop, which presumes the two loops do
// not cross. The loop must have a first segment; other may be empty and then answers 2.
CtInt32 fa_loop_against(CtSegmentLoop loop, CtSegmentLoop other) {
  CtInt32 answer = 1;
  CtSegment s = loop->first;
  do {
    answer = fa_point_in_loop(s->u, s->v, other);
    s = ring_next(loop, s);
  } while (answer == 1 && s != loop->first);
  return answer;
}

// Tries each other loop in turn. Callers that take only the parity of the answer read -1 as odd.
CtInt32 fa_loop_depth(CtSegmentLoop loop, CtSegmentLoop list) {
  CtInt32 depth = 0;
  if (!loop->first) return 0;
  for (CtSegmentLoop other = list; other; other = other->next) {
    if (other == loop) continue;
    const CtInt32 answer = fa_loop_against(loop, other);
    if (answer == 1) return -1;
    if (answer == 0) depth++;
  }
  return depth;
}

// Removes at most one spike per pass and then starts again, because a removal can make a new spike
// of its neighbours. The count and angle sum therefore describe only the final pass, which found
// none; with a veto they stay 0. Destroys segments, so a loop whose segments others still use must
// be copied first, as fa_loop_orient does.
CtBoolean fa_loop_remove_spikes(CtSegmentLoop loop, FaSpikeVeto veto, CtSegmentDataFunc callback,
                                CtInt32 *count, CtDouble *angle_sum) {
  CtBoolean changed = CV_FALSE;
  if (count) *count = 0;
  if (angle_sum) *angle_sum = 0;
  const bool closed = loop->flags & FA_LOOP_CLOSED;
  for (;;) {
    if (loop->flags & FA_LOOP_POINT) return changed;
    CtInt32 n = 0;
    CtSegment last = loop->first ? loop_last(loop) : nullptr;
    for (CtSegment s = loop->first; s; s = s == last ? nullptr : s->next) n++;
    // Too few vertices to bound anything. This answers true even when no spike was removed,
    // because the loop's flags change.
    if (n <= 1 || (n == 2 && closed)) {
      fa_loop_mark_degenerate(loop);
      return CV_TRUE;
    }
    if (n == 2) return changed;
    loop->last = last;
    /* b runs from the second vertex to the last, then (closed) the first. */
    CtSegment a = loop->first, b = a->next;
    CtInt32 summed = 0;
    CtDouble sum = 0;
    bool removed = false;
    // A closed loop tests all n vertices, ending with the first; an open one only its n - 2 inner
    // vertices, so its ends are never removed.
    for (CtInt32 i = 1; i < (closed ? n + 1 : n - 1); i++) {
      CtSegment c = b == last ? (closed ? loop->first : nullptr) : b->next;
      bool spike;
      if (veto) {
        spike = fa_on_ray(a, b, c) && veto(b, loop) == 0;
      } else {
        CtDouble theta = fa_angle_at(a, b, c);
        spike = spike_angle(theta);
        sum += fa_clockwise_angle(a, b, c);
        summed++;
      }
      if (spike) {
        a->next = c;
        if (b == loop->first) loop->first = c;
        if (b == last) loop->last = a;
        CvSegmentDestroy(b, callback);
        // When the spike went out and back to the same point, its two neighbours now coincide and
        // one must go too. The vertices (0,0), (2,0), (3,0), (2,0), (2,2) become (0,0), (2,0),
        // (2,2).
        if (fa_points_equal(a, c) && a != c) {
          a->next = c->next;
          if (c == loop->last) loop->last = a;
          if (c == loop->first) loop->first = c->next;
          CvSegmentDestroy(c, callback);
        }
        changed = CV_TRUE;
        removed = true;
        break;
      }
      a = b;
      b = c;
    }
    if (removed) continue;
    if (!veto) {
      if (count) *count = summed;
      if (angle_sum) *angle_sum = sum;
    }
    return changed;
  }
}

// Sums the corner angles round the ring. A closed loop must really be linked into a ring here, as
// the walk follows next without a wrap.
CtSegmentFlag fa_loop_orient(CtSegmentLoop loop) {
  CtInt32 n = 0;
  if (loop->first) {
    CtSegment last = loop_last(loop);
    for (CtSegment s = loop->first; s; s = s == last ? nullptr : s->next) n++;
  }
  if (!(loop->flags & FA_LOOP_CLOSED) || n < 3) {
    fa_loop_mark_degenerate(loop);
    return 0;
  }
  CtInt32 count = 0;
  CtDouble sum = 0;
  bool spiked = false;
  CtSegment a = loop_last(loop), b = loop->first;
  do {
    CtSegment c = b->next;
    if (spike_angle(fa_angle_at(a, b, c))) {
      spiked = true;
      break;
    }
    sum += fa_clockwise_angle(a, b, c);
    count++;
    a = b;
    b = c;
  } while (b != loop->first);
  if (spiked) {
    // Spikes spoil the angle sum, so they are taken out of a copy, which also supplies the new
    // count and sum. The loop's own segments, spikes included, stay as they are; only its flags
    // change.
    CtSegmentLoop copy = CvSegmentLoopCreate(loop->flags, loop->first, loop_last(loop), nullptr);
    if (!copy || !fa_loops_copy(copy, FA_COPY_SEGMENTS, nullptr)) {
      if (copy) {
        // The head was created pointing at the loop's own segments, so they are detached before it
        // is destroyed.
        copy->first = copy->last = nullptr;
        CvSegmentLoopDestroy(copy, nullptr);
      }
      fa_2d_note_failure();
      return 0;
    }
    CtBoolean removed = fa_loop_remove_spikes(copy, nullptr, nullptr, &count, &sum);
    // The loop keeps its own FA_LOOP_SHARES bit, since the copy's says nothing about who owns the
    // loop's segments.
    loop->flags =
        ((copy->flags | (removed ? CtSegmentFlag{FA_LOOP_CHANGED} : 0u)) & ~FA_LOOP_SHARES) |
        (loop->flags & FA_LOOP_SHARES);
    CvSegmentLoopDestroy(copy, nullptr);
    if (loop->flags & FA_LOOP_DEGENERATE) return 0;
  }
  // The corners of a simple n-gon add up to (n - 2) pi on one side and (n + 2) pi on the other, so
  // n pi separates the two. A square gives 2 pi or 6 pi against 4 pi. A sum equal within tolerance
  // counts as outer.
  CtDouble half_turns = count * kPi;
  CtSegmentFlag result = sum >= half_turns && !fa_equal_at(sum, half_turns, kAngleTol)
                             ? FA_LOOP_HOLE_CLOSED
                             : FA_LOOP_OUTER_CLOSED;
  loop->flags = (loop->flags & 0x807) | result;
  return result;
}

namespace {

/* The loops of a list and their boxes (widened by the reach of eq), so
 * that a loop's depth tries only the loops whose boxes hold its first
 * point: the others hold none of it. */
struct ListBoxes {
  // Runs parallel to the boxes in the index: box i belongs to loops[i].
  std::vector<CtSegmentLoop> loops;
  FaBoxIndex index;
};

void list_boxes(CtSegmentLoop list, ListBoxes *out) {
  std::vector<CtDouble> boxes;
  CtDouble most = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    // A loop without segments keeps this reversed box; it is still stored so that the numbering
    // stays in step.
    CtDouble b[4] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    if (CtSegment s = l->first) do {
        b[0] = std::fmin(b[0], s->u), b[1] = std::fmax(b[1], s->u);
        b[2] = std::fmin(b[2], s->v), b[3] = std::fmax(b[3], s->v);
        most = std::fmax(most, std::fmax(std::fabs(s->u), std::fabs(s->v)));
        s = ring_next(l, s);
      } while (s != l->first);
    out->loops.push_back(l);
    boxes.insert(boxes.end(), b, b + 4);
  }
  // The margin scales with the largest coordinate: 12 kEps when that is 1.
  out->index.build(boxes, 4 * (2 * most + 1) * kEps);
}

/* fa_loop_depth among the loops of the list indexed. */
CtInt32 depth_among(CtSegmentLoop loop, const ListBoxes &list) {
  CtInt32 depth = 0;
  bool on_one = false;
  if (!loop->first) return 0;
  list.index.each_holding(loop->first->u, loop->first->v, [&](int i) {
    CtSegmentLoop other = list.loops[static_cast<size_t>(i)];
    // The index offers no early stop, so once the loop is found to lie on another, the remaining
    // calls just return.
    if (other == loop || on_one) return;
    const CtInt32 answer = fa_loop_against(loop, other);
    if (answer == 1) on_one = true;
    if (answer == 0) depth++;
  });
  return on_one ? -1 : depth;
}

} // namespace

// Works in three steps: one loop is oriented by its angles and compared with its nesting to learn
// whether the list is inverted, the other unoriented loops then follow from nesting alone, and a
// last pass may swap outers and holes. Answers false only when the list has no loop to serve as a
// reference.
CtBoolean fa_loops_orient_by_nesting(CtSegmentLoop list, CtInt32 *inverted) {
  *inverted = 1;
  if (!list) return CV_TRUE;
  ListBoxes boxes;
  list_boxes(list, &boxes);
  CtInt32 boundary_count = 0;
  bool classified = false;
  for (bool again = true; again;) {
    again = false;
    for (CtSegmentLoop loop = list; loop; loop = loop->next) {
      if (!(loop->flags & FA_LOOP_UNORIENTED)) {
        if (loop->flags & FA_LOOP_BOUNDARY) boundary_count++;
        continue;
      }
      CtInt32 depth = depth_among(loop, boxes);
      fa_loop_orient(loop);
      if (loop->flags & FA_LOOP_DEGENERATE) {
        // A degenerate loop cannot serve as the reference, so the search starts over for another.
        again = true;
        break;
      }
      // Even depth should be outer and odd depth a hole; a reference loop that disagrees means the
      // whole list runs the other way.
      CtSegmentFlag want = depth & 1 ? FA_LOOP_HOLE : FA_LOOP_OUTER;
      *inverted = (loop->flags & (FA_LOOP_OUTER | FA_LOOP_HOLE)) != want ? 1 : 0;
      classified = true;
      break;
    }
  }
  // Nothing was left to orient by angles, so a loop that already has its flags is the reference:
  // an outer or boundary loop first, else a hole.
  if (!classified) {
    CtSegmentLoop found = nullptr;
    bool expect_outer = true;
    for (CtSegmentLoop l = list; l && !found; l = l->next)
      if (l->flags & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY)) found = l;
    if (!found) {
      expect_outer = false;
      for (CtSegmentLoop l = list; l && !found; l = l->next)
        if (l->flags & FA_LOOP_HOLE) found = l;
    }
    if (!found) return CV_FALSE;
    // An outer loop at odd depth or a hole at even depth shows inversion, which is why equality of
    // the two values gives 1.
    bool odd = depth_among(found, boxes) & 1;
    *inverted = expect_outer == odd ? 1 : 0;
  }
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    if (loop->flags & FA_LOOP_DEGENERATE) continue; /* stays to be removed */
    if (loop->flags & FA_LOOP_UNORIENTED) {
      // Odd depth makes a hole, and inversion flips that: depth 1 is a hole in a normal list and
      // an outer loop in an inverted one.
      bool hole = (depth_among(loop, boxes) & 1) != (*inverted != 0);
      loop->flags = (loop->flags & 0x807) | (hole ? FA_LOOP_HOLE_CLOSED : FA_LOOP_OUTER_CLOSED);
    } else if (loop->flags & FA_LOOP_POINT) {
      if ((fa_loop_depth(loop, list) & 1) == *inverted) loop->flags |= FA_LOOP_MATERIAL;
    } else if (loop->flags & FA_LOOP_BOUNDARY) {
      boundary_count++;
    }
  }
  if ((boundary_count & 1) && *inverted) {
    // One pass with an else swaps both kinds, so a loop just turned into a hole is not turned
    // back.
    for (CtSegmentLoop loop = list; loop; loop = loop->next) {
      if ((loop->flags & FA_LOOP_OUTER) && !(loop->flags & FA_LOOP_BOUNDARY))
        loop->flags = (loop->flags & 0x806) | FA_LOOP_HOLE_CLOSED;
      else if (loop->flags & FA_LOOP_HOLE)
        loop->flags = (loop->flags & 0x804) | FA_LOOP_OUTER_CLOSED;
    }
  }
  return CV_TRUE;
}

namespace {

/* Whether the step from p to cur (arrive) or from cur to p (depart) runs
 * along a side cur lies on, the box's way, without p outside across
 * cur's other side. */
bool good_step(CtSegment p, CtSegment cur, const FaBoxClass &c, const CtDouble box[4],
               bool arrive) {
  FaBoxClass pc = fa_point_box_class(p->u, p->v, box);
  CtNat8 s = c.on, common = static_cast<CtNat8>(s & pc.on);
  // With no side in common the step is good unless p lies outside across a side cur is on.
  if (common == 0) return (s & pc.out) == 0;
  // Isolates the lowest shared side, so that two sides shared at a corner still select one case: 5
  // gives 1.
  CtNat8 low = static_cast<CtNat8>(common & -common);
  bool along;
  switch (low) {
  case 1: along = arrive ? p->v > cur->v : p->v < cur->v; break;
  case 2: along = arrive ? p->v < cur->v : p->v > cur->v; break;
  case 4: along = arrive ? p->u < cur->u : p->u > cur->u; break;
  default: along = arrive ? p->u > cur->u : p->u < cur->u; break;
  }
  if (!along) return false;
  // Catches a step that follows a side's line past the corner. From (0, 0) in a unit box down to
  // (0, -1) the direction suits the left side, but p is out across the bottom.
  if (s != common && static_cast<CtNat8>(s ^ common) == pc.out) return false;
  return true;
}

} // namespace

// Tells the clipping walk what to do at a vertex from the steps on both sides of it. A vertex on
// the box counts as inside only when the loop both arrives and departs within the box, so a piece
// ends or starts at a side vertex where one of the two fails.
FaVertexClass fa_vertex_box_class(CtSegment prev, CtSegment cur, CtSegment next,
                                  const CtDouble box[4]) {
  FaVertexClass r{CV_FALSE, CV_FALSE, CV_FALSE, 0};
  FaBoxClass c = fa_point_box_class(cur->u, cur->v, box);
  if (c.out) {
    r.where = 2;
    if (!prev) {
      r.may_cross = CV_TRUE;
    } else {
      FaBoxClass pc = fa_point_box_class(prev->u, prev->v, box);
      // If prev is outside, or on the box, at a side that cur is also beyond, the edge between
      // them cannot enter. A prev strictly inside gives an empty mask, so the edge may cross.
      CtNat8 mask = pc.on_box ? pc.on : pc.out;
      r.may_cross = (mask & c.out) == 0;
    }
    return r;
  }
  if (!c.on) {
    r.inside = CV_TRUE;
    return r;
  }
  r.where = 1;
  // A lone point on the box is both inside and a touch.
  if (!prev && !next) {
    r.inside = r.touch = CV_TRUE;
    return r;
  }
  bool arrive = !prev || good_step(prev, cur, c, box, true);
  bool depart = next && good_step(next, cur, c, box, false);
  if (!prev) {
    if (!depart) r.touch = fa_centre_left_of(box, cur, next);
    return r;
  }
  if (!next) {
    if (arrive)
      r.may_cross = CV_TRUE;
    else
      r.touch = fa_centre_left_of(box, prev, cur);
    return r;
  }
  if (arrive) {
    r.inside = depart;
    r.may_cross = !depart;
    return r;
  }
  // The loop enters the box here, so no flag is set and the next edge starts a piece at this
  // vertex.
  if (depart) return r;
  bool l1 = fa_centre_left_of(box, prev, cur), l2 = fa_centre_left_of(box, cur, next);
  // The region left of a corner is the overlap of two half-planes or their union, depending on the
  // turn, so the centre must be left of both edges or of just one.
  r.touch = !fa_right_of(prev, cur, next) ? (l1 && l2) : (l1 || l2);
  return r;
}

// Finds where an edge enters or leaves the box and reuses an end when the cut falls on it, so no
// duplicate vertex is linked in. The caller must compare the answer with from and to if it needs
// to know whether a point was made.
CtSegment fa_insert_clip_point(CtSegment from, CtSegment to, const CtDouble box[4],
                               CtBoolean entering, CtSegmentLoop loop, CtBoolean share,
                               FaMakeData make_data) {
  // These zeros stand when the clip fails, and both directions then answer from.
  CtDouble t_in = 0, t_out = 0;
  CtInt32 touch = 0;
  bool cut = fa_clip_segment(from, to, box, &t_in, &t_out, &touch);
  if (entering) {
    if (std::fabs(t_in) < kEps) return from;
    if (!cut || eq(t_in, t_out)) return to;
    return new_point(from, to, t_in, loop, share, make_data);
  }
  if (near_one(t_out)) return to;
  if (!cut || (std::fabs(t_in) < kEps && std::fabs(t_out) < kEps)) return from;
  return new_point(from, to, t_out, loop, share, make_data);
}

namespace {

/* One cut of a loop: the pieces it prepends and whether it ran dry. */
struct Cutter {
  const CtDouble *box;
  CtSegmentLoop loop;
  FaMakeData make_data;
  CtSegmentLoop *pieces;
  CtBoolean keep_touch, share;
  bool failed = false, gained = false;

  // Failure sticks: after the first one no further piece is added, and a null end, which a failed
  // insertion yields, counts as one. Order in the list is newest first.
  void piece(CtSegment first, CtSegment last, CtSegmentFlag flags) {
    if (failed || !first || !last) {
      failed = failed || !first || !last;
      return;
    }
    CtSegmentLoop p = CvSegmentLoopCreate(flags | FA_LOOP_SHARES, first, last, *pieces);
    if (!p) {
      failed = true;
      return;
    }
    *pieces = p;
    gained = true;
  }
  CtSegment insert(CtSegment from, CtSegment to, bool entering) {
    CtSegment s = fa_insert_clip_point(from, to, box, entering, loop, share, make_data);
    if (!s) failed = true;
    return s;
  }
  CtSegment at(CtSegment from, CtSegment to, CtDouble t) {
    CtSegment s = new_point(from, to, t, loop, share, make_data);
    if (!s) failed = true;
    return s;
  }

  /* Neither end inside: the edge may still pass through the box. */
  void crossing(CtSegment prev, CtSegment cur, const FaVertexClass &pc, const FaVertexClass &m) {
    if (m.touch && keep_touch) {
      piece(cur, cur, FA_LOOP_POINT);
      return;
    }
    if (!m.may_cross) return;
    CtDouble t_in, t_out;
    CtInt32 touch = keep_touch ? 1 : 0;
    if (!fa_clip_segment(prev, cur, box, &t_in, &t_out, &touch)) return;
    // Without a way to make data no points are inserted, so the piece is the whole edge, reaching
    // outside the box.
    if (!make_data) {
      piece(prev, cur, FA_LOOP_OPEN);
      return;
    }
    if (touch) {
      // A contact at an end of the edge belongs to that vertex's own touch test. Only one in the
      // middle of the edge makes a point here, and only with the box's centre on the left.
      if (pc.where != 1 && m.where != 1 && fa_centre_left_of(box, prev, cur))
        if (CtSegment p = at(prev, cur, t_in)) piece(p, p, FA_LOOP_POINT);
      return;
    }
    CtSegment entry = prev, exit = cur;
    bool made = false;
    if (pc.where != 1 && std::fabs(t_in) >= kEps) {
      entry = at(prev, cur, t_in);
      made = true;
      if (!entry) return;
    }
    // Once entry is linked in, the exit lies on the shorter edge from entry to cur and its
    // parameter is rescaled. Cuts at 0.25 and 0.5 give 0.25 / 0.75 = 1/3.
    if (m.where != 1 && !near_one(t_out))
      exit = at(entry, cur, made ? (t_out - t_in) / (1 - t_in) : t_out);
    piece(entry, exit, FA_LOOP_OPEN);
  }
};

} // namespace

// Walks the edges once and emits a piece whenever the loop leaves the box. Points are linked into
// the loop as it goes, so the loop is changed even when nothing is gained.
CtBoolean fa_loop_clip_to_box(const CtDouble box[4], CtSegmentLoop loop, FaMakeData make_data,
                              CtSegmentLoop *pieces, CtBoolean keep_touch, CtBoolean share) {
  if (!loop || !loop->first) return CV_FALSE;
  // Marks where this call's pieces end, for the removal on failure.
  const CtSegmentLoop head = *pieces;
  Cutter k{box, loop, make_data, pieces, keep_touch, share};
  CtSegment first = loop->first;
  const bool closed = loop->flags & FA_LOOP_CLOSED;

  if (loop->flags & FA_LOOP_POINT) {
    FaVertexClass c = fa_vertex_box_class(nullptr, first, nullptr, box);
    if (!keep_touch || !c.inside) return CV_FALSE;
    CtSegmentFlag f = loop->flags & ~FA_LOOP_CLOSED;
    // A point strictly inside is marked closed and one on the box is not.
    k.piece(first, first, c.where == 1 ? f : f | FA_LOOP_CLOSED);
  } else {
    CtSegment last = loop_last(loop);
    CtSegment after_first = first == last ? (closed ? first : nullptr) : first->next;
    FaVertexClass c0 = fa_vertex_box_class(closed ? last : nullptr, first, after_first, box);
    // When a closed loop starts inside, its first piece really begins before first. The first exit
    // is therefore parked in pending_end, and the piece is made only once the walk has come round
    // and knows its start.
    CtSegment start = nullptr, pending_end = nullptr;
    bool pending = false;
    if (c0.inside) {
      start = first;
      pending = closed;
    } else if (!closed && c0.touch && keep_touch) {
      k.piece(first, first, FA_LOOP_POINT);
    }
    FaVertexClass pc = c0;
    CtSegment prev = first;
    while (prev != last && !k.failed) {
      // Taken before any insertion, so the walk steps over points linked between prev and cur.
      CtSegment cur = prev->next;
      CtSegment next = cur == last ? (closed ? first : nullptr) : cur->next;
      FaVertexClass m = fa_vertex_box_class(prev, cur, next, box);
      if (pc.inside && !m.inside) {
        CtSegment e = make_data && m.where != 1 ? k.insert(prev, cur, false) : cur;
        if (pending && !pending_end)
          pending_end = e;
        else
          k.piece(start, e, FA_LOOP_OPEN);
        start = nullptr;
      } else if (!pc.inside && m.inside) {
        start = make_data && pc.where != 1 ? k.insert(prev, cur, true) : prev;
      } else if (!pc.inside && !m.inside) {
        k.crossing(prev, cur, pc, m);
      }
      prev = cur;
      pc = m;
    }
    if (!closed) {
      if (pc.inside && start) k.piece(start, last, FA_LOOP_OPEN);
    } else if (!k.failed) {
      /* The closing edge last -> first. */
      if (pc.inside && c0.inside) {
        // The loop never left the box, so it becomes one piece with its original flags.
        if (pending && !pending_end)
          k.piece(first, last, loop->flags);
        else
          k.piece(start, pending_end, FA_LOOP_OPEN);
      } else if (pc.inside) {
        k.piece(start, make_data && c0.where != 1 ? k.insert(last, first, false) : first,
                FA_LOOP_OPEN);
      } else if (c0.inside) {
        // A start inside and an end not inside mean an exit was met on the way, so pending_end is
        // set here.
        CtSegment s = make_data && pc.where != 1 ? k.insert(last, first, true) : last;
        k.piece(s, pending_end, FA_LOOP_OPEN);
      } else {
        k.crossing(last, first, pc, c0);
      }
      // Points cut into the closing edge now follow the old last, so last moves on to the segment
      // that links back to first.
      CtSegment s = last;
      while (s->next != first) s = s->next;
      loop->last = s;
    }
  }
  if (k.failed) {
    while (*pieces != head) {
      CtSegmentLoop p = *pieces;
      *pieces = p->next;
      // The pieces only borrow the loop's segments, so they are detached before the head is
      // destroyed. Points already linked into the loop stay there.
      p->first = p->last = nullptr;
      CvSegmentLoopDestroy(p, nullptr);
    }
    fa_2d_note_failure();
    return CV_FALSE;
  }
  return k.gained;
}

// Repeats a point on the opposite side of each seam it lies on. The corner (0, 0) of a unit box
// has sides 5 and gives (1, 0), (0, 1) and the diagonal (1, 1). Each image is a point loop
// prepended to the list; one that cannot be made is noted and the others are still tried.
void fa_seam_images(CtSegment segment, const CtDouble box[4], CtNat8 sides, FaSeamData seam_data,
                    CtSegmentLoop *list) {
  auto image = [&](CtDouble u, CtDouble v) {
    CtDouble uv[2] = {u, v};
    CtSegment s = CvSegmentCreate(uv, nullptr, nullptr);
    CtSegmentLoop l = s ? CvSegmentLoopCreate(FA_LOOP_POINT, s, s, *list) : nullptr;
    if (!l) {
      CvSegmentDestroy(s, nullptr);
      fa_2d_note_failure();
      return;
    }
    // Without seam_data the image holds the same data pointer as its source.
    s->data = seam_data ? seam_data(segment, s) : segment->data;
    *list = l;
  };
  CtDouble ou = sides & 1 ? box[1] : box[0], ov = sides & 4 ? box[3] : box[2];
  if (sides & 3) image(ou, segment->v);
  if (sides & 12) image(segment->u, ov);
  if ((sides & 3) && (sides & 12)) image(ou, ov);
}

void fa_loops_seam_points(const CtDouble box[4], CtBoolean closed_u, CtBoolean closed_v,
                          CtSegmentLoop loops, FaSeamData seam_data, CtSegmentLoop *list) {
  // Keeps only the sides of a direction in which the surface closes; the others have no opposite
  // image.
  const CtNat8 mask = static_cast<CtNat8>((closed_u ? 3 : 0) | (closed_v ? 12 : 0));
  auto sides = [&](CtSegment s) {
    return static_cast<CtNat8>(fa_point_box_sides(s->u, s->v, box) & mask);
  };
  for (CtSegmentLoop loop = loops; loop; loop = loop->next) {
    if (!loop->first) continue;
    if (loop->flags & FA_LOOP_POINT) {
      if (CtNat8 s = sides(loop->first)) fa_seam_images(loop->first, box, s, seam_data, list);
      continue;
    }
    if (!(loop->flags & FA_LOOP_CLOSED)) continue;
    CtSegment a = loop_last(loop), b = loop->first;
    do {
      CtSegment c = b->next;
      CtNat8 s = sides(b);
      // A vertex whose two neighbours lie on the same side is passed over, as the loop just runs
      // along the seam there. At a corner with masks 1, 5 and 4 nothing is common to all three, so
      // images can be made.
      if (s && !(sides(a) & s & sides(c)) && fa_angle_at(a, b, c) > 0)
        fa_seam_images(b, box, s, seam_data, list);
      a = b;
      b = c;
    } while (b != loop->first);
  }
}
