/* ss_rand.h - the kernel's 48-bit random number generator.
 *
 * The generator of the drand48 family: after ss_rand_seed(n), ss_rand_real
 * equals drand48 cut to 31 bits and ss_rand_int equals lrand48. States can
 * be pushed and popped; a table of pre-drawn reals serves hot paths. An
 * unseeded kernel draws the sequence of seed 1. */
#ifndef SS_RAND_H
#define SS_RAND_H

#include "cv.h"

void ss_rand_seed(CtInt32 seed);
CtDouble ss_rand_real(void);        /* [0, 1) in steps of 2^-31 */
CtInt32 ss_rand_int(void);          /* 31 bits */
CtDouble ss_rand_real_closed(void); /* [0, 1] */
CtStatus ss_rand_push(void);        /* 0x20000006 when the pool is exhausted */
CtStatus ss_rand_pop(void);         /* 0x20000012 when nothing was pushed */

CtStatus ss_rand_table_fill(CtInt32 n); /* n <= 0 does nothing */
CtFloat ss_rand_table_next(void);       /* the first call after a fill returns entry 1 */
void ss_rand_table_restart(void);
CtStatus ss_rand_table_end(void);

#endif
