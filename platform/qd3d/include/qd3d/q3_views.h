/* 3D platform stand-in: views, passes and submitting.
 *
 * A view joins a renderer, a camera, a light group and a draw context. All
 * drawing, picking and bounding happens in passes:
 *
 *   Q3View_StartRendering(view);           Q3View_StartPicking(view, pick);
 *   do { submit the scene }                 ... likewise, ending with
 *   while (Q3View_EndRendering(view)        Q3View_EndPicking, _EndBoundingBox
 *          == kQ3ViewStatusRetraverse);     or _EndBoundingSphere.
 *
 * End* answers kQ3ViewStatusRetraverse when the pass must be submitted
 * again (the renderer asked for another pass); the results of a picking or
 * bounding pass are complete once it answers anything else. After a
 * Retraverse the next pass is already running; a loop that calls
 * Q3View_StartRendering before every pass may do so, and that call is
 * taken as the start of that pass. Submitting outside a pass, or starting
 * a pass while one runs, fails.
 *
 * View state during a pass is a stack: the current local-to-world matrix,
 * styles, attribute set, pick id and shaders. A display group pushes the
 * state before its members and pops it after them, so nothing a group
 * submits leaks to its siblings; when the state is popped the renderer is
 * told again of every value that changes back. Transforms compose so that
 * the transform submitted last acts on points first.
 *
 * The attribute-set state of a pass starts as the view's default attribute
 * set; each submitted attribute set is inherited into it (its values win).
 *
 * Idle progress: a renderer reports progress with Q3XView_IdleProgress,
 * which calls the application's idle-progress method; a failure answer
 * cancels the pass (End* then answers kQ3ViewStatusCancelled). With
 * Q3XView_IdleStatus it hands the application's idle-status method a line
 * of text about the work under way (a routine note: shadow maps being
 * made, a texture read), for the application to show with the progress.
 */
#ifndef QD3D_Q3_VIEWS_H
#define QD3D_Q3_VIEWS_H

#include "q3_types.h"
#include "q3_styles.h"

typedef enum TQ3ViewStatus {
    kQ3ViewStatusDone = 0,
    kQ3ViewStatusRetraverse = 1,
    kQ3ViewStatusError = 2,
    kQ3ViewStatusCancelled = 3
} TQ3ViewStatus;

/* Both modes compute exact bounds. */
typedef enum TQ3ComputeBounds {
    kQ3ComputeBoundsExact = 0,
    kQ3ComputeBoundsApproximate = 1
} TQ3ComputeBounds;

typedef TQ3Status (*TQ3ViewIdleProgressMethod)(TQ3ViewObject view, const void *idlerData, TQ3Uns32 current,
                                               TQ3Uns32 completed);
/* `status` is the method's to read during the call only. */
typedef TQ3Status (*TQ3ViewIdleStatusMethod)(TQ3ViewObject view, const void *idlerData, const char *status);

Q3_EXTERN_C_BEGIN

/* A view with no renderer, camera, light group or draw context. */
TQ3ViewObject Q3View_New(void);

/* The view holds its own references. Changing them during a pass fails. */
TQ3Status Q3View_SetRenderer(TQ3ViewObject view, TQ3RendererObject renderer);
TQ3Status Q3View_SetRendererByType(TQ3ViewObject view, TQ3ObjectType rendererType);
TQ3Status Q3View_GetRenderer(TQ3ViewObject view, TQ3RendererObject *renderer);
TQ3Status Q3View_SetCamera(TQ3ViewObject view, TQ3CameraObject camera);
TQ3Status Q3View_GetCamera(TQ3ViewObject view, TQ3CameraObject *camera);
TQ3Status Q3View_SetLightGroup(TQ3ViewObject view, TQ3GroupObject lightGroup);
TQ3Status Q3View_GetLightGroup(TQ3ViewObject view, TQ3GroupObject *lightGroup);
TQ3Status Q3View_SetDrawContext(TQ3ViewObject view, TQ3DrawContextObject drawContext);
TQ3Status Q3View_GetDrawContext(TQ3ViewObject view, TQ3DrawContextObject *drawContext);
/* Null clears it. Get answers a new reference or null. */
TQ3Status Q3View_SetDefaultAttributeSet(TQ3ViewObject view, TQ3AttributeSet attributeSet);
TQ3Status Q3View_GetDefaultAttributeSet(TQ3ViewObject view, TQ3AttributeSet *attributeSet);
TQ3Status Q3View_SetIdleProgressMethod(TQ3ViewObject view, TQ3ViewIdleProgressMethod idleMethod, const void *idleData);
TQ3Status Q3View_SetIdleStatusMethod(TQ3ViewObject view, TQ3ViewIdleStatusMethod idleMethod, const void *idleData);

/* Drawing passes: need a renderer, a camera and a draw context. */
TQ3Status Q3View_StartRendering(TQ3ViewObject view);
TQ3ViewStatus Q3View_EndRendering(TQ3ViewObject view);
/* Asks the running pass to stop: the renderer's cancel method is called
   and End* answers kQ3ViewStatusCancelled. */
TQ3Status Q3View_Cancel(TQ3ViewObject view);

/* Picking passes: need a camera and a draw context (for the window);
   the view holds a reference of the pick until the pass ends. */
TQ3Status Q3View_StartPicking(TQ3ViewObject view, TQ3PickObject pick);
TQ3ViewStatus Q3View_EndPicking(TQ3ViewObject view);

/* Bounding passes: world coordinates; isEmpty when nothing was submitted. */
TQ3Status Q3View_StartBoundingBox(TQ3ViewObject view, TQ3ComputeBounds computeBounds);
TQ3ViewStatus Q3View_EndBoundingBox(TQ3ViewObject view, TQ3BoundingBox *result);
TQ3Status Q3View_StartBoundingSphere(TQ3ViewObject view, TQ3ComputeBounds computeBounds);
TQ3ViewStatus Q3View_EndBoundingSphere(TQ3ViewObject view, TQ3BoundingSphere *result);

/* State queries (only during a pass). */
TQ3Status Q3View_GetLocalToWorldMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix);
TQ3Status Q3View_GetWorldToFrustumMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix);
/* Frustum x -1..1 to 0..pane width, y 1..-1 to 0..pane height, z passed
   through ([2][2] = 1, no offset). */
TQ3Status Q3View_GetFrustumToWindowMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix);
TQ3Status Q3View_GetBackfacingStyleState(TQ3ViewObject view, TQ3BackfacingStyle *backfacingStyle);
TQ3Status Q3View_GetOrientationStyleState(TQ3ViewObject view, TQ3OrientationStyle *orientationStyle);
TQ3Status Q3View_GetInterpolationStyleState(TQ3ViewObject view, TQ3InterpolationStyle *interpolationType);
TQ3Status Q3View_GetFillStyleState(TQ3ViewObject view, TQ3FillStyle *fillStyle);
TQ3Status Q3View_GetPickIDStyleState(TQ3ViewObject view, TQ3Uns32 *pickIDStyle);
TQ3Status Q3View_GetReceiveShadowsStyleState(TQ3ViewObject view, TQ3Boolean *receives);
TQ3Status Q3View_GetSubdivisionStyleState(TQ3ViewObject view, TQ3SubdivisionStyleData *subdivisionStyle);
/* A new reference (or null) of the highlight style's attribute set. */
TQ3Status Q3View_GetHighlightStyleState(TQ3ViewObject view, TQ3AttributeSet *highlightStyle);
/* A new reference of the attribute set in force (never null in a pass). */
TQ3Status Q3View_GetAttributeSetState(TQ3ViewObject view, TQ3AttributeSet *attributeSet);
/* Copies one attribute's current value; failure when it is not set. */
TQ3Status Q3View_GetAttributeState(TQ3ViewObject view, TQ3AttributeType attributeType, void *data);

/* Calls the view's idle-progress method (success without one); a failure
   answer cancels the pass and is passed back. */
TQ3Status Q3XView_IdleProgress(TQ3ViewObject view, TQ3Uns32 current, TQ3Uns32 completed);
/* Calls the view's idle-status method with `status` (success without one,
   a failure for no view or no text) and passes its answer back; in a pass
   or out of one, and it cancels nothing. */
TQ3Status Q3XView_IdleStatus(TQ3ViewObject view, const char *status);

/* A number that changes whenever the view hands its renderer another
   submitted geometry in a drawing pass. Every piece of one decomposed
   geometry sees the same number, so a renderer can share what it makes
   for the pieces of one geometry, knowing that nothing else ran between
   them. Failure outside a pass. */
TQ3Status Q3XView_GetGeometrySerial(TQ3ViewObject view, TQ3Uns32 *serial);

/* Element and attribute traverse methods hand their data to a writing
   traversal with this call. The views have no writing traversal (files
   are not written by traversing a view), so it always fails with
   kQ3ErrorAccessRestricted; deleteData, when given, is called on data so
   that nothing handed over leaks. */
typedef void (*TQ3XDataDeleteMethod)(void *data);
TQ3Status Q3XView_SubmitWriteData(TQ3ViewObject view, TQ3Uns32 size, void *data, TQ3XDataDeleteMethod deleteData);

/* Submitting, inside a pass. Q3Object_Submit takes any drawable object. */
TQ3Status Q3Object_Submit(TQ3Object object, TQ3ViewObject view);
TQ3Status Q3Geometry_Submit(TQ3GeometryObject geometry, TQ3ViewObject view);
TQ3Status Q3Style_Submit(TQ3StyleObject style, TQ3ViewObject view);
TQ3Status Q3Shader_Submit(TQ3ShaderObject shader, TQ3ViewObject view);
TQ3Status Q3Transform_Submit(TQ3TransformObject transform, TQ3ViewObject view);
TQ3Status Q3MatrixTransform_Submit(const TQ3Matrix4x4 *matrix, TQ3ViewObject view);
TQ3Status Q3TranslateTransform_Submit(const TQ3Vector3D *translate, TQ3ViewObject view);
TQ3Status Q3ScaleTransform_Submit(const TQ3Vector3D *scale, TQ3ViewObject view);
TQ3Status Q3AttributeSet_Submit(TQ3AttributeSet attributeSet, TQ3ViewObject view);
/* Display groups push the view state, submit their members in order and
   pop it (an inline group skips the push and pop; an undrawn one submits
   nothing). Plain and light groups are not drawable. */
TQ3Status Q3DisplayGroup_Submit(TQ3GroupObject group, TQ3ViewObject view);
/* Explicit state operators. A pop without a matching push fails. */
TQ3Status Q3Push_Submit(TQ3ViewObject view);
TQ3Status Q3Pop_Submit(TQ3ViewObject view);

Q3_EXTERN_C_END

#endif
