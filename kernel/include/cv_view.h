/* cv_view.h - views, cameras, projection and clipping ("cvview", module 9).
 *
 * A view bundles a camera, the output resolution and pixel aspect ratio,
 * an optional sub-image window and the near and far distances. Exactly
 * one view is current: its values live in the module's working record,
 * and projection, clipping and rendering read that record. Setters only
 * mark a view dirty; CvViewEvaluate derives the screen geometry once,
 * when a consumer asks. Screen space: after division by w, x and y run 0
 * to 1 across the image (y downwards) and z from 0 at the near distance
 * to 1 at the far distance. A null CtView names the current view. */
#ifndef CV_VIEW_H
#define CV_VIEW_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

typedef struct VcView *CtView;

typedef CtEnum CtProj;
#define CV_PROJ_ORTHOGRAPHIC 1u
#define CV_PROJ_PERSPECTIVE 2u

typedef CtEnum CtClip;
#define CV_CLIP_OUTSIDE 0u
#define CV_CLIP_PARTIAL 1u
#define CV_CLIP_INSIDE 2u

/* Camera types of a view record. */
#define CV_CAMERA_PHIGS 1
#define CV_CAMERA_PINHOLE 2
#define CV_CAMERA_MATRIX 3

/* Selectors of CvViewParamGet: each answers a pointer into the working
 * record, valid for the module's lifetime and not evaluated first. */
typedef CtEnum CtViewParam;
#define CV_VIEW_PARAM_CLIP_SCREEN 1u       /* float[6] screen clip box */
#define CV_VIEW_PARAM_FRAME_AR 3u          /* float */
#define CV_VIEW_PARAM_FROM 4u              /* float[3] */
#define CV_VIEW_PARAM_INV_FRAME_AR 5u      /* not answered */
#define CV_VIEW_PARAM_MATRICES 6u          /* double[32]: world-to-screen, screen-to-world */
#define CV_VIEW_PARAM_N_PLANES 7u          /* not answered */
#define CV_VIEW_PARAM_PIXEL_AR 8u          /* not answered */
#define CV_VIEW_PARAM_CLIP_IMAGE 9u        /* nat32[4] image window x0, x1, y0, y1 */
#define CV_VIEW_PARAM_PLANES 10u           /* not answered */
#define CV_VIEW_PARAM_PROJECTION 11u       /* CtProj */
#define CV_VIEW_PARAM_RESOLUTION 12u       /* nat32[2] effective resolution */
#define CV_VIEW_PARAM_SCREEN_AR 13u        /* not answered */
#define CV_VIEW_PARAM_SCREEN_AXES 14u      /* float[6] x axis, y axis */
#define CV_VIEW_PARAM_SCREEN_ORIGIN 15u    /* float[3] */
#define CV_VIEW_PARAM_SCREEN_UNIT_AXES 16u /* float[6] */
#define CV_VIEW_PARAM_TO 17u               /* float[3] */
#define CV_VIEW_PARAM_UP 18u               /* float[3] */
#define CV_VIEW_PARAM_VIEW_DIRECTION 19u   /* float[3] */
#define CV_VIEW_PARAM_NEAR 20u             /* float */
#define CV_VIEW_PARAM_FAR 21u              /* float */
#define CV_VIEW_PARAM_SERIAL 22u           /* nat32 */
#define CV_VIEW_PARAM_VIEW_DIRECTION_COPY 23u
#define CV_VIEW_PARAM_VIEW_ANGLE 24u       /* float */
#define CV_VIEW_PARAM_PIXEL_ANGLE 25u      /* float */
#define CV_VIEW_PARAM_TAN_PIXEL_ANGLE 26u  /* float */
#define CV_VIEW_PARAM_SCREEN_ORIGIN_D 27u  /* double[3] */
#define CV_VIEW_PARAM_SCREEN_AXES_D 28u    /* double[6] */
#define CV_VIEW_PARAM_SCREEN_UNIT_AXES_D 29u /* double[6] */

/* Control: fixed-orbit camera manipulation (CV_TYPE_BOOLEAN), default on. */
#define CV_CONTROL_VIEW_FIXED_ORBIT 0x90001u

CV_API CtStatus vc_module_query(CtNat32 code, CtData *answer);

/* Views. */
CV_API CtView CvViewCreate(void);
CV_API CtView CvViewCopy(CtView view);
/* Null or the template view: warning 209, CV_STATUS_WARNING_ARGUMENT. */
CV_API CtStatus CvViewDestroy(CtView view);
CV_API CtStatus CvViewSet(CtView view);
CV_API CtView CvViewGet(void);
CV_API CtView CvViewPush(void);
CV_API CtStatus CvViewPop(void);
CV_API CtStatus CvViewEvaluate(CtView view);
CV_API CtStatus CvViewParamGet(CtViewParam selector, CtData *out);

/* Older names of the same operations. */
CV_API CtView CvViewConfigCreate(void);
CV_API CtView CvViewConfigCopy(CtView view);
CV_API CtStatus CvViewConfigDestroy(CtView view);
CV_API CtStatus CvViewConfigSet(CtView view);
CV_API CtView CvViewConfigGet(void);

/* Image geometry and clipping distances. */
CV_API CtStatus CvViewSetResolution(CtView view, CtNat32 x, CtNat32 y, CtDouble pixel_aspect);
CV_API CtStatus CvViewGetResolution(CtView view, CtNat32 *x, CtNat32 *y, CtDouble *pixel_aspect);
/* The window x0, x1, y0, y1 (inclusive, either way round) is stored as
 * given; renderers draw its part inside the picture, and answer 0x20000012
 * for a window wholly past the last column or row (as a negative number
 * cast to an unsigned bound is). */
CV_API CtStatus CvViewSetSubImage(CtView view, CtNat32 window[4]);
CV_API CtStatus CvViewGetSubImage(CtView view, CtNat32 window[4]);
/* Equal distances are refused (0x12): they leave no depth range. */
CV_API CtStatus CvViewSetClipping(CtView view, CtDouble near_distance, CtDouble far_distance);
CV_API CtStatus CvViewGetClipping(CtView view, CtDouble *near_distance, CtDouble *far_distance);
CV_API CtStatus CvViewAutoClipping(CtView view);

/* Cameras. For CV_PROJ_ORTHOGRAPHIC the angle argument is the view width. */
CV_API CtStatus CvViewSetPinhole(CtView view, CtPoint *from, CtPoint *to, CtVector *up,
                                 CtProj projection, CtDouble angle);
CV_API CtStatus CvViewGetPinhole(CtView view, CtPoint *from, CtPoint *to, CtVector *up,
                                 CtProj *projection, CtDouble *angle);
/* Interactive moves of a pinhole camera, in degrees and world units; each
 * answers 0x20000012 and leaves the camera as it was for a view without a
 * pinhole camera, an eye on its look-at point, an up vector along the view
 * axis or a zero factor. Fit takes a CtBounds (six floats), null for the
 * scene's bounds. */
CV_API CtStatus CvViewOrbit(CtView view, CtDouble azimuth, CtDouble elevation);
CV_API CtStatus CvViewTrack(CtView view, CtDouble side, CtDouble up, CtDouble forward);
CV_API CtStatus CvViewPan(CtView view, CtDouble azimuth, CtDouble elevation);
CV_API CtStatus CvViewRoll(CtView view, CtDouble angle);
CV_API CtStatus CvViewZoom(CtView view, CtDouble factor);
CV_API CtStatus CvViewMove(CtView view, CtDouble factor);
CV_API CtStatus CvViewFit(CtView view, CtFloat *bounds);
CV_API CtStatus CvViewSetProjection(CtView view, CtProj projection);
/* Either matrix may be null: it is then the inverse of the other. */
CV_API CtStatus CvViewSetMatrices(CtView view, CtDouble *world_to_screen, CtDouble *screen_to_world);
CV_API CtStatus CvViewGetMatrices(CtView view, CtDouble *world_to_screen, CtDouble *screen_to_world);

/* Projection through the current view (each evaluates it first). */
CV_API CtStatus CvViewProjectWorldToScreen(CtPoint *point, CtHPoint *out);
CV_API CtStatus CvViewProjectScreenToWorld(CtHPoint *point, CtPoint *out);
CV_API CtStatus CvViewProjectScreenToImage(CtHPoint *point, CtInt32 *out);
CV_API CtStatus CvViewProjectWorldToImage(CtPoint *point, CtInt32 *out);
CV_API CtStatus CvViewProjectImageToWorld(CtInt32 *pixel, CtPoint *point, CtVector *direction);
CV_API CtClip CvViewProjectBoundsToImage(CtBounds *bounds, CtInt32 *out);

/* Clipping against the current view. */
CV_API CtClip CvViewClassifyScreenPoints(CtNat32 count, CtFloat *points);
CV_API CtStatus CvPathBegin(void);
CV_API CtStatus CvPathPoint4(CtHPoint *point);
CV_API CtStatus CvPathPoint3(CtPoint *point);
CV_API CtStatus CvPathEnd(void);

#endif
