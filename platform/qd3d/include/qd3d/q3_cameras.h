/* 3D platform stand-in: cameras and their matrices.
 *
 * The conventions below are exact; the filter's window-to-view arithmetic
 * and the kernel renderer's camera conversion both depend on them.
 *
 * View space: the eye at the origin, looking down -Z, up +Y. The camera's
 * up vector need not be perpendicular to the line of sight.
 *
 * Q3Camera_GetWorldToView: a rigid transform in row-vector form,
 *   with z = normalise(location - pointOfInterest), x = normalise(up x z),
 *   y = z x x, the rows are (x.x y.x z.x 0), (x.y y.y z.y 0),
 *   (x.z y.z z.z 0), (-L.x -L.y -L.z 1) where L.x = location . x etc.
 *
 * Q3Camera_GetViewToFrustum: view space to the frustum, where x and y run
 * -1..1 across the viewport (x right, y up) and z runs 0 at hither to 1 at
 * yon. With h = hither, f = yon:
 *   perspective cameras: [0][0] and [1][1] scale, [2][3] = -1 (w = -z),
 *     [2][2] = -f / (f - h), [3][2] = -h f / (f - h), [3][3] = 0;
 *     view-angle-aspect: the field of view spans the smaller dimension of
 *       the window (aspect = width / height), as the kernel renderer's
 *       pinhole angle does, so that both frame a scene alike: aspect >= 1
 *       gives [1][1] = 1 / tan(fov / 2), [0][0] = 1 / (aspect tan(fov / 2));
 *       aspect < 1 gives [0][0] = 1 / tan(fov / 2),
 *       [1][1] = aspect / tan(fov / 2);
 *     view-plane (distance d, half sizes sx, sy, centre cx, cy on the view
 *       plane): [0][0] = d / sx, [1][1] = d / sy, [2][0] = cx / sx,
 *       [2][1] = cy / sy.
 *   orthographic (left, top, right, bottom): [0][0] = 2 / (right - left),
 *     [1][1] = 2 / (top - bottom), [3][0] = -(right + left) / (right - left),
 *     [3][1] = -(top + bottom) / (top - bottom) (0 for a centred frame),
 *     [2][2] = -1 / (f - h), [3][2] = -h / (f - h), [3][3] = 1.
 *   A viewport other than the default (origin (-1, 1), width 2, height 2;
 *   origin = top-left corner in the [-1, 1] square) then maps that
 *   sub-rectangle onto -1..1 (the matrix above times a scale and offset).
 *
 * Frustum to window (a view's matrix, built by the views): x -1..1 to
 * 0..pane width, y 1..-1 to 0..pane height (y down), z passed through
 * ([2][2] = 1, no z offset).
 */
#ifndef QD3D_Q3_CAMERAS_H
#define QD3D_Q3_CAMERAS_H

#include "q3_types.h"

enum {
    kQ3CameraTypeOrthographic = Q3_FOUR_CHAR('o', 'r', 't', 'h'),
    kQ3CameraTypeViewPlane = Q3_FOUR_CHAR('v', 'w', 'p', 'l'),
    kQ3CameraTypeViewAngleAspect = Q3_FOUR_CHAR('v', 'a', 'n', 'a')
};

typedef struct TQ3CameraPlacement {
    TQ3Point3D cameraLocation;
    TQ3Point3D pointOfInterest;
    TQ3Vector3D upVector;
} TQ3CameraPlacement;

typedef struct TQ3CameraRange {
    float hither;
    float yon;
} TQ3CameraRange;

typedef struct TQ3CameraViewPort {
    TQ3Point2D origin;
    float width;
    float height;
} TQ3CameraViewPort;

typedef struct TQ3CameraData {
    TQ3CameraPlacement placement;
    TQ3CameraRange range;
    TQ3CameraViewPort viewPort;
} TQ3CameraData;

typedef struct TQ3OrthographicCameraData {
    TQ3CameraData cameraData;
    float left, top, right, bottom;
} TQ3OrthographicCameraData;

typedef struct TQ3ViewPlaneCameraData {
    TQ3CameraData cameraData;
    float viewPlane;
    float halfWidthAtViewPlane;
    float halfHeightAtViewPlane;
    float centerXOnViewPlane;
    float centerYOnViewPlane;
} TQ3ViewPlaneCameraData;

typedef struct TQ3ViewAngleAspectCameraData {
    TQ3CameraData cameraData;
    float fov;
    float aspectRatioXToY;
} TQ3ViewAngleAspectCameraData;

Q3_EXTERN_C_BEGIN

/* Refused camera data: location equal to the point of interest, an up
   vector parallel to the line of sight, hither <= 0 for perspective
   cameras, yon <= hither, an empty viewport, a degenerate frame, fov
   outside (0, pi), aspect <= 0. */
TQ3ObjectType Q3Camera_GetType(TQ3CameraObject camera);
TQ3Status Q3Camera_GetData(TQ3CameraObject camera, TQ3CameraData *cameraData);
TQ3Status Q3Camera_SetData(TQ3CameraObject camera, const TQ3CameraData *cameraData);
TQ3Status Q3Camera_GetPlacement(TQ3CameraObject camera, TQ3CameraPlacement *placement);
TQ3Status Q3Camera_SetPlacement(TQ3CameraObject camera, const TQ3CameraPlacement *placement);
TQ3Status Q3Camera_GetRange(TQ3CameraObject camera, TQ3CameraRange *range);
TQ3Status Q3Camera_SetRange(TQ3CameraObject camera, const TQ3CameraRange *range);
TQ3Status Q3Camera_GetViewPort(TQ3CameraObject camera, TQ3CameraViewPort *viewPort);
TQ3Status Q3Camera_SetViewPort(TQ3CameraObject camera, const TQ3CameraViewPort *viewPort);
TQ3Status Q3Camera_GetWorldToView(TQ3CameraObject camera, TQ3Matrix4x4 *worldToView);
TQ3Status Q3Camera_GetViewToFrustum(TQ3CameraObject camera, TQ3Matrix4x4 *viewToFrustum);
TQ3Status Q3Camera_GetWorldToFrustum(TQ3CameraObject camera, TQ3Matrix4x4 *worldToFrustum);

TQ3CameraObject Q3OrthographicCamera_New(const TQ3OrthographicCameraData *orthographicData);
TQ3Status Q3OrthographicCamera_GetData(TQ3CameraObject camera, TQ3OrthographicCameraData *cameraData);
TQ3Status Q3OrthographicCamera_SetData(TQ3CameraObject camera, const TQ3OrthographicCameraData *cameraData);

TQ3CameraObject Q3ViewPlaneCamera_New(const TQ3ViewPlaneCameraData *cameraData);
TQ3Status Q3ViewPlaneCamera_GetData(TQ3CameraObject camera, TQ3ViewPlaneCameraData *cameraData);
TQ3Status Q3ViewPlaneCamera_SetData(TQ3CameraObject camera, const TQ3ViewPlaneCameraData *cameraData);

TQ3CameraObject Q3ViewAngleAspectCamera_New(const TQ3ViewAngleAspectCameraData *cameraData);
TQ3Status Q3ViewAngleAspectCamera_GetData(TQ3CameraObject camera, TQ3ViewAngleAspectCameraData *cameraData);
TQ3Status Q3ViewAngleAspectCamera_SetData(TQ3CameraObject camera, const TQ3ViewAngleAspectCameraData *cameraData);
TQ3Status Q3ViewAngleAspectCamera_GetFOV(TQ3CameraObject camera, float *fov);
TQ3Status Q3ViewAngleAspectCamera_SetFOV(TQ3CameraObject camera, float fov);
TQ3Status Q3ViewAngleAspectCamera_GetAspectRatio(TQ3CameraObject camera, float *aspectRatioXToY);
TQ3Status Q3ViewAngleAspectCamera_SetAspectRatio(TQ3CameraObject camera, float aspectRatioXToY);

Q3_EXTERN_C_END

#endif
