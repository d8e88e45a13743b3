/* rt_parity.h - the crossing-parity test shared by the ray-polygon test
 * and the polygon-box overlap test, inline so that each caller's stride
 * and vertex count fold into its own loop. */
#ifndef RT_PARITY_H
#define RT_PARITY_H

#include "cv.h"

/* 1 when the 2-D point (qa, qb) lies in or on the closed polygon of count
 * points whose coordinates are read at pts[stride i + a] and
 * pts[stride i + b]. Crossings of the line a = qa are counted below and
 * above qb; a point within the tolerance of an edge is inside. */
static inline CtInt32 rt_crossing_parity(const CtFloat *pts, CtNat32 stride, CtNat32 count,
                                         CtInt32 a, CtInt32 b, CtFloat qa, CtFloat qb,
                                         CtFloat tolerance) {
  CtNat32 low = 0, high = 0;
  const CtFloat *prev = pts + (size_t)(count - 1) * stride;
  for (CtNat32 i = 0; i < count; i++) {
    const CtFloat *cur = pts + (size_t)i * stride;
    bool prev_before = prev[a] < qa, cur_before = cur[a] < qa;
    if (prev_before != cur_before) {
      bool p_low = prev[b]<qb - tolerance, p_high = prev[b]> qb + tolerance;
      bool c_low = cur[b]<qb - tolerance, c_high = cur[b]> qb + tolerance;
      if (p_low && c_low) {
        low++;
      } else if (p_high && c_high) {
        high++;
      } else if (!p_low && !p_high && !c_low && !c_high) {
        return 1; /* the edge runs through the point */
      } else {
        /* Where the edge crosses the line a = qa, against qb: the edge is
         * taken from its end before qa, so the sign says the side. */
        const CtFloat *s = prev_before ? prev : cur, *e = prev_before ? cur : prev;
        CtFloat cross = (e[a] - s[a]) * (qb - s[b]) - (e[b] - s[b]) * (qa - s[a]);
        if (cross > tolerance)
          low++;
        else if (cross < -tolerance)
          high++;
        else
          return 1;
      }
    }
    prev = cur;
  }
  return (low & 1) || (high & 1);
}

#endif
