/* ar_zbuf.h - the preview stage (stage 0) of the A-buffer renderer: the
 * live render without anti-aliasing, and shadow depth maps. */
#ifndef AR_ZBUF_H
#define AR_ZBUF_H

#include "ar_vars.h"

/* Builds the stage and its pools into the state; 0x20000006 on failure. */
CtStatus ar_zbuf_build(void);
void ar_zbuf_destroy(void);

#endif
