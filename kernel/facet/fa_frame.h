/* fa_frame.h - local frames of four vectors (origin, U, V, W): the
 * operations that complete U and V around a given W axis. */
#ifndef FA_FRAME_H
#define FA_FRAME_H

#include "cv.h"

typedef struct FaFrame {
  CtDouble origin[3], u[3], v[3], w[3];
} FaFrame;

/* V = unit(W x x), U = V x W; false when x is (nearly) along W. */
CtBoolean fa_frame_set_u_direction(FaFrame *frame, const CtDouble x[3]);
/* U towards point (away from it with flag set); false when they coincide. */
CtBoolean fa_frame_set_axis_from_points(FaFrame *frame, const CtDouble point[3], CtBoolean flag);
/* U from a direction chosen from W alone: W = (0, 0, 1) gives the
 * coordinate axes. */
CtBoolean fa_frame_set_default_u_axis(FaFrame *frame);

#endif
