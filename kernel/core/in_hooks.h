/* in_hooks.h - calls into the application hooks, for the compatibility
 * layer's display driver. */
#ifndef IN_HOOKS_H
#define IN_HOOKS_H

#include "cv.h"

void in_appl_write_block(CtInt32 display, CtInt32 x0, CtInt32 y0, CtInt32 width, CtInt32 height,
                         CtInt32 scale, CtInt32 clear);
void in_appl_draw_line(CtInt32 x1, CtInt32 y1, CtInt32 x2, CtInt32 y2, CtInt32 edge_kind);
void in_appl_hook_pair(CtInt32 first, CtInt32 second);
void in_appl_flush(CtInt32 display);
CtInt32 in_appl_query_flag(void);
void in_appl_spare(CtInt32 index); /* 0 .. CV_APPL_SPARE_HOOKS - 1 */

#endif
