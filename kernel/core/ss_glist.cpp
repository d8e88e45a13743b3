/* ss_glist.cpp - the pool of generic reference nodes (pool 0x10002): two
 * pointers per node, a ring's next and its item. */
#include "ss_pools.h"
#include "ss_vars.h"

CtStatus ss_glist_pool_create(void) {
  if (!ss_state) return CV_STATUS_WARNING_MEMORY;
  if (ss_state->gref_pool_made) return 0;
  ss_state->gref_pool = CvFreeListCreate(CV_POOL_GREF, 2 * sizeof(void *));
  if (!ss_state->gref_pool) return CV_STATUS_WARNING_MEMORY;
  ss_state->gref_pool_made = 1;
  return 0;
}

void ss_glist_pool_destroy(void) {
  if (!ss_state || !ss_state->gref_pool_made) return;
  CvFreeListDestroy(ss_state->gref_pool);
  ss_state->gref_pool = nullptr;
  ss_state->gref_pool_made = 0;
}
