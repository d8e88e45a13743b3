/* vc_autoclip.cpp - near and far distances chosen from the scene bounds:
 * the depths of the box's corners along the view direction, widened by a
 * thousandth of their spread (at least 0.001) so that the scene never
 * touches either plane, even when it has no depth at all. */
#include "vc_vars.h"

CtStatus CvViewAutoClipping(CtView view) {
  if (CtStatus s = vc_check_change(view, "CvViewAutoClipping")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus status = CvViewEvaluate(view);
  CtBounds b;
  status |= CvBoundsGet(&b);
  const CtFloat xs[2] = {b.xmin, b.xmax}, ys[2] = {b.ymin, b.ymax}, zs[2] = {b.zmin, b.zmax};
  CtFloat lo = 1e20f, hi = -1e20f;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++) {
        CtFloat depth = (xs[i] - r->from[0]) * r->direction[0] + (ys[j] - r->from[1]) * r->direction[1] +
                        (zs[k] - r->from[2]) * r->direction[2];
        if (depth < lo) lo = depth;
        if (depth > hi) hi = depth;
      }
  CtFloat margin = (hi - lo) * 0.001f;
  if (margin < 0.001f) margin = 0.001f;
  r->near_set = (CtDouble)(lo - margin);
  r->far_set = (CtDouble)(hi + margin);
  r->dirty = 1;
  return status;
}
