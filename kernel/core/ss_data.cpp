/* ss_data.cpp - the system's pool of CtData records (pool 0x10001). */
#include "ss_pools.h"
#include "ss_vars.h"

CtStatus ss_data_pool_create(void) {
  if (!ss_state) return CV_STATUS_WARNING_MEMORY;
  if (ss_state->data_pool_made) return 0;
  ss_state->data_pool = CvFreeListCreate(CV_POOL_DATA, sizeof(CtData));
  if (!ss_state->data_pool) return CV_STATUS_WARNING_MEMORY;
  ss_state->data_pool_made = 1;
  return 0;
}

void ss_data_pool_destroy(void) {
  if (!ss_state || !ss_state->data_pool_made) return;
  CvFreeListDestroy(ss_state->data_pool);
  ss_state->data_pool = nullptr;
  ss_state->data_pool_made = 0;
}

CtData *CvDataCreate(void) {
  if (!ss_state || !ss_state->data_pool) return nullptr;
  CtData *data = (CtData *)CvFreeListAllocate(ss_state->data_pool);
  if (data) data->type = CV_TYPE_NULL;
  return data;
}

CtData *CvDataNew(void) { return CvDataCreate(); }

CtData *CvDataDestroy(CtData *data) {
  /* The pool's deallocate takes only a live data object of its own. */
  if (data && ss_state && ss_state->data_pool) CvFreeListDeallocate(ss_state->data_pool, data);
  return nullptr;
}
