/* vc_frame_view.cpp - the view a frame renders: the caller's own,
 * or a copy whose window is narrowed to what the driver draws and whose
 * resolution is enlarged for oversampling. A copy is made only when one
 * of these changes something, so that an ordinary frame renders the
 * caller's view itself. */
#include "vc_frame_view.h"

#include "image/id_driver.h"
#include "vc_vars.h"

CtStatus vc_frame_view_begin(const CtNat32 window[4], CtNat32 scale, bool to_driver,
                             VcFrameView *view) {
  *view = VcFrameView{nullptr, nullptr};
  CtNat32 win[4] = {window[0], window[1], window[2], window[3]};
  const bool narrowed = to_driver && id_drawable_window(win);
  if (scale <= 1 && !narrowed) return 0;
  CtView caller = CvViewGet();
  CtView copy = CvViewCopy(caller);
  if (!copy) return CV_STATUS_WARNING_MEMORY;
  if (scale > 1) {
    CtNat32 w, h;
    CtDouble aspect;
    CvViewGetResolution(caller, &w, &h, &aspect);
    /* A picture too large to render once enlarged is refused. */
    if (CtStatus sized = CvViewSetResolution(copy, w * scale, h * scale, aspect)) {
      CvViewDestroy(copy);
      return sized;
    }
    win[0] *= scale, win[1] = (win[1] + 1) * scale - 1;
    win[2] *= scale, win[3] = (win[3] + 1) * scale - 1;
  }
  CvViewSetSubImage(copy, win);
  vc_view_set(copy);
  *view = VcFrameView{caller, copy};
  return 0;
}

void vc_frame_view_end(VcFrameView *view) {
  if (!view->made) return;
  vc_view_set(view->caller);
  CvViewDestroy(view->made);
  *view = VcFrameView{nullptr, nullptr};
}
