/* fa_edgeseg.cpp - the edge-segment unit: four free lists of the records
 * that share edges between trimmed faces. */
#include "fa_edgeseg.h"
#include "core/ss_flist.h"

#include <cstring>

namespace {

// Both tables are indexed by FaEdgePool, so their order must follow the enum; fa_edgeseg_take also
// clears by kSize.
constexpr CtNat32 kPoolId[FA_EDGE_POOLS] = {
    CV_MODULE_FACET << 16 | 0x51, CV_MODULE_FACET << 16 | 0x52, CV_MODULE_FACET << 16 | 0x53,
    CV_MODULE_FACET << 16 | 0x54};
constexpr CtNat32 kSize[FA_EDGE_POOLS] = {sizeof(FaPolylinePoint), sizeof(FaPolyline),
                                          sizeof(FaFaceEdgePoint), sizeof(FaFaceEdgeList)};

CtFreeList *pools(void) { return fa_state ? fa_state->edge_pools : nullptr; }

} // namespace

// Slots fill from 0 up, so a non-null p[0] marks the unit as started.
CtStatus fa_edgeseg_initialise(void) {
  CtFreeList *p = pools();
  if (!p || p[0]) return CV_STATUS_ERROR_ARGUMENT;
  for (int k = 0; k < FA_EDGE_POOLS; k++) {
    p[k] = CvFreeListCreate(kPoolId[k], kSize[k]);
    if (!p[k]) {
      // If pool 2 fails, this destroys pools 0 and 1 and nulls the slots, so a later start is
      // accepted; if pool 0 fails, it returns at once with nothing to undo.
      fa_edgeseg_terminate();
      return CV_STATUS_ERROR_MEMORY;
    }
  }
  return 0;
}

CtStatus fa_edgeseg_purge(void) {
  CtFreeList *p = pools();
  if (!p || !p[0]) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = 0;
  // Statuses are or-ed so one failing pool does not keep the others from being purged.
  for (int k = 0; k < FA_EDGE_POOLS; k++) status |= CvFreeListPurge(p[k]);
  return status;
}

CtStatus fa_edgeseg_terminate(void) {
  CtFreeList *p = pools();
  if (!p || !p[0]) return CV_STATUS_ERROR_ARGUMENT;
  for (int k = 0; k < FA_EDGE_POOLS; k++) {
    if (p[k]) CvFreeListDestroy(p[k]);
    p[k] = nullptr;
  }
  return 0;
}

CtPointer fa_edgeseg_take(FaEdgePool k) {
  CtFreeList *p = pools();
  CtPointer record = p && p[k] ? ss_flist_allocate_own(p[k]) : nullptr;
  if (record) std::memset(record, 0, kSize[k]);
  return record;
}

// k must name the pool the record was taken from; a null record is ignored.
void fa_edgeseg_give(FaEdgePool k, CtPointer record) {
  CtFreeList *p = pools();
  if (p && p[k] && record) ss_flist_deallocate_own(p[k], record);
}
