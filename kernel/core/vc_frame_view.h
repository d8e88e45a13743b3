/* vc_frame_view.h - the view a frame renders, shared by the renderers that
 * draw into the image driver: the scanline frame loop (flat, Gouraud,
 * Phong and both A-buffer renders), the ray-traced renders and the
 * hidden-line render. */
#ifndef VC_FRAME_VIEW_H
#define VC_FRAME_VIEW_H

#include "cv.h"

/* The view swapped in for one frame, and the caller's to put back. */
struct VcFrameView {
  /* Holder rule: the kernel's own (one frame). */
  CtView caller;
  /* Holder rule: the kernel's own (one frame). */
  CtView made;
};

/* Makes current the view a frame renders, when it is not the current one:
 * the current view's window narrowed to the part the image driver can
 * draw (when `to_driver`; a memory image smaller than the picture has only
 * its own pixels computed), then enlarged `scale` times for oversampling.
 * `window` is the current view's evaluated window, which holds a pixel.
 * Answers 0, or the refusal of a picture too large once enlarged (the
 * caller's view stays current). */
CtStatus vc_frame_view_begin(const CtNat32 window[4], CtNat32 scale, bool to_driver,
                             VcFrameView *view);
/* Puts the caller's view back and destroys the one made. */
void vc_frame_view_end(VcFrameView *view);

#endif
