/* q3_camera.cpp - the 3D system's camera becomes the kernel's current view
 * at the start of every pass.
 *
 * The camera's viewport is a rectangle inside its normalised square -1..1;
 * the kernel has no viewport, so the kernel image is enlarged until the
 * viewport is a sub-image of it, rendered at the draw context's pixel size,
 * and only that sub-image is rendered. Intermediate values are single
 * precision, as the resolutions and offsets are truncated from them. */
#include <cmath>

#include "q3_front.h"

static const float q3_pi = 3.1415927410125732f;

/* The kernel image and the part of it to render. */
typedef struct Q3ViewFit {
  CtNat32 width, height; /* the enlarged image */
  CtNat32 x0, y0;        /* the viewport's first pixel in it */
} Q3ViewFit;

/* The rectangle around the square of the viewport's centre that holds the
 * viewport symmetrically, optionally widened to hold the whole square. */
static void q3_extend(const TQ3CameraViewPort &vp, bool whole_square, float *left, float *right,
                      float *bottom, float *top) {
  float cx = std::fabs(vp.origin.x + vp.width / 2), cy = std::fabs(vp.origin.y - vp.height / 2);
  *left = -vp.width / 2 - cx;
  *right = vp.width / 2 + cx;
  *bottom = -vp.height / 2 - cy;
  *top = vp.height / 2 + cy;
  if (whole_square) {
    *left = std::fmin(*left, -1.0f);
    *right = std::fmax(*right, 1.0f);
    *bottom = std::fmin(*bottom, -1.0f);
    *top = std::fmax(*top, 1.0f);
  }
}

/* A pixel count or offset, false when it does not fit in 32 bits (an
 * empty or vanishingly small viewport). */
static bool q3_pixels(float value, CtNat32 *out) {
  if (!(value >= 0.0f && value < 4294967296.0f)) return false;
  *out = (CtNat32)value;
  return true;
}

/* The enlarged image for a window of width ww and height wh (with left
 * edge wl and top edge wt) inside the rectangle left..right, bottom..top;
 * false when it would not fit in 32-bit pixel counts. */
static bool q3_fit(const Q3CameraState *camera, float ww, float wh, float wl, float wt, float left,
                   float right, float bottom, float top, Q3ViewFit *fit) {
  float w = (float)camera->image_width, h = (float)camera->image_height;
  return q3_pixels(w / ww * (right - left), &fit->width) &&
         q3_pixels(h / wh * (top - bottom), &fit->height) &&
         q3_pixels(std::fabs(wl - left) / ww * w, &fit->x0) &&
         q3_pixels(std::fabs(wt - top) / wh * h, &fit->y0) &&
         (uint64_t)fit->x0 + camera->image_width <= 0xFFFFFFFFu &&
         (uint64_t)fit->y0 + camera->image_height <= 0xFFFFFFFFu;
}

static TQ3Status q3_camera_fail(void) {
  Q3XError_Post(Q3_ERROR_CAMERA);
  return kQ3Failure;
}

/* Hands the fit, the projection and the angle to the kernel view. */
static TQ3Status q3_apply(Q3CameraState *camera, bool fits, const Q3ViewFit &fit) {
  if (!fits) return q3_camera_fail();
  camera->resolution[0] = fit.width;
  camera->resolution[1] = fit.height;
  camera->sub_image[0] = fit.x0;
  camera->sub_image[1] = fit.x0 + camera->image_width - 1;
  camera->sub_image[2] = fit.y0;
  camera->sub_image[3] = fit.y0 + camera->image_height - 1;
  CtStatus status = CvViewSetResolution(camera->view, fit.width, fit.height, camera->pixel_aspect);
  status |= CvViewSetSubImage(camera->view, camera->sub_image);
  status |= CvViewSetPinhole(camera->view, &camera->from, &camera->to, &camera->up,
                             camera->projection, camera->angle);
  return status ? q3_camera_fail() : kQ3Success;
}

static TQ3Status q3_orthographic(Q3CameraState *camera, TQ3CameraObject object,
                                 const TQ3CameraViewPort &vp) {
  TQ3OrthographicCameraData data;
  if (Q3OrthographicCamera_GetData(object, &data) != kQ3Success) return q3_camera_fail();
  camera->projection = CV_PROJ_ORTHOGRAPHIC;
  float left, right, bottom, top;
  q3_extend(vp, false, &left, &right, &bottom, &top);
  float ew = right - left, eh = top - bottom;
  camera->angle = std::fmin(data.right - data.left, data.top - data.bottom) * std::fmin(ew, eh) / 2;
  Q3ViewFit fit;
  bool fits =
      q3_fit(camera, vp.width, vp.height, vp.origin.x, vp.origin.y, left, right, bottom, top, &fit);
  return q3_apply(camera, fits, fit);
}

static TQ3Status q3_view_angle_aspect(Q3CameraState *camera, TQ3CameraObject object,
                                      const TQ3CameraViewPort &vp) {
  TQ3ViewAngleAspectCameraData data;
  if (Q3ViewAngleAspectCamera_GetData(object, &data) != kQ3Success) return q3_camera_fail();
  camera->projection = CV_PROJ_PERSPECTIVE;
  float left, right, bottom, top;
  q3_extend(vp, true, &left, &right, &bottom, &top);
  float ew = right - left, eh = top - bottom;
  camera->angle = 2 * std::atan(std::fmin(ew, eh) / 2 * std::tan(data.fov / 2)) * 180 / q3_pi;
  Q3ViewFit fit;
  bool fits =
      q3_fit(camera, vp.width, vp.height, vp.origin.x, vp.origin.y, left, right, bottom, top, &fit);
  return q3_apply(camera, fits, fit);
}

static TQ3Status q3_view_plane(Q3CameraState *camera, TQ3CameraObject object,
                               const TQ3CameraViewPort &vp) {
  TQ3ViewPlaneCameraData data;
  if (Q3ViewPlaneCamera_GetData(object, &data) != kQ3Success) return q3_camera_fail();
  camera->projection = CV_PROJ_PERSPECTIVE;
  /* The viewport's window on the view plane. */
  float ww = 2 * data.halfWidthAtViewPlane * vp.width / 2;
  float wh = 2 * data.halfHeightAtViewPlane * vp.height / 2;
  if (ww == 0 || wh == 0) return q3_camera_fail();
  float centre_x =
      data.centerXOnViewPlane + (vp.width / 2 + vp.origin.x) * data.halfWidthAtViewPlane;
  float centre_y =
      data.centerYOnViewPlane + (vp.origin.y - vp.height / 2) * data.halfHeightAtViewPlane;
  float wl = centre_x - ww / 2, wr = wl + ww, wt = centre_y + wh / 2, wb = wt - wh;
  camera->pixel_aspect = (ww / wh) / ((float)camera->image_width / (float)camera->image_height);
  float q = std::fmax(std::fabs(wr - 1), std::fabs(wl + 1));
  float s = std::fmax(std::fabs(wt - 1), std::fabs(wb + 1));
  float ew = 2 + 2 * q, eh = 2 + 2 * s;
  camera->angle = 2 * std::atan(std::fmin(ew, eh) / 2 / data.viewPlane) * 180 / q3_pi;
  Q3ViewFit fit;
  bool fits = q3_fit(camera, ww, wh, wl, wt, -1 - q, 1 + q, -1 - s, 1 + s, &fit);
  return q3_apply(camera, fits, fit);
}

TQ3Status q3_convert_camera(Q3RendererPrivate *record, TQ3CameraObject object) {
  Q3CameraState *camera = record->camera_state;
  TQ3ObjectType type = Q3Camera_GetType(object);
  TQ3CameraData data;
  TQ3CameraRange range;
  if (Q3Camera_GetData(object, &data) != kQ3Success ||
      Q3Camera_GetRange(object, &range) != kQ3Success)
    return q3_camera_fail();
  const TQ3CameraPlacement &p = data.placement;
  camera->from = {p.cameraLocation.x, p.cameraLocation.y, p.cameraLocation.z};
  camera->to = {p.pointOfInterest.x, p.pointOfInterest.y, p.pointOfInterest.z};
  camera->up = {p.upVector.x, p.upVector.y, p.upVector.z};
  camera->hither = range.hither;
  camera->yon = range.yon;
  camera->pixel_aspect = 1.0f;
  CvViewSetClipping(camera->view, camera->hither, camera->yon);
  const TQ3CameraViewPort &vp = data.viewPort;
  if (type != kQ3CameraTypeOrthographic && type != kQ3CameraTypeViewPlane &&
      type != kQ3CameraTypeViewAngleAspect)
    return q3_camera_fail();
  /* An empty viewport has no pixels to fit. */
  if (type != kQ3CameraTypeViewPlane && (vp.width == 0 || vp.height == 0)) return q3_camera_fail();
  /* An empty draw context renders nothing; the view keeps its clipping. */
  if (camera->image_width == 0 || camera->image_height == 0) return kQ3Success;
  TQ3Status status = type == kQ3CameraTypeOrthographic ? q3_orthographic(camera, object, vp)
                     : type == kQ3CameraTypeViewPlane  ? q3_view_plane(camera, object, vp)
                                                       : q3_view_angle_aspect(camera, object, vp);
  if (status != kQ3Success) return status;
  CvViewSet(camera->view);
  return kQ3Success;
}
