/* vc_clip.cpp - the six clip planes of the current view and the
 * classification of homogeneous screen points against them.
 *
 * Each plane is a function of a homogeneous point that is strictly
 * positive inside; the planes are chosen once per evaluation, so the
 * common whole-screen case uses the cheap forms x, y, w - x, w - y and a
 * sub-image edge within 0.001 of the screen's edge snaps to it. */
#include "vc_vars.h"

static CtFloat vc_plane_xmax(const CtHPoint *h) { return h->w - h->x; }
static CtFloat vc_plane_xmin(const CtHPoint *h) { return h->x; }
static CtFloat vc_plane_ymin(const CtHPoint *h) { return h->y; }
static CtFloat vc_plane_ymax(const CtHPoint *h) { return h->w - h->y; }
static CtFloat vc_plane_near(const CtHPoint *h) { return h->z; }
static CtFloat vc_plane_far(const CtHPoint *h) { return h->w - h->z; }

static CtFloat vc_plane_sub_xmax(const CtHPoint *h) {
  return h->w * vc_state->working.clip_box[1] - h->x;
}
static CtFloat vc_plane_sub_xmin(const CtHPoint *h) {
  return h->x - h->w * vc_state->working.clip_box[0];
}
static CtFloat vc_plane_sub_ymin(const CtHPoint *h) {
  return h->y - h->w * vc_state->working.clip_box[2];
}
static CtFloat vc_plane_sub_ymax(const CtHPoint *h) {
  return h->w * vc_state->working.clip_box[3] - h->y;
}

void vc_planes_default(struct VcView *r) {
  r->planes[VC_PLANE_XMAX] = vc_plane_xmax;
  r->planes[VC_PLANE_XMIN] = vc_plane_xmin;
  r->planes[VC_PLANE_YMIN] = vc_plane_ymin;
  r->planes[VC_PLANE_YMAX] = vc_plane_ymax;
  r->planes[VC_PLANE_NEAR] = vc_plane_near;
  r->planes[VC_PLANE_FAR] = vc_plane_far;
}

void vc_planes_choose(struct VcView *r) {
  vc_planes_default(r);
  if (!r->subimage) return;
  CtFloat *box = r->clip_box;
  if (box[1] > 0.999f)
    box[1] = 1.0f;
  else
    r->planes[VC_PLANE_XMAX] = vc_plane_sub_xmax;
  if (box[0] < 0.001f)
    box[0] = 0.0f;
  else
    r->planes[VC_PLANE_XMIN] = vc_plane_sub_xmin;
  if (box[2] < 0.001f)
    box[2] = 0.0f;
  else
    r->planes[VC_PLANE_YMIN] = vc_plane_sub_ymin;
  if (box[3] > 0.999f)
    box[3] = 1.0f;
  else
    r->planes[VC_PLANE_YMAX] = vc_plane_sub_ymax;
}

CtClip CvViewClassifyScreenPoints(CtNat32 count, CtFloat *points) {
  if (count == 0) return CV_CLIP_INSIDE;
  if (!vc_state || !points) return CV_CLIP_OUTSIDE;
  CvViewEvaluate(nullptr);
  const struct VcView *w = &vc_state->working;
  int inside_planes = 0;
  for (int p = 0; p < 6; p++) {
    CtNat32 outside = 0;
    for (CtNat32 k = 0; k < count; k++) {
      const CtHPoint *h = (const CtHPoint *)(points + 4 * k);
      if (w->planes[p](h) <= 0.0f) outside++;
    }
    if (outside == count) return CV_CLIP_OUTSIDE;
    if (outside == 0) inside_planes++;
  }
  return inside_planes == 6 ? CV_CLIP_INSIDE : CV_CLIP_PARTIAL;
}
