/* ss_data.cpp - the system's pool of CtData records (pool 0x10001). */
#include <cmath>

#include "ss_data.h"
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

bool ss_data_finite(const CtData *value) {
  int floats = 0, doubles = 0;
  switch (value->type) {
  case CV_TYPE_FLOAT: floats = 1; break;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: floats = 3; break;
  case CV_TYPE_HPOINT: floats = 4; break;
  case CV_TYPE_BOUNDS: floats = 6; break;
  case CV_TYPE_DOUBLE: doubles = 1; break;
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR: doubles = 3; break;
  default: break;
  }
  for (int k = 0; k < floats; k++)
    if (!std::isfinite(value->value.floats[k])) return false;
  for (int k = 0; k < doubles; k++)
    if (!std::isfinite(value->value.doubles[k])) return false;
  return true;
}
