/* go_crossings.cpp - crossing lists of a facet against the other facet's
 * plane: their pools, the sorted insertion that merges points of one edge
 * or vertex, the reduction of a vertex's codes to one, and the state pass
 * that turns the codes into inside, boundary and outside intervals. */
#include "core/ss_diagn.h"
#include "go_isect.h"
#include "go_msgs.h"
#include "go_vars.h"
#include "core/ss_flist.h"

// Must succeed before go_crossing_add, which allocates from crossing_pool. An existing crossing
// pool makes it refuse. When only one pool could be made, that pool stays in go_state, and
// go_isect_pools_terminate accepts it alone.
CtStatus go_isect_pools_initialise(void) {
  if (go_state->crossing_pool) return CV_STATUS_ERROR_ARGUMENT;
  go_state->crossing_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 6, sizeof(GoCrossing));
  go_state->seg_point_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 7, sizeof(GoSegPoint));
  if (go_state->crossing_pool && go_state->seg_point_pool) return 0;
  return go_out_of_memory();
}

CtStatus go_isect_pools_terminate(void) {
  if (!go_state->crossing_pool && !go_state->seg_point_pool) return CV_STATUS_ERROR_ARGUMENT;
  if (go_state->crossing_pool) CvFreeListDestroy(go_state->crossing_pool);
  if (go_state->seg_point_pool) CvFreeListDestroy(go_state->seg_point_pool);
  go_state->crossing_pool = go_state->seg_point_pool = nullptr;
  return 0;
}

void go_isect_pools_purge(void) {
  if (go_state->crossing_pool) CvFreeListPurge(go_state->crossing_pool);
  if (go_state->seg_point_pool) CvFreeListPurge(go_state->seg_point_pool);
}

// Posts the diagnostic and hands back the status, so a failing caller can report and leave in one
// return statement.
CtStatus go_out_of_memory(void) {
  ss_diag_begin(CV_SEVERITY_ERROR, GO_MSG_OUT_OF_MEMORY, CV_MODULE_GEOPS);
  ss_diag_post();
  return CV_STATUS_ERROR_MEMORY;
}

void go_crossings_release(GoCrossing *list) {
  while (list) {
    // Read before the node goes back to the pool, since its link must not be used afterwards.
    GoCrossing *next = list->next;
    ss_flist_deallocate_own(go_state->crossing_pool, list);
    list = next;
  }
}

void go_seg_points_release(GoSegPoint *list) {
  while (list) {
    GoSegPoint *next = list->next;
    ss_flist_deallocate_own(go_state->seg_point_pool, list);
    list = next;
  }
}

namespace {

// While points are collected, the low byte of state counts the codes. go_crossings_state later
// overwrites the whole field with an interval state, so counting and resolving must come first.
inline CtNat32 code_count(const GoCrossing *c) { return c->state & 0xFF; }
inline bool single_touch(const GoCrossing *c) {
  return code_count(c) == 1 &&
         (c->codes[0] == GO_CODE_TOUCH_BELOW || c->codes[0] == GO_CODE_TOUCH_ABOVE);
}
inline bool is_touch(CtNat32 code) {
  return code == GO_CODE_TOUCH_BELOW || code == GO_CODE_TOUCH_ABOVE;
}

/* Merges the new point into c when they share an edge or a vertex. */
bool merged(GoCrossing *c, CtNat32 code, CtVert vert, CtEdge edge) {
  if (!vert) {
    if (!edge || c->edge != edge) return false;
    // Two hits on one edge become a single point with a single code; the position and t of the
    // first hit stay.
    c->codes[0] = GO_CODE_SAME_EDGE;
    c->state = (c->state & ~0xFFu) | 1;
    return true;
  }
  if (c->vert != vert) return false;
  // A touch adds nothing to a vertex already listed, while a lone touch already there gives way to
  // any other code below.
  if (is_touch(code)) return true;
  if (single_touch(c)) {
    c->codes[0] = (CtNat8)code;
  } else {
    CtNat32 n = code_count(c);
    if (n < 4) c->codes[n] = (CtNat8)code;
    // The count goes on past the four stored codes, so that go_crossings_resolve can notice the
    // excess.
    if (n < 0xFF) c->state = (c->state & ~0xFFu) | (n + 1);
  }
  // The edge survives only while the codes merged here name the same one; go_crossings_resolve
  // reads a null edge as codes from different edges.
  if (c->edge != edge) c->edge = nullptr;
  return true;
}

} // namespace

CtStatus go_crossing_add(GoCrossing **list, CtNat32 code, CtVert vert, CtEdge edge,
                         const CtFloat pos[3], CtFloat t) {
  GoCrossing **link = list;
  while (*link && (*link)->t < t) link = &(*link)->next;
  // Tries every point with an equal t and also the first one beyond. With t values 1, 2, 2, 3 and
  // a new 2, it tests both 2s and the 3. Without a merge, the new point goes after its equals.
  for (GoCrossing *c = *link; c; c = c->next) {
    if (merged(c, code, vert, edge)) return 0;
    if (c->t != t) break;
  }
  while (*link && (*link)->t <= t) link = &(*link)->next;
  auto *c = static_cast<GoCrossing *>(ss_flist_allocate_own(go_state->crossing_pool));
  if (!c) return go_out_of_memory();
  c->codes[0] = (CtNat8)code;
  c->codes[1] = c->codes[2] = c->codes[3] = 0;
  c->state = 1;
  c->vert = vert;
  c->edge = edge;
  c->x = pos[0];
  c->y = pos[1];
  c->z = pos[2];
  c->t = t;
  c->next = *link;
  *link = c;
  return 0;
}

namespace {

bool pair_is(CtNat32 a, CtNat32 b, CtNat32 x, CtNat32 y) {
  return (a == x && b == y) || (a == y && b == x);
}

} // namespace

// Reduces each vertex to one code, which go_crossings_state needs because it reads only codes[0].
// Points on edges keep their code. *touching becomes true when every point is a vertex with a lone
// touch, so also for an empty list; it is not written on failure.
CtStatus go_crossings_resolve(GoCrossing *list, CtBoolean second, CtBoolean *touching) {
  bool touch_only = true;
  for (GoCrossing *c = list; c; c = c->next) {
    if (c->vert) {
      CtNat32 n = code_count(c), code = c->codes[0];
      const CtNat8 *k = c->codes;
      // Codes below 5 and codes from 5 up are treated as two groups. For the first facet, 1 and 2
      // give GO_CODE_UP, 2 and 7 give GO_CODE_ON_BACK, and 5 and 8 from one edge give
      // GO_CODE_ABOVE_ON.
      if (n == 2) {
        if (k[0] < 5 && k[1] < 5)
          code = second ? GO_CODE_DOWN : GO_CODE_UP;
        else if (k[0] < 5 || k[1] < 5)
          code = GO_CODE_ON_BACK;
        else if (k[0] == GO_CODE_ON || k[1] == GO_CODE_ON || !c->edge)
          code = GO_CODE_ON;
        else if (pair_is(k[0], k[1], 5, 8) || pair_is(k[0], k[1], 6, 7))
          code = second ? GO_CODE_ON_ABOVE : GO_CODE_ABOVE_ON;
        else
          code = GO_CODE_ON_BACK;
      } else if (n == 3) {
        bool any9 = k[0] == 9 || k[1] == 9 || k[2] == 9;
        bool all_on = k[0] > 4 && k[1] > 4 && k[2] > 4;
        // For example 5, 6, 8 gives GO_CODE_ON, but 2, 6, 7 gives GO_CODE_ON_BACK.
        code = any9 || all_on ? GO_CODE_ON : GO_CODE_ON_BACK;
      } else if (n == 4) {
        code = GO_CODE_ON;
      } else if (n > 4) {
        ss_diag_begin(CV_SEVERITY_ERROR, GO_MSG_TOO_MANY_CODES, CV_MODULE_GEOPS);
        ss_diag_post();
        return CV_STATUS_ERROR_FAILED;
      }
      c->codes[0] = (CtNat8)code;
      c->state = (c->state & ~0xFFu) | 1;
      c->edge = nullptr;
    }
    if (!c->vert || !single_touch(c)) touch_only = false;
  }
  *touching = touch_only;
  return 0;
}

namespace {

// The order is that of the columns of kMoves and of kStates in go_crossings_state; kOther has no
// column.
enum Step { kTo256, kTo512, kTo1024, kOther };

/* The table's move for a code from a state (0 for the first facet's
 * table, 1 for the second's). */
Step move(CtNat32 table, CtNat32 state, CtNat32 code) {
  static const CtNat16 kMoves[2][3][3] = {
      /* codes to 256, to 512, to 1024, as bit sets */
      {{1u << 1, 1u << 5 | 1u << 7 | 1u << 8 | 1u << 10, 1u << 0 | 1u << 3},
       {1u << 0 | 1u << 1 | 1u << 3 | 1u << 4, 1u << 6 | 1u << 7 | 1u << 10, 1u << 2},
       {1u << 5 | 1u << 8 | 1u << 10, 1u << 0 | 1u << 3 | 1u << 9, 1u << 6 | 1u << 7}},
      {{1u << 2, 1u << 6 | 1u << 7 | 1u << 8 | 1u << 10, 1u << 0 | 1u << 3},
       {1u << 0 | 1u << 2 | 1u << 3 | 1u << 4, 1u << 5 | 1u << 8 | 1u << 10, 1u << 1},
       {1u << 6 | 1u << 7 | 1u << 10, 1u << 0 | 1u << 3 | 1u << 9, 1u << 5 | 1u << 8}},
  };
  // Code 5 in the first table leads from outside to 512, and from 512 to 256; from inside it has
  // no move and yields kOther.
  CtNat32 row = state == GO_STATE_OUTSIDE ? 0 : state == GO_STATE_INSIDE ? 1 : 2;
  for (int k = 0; k < 3; k++)
    if (kMoves[table][row][k] >> code & 1u) return (Step)k;
  return kOther;
}

/* Codes after which a 9 is deleted, by table and state. */
CtNat32 nine_followers(CtNat32 table, CtNat32 state) {
  if (state == GO_STATE_OUTSIDE)
    return table == 0 ? 1u << 5 | 1u << 7 | 1u << 8 : 1u << 6 | 1u << 7 | 1u << 8;
  return table == 0 ? 1u << 6 | 1u << 7 | 1u << 10 : 1u << 5 | 1u << 8 | 1u << 10;
}

CtStatus broken(void) {
  ss_diag_begin(CV_SEVERITY_ERROR, GO_MSG_CROSSINGS_BROKEN, CV_MODULE_GEOPS);
  ss_diag_post();
  return CV_STATUS_ERROR_FAILED;
}

} // namespace

// Walks the list from outside, storing in each point the state of the interval that follows it. In
// the first table, codes 1, 2 give inside, then outside. Points may be recoded or freed on the
// way, so the head can change.
CtStatus go_crossings_state(GoCrossing **list, CtBoolean second) {
  const CtNat32 table = second ? 1 : 0;
  static const CtNat32 kStates[3] = {GO_STATE_INSIDE, GO_STATE_BOUNDARY, GO_STATE_OUTSIDE};
restart:
  CtNat32 state = GO_STATE_OUTSIDE;
  GoCrossing *previous = nullptr;
  for (GoCrossing **link = list; *link;) {
    GoCrossing *c = *link;
    CtNat32 code = c->codes[0];
    Step step = move(table, state, code);
    if (step != kOther) {
      state = kStates[step];
      c->state = state;
      previous = c;
      link = &c->next;
      continue;
    }
    if (state == GO_STATE_BOUNDARY) return broken();
    ss_diag_begin(CV_SEVERITY_WARNING, GO_MSG_CODE_REPAIRED, CV_MODULE_GEOPS);
    ss_diag_post();
    if (state == GO_STATE_OUTSIDE && code == GO_CODE_SAME_EDGE) {
      c->state = state;
      previous = c;
      link = &c->next;
      continue;
    }
    if (table == 0 && state == GO_STATE_INSIDE && previous &&
        previous->codes[0] == GO_CODE_ON_BACK) {
      // The earlier point is recoded as the start of a boundary interval. If this point has no
      // move from there either, the boundary test above ends the pass, so the retry cannot loop.
      previous->codes[0] = GO_CODE_ON;
      previous->state = state = GO_STATE_BOUNDARY;
      continue; /* this point again, in state 512 */
    }
    // The point can go because its follower reaches the boundary state from here by its own code.
    if (code == GO_CODE_ON && c->next && (nine_followers(table, state) >> c->next->codes[0] & 1u)) {
      *link = c->next;
      ss_flist_deallocate_own(go_state->crossing_pool, c);
      // Each restart has freed one point, so the passes come to an end; recoded points keep their
      // new codes.
      goto restart;
    }
    return broken();
  }
  return 0;
}
