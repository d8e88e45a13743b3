/* go_segment.cpp - 2-D segments and segment loops. */
#include "go_vars.h"
#include "core/ss_flist.h"

// Hands out segment and loop records from two pools in go_state and gives them back. A loop holds
// only pointers to its segments, so creating one copies nothing, and destroying it frees them too
// unless it is flagged shared. The create calls answer null when there is no state or no block.
CtSegment CvSegmentCreate(const CtDouble uv[2], CtPointer data, CtSegment next) {
  if (!go_state || !uv) return nullptr;
  auto *s = static_cast<CtSegment>(ss_flist_allocate_own(go_state->segment_pool));
  if (!s) return nullptr;
  s->u = uv[0];
  s->v = uv[1];
  s->data = data;
  s->next = next;
  return s;
}

CtStatus CvSegmentDestroy(CtSegment segment, CtSegmentDataFunc callback) {
  if (!segment) return 0;
  if (!go_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (callback && segment->data) callback(segment->data);
  ss_flist_deallocate_own(go_state->segment_pool, segment);
  return 0;
}

CtSegmentLoop CvSegmentLoopCreate(CtSegmentFlag flags, CtSegment first, CtSegment last,
                                  CtSegmentLoop next) {
  if (!go_state) return nullptr;
  auto *loop = static_cast<CtSegmentLoop>(ss_flist_allocate_own(go_state->loop_pool));
  if (!loop) return nullptr;
  loop->flags = flags;
  loop->first = first;
  loop->last = last;
  loop->next = next;
  return loop;
}

/* Open chains end at a null next, rings after the last segment. */
CtStatus CvSegmentLoopDestroy(CtSegmentLoop loop, CtSegmentDataFunc callback) {
  if (!loop) return 0;
  if (!go_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!(loop->flags & CV_SEGMENT_FLAG_SHARED)) {
    CtSegment s = loop->first;
    while (s) {
      // The link is read before the block goes back to the pool; stopping at last keeps a ring
      // from returning to its freed first segment.
      CtSegment next = s == loop->last ? nullptr : s->next;
      // Null data is passed on as well, so the callback must accept it.
      if (callback) callback(s->data);
      ss_flist_deallocate_own(go_state->segment_pool, s);
      s = next;
    }
  }
  ss_flist_deallocate_own(go_state->loop_pool, loop);
  return 0;
}
