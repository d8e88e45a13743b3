// Views: the view object and its settings, the start and end of drawing,
// picking and bounding passes (with the retraverse loop), the state queries
// renderers make during a pass, idle progress and cancellation.
//
// A pass keeps the view state as a stack (q3_view.h); it starts with one
// entry (identity matrix, default styles, the default attribute set) and
// every push copies the top entry. The matrices of the pass (world to
// frustum, frustum to window) are fixed when it starts.
#include "q3_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

OpaqueTQ3Object *vw_factory() { return new Q3View(); }

TQ3Status vw_fail(TQ3Error error) {
    q3_post(error);
    return kQ3Failure;
}

// Setters share one shape: a checked object (or null), an own reference,
// refused during a pass.
TQ3Status vw_set(TQ3ViewObject view, TQ3Object Q3View::*slot, TQ3Object value, TQ3ObjectType type, bool nullAllowed) {
    Q3View *v = q3_view(view);
    if (!v)
        return kQ3Failure;
    // The pass matrices and the renderer's own pass were set up from these objects, so swapping
    // one in mid-pass would leave them out of step.
    if (v->pass != kQ3PassNone)
        return vw_fail(kQ3ErrorAccessRestricted);
    if (!value && !nullAllowed)
        return vw_fail(kQ3ErrorNULLParameter);
    if (value && !q3_check(value, type))
        return kQ3Failure;
    q3_assign(v->*slot, value);
    return kQ3Success;
}

// Hands out a reference that the caller has to dispose of. It works during a pass too, and an
// empty slot still counts as success.
TQ3Status vw_get(TQ3ViewObject view, TQ3Object Q3View::*slot, TQ3Object *out) {
    Q3View *v = q3_view(view);
    if (!v || !out)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *out = q3_ref(v->*slot);
    return kQ3Success;
}

// Brings the view back to one default state and an empty hit path, at a pass start and before a
// retraversed pass. Afterwards the stack has one entry, which q3_view_state relies on: back() on
// an empty vector is undefined.
void vw_stack_reset(Q3View *v) {
    for (auto &s : v->stack)
        q3_state_release(s);
    v->stack.clear();
    v->groupMarks.clear();
    Q3ViewState s;
    Q3Matrix4x4_SetIdentity(&s.localToWorld);
    // The reference to the new set moves from this local to the stack: Q3ViewState has no
    // destructor, so the plain copy made by push_back carries it over without a change of count.
    s.attributes = Q3AttributeSet_New();
    if (v->defaultSet && s.attributes)
        Q3AttributeSet_Inherit(nullptr, v->defaultSet, s.attributes);
    v->stack.push_back(s);
    v->path.clear();
    v->pathRoot = nullptr;
}

// Pass matrices from the camera and the draw context's pane.
bool vw_matrices(Q3View *v) {
    // Identity matrices and a zero pane remain where a bounding pass has no camera or draw
    // context; vw_start refuses drawing and picking without them.
    Q3Matrix4x4_SetIdentity(&v->worldToFrustum);
    Q3Matrix4x4_SetIdentity(&v->frustumToWindow);
    Q3Matrix4x4_SetIdentity(&v->worldToWindow);
    v->paneWidth = v->paneHeight = 0.0f;
    if (v->drawContext) {
        TQ3DrawContextData data;
        if (Q3DrawContext_GetData(v->drawContext, &data) != kQ3Success)
            return false;
        if (data.paneState) {
            v->paneWidth = data.pane.max.x - data.pane.min.x;
            v->paneHeight = data.pane.max.y - data.pane.min.y;
        } else {
            // the whole of the context's pixels: its region's size
            TQ3XDrawRegion region = nullptr;
            if (Q3XDrawContext_GetDrawRegion(v->drawContext, &region) == kQ3Success) {
                Q3XDrawRegion_GetWindowScaleX(region, &v->paneWidth);
                Q3XDrawRegion_GetWindowScaleY(region, &v->paneHeight);
            }
        }
    }
    if (v->camera) {
        TQ3Matrix4x4 w2v, v2f;
        if (Q3Camera_GetWorldToView(v->camera, &w2v) != kQ3Success ||
            q3_camera_view_to_pane_frustum(v->camera, v->paneWidth, v->paneHeight, &v2f) != kQ3Success)
            return false;
        // Matrices act on row vectors, so the first step stands on the left: world to view, then
        // view to frustum.
        Q3Matrix4x4_Multiply(&w2v, &v2f, &v->worldToFrustum);
        TQ3CameraPlacement placement;
        Q3Camera_GetPlacement(v->camera, &placement);
        v->eye = placement.cameraLocation;
        v->orthographic = Q3Camera_GetType(v->camera) == kQ3CameraTypeOrthographic;
    }
    TQ3Matrix4x4 &m = v->frustumToWindow;
    // Maps frustum x and y from -1..1 to pixels, with y turned over so that it grows downwards.
    // For a 640 by 480 pane the scales are 320 and -240 and the offsets 320 and 240, so (-1, 1)
    // becomes (0, 0) and (1, -1) becomes (640, 480). A zero pane collapses x and y to 0.
    m.value[0][0] = v->paneWidth * 0.5f;
    m.value[3][0] = v->paneWidth * 0.5f;
    m.value[1][1] = -v->paneHeight * 0.5f;
    m.value[3][1] = v->paneHeight * 0.5f;
    Q3Matrix4x4_Multiply(&v->worldToFrustum, &v->frustumToWindow, &v->worldToWindow);
    return true;
}

// Shared start of the four pass kinds. Requirements and matrices are dealt with before v->pass
// changes, so a refusal up to there opens no pass. Then come the state stack, the cleared results
// and, for drawing, the renderer's frame and pass.
TQ3Status vw_start(TQ3ViewObject view, Q3PassKind kind) {
    Q3View *v = q3_view(view);
    if (!v)
        return kQ3Failure;
    // Q3View_EndRendering already started this pass when it answered Retraverse, so the start call
    // that follows just uses up the flag. A second start without an end in between finds it
    // cleared and is refused below.
    if (kind == kQ3PassRender && v->pass == kQ3PassRender && v->nextPassStarted) {
        v->nextPassStarted = false;
        return kQ3Success;
    }
    if (v->pass != kQ3PassNone)
        return vw_fail(kQ3ErrorAccessRestricted);
    if (kind == kQ3PassRender && (!v->renderer || !v->camera || !v->drawContext))
        return vw_fail(kQ3ErrorInvalidObject);
    if (kind == kQ3PassPick && (!v->camera || !v->drawContext))
        return vw_fail(kQ3ErrorInvalidObject);
    if (!vw_matrices(v))
        return vw_fail(kQ3ErrorInvalidData);
    // A cancellation stays on record until the next start, so the flag is cleared here and not
    // when a pass ends.
    v->cancelled = v->failed = false;
    v->pass = kind;
    vw_stack_reset(v);
    v->passHits.clear();
    v->boundEmpty = true;
    v->boundBalls.clear();
    if (kind == kQ3PassRender) {
        auto frame = reinterpret_cast<TQ3XRendererStartFrameMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererStartFrame));
        auto pass = reinterpret_cast<TQ3XRendererStartPassMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererStartPass));
        // A method the renderer lacks counts as success. If StartFrame fails, the short circuit
        // keeps StartPass from being called.
        if ((frame && frame(view, rd_private(v->renderer), v->drawContext) != kQ3Success) ||
            (pass && pass(view, rd_private(v->renderer), v->camera, v->lightGroup) != kQ3Success)) {
            v->pass = kQ3PassNone;
            vw_stack_reset(v);
            return vw_fail(kQ3ErrorMethodFailed);
        }
        rd_announce_all(v);
    }
    return kQ3Success;
}

// Common end of the four pass kinds: drops what the pass holds and opens the view to setters and a
// new start. Hits must be read out before this call, since they are released here; the bounds stay
// until the next start.
void vw_finish(Q3View *v) {
    v->pass = kQ3PassNone;
    v->nextPassStarted = false;
    rd_announced_release(v);
    for (auto &s : v->stack)
        q3_state_release(s);
    v->stack.clear();
    v->groupMarks.clear();
    v->path.clear();
    v->pathRoot = nullptr;
    // A hit holds references to its root and object and has no destructor to drop them, so clear()
    // alone would leak both.
    for (auto &h : v->passHits) {
        q3_release(h.root);
        q3_release(h.object);
    }
    v->passHits.clear();
}

// The end of a picking or bounding pass (never retraversed).
Q3View *vw_end_simple(TQ3ViewObject view, Q3PassKind kind) {
    Q3View *v = q3_view(view);
    if (!v)
        return nullptr;
    if (v->pass != kind) {
        q3_post(kQ3ErrorAccessRestricted);
        return nullptr;
    }
    return v;
}

// Reads one field of the top state by value. A handle copied this way carries no new reference;
// the getters for the highlight and attribute sets add one themselves.
template <class T> TQ3Status vw_state(TQ3ViewObject view, T *out, T Q3ViewState::*field) {
    Q3View *v = q3_view_in_pass(view);
    if (!v || !out)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *out = q3_view_state(v).*field;
    return kQ3Success;
}

} // namespace

Q3View::~Q3View() {
    // a drawing pass left running: the renderer lets go of the draw context
    if (pass == kQ3PassRender && renderer)
        if (auto cancel = reinterpret_cast<TQ3XRendererCancelMethod>(rd_method(renderer, kQ3XMethodTypeRendererCancel)))
            cancel(this, rd_private(renderer));
    for (auto &s : stack)
        q3_state_release(s);
    rd_announced_release(this);
    for (auto &h : passHits) {
        q3_release(h.root);
        q3_release(h.object);
    }
    q3_release(renderer);
    q3_release(camera);
    q3_release(lightGroup);
    q3_release(drawContext);
    q3_release(defaultSet);
    q3_release(pick);
}

// These four are the handles a state owns; the other fields are plain values. A new reference
// field has to be added both here and in q3_state_copy, or the counts drift apart.
void q3_state_release(Q3ViewState &s) {
    q3_release(s.attributes);
    q3_release(s.highlight);
    q3_release(s.illumination);
    q3_release(s.surface);
}

Q3ViewState q3_state_copy(const Q3ViewState &s) {
    Q3ViewState c = s;
    q3_ref(c.attributes);
    q3_ref(c.highlight);
    q3_ref(c.illumination);
    q3_ref(c.surface);
    return c;
}

Q3View *q3_view(TQ3ViewObject view) { return q3_as<Q3View>(view, kQ3ObjectTypeView); }

Q3View *q3_view_in_pass(TQ3ViewObject view) {
    Q3View *v = q3_view(view);
    if (v && v->pass == kQ3PassNone) {
        q3_post(kQ3ErrorAccessRestricted);
        return nullptr;
    }
    return v;
}

void q3_view_install_factory() { q3_class_set_factory(kQ3ObjectTypeView, vw_factory); }

extern "C" {

TQ3ViewObject Q3View_New(void) {
    Q3Class *cls = q3_prepare_new(kQ3ObjectTypeView);
    return cls ? q3_object_new_of_class(cls, nullptr) : nullptr;
}

TQ3Status Q3View_SetRenderer(TQ3ViewObject view, TQ3RendererObject renderer) {
    return vw_set(view, &Q3View::renderer, renderer, kQ3SharedTypeRenderer, false);
}

TQ3Status Q3View_SetRendererByType(TQ3ViewObject view, TQ3ObjectType rendererType) {
    if (!q3_view(view))
        return kQ3Failure;
    TQ3RendererObject renderer = Q3Renderer_NewFromType(rendererType);
    if (!renderer)
        return kQ3Failure;
    TQ3Status status = Q3View_SetRenderer(view, renderer);
    Q3Object_Dispose(renderer);
    return status;
}

TQ3Status Q3View_GetRenderer(TQ3ViewObject view, TQ3RendererObject *renderer) { return vw_get(view, &Q3View::renderer, renderer); }
TQ3Status Q3View_SetCamera(TQ3ViewObject view, TQ3CameraObject camera) {
    return vw_set(view, &Q3View::camera, camera, kQ3ShapeTypeCamera, false);
}
TQ3Status Q3View_GetCamera(TQ3ViewObject view, TQ3CameraObject *camera) { return vw_get(view, &Q3View::camera, camera); }
TQ3Status Q3View_SetLightGroup(TQ3ViewObject view, TQ3GroupObject lightGroup) {
    return vw_set(view, &Q3View::lightGroup, lightGroup, kQ3ShapeTypeGroup, true);
}
TQ3Status Q3View_GetLightGroup(TQ3ViewObject view, TQ3GroupObject *lightGroup) { return vw_get(view, &Q3View::lightGroup, lightGroup); }
TQ3Status Q3View_SetDrawContext(TQ3ViewObject view, TQ3DrawContextObject drawContext) {
    return vw_set(view, &Q3View::drawContext, drawContext, kQ3SharedTypeDrawContext, false);
}
TQ3Status Q3View_GetDrawContext(TQ3ViewObject view, TQ3DrawContextObject *drawContext) {
    return vw_get(view, &Q3View::drawContext, drawContext);
}
TQ3Status Q3View_SetDefaultAttributeSet(TQ3ViewObject view, TQ3AttributeSet attributeSet) {
    return vw_set(view, &Q3View::defaultSet, attributeSet, kQ3SetTypeAttribute, true);
}
TQ3Status Q3View_GetDefaultAttributeSet(TQ3ViewObject view, TQ3AttributeSet *attributeSet) {
    return vw_get(view, &Q3View::defaultSet, attributeSet);
}

// Allowed during a pass, unlike the object setters. The data pointer is kept as given and passed
// back to the method, so it must stay valid while the method is installed. A null method turns the
// reports off.
TQ3Status Q3View_SetIdleProgressMethod(TQ3ViewObject view, TQ3ViewIdleProgressMethod idleMethod, const void *idleData) {
    Q3View *v = q3_view(view);
    if (!v)
        return kQ3Failure;
    v->idleProgress = idleMethod;
    v->idleData = idleData;
    return kQ3Success;
}

TQ3Status Q3View_SetIdleStatusMethod(TQ3ViewObject view, TQ3ViewIdleStatusMethod idleMethod, const void *idleData) {
    Q3View *v = q3_view(view);
    if (!v)
        return kQ3Failure;
    v->idleStatus = idleMethod;
    v->idleStatusData = idleData;
    return kQ3Success;
}

TQ3Status Q3View_StartRendering(TQ3ViewObject view) { return vw_start(view, kQ3PassRender); }

// Ends one traversal of the frame. On kQ3ViewStatusRetraverse the view is already in the next pass
// and the caller has to submit the model again. Any other result from a call made in a drawing
// pass means that pass is over.
TQ3ViewStatus Q3View_EndRendering(TQ3ViewObject view) {
    Q3View *v = q3_view(view);
    if (!v || v->pass != kQ3PassRender) {
        if (v)
            q3_post(kQ3ErrorAccessRestricted);
        return kQ3ViewStatusError;
    }
    v->nextPassStarted = false;
    void *priv = rd_private(v->renderer);
    TQ3ViewStatus status = kQ3ViewStatusDone;
    if (auto end = reinterpret_cast<TQ3XRendererEndPassMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererEndPass)))
        status = end(view, priv);
    // Cancellation outranks the renderer's answer, so a Retraverse cannot keep a cancelled frame
    // going, and EndFrame is skipped.
    if (v->cancelled)
        status = kQ3ViewStatusCancelled;
    if (status == kQ3ViewStatusRetraverse) {
        // the next pass of the same frame: state from the start again
        vw_stack_reset(v);
        // StartFrame is not repeated: the frame is still open and just another pass of it begins.
        auto pass = reinterpret_cast<TQ3XRendererStartPassMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererStartPass));
        if (pass && pass(view, priv, v->camera, v->lightGroup) != kQ3Success) {
            vw_finish(v);
            q3_post(kQ3ErrorMethodFailed);
            return kQ3ViewStatusError;
        }
        rd_announce_all(v);
        v->nextPassStarted = true;
        return status;
    }
    // EndFrame runs for a completed frame alone. Its failure turns the result into an error, but
    // the view is still finished below.
    if (status == kQ3ViewStatusDone)
        if (auto endFrame = reinterpret_cast<TQ3XRendererEndFrameMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererEndFrame)))
            if (endFrame(view, priv, v->drawContext) != kQ3Success)
                status = kQ3ViewStatusError;
    vw_finish(v);
    return status;
}

// Marks the pass cancelled but leaves it open: later submits succeed without effect, and the
// matching end call still has to be made and reports the cancellation.
TQ3Status Q3View_Cancel(TQ3ViewObject view) {
    Q3View *v = q3_view_in_pass(view);
    if (!v)
        return kQ3Failure;
    if (!v->cancelled && v->pass == kQ3PassRender)
        if (auto cancel = reinterpret_cast<TQ3XRendererCancelMethod>(rd_method(v->renderer, kQ3XMethodTypeRendererCancel)))
            cancel(view, rd_private(v->renderer));
    v->cancelled = true;
    return kQ3Success;
}

TQ3Status Q3View_StartPicking(TQ3ViewObject view, TQ3PickObject pick) {
    if (!q3_check(pick, kQ3ObjectTypePick))
        return kQ3Failure;
    if (vw_start(view, kQ3PassPick) != kQ3Success)
        return kQ3Failure;
    // Assigned after the start has succeeded: a call refused because a pass is running must not
    // replace that pass's pick.
    q3_assign(q3_view(view)->pick, pick);
    return kQ3Success;
}

TQ3ViewStatus Q3View_EndPicking(TQ3ViewObject view) {
    Q3View *v = vw_end_simple(view, kQ3PassPick);
    if (!v)
        return kQ3ViewStatusError;
    bool cancelled = v->cancelled;
    // The order matters: the hits go into the pick before the view lets go of it and before
    // vw_finish releases and clears them.
    pk_pass_end(v);
    q3_release(v->pick);
    vw_finish(v);
    return cancelled ? kQ3ViewStatusCancelled : kQ3ViewStatusDone;
}

// The compute mode is not used, so exact and approximate requests give the same box.
TQ3Status Q3View_StartBoundingBox(TQ3ViewObject view, TQ3ComputeBounds) { return vw_start(view, kQ3PassBoundBox); }

TQ3ViewStatus Q3View_EndBoundingBox(TQ3ViewObject view, TQ3BoundingBox *result) {
    Q3View *v = vw_end_simple(view, kQ3PassBoundBox);
    if (!v)
        return kQ3ViewStatusError;
    if (result) {
        *result = TQ3BoundingBox{};
        result->isEmpty = v->boundEmpty ? kQ3True : kQ3False;
        if (!v->boundEmpty) {
            result->min = v->boundMin;
            result->max = v->boundMax;
        }
    }
    bool cancelled = v->cancelled;
    vw_finish(v);
    return cancelled ? kQ3ViewStatusCancelled : kQ3ViewStatusDone;
}

TQ3Status Q3View_StartBoundingSphere(TQ3ViewObject view, TQ3ComputeBounds) { return vw_start(view, kQ3PassBoundSphere); }

TQ3ViewStatus Q3View_EndBoundingSphere(TQ3ViewObject view, TQ3BoundingSphere *result) {
    Q3View *v = vw_end_simple(view, kQ3PassBoundSphere);
    if (!v)
        return kQ3ViewStatusError;
    if (result) {
        *result = TQ3BoundingSphere{};
        result->isEmpty = v->boundEmpty ? kQ3True : kQ3False;
        if (!v->boundEmpty) {
            // centre of the box; radius reaching the farthest ball
            TQ3Point3D c{float((double(v->boundMin.x) + v->boundMax.x) * 0.5),
                         float((double(v->boundMin.y) + v->boundMax.y) * 0.5),
                         float((double(v->boundMin.z) + v->boundMax.z) * 0.5)};
            // The sphere encloses the balls but need not be the smallest that does. For a box from
            // x 0 to 10 with balls on the x axis at 0 (radius 0) and 8 (radius 2), the centre is x
            // 5, the reaches are 5 + 0 and 3 + 2, and the radius is 5.
            double r = 0.0;
            for (const Q3View::Ball &b : v->boundBalls) {
                double dx = b.centre.x - c.x, dy = b.centre.y - c.y, dz = b.centre.z - c.z;
                r = std::max(r, std::sqrt(dx * dx + dy * dy + dz * dz) + b.radius);
            }
            result->origin = c;
            result->radius = float(r);
        }
    }
    bool cancelled = v->cancelled;
    vw_finish(v);
    return cancelled ? kQ3ViewStatusCancelled : kQ3ViewStatusDone;
}

TQ3Status Q3View_GetLocalToWorldMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix) {
    return vw_state(view, matrix, &Q3ViewState::localToWorld);
}

TQ3Status Q3View_GetWorldToFrustumMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix) {
    Q3View *v = q3_view_in_pass(view);
    if (!v || !matrix)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *matrix = v->worldToFrustum;
    return kQ3Success;
}

TQ3Status Q3View_GetFrustumToWindowMatrixState(TQ3ViewObject view, TQ3Matrix4x4 *matrix) {
    Q3View *v = q3_view_in_pass(view);
    if (!v || !matrix)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *matrix = v->frustumToWindow;
    return kQ3Success;
}

TQ3Status Q3View_GetBackfacingStyleState(TQ3ViewObject view, TQ3BackfacingStyle *s) { return vw_state(view, s, &Q3ViewState::backfacing); }
TQ3Status Q3View_GetOrientationStyleState(TQ3ViewObject view, TQ3OrientationStyle *s) { return vw_state(view, s, &Q3ViewState::orientation); }
TQ3Status Q3View_GetInterpolationStyleState(TQ3ViewObject view, TQ3InterpolationStyle *s) { return vw_state(view, s, &Q3ViewState::interpolation); }
TQ3Status Q3View_GetFillStyleState(TQ3ViewObject view, TQ3FillStyle *s) { return vw_state(view, s, &Q3ViewState::fill); }
TQ3Status Q3View_GetPickIDStyleState(TQ3ViewObject view, TQ3Uns32 *s) { return vw_state(view, s, &Q3ViewState::pickID); }
TQ3Status Q3View_GetReceiveShadowsStyleState(TQ3ViewObject view, TQ3Boolean *s) { return vw_state(view, s, &Q3ViewState::receiveShadows); }
TQ3Status Q3View_GetSubdivisionStyleState(TQ3ViewObject view, TQ3SubdivisionStyleData *s) { return vw_state(view, s, &Q3ViewState::subdivision); }

// vw_state copies the bare handle; the reference added here is the caller's to dispose of. With no
// highlight in force the set is null and the call still succeeds.
TQ3Status Q3View_GetHighlightStyleState(TQ3ViewObject view, TQ3AttributeSet *set) {
    if (vw_state(view, set, &Q3ViewState::highlight) != kQ3Success)
        return kQ3Failure;
    q3_ref(*set);
    return kQ3Success;
}

// The caller gets the top state's own set with a reference. Later submits replace the view's set
// instead of changing it, so this one keeps the values of the moment.
TQ3Status Q3View_GetAttributeSetState(TQ3ViewObject view, TQ3AttributeSet *set) {
    if (vw_state(view, set, &Q3ViewState::attributes) != kQ3Success)
        return kQ3Failure;
    q3_ref(*set);
    return kQ3Success;
}

// Copies one attribute's value into data, which must have room for that type. An attribute missing
// from the state gives a failure with no error posted here.
TQ3Status Q3View_GetAttributeState(TQ3ViewObject view, TQ3AttributeType attributeType, void *data) {
    Q3View *v = q3_view_in_pass(view);
    if (!v || !data)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    TQ3AttributeSet set = q3_view_state(v).attributes;
    if (!set || !Q3AttributeSet_Contains(set, attributeType))
        return kQ3Failure;
    return Q3AttributeSet_Get(set, attributeType, data);
}

// Reports progress to the application and tells the caller whether to go on: failure means stop.
// Without a progress method it succeeds unless the pass is cancelled.
TQ3Status Q3XView_IdleProgress(TQ3ViewObject view, TQ3Uns32 current, TQ3Uns32 completed) {
    Q3View *v = q3_view_in_pass(view);
    if (!v)
        return kQ3Failure;
    if (v->cancelled)
        return kQ3Failure;
    if (!v->idleProgress)
        return kQ3Success;
    // A refusal from the application cancels the pass, so in a drawing pass the renderer's cancel
    // method runs inside this call.
    if (v->idleProgress(view, v->idleData, current, completed) != kQ3Success) {
        Q3View_Cancel(view);
        return kQ3Failure;
    }
    return kQ3Success;
}

// Needs no pass, unlike Q3XView_IdleProgress, and just hands back the method's result: a failure
// here cancels nothing.
TQ3Status Q3XView_IdleStatus(TQ3ViewObject view, const char *status) {
    Q3View *v = q3_view(view);
    if (!v || !status)
        return kQ3Failure;
    return v->idleStatus ? v->idleStatus(view, v->idleStatusData, status) : kQ3Success;
}

TQ3Status Q3XView_GetGeometrySerial(TQ3ViewObject view, TQ3Uns32 *serial) {
    Q3View *v = q3_view_in_pass(view);
    if (!v || !serial)
        return v ? vw_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *serial = v->geometrySerial;
    return kQ3Success;
}

// There is no pass kind that writes, so this fails for any view. Given a delete method, it still
// deletes the data, even before the view is checked, so the caller must not use or free it
// afterwards.
TQ3Status Q3XView_SubmitWriteData(TQ3ViewObject view, TQ3Uns32, void *data, TQ3XDataDeleteMethod deleteData) {
    if (deleteData && data)
        deleteData(data);
    if (!q3_view(view))
        return kQ3Failure;
    return vw_fail(kQ3ErrorAccessRestricted);
}

} // extern "C"
