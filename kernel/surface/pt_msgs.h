/* pt_msgs.h - message numbers posted by the patch module (module 24).
 * Their texts are in data/messages/english/diagnos. */
#ifndef PT_MSGS_H
#define PT_MSGS_H

enum {
  PT_MSG_PATCH = 410,         /* class name, patch, kind, reference count, nu, nv */
  PT_MSG_FLAGS = 411,         /* seven labels, each followed by 1 when set else 0 */
  PT_MSG_U_BASIS = 412,       /* u matrix */
  PT_MSG_V_BASIS = 413,       /* v matrix */
  PT_MSG_MATRIX = 415,        /* 16 values */
  PT_MSG_U_KNOTS = 416,       /* order, knot count */
  PT_MSG_V_KNOTS = 417,       /* order, knot count */
  PT_MSG_KNOTS_ONE = 418,     /* first index, last index, 1 value */
  PT_MSG_KNOTS_TWO = 419,     /* first index, last index, 2 values */
  PT_MSG_KNOTS_THREE = 420,   /* first index, last index, 3 values */
  PT_MSG_POINTS = 421,        /* none: the control points follow */
  PT_MSG_POINT = 422,         /* i, j, x, y, z */
  PT_MSG_HPOINT = 423,        /* i, j, x, y, z, w */
  PT_MSG_SUBPATCH = 424,      /* iu, iv */
  PT_MSG_BSPLINE_CURVE = 437, /* curve, rational, n, k, knot count */
  PT_MSG_CURVE_POINT = 438,   /* index, u, v, w */
  PT_MSG_LINEAR_CURVE = 439,  /* curve, n */
  PT_MSG_LINEAR_POINT = 440,  /* t, u, v */
  PT_MSG_OUTSIDE_KNOTS = 457  /* t, first knot, last knot */
};

#endif
