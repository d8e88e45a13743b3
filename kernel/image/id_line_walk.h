/* id_line_walk.h - the Bresenham walk that every line of the image drivers
 * takes, from (xa, ya) to (xb, yb) inclusive. The start pixel is plotted
 * before the walk and again at its start, the end pixel after it, so a
 * caller that counts plots sees the same sequence whichever surface it
 * draws on. Ties step along the major axis first. */
#ifndef ID_LINE_WALK_H
#define ID_LINE_WALK_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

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

/* The same walk's pixels given the colour rgb in a 24-bit surface at
 * pixels, `stride` bytes a row: a pointer steps through them, with no call
 * a pixel (a line may cross millions of them). */
static inline void id_line_lay(CtNat8 *pixels, ptrdiff_t stride, CtInt32 xa, CtInt32 ya, CtInt32 xb,
                               CtInt32 yb, const CtNat8 rgb[3]) {
  const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const ptrdiff_t sx = dx < 0 ? -3 : 3, sy = dy < 0 ? -stride : stride;
  /* Ties step along the major axis, y, as the walk does. */
  const bool x_major = ady < adx;
  const ptrdiff_t major = x_major ? sx : sy, minor = x_major ? sy : sx;
  const int64_t n = x_major ? adx : ady, a_major = 2 * n, a_minor = 2 * (x_major ? ady : adx);
  const CtNat8 r = rgb[0], g = rgb[1], b = rgb[2];
  CtNat8 *p = pixels + ptrdiff_t(ya) * stride + ptrdiff_t(xa) * 3;
  p[0] = r, p[1] = g, p[2] = b;
  if (a_minor == 0 && (major == 3 || major == -3)) { /* pixels side by side: copied */
    CtNat8 *first = major < 0 ? p - 3 * n : p;
    first[0] = r, first[1] = g, first[2] = b;
    for (int64_t laid = 1; laid <= n;) {
      const int64_t more = laid <= n + 1 - laid ? laid : n + 1 - laid;
      memcpy(first + 3 * laid, first, 3 * size_t(more));
      laid += more;
    }
    return;
  }
  if (a_minor == 0) { /* along a column */
    for (int64_t i = 0; i < n; i++) {
      p += major;
      p[0] = r, p[1] = g, p[2] = b;
    }
    return;
  }
  int64_t e = a_minor - n;
  for (int64_t i = 0; i < n; i++) {
    p += major;
    if (e < 0) {
      e += a_minor;
    } else {
      p += minor;
      e += a_minor - a_major;
    }
    p[0] = r, p[1] = g, p[2] = b;
  }
}

#endif
