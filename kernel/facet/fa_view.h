/* fa_view.h - the faceting view state, read from the current view at the
 * start of every run, and the measures built on it: projection, view
 * classes of point sets and boxes, the pixel-error metric, the depth scale
 * of a bound and the silhouette test. */
#ifndef FA_VIEW_H
#define FA_VIEW_H

#include "cv.h"

typedef struct FaView {
  CtDouble eye[3];
  CtDouble direction[3]; /* scratch of the silhouette test in perspective */
  CtBoolean perspective;
  CtDouble angle; /* radians, clamped */
  CtDouble near_distance, far_distance;
  CtDouble x_resolution, y_resolution;
  CtDouble front_limit;
  CtDouble depth_scale; /* -1.0 until a bound's depth-scale set-up */
} FaView;

/* View classes of a point set or box. */
enum {
  FA_VIEW_PARTLY_BEHIND = 0, /* partly inside, some point not in front */
  FA_VIEW_INSIDE = 1,
  FA_VIEW_OFF_SCREEN = 2,
  FA_VIEW_PARTLY_INSIDE = 3
};

/* Silhouette answers. */
enum { FA_FACING_AWAY = 1, FA_FACING_VIEWER = 2, FA_EDGE_ON = 3 };

extern FaView fa_view;

CtStatus fa_view_setup(void);
/* The view angle a run uses: at least 1.7453e-05 rad, in perspective at
 * most 3.124139361 rad. */
CtDouble fa_view_clamp_angle(CtDouble angle, CtBoolean perspective);
CtBoolean fa_project_point(const CtDouble point[3], CtHPoint *out);
CtBoolean fa_in_front(const CtHPoint *h);
CtNat8 fa_classify_points(CtNat32 count, CtHPoint *points);
CtNat8 fa_classify_on_screen(const CtBounds *box);
/* Integer pixel box x0, x1, y0, y1 of the box's corners when the class is
 * 1 or 3. */
CtNat8 fa_pixel_box(const CtBounds *box, CtInt32 pixels[4]);
void fa_depth_scale_setup(const CtBounds *box);
CtNat8 fa_silhouette_test(const CtDouble point[3], const CtDouble normal[3]);
/* Squared pixel distance of two projected points. */
CtDouble fa_pixel_error(const CtHPoint *a, const CtHPoint *b);

#endif
