/* id_line_walk.h - the Bresenham walk that every line of the image drivers
 * takes, from (xa, ya) to (xb, yb) inclusive. The start pixel is plotted
 * before the walk and again at its start, the end pixel after it, so a
 * caller that counts plots sees the same sequence whichever surface it
 * draws on. Ties step along the major axis first. */
#ifndef ID_LINE_WALK_H
#define ID_LINE_WALK_H

#include "cv_types.h"

template <typename Plot>
static inline void id_line_walk(CtInt32 xa, CtInt32 ya, CtInt32 xb, CtInt32 yb, Plot plot) {
  CtInt32 dx = xb - xa, dy = yb - ya;
  CtInt32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  CtInt32 ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
  CtInt32 x = xa, y = ya;
  plot(x, y);
  if (ay < ax) {
    CtInt32 e = ay - ax / 2;
    for (;;) {
      plot(x, y);
      if (x == xb) break;
      x += sx;
      if (e < 0) {
        e += ay;
      } else {
        y += sy;
        e += ay - ax;
      }
    }
  } else {
    CtInt32 e = ax - ay / 2;
    while (y != yb) {
      y += sy;
      if (e < 0) {
        e += ax;
      } else {
        x += sx;
        e += ax - ay;
      }
      plot(x, y);
    }
  }
  plot(xb, yb);
}

#endif
