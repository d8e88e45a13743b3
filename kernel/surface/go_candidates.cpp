/* go_candidates.cpp - facet boxes and the sort-and-sweep that finds the
 * facet pairs of two primitives whose boxes meet. */
#include "go_candidates.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>

#include "core/mm_alloc.h"

using namespace go;

namespace {

// Fills box with the minimum x, y, z followed by the maximum x, y, z over the vertices of the
// facet's loops. The facet must have a loop, as the ring is entered without a test.
void facet_box(const GoMesh *m, CtPoly f, CtFloat box[6]) {
  // Starting inside out lets the first vertex set both ends.
  for (int k = 0; k < 3; k++) box[k] = FLT_MAX, box[k + 3] = -FLT_MAX;
  GoLoop *first = p_loops(m, f), *l = first;
  do {
    GoLoopNode *n = l->nodes;
    do {
      const CtFloat *p = v_pos(m, node_start(m, n));
      for (int k = 0; k < 3; k++) {
        box[k] = std::min(box[k], p[k]);
        box[k + 3] = std::max(box[k + 3], p[k]);
      }
      n = n->next;
    } while (n != l->nodes);
    l = l->next;
  } while (l != first);
}

} // namespace

// Counts the facets, allocates for that many, then walks again to fill. Success with an empty list
// means that the mesh has none to offer.
CtStatus go_facet_list_make(const GoMesh *m, GoFacetList *list) {
  *list = GoFacetList{};
  CtPoly first = first_poly(m), f = first;
  CtNat32 n = 0;
  if (f) do {
      n++;
      f = p_next(m, f);
    } while (f && f != first);
  if (!n) return 0;
  list->facets = static_cast<CtPoly *>(mm_alloc(n * sizeof(CtPoly)));
  list->after = static_cast<CtPoly *>(mm_alloc(n * sizeof(CtPoly)));
  list->boxes = static_cast<CtFloat(*)[6]>(mm_alloc(n * sizeof(CtFloat[6])));
  if (!list->facets || !list->after || !list->boxes) {
    // The list was cleared at the start, so it holds only fresh blocks or nulls here.
    go_facet_list_free(list);
    return go_out_of_memory();
  }
  f = first;
  do {
    CtPoly next = p_next(m, f);
    // Facets without loops have no box and are skipped, so count can end below the number
    // allocated.
    if (p_loops(m, f)) {
      list->facets[list->count] = f;
      list->after[list->count] = next;
      facet_box(m, f, list->boxes[list->count]);
      list->count++;
    }
    f = next;
  } while (f && f != first);
  return 0;
}

void go_facet_list_free(GoFacetList *list) {
  mm_free(list->facets);
  mm_free(list->after);
  mm_free(list->boxes);
  *list = GoFacetList{};
}

// On success the caller owns the pairs, which are indices into the two lists and not facets. Boxes
// up to slack apart count as meeting.
CtStatus go_candidates_find(const GoFacetList *a, const GoFacetList *b, CtFloat slack,
                            GoCandidate **pairs, CtNat32 *count) {
  *pairs = nullptr;
  *count = 0;
  if (!a->count || !b->count) return 0;
  /* Sweep along the axis on which the boxes spread most. */
  CtFloat lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const GoFacetList *l : {a, b})
    for (CtNat32 i = 0; i < l->count; i++)
      for (int k = 0; k < 3; k++) {
        lo[k] = std::min(lo[k], l->boxes[i][k]);
        hi[k] = std::max(hi[k], l->boxes[i][k + 3]);
      }
  // The wider the spread, the fewer boxes overlap on the axis and the fewer full tests follow.
  int axis = 0;
  for (int k = 1; k < 3; k++)
    if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
  CtNat32 *oa = static_cast<CtNat32 *>(mm_alloc(a->count * sizeof(CtNat32)));
  CtNat32 *ob = static_cast<CtNat32 *>(mm_alloc(b->count * sizeof(CtNat32)));
  CtNat32 capacity = a->count + b->count, n = 0;
  GoCandidate *out = static_cast<GoCandidate *>(mm_alloc(capacity * sizeof(GoCandidate)));
  bool full = !oa || !ob || !out;
  if (!full) {
    for (CtNat32 i = 0; i < a->count; i++) oa[i] = i;
    for (CtNat32 i = 0; i < b->count; i++) ob[i] = i;
    // Index arrays are sorted and the boxes stay put, so emitted indices remain valid for the
    // caller's lists.
    std::sort(oa, oa + a->count,
              [&](CtNat32 x, CtNat32 y) { return a->boxes[x][axis] < a->boxes[y][axis]; });
    std::sort(ob, ob + b->count,
              [&](CtNat32 x, CtNat32 y) { return b->boxes[x][axis] < b->boxes[y][axis]; });
  }
  auto meet = [&](CtNat32 s, CtNat32 t) {
    const CtFloat *p = a->boxes[s], *q = b->boxes[t];
    for (int k = 0; k < 3; k++)
      if (p[k] - slack > q[k + 3] || q[k] - slack > p[k + 3]) return false;
    return true;
  };
  auto emit = [&](CtNat32 s, CtNat32 t) {
    if (n == capacity) {
      CtNat32 grown_capacity = capacity * 2;
      auto *grown =
          static_cast<GoCandidate *>(mm_realloc(out, grown_capacity * sizeof(GoCandidate)));
      // On failure out still names the old block, which the exit below frees.
      if (!grown) return false;
      out = grown;
      capacity = grown_capacity;
    }
    out[n++] = {s, t};
    return true;
  };
  /* Each pair is found once, from the box that starts first on the axis. */
  CtNat32 i = 0, j = 0;
  while (!full && i < a->count && j < b->count) {
    CtNat32 s = oa[i], t = ob[j];
    if (a->boxes[s][axis] <= b->boxes[t][axis]) {
      // Boxes of b before j started earlier and have already been swept against this one. With end
      // at 5, starts at 4 and 5 are tested and one at 6 stops the scan, as later ones start no
      // sooner.
      const CtFloat end = a->boxes[s][axis + 3] + slack;
      for (CtNat32 k = j; k < b->count && b->boxes[ob[k]][axis] <= end && !full; k++)
        if (meet(s, ob[k])) full = !emit(s, ob[k]);
      i++;
    } else {
      const CtFloat end = b->boxes[t][axis + 3] + slack;
      for (CtNat32 k = i; k < a->count && a->boxes[oa[k]][axis] <= end && !full; k++)
        if (meet(oa[k], t)) full = !emit(oa[k], t);
      j++;
    }
  }
  mm_free(oa);
  mm_free(ob);
  // Any failed allocation, first or while growing, ends here with pairs null and count 0.
  if (full) {
    mm_free(out);
    return go_out_of_memory();
  }
  // Sweep order depends on the chosen axis; sorting by s, then t, gives callers a fixed order.
  std::sort(out, out + n, [](const GoCandidate &x, const GoCandidate &y) {
    return x.s != y.s ? x.s < y.s : x.t < y.t;
  });
  *pairs = out;
  *count = n;
  return 0;
}
