/* fa_seg2d.cpp - the segment list, loop lists, chain joining and the 2-D
 * predicates (see fa_seg2d.h).
 *
 * The list's array survives between lists; an end that grew it past 256
 * entries shrinks it back and leaves all 256 counted, so that the next
 * begin clears them. A failed growth or segment creation is latched until
 * the next begin and abandons the loop at its end. */
#include "fa_seg2d.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/mm_alloc.h"

namespace {

// Collects points into one global array, links them into a segment loop, and counts, copies,
// splits, joins or destroys lists of finished loops. A caller begins the list, adds points and
// ends it; the end writes the next pointers and hands the segments to a loop record. Until then
// the array owns them, and after a failure the end destroys them. There is one array for all
// callers, so only one loop can be collected at a time. Chain joining works on finished open
// loops, first lengthening them and then closing those whose ends meet.
constexpr CtInt32 kChunk = 256;

// While open, entries holds the points collected so far. After an end, its slots may still point
// at segments that now belong to a loop, so the next begin sets them to null and must not destroy
// them. spare is a record made ahead of time, which the end uses before it allocates one.
struct SegList {
  CtBoolean initialised, open, reverse, failed;
  CtSegment *entries;
  CtInt32 capacity, count;
  CtSegmentLoop spare;
};
SegList g_list;
CtBoolean g_2d_failed;

// Makes room for n + 256 entries, so index n becomes valid. If the allocation fails, the old array
// and capacity stay in use. New slots must be null because the end takes a null slot as a missing
// point.
bool grow(CtInt32 n) {
  CtInt32 capacity = n + kChunk;
  auto *entries =
      static_cast<CtSegment *>(mm_realloc(g_list.entries, sizeof(CtSegment) * capacity));
  if (!entries) {
    g_list.failed = CV_TRUE;
    return false;
  }
  for (CtInt32 i = g_list.capacity; i < capacity; i++) entries[i] = nullptr;
  g_list.entries = entries;
  g_list.capacity = capacity;
  return true;
}

bool equal_uv(CtSegment s, const CtDouble uv[2]) {
  return fa_equal_at(s->u, uv[0], FA_EPSILON_2D) && fa_equal_at(s->v, uv[1], FA_EPSILON_2D);
}

CtSegment make(const CtDouble uv[2], CtPointer data) {
  CtSegment s = CvSegmentCreate(uv, data, nullptr);
  if (!s) g_list.failed = CV_TRUE;
  return s;
}

// Clearing first and last makes the destroy call take the record alone, without its segments.
void destroy_record(CtSegmentLoop loop) {
  if (!loop) return;
  loop->first = loop->last = nullptr;
  loop->next = nullptr;
  CvSegmentLoopDestroy(loop, nullptr);
}

/* Destroys every collected segment and the spare record: the loop is given
 * up. */
void abandon(void) {
  for (CtInt32 i = 0; i < g_list.count; i++) {
    CvSegmentDestroy(g_list.entries[i], nullptr);
    g_list.entries[i] = nullptr;
  }
  g_list.count = 0;
  destroy_record(g_list.spare);
  g_list.spare = nullptr;
}

/* The loop's segment after s, null at its end. */
CtSegment loop_next(CtSegmentLoop loop, CtSegment s) {
  if (s == loop->last) return nullptr;
  return s->next == loop->first ? nullptr : s->next;
}

/* Unlinks loop from list (given its predecessor or null). */
void unlink_after(CtSegmentLoop *list, CtSegmentLoop prev, CtSegmentLoop loop) {
  if (prev)
    prev->next = loop->next;
  else
    *list = loop->next;
  loop->next = nullptr;
}

CtSegment second_point(CtSegmentLoop loop) {
  return loop->first && loop->first->next ? loop->first->next : loop->first;
}

} // namespace

CtBoolean fa_equal_at(CtDouble a, CtDouble b, CtDouble tol) {
  return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * tol;
}

CtBoolean fa_points_equal_at(CtSegment a, CtSegment b, CtDouble tol) {
  return fa_equal_at(a->u, b->u, tol) && fa_equal_at(a->v, b->v, tol);
}

CtBoolean fa_points_equal(CtSegment a, CtSegment b) {
  return fa_points_equal_at(a, b, FA_EPSILON_2D);
}

void fa_2d_note_failure(void) { g_2d_failed = CV_TRUE; }

// Clears only the latch set by fa_2d_note_failure. The list's own failed stays set until a begin
// resets it, so two takes in a row can both answer true for one list failure.
CtBoolean fa_2d_take_failure(void) {
  CtBoolean failed = g_2d_failed || g_list.failed;
  g_2d_failed = CV_FALSE;
  return failed;
}

CtBoolean fa_2d_failed(void) { return g_2d_failed || g_list.failed; }

// Keeps closed, material and shares, so a loop that shares its segments still spares them when it
// is removed. Example: 0xB (closed, material, outer) becomes 0x3 | 0x204 = 0x207.
void fa_loop_mark_degenerate(CtSegmentLoop loop) { loop->flags = (loop->flags & 0x803) | 0x204; }

CtStatus fa_seg2d_init(void) {
  if (g_list.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_list.open = g_list.reverse = g_list.failed = CV_FALSE;
  g_list.initialised = CV_TRUE;
  return 0;
}

CtStatus fa_seg2d_reset(void) {
  if (!g_list.initialised) return CV_STATUS_ERROR_ARGUMENT;
  if (g_list.capacity > 0) {
    mm_free(g_list.entries);
    g_list.entries = nullptr;
    g_list.capacity = g_list.count = 0;
  }
  destroy_record(g_list.spare);
  g_list.spare = nullptr;
  g_list.open = CV_FALSE;
  return 0;
}

CtStatus fa_seg2d_term(void) {
  CtStatus status = fa_seg2d_reset();
  g_list = SegList{};
  return status;
}

void fa_seglist_begin(void) {
  // A begin while the list is open keeps the points already collected.
  if (g_list.open) return;
  g_list.failed = CV_FALSE;
  if (g_list.capacity == 0) {
    g_list.count = 0;
    if (grow(0)) g_list.count = g_list.capacity;
  }
  for (CtInt32 i = 0; i < g_list.count; i++) g_list.entries[i] = nullptr;
  g_list.open = CV_TRUE;
  g_list.count = 0;
  g_list.reverse = CV_FALSE;
}

CtSegmentLoop fa_seglist_begin_spare(void) {
  fa_seglist_begin();
  if (!g_list.spare) g_list.spare = CvSegmentLoopCreate(FA_LOOP_SPARE, nullptr, nullptr, nullptr);
  if (!g_list.spare) g_list.failed = CV_TRUE;
  return g_list.spare;
}

// Answers the existing segment when the point equals the last or first entry, so the point that
// closes a loop adds nothing and the data passed with it is not stored. Entries in between are not
// compared.
CtSegment CnAddSegment(const CtDouble uv[2], CtPointer data) {
  if (g_list.count >= g_list.capacity && !grow(g_list.count)) return nullptr;
  if (g_list.count > 0) {
    CtSegment last = g_list.entries[g_list.count - 1], first = g_list.entries[0];
    if (last && equal_uv(last, uv)) return last;
    if (first && equal_uv(first, uv)) return first;
  }
  CtSegment s = make(uv, data);
  if (s) g_list.entries[g_list.count++] = s;
  return s;
}

// Compares with the last entry only, so a point equal to the first can be stored again as a
// closing duplicate. fa_seglist_end drops that duplicate unless the flags are FA_LOOP_OPEN.
CtSegment CnNewSegment(const CtDouble uv[2], CtPointer data, CtInt32 *index) {
  if (index) *index = -1;
  if (g_list.count >= g_list.capacity && !grow(g_list.count)) return nullptr;
  if (g_list.count > 0) {
    CtSegment last = g_list.entries[g_list.count - 1];
    if (last && equal_uv(last, uv)) return last;
  }
  CtSegment s = make(uv, data);
  if (!s) return nullptr;
  if (index) *index = g_list.count;
  g_list.entries[g_list.count++] = s;
  return s;
}

CtSegment fa_seglist_add_or_replace(const CtDouble uv[2], CtPointer data) {
  CtInt32 before = g_list.count;
  CtSegment s = CnAddSegment(uv, data);
  // An unchanged count means that an existing end entry was answered; it takes the new
  // coordinates, which may differ within the tolerance, and the new data.
  if (s && g_list.count == before) {
    s->u = uv[0];
    s->v = uv[1];
    s->data = data;
  }
  return s;
}

// Stores the caller's segment itself, not a copy. On CV_FALSE the list has not taken it and it
// stays with the caller; a repeated point does not set failed, a failed growth does.
CtBoolean CnInsertSegment(CtSegment segment) {
  if (g_list.count >= g_list.capacity && !grow(g_list.count)) return CV_FALSE;
  if (g_list.count > 0) {
    CtSegment last = g_list.entries[g_list.count - 1];
    if (last && fa_points_equal(last, segment)) return CV_FALSE;
  }
  g_list.entries[g_list.count++] = segment;
  return CV_TRUE;
}

// Points may come in any order, since count only tells how many came. The end checks slots 0 to
// count - 1, so the indices must fill that range: 0, 1 and 3 leave slot 2 null and the loop is
// given up.
CtSegment CnAddNumberedSegment(const CtDouble uv[2], CtPointer data, CtInt32 index) {
  if (index < 0 || (index >= g_list.capacity && !grow(index))) return nullptr;
  CtSegment s = make(uv, data);
  if (!s) return nullptr;
  g_list.entries[index] = s;
  g_list.count++;
  return s;
}

CtSegment fa_seglist_find_end(const CtDouble uv[2]) {
  if (g_list.count == 0) return nullptr;
  CtSegment last = g_list.entries[g_list.count - 1], first = g_list.entries[0];
  if (last && equal_uv(last, uv)) return last;
  if (first && equal_uv(first, uv)) return first;
  return nullptr;
}

CtBoolean fa_seglist_toggle_reverse(void) {
  g_list.reverse = !g_list.reverse;
  return g_list.reverse;
}

CtBoolean fa_seglist_failed(void) { return g_list.failed; }

CtInt32 fa_seglist_capacity(void) { return g_list.capacity; }

CtSegmentLoop fa_seglist_end(CtSegmentFlag flags, CtSegmentLoop list) {
  if (!g_list.open) return list;
  g_list.open = CV_FALSE;
  CtInt32 n = g_list.count;
  CtSegment *e = g_list.entries;
  bool whole = !g_list.failed;
  for (CtInt32 i = 0; i < n && whole; i++) whole = e[i] != nullptr;
  if (n == 0 || !whole) {
    abandon();
    return list;
  }
  // A closing duplicate would give the ring an edge of almost no length. count is lowered along
  // with n so that a later abandon cannot destroy the same segment twice.
  if (n > 1 && flags != FA_LOOP_OPEN && fa_points_equal(e[n - 1], e[0])) {
    CvSegmentDestroy(e[--n], nullptr);
    e[n] = nullptr;
    g_list.count = n;
  } else if (n == 1 && !(flags & FA_LOOP_POINT)) {
    // One point has no edge, so it becomes an isolated point whatever flags were asked for, and
    // its next stays null.
    flags = FA_LOOP_POINT;
  }

  CtSegmentLoop loop = g_list.spare;
  if (loop) {
    g_list.spare = nullptr;
    loop->flags = flags;
    loop->next = list;
  } else {
    loop = CvSegmentLoopCreate(flags, nullptr, nullptr, list);
    if (!loop) {
      g_list.failed = CV_TRUE;
      abandon();
      return list;
    }
  }

  CtSegment first, last;
  if (n == 1) {
    first = last = e[0];
  } else if (!g_list.reverse) {
    for (CtInt32 i = 0; i + 1 < n; i++) e[i]->next = e[i + 1];
    first = e[0];
    last = e[n - 1];
  } else {
    // Links entries backwards. A closed loop keeps entry 0 as its first segment, while an open
    // chain starts at the old end: four entries give 0, 3, 2, 1 when closed and 3, 2, 1, 0 when
    // open.
    for (CtInt32 i = n - 1; i >= 2; i--) e[i]->next = e[i - 1];
    if (flags & FA_LOOP_CLOSED) {
      e[0]->next = e[n - 1];
      first = e[0];
      last = e[1];
    } else {
      e[1]->next = e[0];
      first = e[n - 1];
      last = e[0];
    }
  }
  last->next = (flags & FA_LOOP_CLOSED) ? first : nullptr;
  loop->first = first;
  loop->last = last;

  if (g_list.capacity > kChunk) {
    auto *shrunk = static_cast<CtSegment *>(mm_realloc(e, sizeof(CtSegment) * kChunk));
    if (shrunk) {
      g_list.entries = shrunk;
      g_list.capacity = kChunk;
    }
    // count must not stay above the reduced capacity, or the next begin would write past the
    // array. If the realloc failed, this covers the larger array that is still in use.
    g_list.count = g_list.capacity;
  }
  return loop;
}

CtInt32 fa_loops_count(CtSegmentLoop list) {
  CtInt32 n = 0;
  for (; list; list = list->next) n++;
  return n;
}

CtBoolean fa_loops_all_marked(CtSegmentLoop list) {
  for (; list; list = list->next)
    if (!(list->flags & FA_LOOP_MARKED)) return CV_FALSE;
  return CV_TRUE;
}

CtBoolean fa_loops_all_outer(CtSegmentLoop list) {
  for (; list; list = list->next)
    if (!(list->flags & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY))) return CV_FALSE;
  return CV_TRUE;
}

CtBoolean fa_loops_all_holes(CtSegmentLoop list) {
  for (; list; list = list->next)
    if (!(list->flags & FA_LOOP_HOLE)) return CV_FALSE;
  return CV_TRUE;
}

// stop is tested only after a segment has been destroyed, so giving the same segment as first and
// stop destroys a whole ring. With a null stop the run goes on to the end of the chain.
void fa_segs_destroy_run(CtSegment first, CtSegment stop, CtSegmentDataFunc callback) {
  for (CtSegment s = first; s;) {
    CtSegment next = s->next;
    CvSegmentDestroy(s, callback);
    if (next == stop) break;
    s = next;
  }
}

void fa_loops_destroy(CtSegmentLoop *list, CtBoolean with_segments, CtSegmentDataFunc callback) {
  for (CtSegmentLoop loop = *list; loop;) {
    CtSegmentLoop next = loop->next;
    if (with_segments)
      CvSegmentLoopDestroy(loop, callback);
    else
      destroy_record(loop);
    loop = next;
  }
  *list = nullptr;
}

CtBoolean fa_loops_remove_degenerate(CtSegmentLoop *list, CtSegmentDataFunc callback) {
  CtBoolean removed = CV_FALSE;
  CtSegmentLoop prev = nullptr;
  for (CtSegmentLoop loop = *list; loop;) {
    CtSegmentLoop next = loop->next;
    if (loop->flags & FA_LOOP_DEGENERATE) {
      unlink_after(list, prev, loop);
      CvSegmentLoopDestroy(loop, callback);
      removed = CV_TRUE;
    } else {
      prev = loop;
    }
    loop = next;
  }
  return removed;
}

void fa_loops_bounds(CtSegmentLoop list, CtDouble box[4]) {
  box[0] = box[2] = 1;
  box[1] = box[3] = 0;
  if (!list || !list->first) return;
  box[0] = box[1] = list->first->u;
  box[2] = box[3] = list->first->v;
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    for (CtSegment s = loop->first; s; s = loop_next(loop, s)) {
      // The box starts as a single point, so a value below the minimum cannot also be above the
      // maximum.
      if (s->u < box[0])
        box[0] = s->u;
      else if (s->u > box[1])
        box[1] = s->u;
      if (s->v < box[2])
        box[2] = s->v;
      else if (s->v > box[3])
        box[3] = s->v;
    }
  }
}

// A closed loop has as many edges as points, an open chain one fewer: 5 points give 5 and 4.
CtInt32 fa_loop_segment_count(CtSegmentLoop loop) {
  if (!loop) return 0;
  CtInt32 n = 0;
  for (CtSegment s = loop->first; s; s = loop_next(loop, s)) n++;
  return (loop->flags & FA_LOOP_OPEN) && n > 0 ? n - 1 : n;
}

// The copy still points at the original's next, so whoever builds a new chain must relink it, as
// copy_chain does.
CtSegment fa_segment_copy(CtSegment segment, FaConvertData convert) {
  CtDouble uv[2] = {segment->u, segment->v};
  return CvSegmentCreate(uv, convert ? convert(segment->data) : segment->data, segment->next);
}

namespace {

/* A new chain copying loop's segments, closed when the loop is; false when
 * memory runs out (nothing made is left). */
bool copy_chain(CtSegmentLoop loop, FaConvertData convert, CtSegment *first, CtSegment *last) {
  *first = *last = nullptr;
  auto append = [&](CtSegment s) {
    CtSegment c = fa_segment_copy(s, convert);
    if (!c) return false;
    c->next = nullptr;
    if (*last)
      (*last)->next = c;
    else
      *first = c;
    *last = c;
    return true;
  };
  bool ok = true;
  // An open chain may start and end at the same segment of a ring. It is walked once round and its
  // start copied again, so the copy gets two separate ends: a, b, c becomes a, b, c, a.
  if ((loop->flags & FA_LOOP_OPEN) && loop->first && loop->first == loop->last) {
    CtSegment s = loop->first;
    do {
      ok = append(s);
      s = s->next;
    } while (ok && s && s != loop->first);
    if (ok) ok = append(loop->first);
  } else {
    for (CtSegment s = loop->first; s && ok; s = loop_next(loop, s)) ok = append(s);
  }
  if (!ok && *first) {
    fa_segs_destroy_run(*first, nullptr, nullptr);
    *first = *last = nullptr;
  }
  return ok;
}

} // namespace

// Both bits give an independent copy. Records alone give new records over the same segments,
// marked as sharing them. Segments alone give the loops of list new chains in place, and list
// itself is answered.
CtSegmentLoop fa_loops_copy(CtSegmentLoop list, CtNat32 how, FaConvertData convert) {
  if (!list || !(how & (FA_COPY_RECORDS | FA_COPY_SEGMENTS))) return nullptr;
  /* Make every chain first, so that running dry changes nothing. */
  std::vector<std::pair<CtSegment, CtSegment>> chains;
  std::vector<CtSegmentLoop> records;
  bool ok = true;
  for (CtSegmentLoop loop = list; loop && ok; loop = loop->next) {
    CtSegment first = loop->first, last = loop->last;
    if (how & FA_COPY_SEGMENTS) ok = copy_chain(loop, convert, &first, &last);
    if (ok) chains.push_back({first, last});
    if (ok && (how & FA_COPY_RECORDS)) {
      CtSegmentLoop r = CvSegmentLoopCreate(loop->flags, nullptr, nullptr, nullptr);
      ok = r != nullptr;
      if (ok) records.push_back(r);
    }
  }
  if (!ok) {
    if (how & FA_COPY_SEGMENTS)
      for (auto &c : chains)
        if (c.first) fa_segs_destroy_run(c.first, nullptr, nullptr);
    for (CtSegmentLoop r : records) destroy_record(r);
    return nullptr;
  }
  CtSegmentLoop head = nullptr, tail = nullptr;
  size_t i = 0;
  for (CtSegmentLoop loop = list; loop; loop = loop->next, i++) {
    CtSegmentLoop out = (how & FA_COPY_RECORDS) ? records[i] : loop;
    out->flags = loop->flags;
    out->first = chains[i].first;
    out->last = chains[i].second;
    if (how & FA_COPY_SEGMENTS) {
      out->flags &= ~FA_LOOP_SHARES;
      // copy_chain leaves the last copy's next null, so the ring is closed here.
      if ((out->flags & FA_LOOP_CLOSED) && out->last) out->last->next = out->first;
    } else {
      out->flags |= FA_LOOP_SHARES;
    }
    if (how & FA_COPY_RECORDS) {
      if (tail)
        tail->next = out;
      else
        head = out;
      tail = out;
    }
  }
  return (how & FA_COPY_RECORDS) ? head : list;
}

// In a ring the answer is the segment before the start. The ring must lead back to that start, or
// the walk never ends.
CtSegment fa_segs_last(CtSegment segment) {
  if (!segment) return nullptr;
  CtSegment s = segment;
  while (s->next && s->next != segment) s = s->next;
  return s;
}

// One common bit with mask is enough to move a loop. Moved and remaining loops both keep their
// order.
CtSegmentLoop fa_loops_split_by_flags(CtSegmentLoop *list, CtSegmentFlag mask) {
  CtSegmentLoop moved = nullptr, moved_tail = nullptr, prev = nullptr;
  for (CtSegmentLoop loop = *list; loop;) {
    CtSegmentLoop next = loop->next;
    if (loop->flags & mask) {
      unlink_after(list, prev, loop);
      if (moved_tail)
        moved_tail->next = loop;
      else
        moved = loop;
      moved_tail = loop;
    } else {
      prev = loop;
    }
    loop = next;
  }
  return moved;
}

CtDouble fa_angle_at(CtSegment a, CtSegment b, CtSegment c) {
  CtDouble au = a->u - b->u, av = a->v - b->v, cu = c->u - b->u, cv = c->v - b->v;
  CtDouble angle = std::atan2(au * cv - av * cu, au * cu + av * cv);
  // A negative zero in the cross product makes atan2 answer -pi: a = (-1, 0), b = (0, 0), c = (1,
  // 0) does so. Turning it into pi gives a straight line one value, whatever the sign of the zero.
  return angle == -std::numbers::pi ? std::numbers::pi : angle;
}

// Examples: pi/2 becomes 3 pi/2, -pi/2 becomes pi/2, and pi stays pi.
CtDouble fa_clockwise_angle(CtSegment a, CtSegment b, CtSegment c) {
  CtDouble theta = fa_angle_at(a, b, c);
  return theta > 0 ? 2 * std::numbers::pi - theta : -theta;
}

// Takes the sign of a cross product: a = (0, 0), b = (1, 0), p = (0, -1) gives 1, so p is on the
// right. There is no tolerance, and zero answers false.
CtBoolean fa_right_of(CtSegment p, CtSegment a, CtSegment b) {
  return (b->v - a->v) * (p->u - a->u) - (p->v - a->v) * (b->u - a->u) > 0;
}

CtSegmentLoop fa_loops_take_min_turn(CtSegmentLoop *list, CtSegment a, CtSegment b) {
  CtSegmentLoop best = nullptr, best_prev = nullptr, prev = nullptr;
  CtDouble best_phi = 0;
  for (CtSegmentLoop loop = *list; loop; prev = loop, loop = loop->next) {
    CtDouble phi = fa_clockwise_angle(a, b, second_point(loop));
    // The strict comparison keeps the earlier of two loops with equal angles.
    if (!best || phi < best_phi) best = loop, best_prev = prev, best_phi = phi;
  }
  if (best) unlink_after(list, best_prev, best);
  return best;
}

// Appends one candidate to the chain: the one with the smallest clockwise angle from the incoming
// edge. The others stay in *candidates for the caller to put back. The chain's flags do not
// change, so it still counts as open.
void fa_chain_join_next(CtSegmentLoop chain, CtSegmentLoop *candidates,
                        FaSegmentPairFunc callback) {
  CtSegment q = chain->last ? chain->last : fa_segs_last(chain->first);
  CtSegment p = q;
  // p ends as the segment before q and gives the incoming direction; in a chain of one segment p
  // stays equal to q.
  for (CtSegment s = chain->first; s && s != q; s = s->next) p = s;
  CtSegmentLoop chosen;
  CtInt32 n = fa_loops_count(*candidates);
  if (n == 0) return;
  if (n == 1) {
    chosen = *candidates;
    *candidates = nullptr;
  } else if (n == 2) {
    CtSegmentLoop one = *candidates, two = one->next;
    bool first =
        fa_clockwise_angle(p, q, second_point(two)) > fa_clockwise_angle(p, q, second_point(one));
    chosen = first ? one : two;
    *candidates = first ? two : one;
    chosen->next = (*candidates)->next = nullptr;
  } else {
    chosen = fa_loops_take_min_turn(candidates, p, q);
  }
  CtSegment head = chosen->first;
  bool longer = head != chosen->last && head->next;
  // The candidate's head repeats the point q, so q takes over its next and head is destroyed. The
  // callback must run before that, while head still exists. last moves only if the candidate had
  // more than its head.
  q->next = head->next;
  if (callback) callback(head, q);
  if (longer) chain->last = chosen->last;
  CvSegmentDestroy(head, nullptr);
  destroy_record(chosen);
}

// Takes the other open loops that start at the chain's end out of the list and gathers them in
// *found, the latest match at the head. chain itself is passed over even if it ends where it
// starts; fa_chains_join closes it later. *before is true only if no match lay behind chain.
CtBoolean fa_chains_starting_at_end(CtSegmentLoop chain, CtSegmentLoop *list, CtSegmentLoop *found,
                                    CtBoolean *before) {
  *before = CV_TRUE;
  *found = nullptr;
  CtSegment end = chain->last ? chain->last : fa_segs_last(chain->first);
  bool passed = false;
  CtSegmentLoop prev = nullptr;
  for (CtSegmentLoop loop = *list; loop;) {
    CtSegmentLoop next = loop->next;
    if (loop == chain) {
      passed = true;
      prev = loop;
    } else if ((loop->flags & FA_LOOP_OPEN) && loop->first && fa_points_equal(loop->first, end)) {
      unlink_after(list, prev, loop);
      loop->next = *found;
      *found = loop;
      *before = passed ? CV_FALSE : CV_TRUE;
    } else {
      prev = loop;
    }
    loop = next;
  }
  return *found != nullptr;
}

// The chain in hand is never unlinked, so stepping on through its next stays valid while other
// chains are taken out and destroyed. Closing waits for a second pass, because a chain whose ends
// meet might still be met as a candidate by another.
void fa_chains_join(CtSegmentLoop *list, FaSegmentPairFunc callback) {
  for (CtSegmentLoop chain = *list; chain; chain = chain->next) {
    if (!(chain->flags & FA_LOOP_OPEN)) continue;
    CtSegmentLoop found;
    CtBoolean before;
    while (fa_chains_starting_at_end(chain, list, &found, &before)) {
      fa_chain_join_next(chain, &found, callback);
      if (!found) continue;
      CtSegmentLoop tail = found;
      while (tail->next) tail = tail->next;
      if (before) {
        tail->next = *list;
        *list = found;
        break;
      }
      // The leftovers go right behind the chain, where the outer loop still reaches them unless a
      // further join takes them first.
      tail->next = chain->next;
      chain->next = found;
    }
  }
  for (CtSegmentLoop loop = *list; loop; loop = loop->next) {
    if (!(loop->flags & FA_LOOP_OPEN) || !loop->first) continue;
    CtSegment first = loop->first, last = loop->last ? loop->last : fa_segs_last(first);
    if (first == last || !fa_points_equal(first, last)) continue;
    if (callback) callback(first, last);
    // The first segment is dropped rather than the last, because the segment before the last
    // already links to it. The flags are replaced as a whole, so earlier marks are lost.
    loop->first = first->next;
    loop->last = last;
    last->next = loop->first;
    CvSegmentDestroy(first, nullptr);
    loop->flags = FA_LOOP_CHAIN_CLOSED;
  }
}
