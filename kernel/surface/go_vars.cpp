/* go_vars.cpp - the geometric-operations module's state pointer and the
 * services its triangulation and intersection share: the offset cache,
 * the interrupt poll and polygon normals. */
#include "go_vars.h"

#include <cmath>

#include "core/mm_alloc.h"

// Looks up property offsets once per contents and keeps them in an array held by the shared state,
// polls for interrupts, and computes polygon normals. The cache and the poll dereference go_state
// unchecked, so it must be set before either runs. The normal uses only its arguments.
GoState *go_state = nullptr;

namespace {

// Entries must stay in the order of the GO_OFF_ enum, since the same index reads this table and
// fills offset[].
const CtProp kOffsetProps[GO_OFF_COUNT] = {
    CV_PROP_PRIM_BOUNDS, CV_PROP_PRIM_EDGES, CV_PROP_PRIM_POLYS, CV_PROP_PRIM_VERTS,
    CV_PROP_POLY_EDGES,  CV_PROP_POLY_VREFS, CV_PROP_POLY_PLANE, CV_PROP_POLY_AREA,
    CV_PROP_POLY_FLAGS,  CV_PROP_POLY_NEXT,  GO_PROP_POLY_WORK,  CV_PROP_EDGE_NEXT,
    CV_PROP_EDGE_FLAGS,  CV_PROP_EDGE_VREFS, CV_PROP_EDGE_POLYS, CV_PROP_EDGE_EDGES,
    CV_PROP_VERT_WORLD,  CV_PROP_VERT_NEXT,
};

} // namespace

// A later call may grow and move the array, so refetch the entry rather than hold it across calls.
GoOffsets *go_offsets(CtPrim prim, CtStatus *status) {
  *status = 0;
  CtContents contents = CvPrimitiveGetContents(prim);
  for (CtNat32 k = 0; k < go_state->offsets_count; k++)
    if (go_state->offsets[k].contents == contents) return &go_state->offsets[k];
  if (go_state->offsets_count == go_state->offsets_capacity) {
    CtNat32 capacity = go_state->offsets_capacity + GO_OFFSETS_STEP;
    auto *grown =
        static_cast<GoOffsets *>(mm_realloc(go_state->offsets, capacity * sizeof(GoOffsets)));
    // The old array and capacity are still in place here, so earlier entries stay usable.
    if (!grown) {
      *status = CV_STATUS_ERROR_MEMORY;
      return nullptr;
    }
    go_state->offsets = grown;
    go_state->offsets_capacity = capacity;
  }
  GoOffsets *entry = &go_state->offsets[go_state->offsets_count++];
  entry->contents = contents;
  for (int k = 0; k < GO_OFF_COUNT; k++)
    entry->offset[k] = CvContentsFindOffset(contents, kOffsetProps[k]);
  return entry;
}

CtStatus go_check_interrupt(void) {
  // With no callback set, this counts as not interrupted.
  if (!go_state->interrupt_check || !go_state->interrupt_check()) return 0;
  *go_state->status_word |= CV_STATUS_INTERRUPTED;
  return CV_STATUS_INTERRUPTED;
}

void go_newell_normal(CtNat32 n, const CtPoint points[], CtFloat normal[3]) {
  double nx = 0, ny = 0, nz = 0;
  for (CtNat32 i = 0; i < n; i++) {
    const CtPoint &p = points[i];
    // The first point pairs with the last, closing the ring.
    const CtPoint &q = points[i == 0 ? n - 1 : i - 1];
    nx += (double)(p.z + q.z) * (q.y - p.y);
    ny += (double)(p.x + q.x) * (q.z - p.z);
    nz += (double)(q.x - p.x) * (p.y + q.y);
  }
  double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The counter-clockwise unit square in xy sums to (0, 0, 2), twice its area, and becomes (0, 0,
  // 1); a zero sum skips the division.
  if (length > 0) {
    nx /= length;
    ny /= length;
    nz /= length;
  }
  normal[0] = (CtFloat)nx;
  normal[1] = (CtFloat)ny;
  normal[2] = (CtFloat)nz;
}
