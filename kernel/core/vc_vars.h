/* vc_vars.h - the view record and the view module's state.
 *
 * A view handle owns a full record, but while the view is current its
 * values live in the module's working record instead: the handle's data
 * pointer then names the working record, and every setter writes through
 * that pointer. Making another view current copies the working record
 * back into the old view's own record first. Renderers hold pointers into
 * the working record (CvViewParamGet) for the module's lifetime. */
#ifndef VC_VARS_H
#define VC_VARS_H

#include "cv.h"
#include "cv_view.h"

/* A clip-plane function: strictly positive inside. */
typedef CtFloat (*VcPlane)(const CtHPoint *h);

enum { VC_PLANE_XMAX, VC_PLANE_XMIN, VC_PLANE_YMIN, VC_PLANE_YMAX, VC_PLANE_NEAR, VC_PLANE_FAR };

typedef struct VcPinhole {
  CtProj projection;
  CtFloat from[3], to[3], up[3];
  CtFloat angle;   /* as passed: degrees, or the width of an orthographic view */
  CtFloat radians; /* angle x pi / 180 */
} VcPinhole;

typedef struct VcMatrixCamera {
  CtDouble world_to_screen[16];
  CtDouble screen_to_world[16];
} VcMatrixCamera;

struct VcView {
  CtInt32 camera_type; /* CV_CAMERA_* */
  CtNat32 serial;
  CtInt32 current;
  CtInt32 dirty;
  /* Holder rule: the kernel's own. */
  struct VcView *data; /* where the values live: itself, or the working record */
  CtInt32 subimage;
  CtNat32 xres, yres;
  CtNat32 sub[4]; /* x0, x1, y0, y1 as set */
  CtDouble pixel_ar;
  /* derived */
  CtFloat frame_ar, inv_frame_ar;
  CtDouble origin_d[3], unit_axes_d[6], axes_d[6]; /* unit x, unit y; x, y */
  CtFloat origin[3], unit_axes[6], axes[6];
  CtFloat from[3], to[3], up[3];
  CtFloat direction[3], direction_copy[3];
  CtDouble matrices[32]; /* world-to-screen, then screen-to-world */
  CtFloat view_angle;
  CtFloat pixel_angle, tan_pixel_angle;
  CtProj projection;
  CtFloat clip_box[6];
  CtFloat near_distance, far_distance;
  CtNat32 eff_res[2];
  CtNat32 window[4];
  CtDouble near_set, far_set;
  VcPlane planes[6];
  union {
    VcPinhole pinhole;
    VcMatrixCamera matrix;
  } camera;
  /* bookkeeping of the module, not part of a view's values: the list of
   * every view made, linked both ways so that a destroy takes its view
   * out at once */
  /* Holder rule: the kernel's own. */
  struct VcView *all_next, *all_previous;
  CtNat32 standings; /* how often it stands on the view stack */
};

typedef CtStatus (*VcStripEnd)(void);

typedef struct VcPath {
  CtHPoint previous;
  CtInt32 begin;
  CtInt32 end_clipped;
  CtHPoint buffer[2];
  const CtHPoint *points[2]; /* A and B of the segment handed to the driver */
} VcPath;

typedef struct VcState {
  /* Holder rule: the current view. */
  CtView current;
  /* The view stack, bottom first: what a pop makes current. A view may
   * stand on it more than once (made current again and pushed again), the
   * template too; a destroyed view leaves it wherever it stands. */
  /* Holder rule: the kernel's own (a destroyed view leaves the stack). */
  CtView *stack;
  CtNat32 stack_count, stack_room;
  /* Holder rule: the kernel's own. */
  CtView initial;
  struct VcView working;
  struct VcView templ;
  CtNat32 counter;
  VcPath path;
  VcStripEnd strip_end;
  CtNat32 manip_flags; /* camera manipulation: VC_MANIP_* */
  /* Holder rule: the kernel's own. */
  CtView all;          /* every view handle made, for the stop */
} VcState;

/* Camera manipulation flags: clip automatically when the projection
 * changes (no control sets it), orbit and pan stop short of the poles. */
#define VC_MANIP_AUTO_CLIP 0x1u
#define VC_MANIP_FIXED_ORBIT 0x2u

extern VcState *vc_state;

/* The record a handle's values live in; null names the working record. */
struct VcView *vc_data(CtView view);
/* CV_STATUS_OK for null (the current view), the kernel's own template and
 * working records and a live view; else posts 484 for who and answers
 * CV_STATUS_WARNING_ARGUMENT. */
CtStatus vc_check(CtView view, CtString who);
/* vc_check for a call that changes the view: the view a frame draws
 * (the current one) is not changed while the frame is drawn (485). */
CtStatus vc_check_change(CtView view, CtString who);
/* CvViewSet without the frame's refusal: the kernel's own switch of the
 * current view within its work (the view a frame renders, a push, a pop). */
CtStatus vc_view_set(CtView view);
void vc_mark_dirty(CtView view);
/* Whole-record copy: clears the current flag, points data at dst. */
void vc_record_copy(struct VcView *dst, const struct VcView *src);
void vc_record_defaults(struct VcView *r);
/* Writes the working record back into the current view's own record. */
void vc_write_back(void);
/* Empties the view stack: for a caller that puts the kernel back as it
 * found it (the views standing on it stay alive). */
void vc_stack_clear(void);

/* Evaluation steps. */
CtStatus vc_camera_evaluate(struct VcView *r);
void vc_planes_choose(struct VcView *r);
void vc_planes_default(struct VcView *r);

/* Matrix kit (row-major doubles, row vectors). */
void vc_mx_zero(CtDouble m[16]);
void vc_mx_identity(CtDouble m[16]);
void vc_mx_translation(CtDouble m[16], CtDouble tx, CtDouble ty, CtDouble tz);
void vc_mx_axis_rotation(CtDouble m[16], int axis, CtDouble angle);
void vc_mx_axis_angle(CtDouble m[16], const CtDouble axis[3], CtDouble angle);
void vc_mx_scale(CtDouble m[16], CtDouble sx, CtDouble sy, CtDouble sz);
void vc_mx_copy(CtDouble out[16], const CtDouble m[16]);
void vc_mx_multiply(CtDouble out[16], const CtDouble a[16], const CtDouble b[16]);
void vc_mx_point(CtDouble out[3], const CtDouble p[3], const CtDouble m[16]);
void vc_mx_point_float(CtFloat out[3], const CtFloat p[3], const CtDouble m[16]);
void vc_mx_hpoint(CtDouble out[4], const CtDouble h[4], const CtDouble m[16]);
void vc_mx_hpoint_float(CtHPoint *out, const CtHPoint *h, const CtDouble m[16]);
void vc_mx_vector(CtDouble out[3], const CtDouble v[3], const CtDouble m[16]);
void vc_mx_transpose_hpoint(CtDouble out[4], const CtDouble h[4], const CtDouble m[16]);
void vc_mx_transpose_hpoint_float(CtHPoint *out, const CtHPoint *h, const CtDouble m[16]);
void vc_mx_perspective(CtDouble p[16], CtDouble pinv[16], CtDouble angle, CtDouble inv_ar,
                       CtDouble near_d, CtDouble far_d);
void vc_mx_orthographic(CtDouble p[16], CtDouble pinv[16], CtDouble width, CtDouble inv_ar,
                        CtDouble near_d, CtDouble far_d);
void vc_mx_view(CtDouble e[16], CtDouble einv[16], const CtDouble from[3], const CtDouble to[3],
                const CtDouble up[3], CtDouble near_d);

/* World to screen with the working record's matrix, no evaluation. */
void vc_world_to_screen(const CtFloat p[3], CtHPoint *out);

#endif
