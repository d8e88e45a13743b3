/* ss_data.cpp - the system's pool of CtData records (pool 0x10001). */
#include <cmath>

#include "ss_data.h"
#include "ss_diagn.h"
#include "ss_msgs.h"
#include "ss_pools.h"
#include "ss_vars.h"
#include "ss_flist.h"

// A second call finds data_pool_made set and answers 0 without making another pool. After a failed
// create the flag stays clear, so the call can be repeated.
CtStatus ss_data_pool_create(void) {
  if (!ss_state) return CV_STATUS_WARNING_MEMORY;
  if (ss_state->data_pool_made) return 0;
  ss_state->data_pool = CvFreeListCreate(CV_POOL_DATA, sizeof(CtData));
  if (!ss_state->data_pool) return CV_STATUS_WARNING_MEMORY;
  ss_state->data_pool_made = 1;
  return 0;
}

// Clearing the pointer makes CvDataCreate answer null from here on; clearing the flag lets
// ss_data_pool_create make a new pool.
void ss_data_pool_destroy(void) {
  if (!ss_state || !ss_state->data_pool_made) return;
  CvFreeListDestroy(ss_state->data_pool);
  ss_state->data_pool = nullptr;
  ss_state->data_pool_made = 0;
}

// Only the tag is set here, so the value must not be read until a setter has filled it.
CtData *CvDataCreate(void) {
  if (!ss_state || !ss_state->data_pool) return nullptr;
  CtData *data = (CtData *)ss_flist_allocate_own(ss_state->data_pool);
  if (data) data->type = CV_TYPE_NULL;
  return data;
}

CtData *CvDataNew(void) { return CvDataCreate(); }

// The answer is null on every path, so a caller can clear its pointer with data =
// CvDataDestroy(data).
CtData *CvDataDestroy(CtData *data) {
  /* The pool's deallocate takes only a live data object of its own. */
  if (data && ss_state && ss_state->data_pool) ss_flist_deallocate_own(ss_state->data_pool, data);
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
  // Other tags leave both counts at 0, so neither loop runs and the value passes.
  default: break;
  }
  for (int k = 0; k < floats; k++)
    if (!std::isfinite(value->value.floats[k])) return false;
  for (int k = 0; k < doubles; k++)
    if (!std::isfinite(value->value.doubles[k])) return false;
  return true;
}

/* Posts 555 (who) and answers CV_STATUS_WARNING_ARGUMENT. */
static CtStatus refuse_not_finite(CtString who) {
  // begin sets the argument count back to 0, so it must come before the argument, and post last.
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_NOT_FINITE, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

CtStatus ss_finite_floats(CtString who, const CtFloat *values, size_t n) {
  // Stops at the first bad value, so {1, NaN, inf} posts one diagnostic, not two.
  for (size_t k = 0; values && k < n; k++)
    if (!std::isfinite(values[k])) return refuse_not_finite(who);
  return 0;
}

CtStatus ss_finite_doubles(CtString who, const CtDouble *values, size_t n) {
  for (size_t k = 0; values && k < n; k++)
    if (!std::isfinite(values[k])) return refuse_not_finite(who);
  return 0;
}

CtStatus ss_finite(CtString who, std::initializer_list<CtDouble> values) {
  return ss_finite_doubles(who, values.begin(), values.size());
}
