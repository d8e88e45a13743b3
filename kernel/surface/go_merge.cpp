/* go_merge.cpp - the merge of two facets' inside intervals along their
 * common line into intersection segments: the parts of the line that lie
 * inside both facets, joined where one ends as the next begins. */
#include <cmath>

#include "go_isect.h"
#include "go_vars.h"
#include "core/ss_flist.h"

namespace {

// Walks two crossing lists along t, overlaps the intervals of one with those of the other, and
// chains the overlaps as pooled points. go_intervals_merge picks the two ends of an overlap and
// hands them to Builder, which extends or reshapes the tail of its chain. Both lists must ascend
// in t. On success the chain passes to the caller, null when nothing overlaps.
struct End {
  CtFloat x, y, z, t;
  CtVert vert_p, vert_q;
  CtEdge edge_p, edge_q;
};

End from_p(const GoCrossing *c) {
  return {c->x, c->y, c->z, c->t, c->vert, nullptr, c->edge, nullptr};
}
End from_q(const GoCrossing *c) {
  return {c->x, c->y, c->z, c->t, nullptr, c->vert, nullptr, c->edge};
}
End midpoint(const GoCrossing *p, const GoCrossing *q) {
  return {(p->x + q->x) * 0.5f,
          (p->y + q->y) * 0.5f,
          (p->z + q->z) * 0.5f,
          (p->t + q->t) * 0.5f,
          p->vert,
          q->vert,
          p->edge,
          q->edge};
}

void assign(GoSegPoint *s, const End &e, CtNat32 state) {
  s->state = state;
  s->x = e.x;
  s->y = e.y;
  s->z = e.z;
  s->t = e.t;
  s->vert_p = e.vert_p;
  s->vert_q = e.vert_q;
  s->edge_p = e.edge_p;
  s->edge_q = e.edge_q;
}

void copy_point(GoSegPoint *to, const GoSegPoint *from) {
  // The struct copy overwrites the link too, which would cut the chain, so next is saved and put
  // back.
  GoSegPoint *next = to->next;
  *to = *from;
  to->next = next;
}

struct Builder {
  GoSegPoint *first = nullptr, *last = nullptr, *before_last = nullptr;
  bool append(const End &e, CtNat32 state) {
    auto *s = static_cast<GoSegPoint *>(ss_flist_allocate_own(go_state->seg_point_pool));
    if (!s) return false;
    s->next = nullptr;
    assign(s, e, state);
    if (last)
      last->next = s;
    else
      first = s;
    before_last = last;
    last = s;
    return true;
  }
  /* Adds [start, end], continuing the last segment when they meet. */
  bool add(const End &start, const End &end) {
    // The match is exact, without tolerance. Past this test before_last is set, since a successful
    // first add leaves two points.
    if (!last || last->t != start.t)
      return append(start, GO_STATE_INSIDE) && append(end, GO_STATE_OUTSIDE);
    CtFloat new_length = end.t - start.t;
    CtFloat last_length = last->t - before_last->t;
    CtFloat edge_eps = go_state->edge_epsilon;
    // The last piece is negligible beside the new one, so its start moves up to its end. With
    // edge_eps 0.01, points 0 and 0.05 plus a piece to 10.05 become 0.05 and 10.05.
    if (new_length * edge_eps > last_length) {
      copy_point(before_last, last);
      before_last->state = GO_STATE_INSIDE;
      assign(last, end, GO_STATE_OUTSIDE);
      return true;
    }
    // Comparable lengths keep the meeting point, marked inside because the run goes on; a much
    // shorter new piece is dropped.
    if (last_length * edge_eps <= new_length) {
      last->state = GO_STATE_INSIDE;
      return append(end, GO_STATE_OUTSIDE);
    }
    return true;
  }
};

} // namespace

CtStatus go_intervals_merge(const GoCrossing *p_list, const GoCrossing *q_list, CtFloat eps,
                            GoSegPoint **segments) {
  Builder out;
  *segments = nullptr;
  for (const GoCrossing *p = p_list; p; p = p->next) {
    const GoCrossing *pe = p->next;
    if (p->state != GO_STATE_INSIDE || !pe) continue;
    for (const GoCrossing *q = q_list; q; q = q->next) {
      if (q->state != GO_STATE_INSIDE) continue;
      if (pe->t - eps < q->t) break;
      const GoCrossing *qe = q->next;
      if (!qe) goto done;
      if (p->t + eps > qe->t) continue;
      // The later start and the earlier end win: p 0 to 5 with q 2 to 8 gives 2 from q and 5 from
      // p. Ends within eps become a midpoint carrying both facets' vertex and edge.
      End start = p->t < q->t - eps               ? from_q(q)
                  : std::fabs(p->t - q->t) <= eps ? midpoint(p, q)
                                                  : from_p(p);
      End end = pe->t > qe->t + eps   ? from_q(qe)
                : pe->t < qe->t - eps ? from_p(pe)
                                      : midpoint(pe, qe);
      if (!out.add(start, end)) {
        go_seg_points_release(out.first);
        return go_out_of_memory();
      }
    }
  }
done:
  *segments = out.first;
  return 0;
}
