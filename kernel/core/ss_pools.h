/* ss_pools.h - the system module's own pools, made once by the first
 * initialise pass after the kernel opens and released by the system
 * module's terminate. Each create is idempotent. */
#ifndef SS_POOLS_H
#define SS_POOLS_H

#include "cv.h"

CtStatus ss_pools_create(void);

CtStatus ss_data_pool_create(void);
void ss_data_pool_destroy(void);
CtStatus ss_glist_pool_create(void);
void ss_glist_pool_destroy(void);
CtStatus ss_rand_create(void);
void ss_rand_destroy(void);
CtStatus ss_sqrt_create(void);
void ss_sqrt_destroy(void);

#endif
