/* ar_vars.h - the A-buffer renderer's module state ("cvrenadv", id 32).
 * One record per process while the module is initialised; ar_state points
 * at it. */
#ifndef AR_VARS_H
#define AR_VARS_H

#include "ar_types.h"

#define AR_MODULE_ID 32u

typedef struct ArState {
  /* Fragments of the current pixel, nearest first. */
  ArFragment *frag_head;
  CtInt32 frag_count;

  /* Sample mask table. */
  CtFloat cover_unit;        /* 1 / samples per pixel */
  CtNat32 *mask_table;       /* stride x stride entries */
  CtInt32 mask_positions;    /* positions per row of the table (c + 1) */
  CtInt32 mask_stride;       /* positions in all (c + 1)(d + 1) */
  CtInt32 mask_c, mask_d;    /* position steps across and down */
} ArState;

extern ArState *ar_state;

/* Allocates the zeroed state (null without memory) and frees it again. */
ArState *ar_state_alloc(void);
void ar_state_free(void);

#endif
