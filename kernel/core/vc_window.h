/* vc_window.h - the evaluated pixel window (x0, x1, y0, y1, inclusive)
 * that renderers read through CV_VIEW_PARAM_CLIP_IMAGE. Evaluation keeps
 * both bounds of each axis inside the picture and makes a window that lies
 * wholly past it empty (first pixel one past the last). */
#ifndef VC_WINDOW_H
#define VC_WINDOW_H

#include "cv.h"

/* True when the window holds no pixel (or is missing): a renderer answers
 * 0x20000012 for it before it begins an image or sizes a buffer. */
static inline bool vc_window_empty(const CtNat32 *w) { return !w || w[0] > w[1] || w[2] > w[3]; }

#endif
