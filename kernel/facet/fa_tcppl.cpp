/* fa_tcppl.cpp - trim-loop preparation (see fa_tcppl.h).
 *
 * C holds the closed loops and points, O the open chains; R the regions
 * covering the rectangle from O. Ccls and Rcls classify; Cprep and Oprep
 * are cut into cells. Copies that share segments carry 0x800, so that
 * every list can be destroyed with its segments. */
#include "fa_tcppl.h"

namespace {

// Working state of one fa_trim_prepare run, kept at file level because a veto callback gets only
// the vertex and its loop. The veto fields must be set before each fa_loop_remove_spikes call that
// uses veto_keep.
struct PrepState {
  FaMakeData make_data;
  CtInt32 inverted;
  CtBoolean whole_list;     /* veto mode */
  CtSegmentLoop veto_loops; /* the whole classification, or the loop paired with the source */
};
PrepState g_prep;

// Answers 1 for a vertex on the material side. Against a paired loop that means inside an outer or
// boundary loop, or outside any other; in whole-list mode it means an odd count of enclosing
// loops. Without a paired loop the answer is 0.
CtInt32 veto_keep(CtSegment v, CtSegmentLoop) {
  if (g_prep.whole_list) return fa_point_in_trim(v, g_prep.veto_loops) ? 1 : 0;
  CtSegmentLoop l = g_prep.veto_loops;
  if (!l) return 0;
  bool inside = fa_point_inside_loop(v->u, v->v, l) != 0;
  bool outer = l->flags & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY);
  return inside == outer ? 1 : 0;
}

void append(CtSegmentLoop *head, CtSegmentLoop *tail, CtSegmentLoop loop) {
  loop->next = nullptr;
  if (*tail)
    (*tail)->next = loop;
  else
    *head = loop;
  *tail = loop;
}

void destroy(CtSegmentLoop *list) { fa_loops_destroy(list, CV_TRUE, nullptr); }

/* Unlinks and destroys (with segments) the loop of list at position. */
void destroy_at(CtSegmentLoop *list, CtSegmentLoop loop) {
  for (CtSegmentLoop *at = list; *at; at = &(*at)->next) {
    if (*at == loop) {
      *at = loop->next;
      loop->next = nullptr;
      CvSegmentLoopDestroy(loop, nullptr);
      return;
    }
  }
}

} // namespace

CtInt32 fa_veto_never(CtSegment, CtSegmentLoop) { return 0; }

// Result of the latest fa_trim_prepare that had trims; it is also 1 when the loops could not be
// oriented.
CtInt32 fa_trim_inverted(void) { return g_prep.inverted; }

// Copies a single loop by cutting its link for the call, since fa_loops_copy works on a whole
// list; the link is restored even when the copy fails. Failure is noted in the shared flag, so
// callers merely stop.
CtSegmentLoop fa_loop_copy_one(CtSegmentLoop loop, CtNat32 how) {
  CtSegmentLoop next = loop->next;
  loop->next = nullptr;
  CtSegmentLoop copy = fa_loops_copy(loop, how, nullptr);
  loop->next = next;
  if (!copy) fa_2d_note_failure();
  return copy;
}

CtSegmentLoop fa_loops_share_copy(CtSegmentLoop list) {
  if (!list) return nullptr;
  CtSegmentLoop copy = fa_loops_copy(list, FA_COPY_RECORDS, nullptr);
  if (!copy) fa_2d_note_failure();
  return copy;
}

// Builds one copy per loop, in list order, so that later steps can walk both lists together. A
// loop that loses spikes gets a copy with its own segments; an untouched one gets a copy that
// borrows them. If memory runs out the copies end early.
CtBoolean fa_loops_simplify(CtSegmentLoop list, CtSegmentLoop *copies) {
  CtBoolean changed = CV_FALSE;
  CtSegmentLoop head = nullptr, tail = nullptr;
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    CtSegmentLoop copy = fa_loop_copy_one(loop, FA_COPY_RECORDS | FA_COPY_SEGMENTS);
    if (!copy) break;
    CtInt32 n;
    CtDouble sum;
    if (fa_loop_remove_spikes(copy, fa_veto_never, nullptr, &n, &sum)) {
      if (copy->flags & FA_LOOP_DEGENERATE) {
        fa_loop_mark_degenerate(loop);
      } else {
        loop->flags |= FA_LOOP_CHANGED;
        // Both are marked, because fa_loops_copy_orientation later rebuilds the loop's flags from
        // the copy's.
        copy->flags |= FA_LOOP_CHANGED;
      }
      changed = CV_TRUE;
    } else {
      CvSegmentLoopDestroy(copy, nullptr);
      copy = fa_loop_copy_one(loop, FA_COPY_RECORDS);
      if (!copy) break;
      // A point has no spikes to lose but still counts as a change, so that fa_trim_prepare goes
      // on to the second pass, where points are settled.
      if (loop->flags & FA_LOOP_POINT) changed = CV_TRUE;
    }
    append(&head, &tail, copy);
  }
  *copies = head;
  return changed;
}

// Second simplification, run once nesting has told which side is material: changed loops are
// copied afresh from the source and veto_keep is consulted. The paired list advances with the
// sources, so both must have the same order.
CtBoolean fa_loops_resimplify(CtSegmentLoop sources, CtSegmentLoop classification,
                              CtBoolean whole_list, CtSegmentLoop *copies) {
  CtBoolean changed = CV_FALSE;
  CtSegmentLoop head = nullptr, tail = nullptr;
  g_prep.whole_list = whole_list;
  CtSegmentLoop paired = classification;
  for (CtSegmentLoop loop = sources; loop; loop = loop->next) {
    g_prep.veto_loops = whole_list ? classification : paired;
    CtSegmentLoop copy;
    if (loop->flags & FA_LOOP_CHANGED) {
      copy = fa_loop_copy_one(loop, FA_COPY_RECORDS | FA_COPY_SEGMENTS);
      if (!copy) break;
      CtInt32 n;
      CtDouble sum;
      if (fa_loop_remove_spikes(copy, veto_keep, nullptr, &n, &sum)) {
        changed = CV_TRUE;
      } else {
        CvSegmentLoopDestroy(copy, nullptr);
        // With the veto nothing was removed, so the copy borrows the source's segments again and
        // relink in the cover must not treat the loop as simplified.
        loop->flags &= ~FA_LOOP_CHANGED;
        copy = fa_loop_copy_one(loop, FA_COPY_RECORDS);
      }
    } else {
      copy = fa_loop_copy_one(loop, FA_COPY_RECORDS);
      if ((loop->flags & FA_LOOP_POINT) && (loop->flags & FA_LOOP_MATERIAL)) changed = CV_TRUE;
    }
    if (!copy) break;
    append(&head, &tail, copy);
    if (paired) paired = paired->next;
  }
  *copies = head;
  return changed;
}

// Consumes list. A copy that borrowed segments becomes their owner, and the old record is emptied
// first so that destroying it leaves them alone; other loops go with their segments.
void fa_loops_take_over(CtSegmentLoop list, CtSegmentLoop copies) {
  for (CtSegmentLoop loop = list, copy = copies; loop;) {
    CtSegmentLoop next = loop->next;
    if (copy && (copy->flags & FA_LOOP_SHARES)) {
      copy->flags &= ~FA_LOOP_SHARES;
      loop->first = loop->last = nullptr;
      loop->next = nullptr;
      CvSegmentLoopDestroy(loop, nullptr);
    } else {
      loop->next = nullptr;
      CvSegmentLoopDestroy(loop, nullptr);
    }
    loop = next;
    if (copy) copy = copy->next;
  }
}

void fa_loops_set_orientation(CtSegmentLoop list, CtSegmentFlag mask, CtSegmentFlag value) {
  for (; list; list = list->next)
    if (list->flags & mask) list->flags = value | (list->flags & 0x807);
}

// Hands each source the class found for its copy, keeping the source's own 0x807 bits. The sharing
// mark is stripped, as the source owns its segments. Degenerate sources keep their flags.
CtSegmentFlag fa_loops_copy_orientation(CtSegmentLoop sources, CtSegmentLoop copies) {
  CtSegmentFlag last = 0;
  for (; sources && copies; sources = sources->next, copies = copies->next) {
    if (sources->flags & FA_LOOP_DEGENERATE) continue;
    sources->flags = (copies->flags | (sources->flags & 0x807)) & ~FA_LOOP_SHARES;
    last = copies->flags;
  }
  return last;
}

CtSegmentLoop fa_loops_concat(CtSegmentLoop a, CtSegmentLoop b) {
  if (!a) return b;
  CtSegmentLoop t = a;
  while (t->next) t = t->next;
  t->next = b;
  return a;
}

// Parity test over closed loops: a point within an outer loop and a hole in it counts 2, which is
// even, so it is outside. Coordinates are first rounded to single precision.
CtBoolean fa_point_in_trim(CtSegment point, CtSegmentLoop list) {
  CtDouble u = static_cast<float>(point->u), v = static_cast<float>(point->v);
  int count = 0;
  for (; list; list = list->next) {
    if (!(list->flags & FA_LOOP_CLOSED) || (list->flags & (FA_LOOP_POINT | FA_LOOP_DEGENERATE)))
      continue;
    count += fa_point_inside_loop(u, v, list);
  }
  return count & 1;
}

namespace {

/* Closed points and degenerate loops among C after resimplifying. */
void settle_closed_points(CtSegmentLoop c, CtSegmentLoop *cprep, CtSegmentLoop *ccls) {
  CtSegmentLoop p = *cprep, k = *ccls;
  for (CtSegmentLoop s = c; s && p && k; s = s->next) {
    CtSegmentLoop pn = p->next, kn = k->next;
    if (s->flags & (FA_LOOP_POINT | FA_LOOP_DEGENERATE)) {
      bool material = (k->flags & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY)) ||
                      ((k->flags & FA_LOOP_POINT) && (k->flags & FA_LOOP_MATERIAL));
      if (material) {
        // The prepared copy is dropped and the source marked; relink relies on that mark to pass
        // over the source without advancing in the prepared list.
        destroy_at(cprep, p);
        s->flags |= FA_LOOP_MATERIAL;
      } else {
        // Must come before k is destroyed, as the class is read from it.
        p->flags = (k->flags & ~0x807u) | (p->flags & 0x807);
      }
      destroy_at(ccls, k);
    }
    p = pn;
    k = kn;
  }
}

// Clears points and degenerate loops from the regions first, since the parity test below uses that
// list. A point is then dropped on an even count when inverted is 0, and on an odd count when it
// is 1, matching the rectangle fa_cover_create adds to flip parity.
void settle_open_points(CtSegmentLoop o, CtSegmentLoop *oprep, CtSegmentLoop *rcls) {
  for (CtSegmentLoop r = *rcls; r;) {
    CtSegmentLoop next = r->next;
    if (r->flags & (FA_LOOP_POINT | FA_LOOP_DEGENERATE)) destroy_at(rcls, r);
    r = next;
  }
  CtSegmentLoop p = *oprep;
  for (CtSegmentLoop s = o; s && p; s = s->next) {
    CtSegmentLoop pn = p->next;
    if ((s->flags & FA_LOOP_POINT) && p->first &&
        CtInt32(fa_point_in_trim(p->first, *rcls)) == g_prep.inverted) {
      destroy_at(oprep, p);
      s->flags |= FA_LOOP_MATERIAL;
    }
    p = pn;
  }
}

} // namespace

// On return trims holds closed loops first, then open chains, the same order as prepared, which
// relink needs. With strict set, false may come back with both output lists filled, and the caller
// must destroy them.
CtBoolean fa_trim_prepare(CtSegmentLoop *trims, CtDouble box[4], CtSegment corners[4],
                          CtBoolean again, CtBoolean strict, CtBoolean *changed, CtInt32 *inverted,
                          FaMakeData make_data, CtSegmentLoop *prepared,
                          CtSegmentLoop *classification) {
  // changed is read as a request to simplify before it is cleared to carry the result.
  const bool simplify = *changed;
  *changed = CV_FALSE;
  *inverted = 0;
  *prepared = *classification = nullptr;
  if (!*trims) return CV_FALSE;
  g_prep.make_data = make_data;
  if (box[1] < box[0]) fa_loops_bounds(*trims, box);

  CtSegmentLoop o = *trims;
  CtSegmentLoop c = fa_loops_split_by_flags(&o, FA_LOOP_CLOSED | FA_LOOP_POINT);
  CtSegmentLoop ccls = nullptr, cprep = nullptr, osimp = nullptr, rcls = nullptr, oprep = nullptr;
  CtBoolean cc = CV_FALSE, e = CV_FALSE, e0 = CV_FALSE;

  if (simplify)
    cc = fa_loops_simplify(c, &ccls);
  else
    ccls = fa_loops_share_copy(c);

  g_prep.inverted = 0;
  if (simplify) {
    CtBoolean d = fa_loops_simplify(o, &osimp);
    CtSegmentLoop r = osimp ? fa_cover_cell(4, box, corners, osimp) : nullptr;
    // The call stands left of the || so that it runs even when d is true; otherwise rcls would
    // stay null and the regions would be lost.
    e0 = fa_loops_simplify(r, &rcls) || d;
    fa_loops_take_over(r, rcls);
  } else {
    rcls = o ? fa_cover_cell(4, box, corners, o) : nullptr;
  }

  CtInt32 inv = 1;
  CtBoolean ok = CV_FALSE;
  if (!fa_2d_failed()) {
    CtSegmentLoop tail = ccls;
    while (tail && tail->next) tail = tail->next;
    // Closed loops and regions are joined only while nesting is worked out, then cut apart again
    // at the old tail.
    CtSegmentLoop both = fa_loops_concat(ccls, rcls);
    ok = fa_loops_orient_by_nesting(both, &inv);
    if (tail) tail->next = nullptr;
  }
  g_prep.inverted = inv;

  // Without a usable nesting the closed loops leave the classification, which keeps just the
  // regions, and inverted is forced to 1.
  if (!ok) {
    inv = 1;
    g_prep.inverted = 1;
    cprep = fa_loops_share_copy(c);
    for (CtSegmentLoop l = cprep; l; l = l->next)
      if (l->flags & (FA_LOOP_CHANGED | FA_LOOP_DEGENERATE))
        l->flags = FA_LOOP_HOLE_CLOSED | (l->flags & 0x807);
    destroy(&ccls);
    oprep = fa_loops_share_copy(o);
  } else if (simplify) {
    fa_loops_copy_orientation(c, ccls);
    if (again && cc) {
      cc = fa_loops_resimplify(c, ccls, CV_FALSE, &cprep);
      if (cc) settle_closed_points(c, &cprep, &ccls);
    } else {
      fa_loops_copy_orientation(c, ccls);
      cprep = fa_loops_share_copy(ccls);
    }
    if (again && e0) {
      // Open chains have no one-to-one partner among the regions, so the veto uses parity over the
      // whole list.
      e = fa_loops_resimplify(o, rcls, CV_TRUE, &oprep);
      if (e) settle_open_points(o, &oprep, &rcls);
    } else {
      oprep = fa_loops_share_copy(o);
    }
  } else {
    fa_loops_copy_orientation(c, ccls);
    cprep = fa_loops_share_copy(ccls);
    oprep = fa_loops_share_copy(o);
  }
  destroy(&osimp);

  *trims = fa_loops_concat(c, o);
  // Failures noted by the helpers are tested here, after trims is whole again, so the caller keeps
  // its loops. cprep may borrow segments from ccls and is destroyed before it.
  if (fa_2d_failed()) {
    destroy(&cprep);
    destroy(&oprep);
    destroy(&ccls);
    destroy(&rcls);
    return CV_FALSE;
  }
  *prepared = fa_loops_concat(cprep, oprep);
  *classification = fa_loops_concat(ccls, rcls);
  *changed = ok && (cc || e);
  *inverted = inv;
  return !strict || ok;
}
