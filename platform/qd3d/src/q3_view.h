// Internal: the view record, its state stack, and what the pass kinds
// (drawing, picking, bounding) and the renderer dispatch share.
#ifndef QD3D_SRC_Q3_VIEW_H
#define QD3D_SRC_Q3_VIEW_H

#include "q3_core.h"
#include "qd3d/q3_pick.h"
#include "qd3d/q3_renderers.h"
#include "qd3d/q3_views.h"

#include <vector>

enum Q3PassKind { kQ3PassNone, kQ3PassRender, kQ3PassPick, kQ3PassBoundBox, kQ3PassBoundSphere };

// Everything a group scopes. References held: attributes, highlight,
// illumination, surface.
struct Q3ViewState {
    TQ3Matrix4x4 localToWorld;
    TQ3BackfacingStyle backfacing = kQ3BackfacingStyleBoth;
    TQ3OrientationStyle orientation = kQ3OrientationStyleCounterClockwise;
    TQ3InterpolationStyle interpolation = kQ3InterpolationStyleVertex;
    TQ3FillStyle fill = kQ3FillStyleFilled;
    TQ3Uns32 pickID = 0;
    TQ3Boolean receiveShadows = kQ3True;
    TQ3AntiAliasStyleData antiAlias{kQ3Off, kQ3AntiAliasModeMaskEdges, 1.0f};
    TQ3SubdivisionStyleData subdivision{kQ3SubdivisionMethodConstant, 20.0f, 20.0f};
    TQ3AttributeSet highlight = nullptr;
    TQ3AttributeSet attributes = nullptr;
    TQ3ShaderObject illumination = nullptr;
    TQ3ShaderObject surface = nullptr;
};

// One hit of a picking pass, before it is stored in the pick.
struct Q3Hit {
    TQ3Uns32 pickID = 0;
    TQ3GroupObject root = nullptr;        // reference
    std::vector<TQ3GroupPosition> path;
    TQ3Object object = nullptr;           // reference
    TQ3Matrix4x4 localToWorld{};
    TQ3Point3D xyz{};
    float distance = 0.0f;
};

struct Q3Pick : OpaqueTQ3Object {
    TQ3WindowPointPickData data{};
    std::vector<Q3Hit> hits;
    TQ3PickDetail passMask = 0; // the detail mask of the pass that made the hits
    ~Q3Pick() override;
};

struct Q3Renderer : OpaqueTQ3Object {};

// The values last announced to the renderer, kept where they stay put for
// the whole pass: a renderer may keep the pointer an update gave it and
// read through it later (at a geometry), while the state stack moves as it
// grows and frees its entries at every pop. Attribute values point into
// the set they came from, which is held here until another value of that
// type is announced.
struct Q3Announced {
    TQ3Matrix4x4 localToWorld, localToFrustum, inverseTranspose;
    TQ3BackfacingStyle backfacing;
    TQ3OrientationStyle orientation;
    TQ3InterpolationStyle interpolation;
    TQ3FillStyle fill;
    TQ3Boolean receiveShadows;
    TQ3AntiAliasStyleData antiAlias;
    TQ3AttributeSet highlight;   // handles as given, not references
    TQ3ShaderObject illumination, surface;
    TQ3AttributeSet from[7] = {}; // references, by announced attribute
};

struct Q3View : OpaqueTQ3Object {
    TQ3RendererObject renderer = nullptr;
    TQ3CameraObject camera = nullptr;
    TQ3GroupObject lightGroup = nullptr;
    TQ3DrawContextObject drawContext = nullptr;
    TQ3AttributeSet defaultSet = nullptr;
    TQ3ViewIdleProgressMethod idleProgress = nullptr;
    const void *idleData = nullptr;
    TQ3ViewIdleStatusMethod idleStatus = nullptr;
    const void *idleStatusData = nullptr;

    Q3PassKind pass = kQ3PassNone;
    bool cancelled = false;
    bool failed = false; // a submit failed in this pass
    // a drawing pass answered Retraverse and the next pass of the frame is
    // already running: the caller's Q3View_StartRendering for it is taken
    // as that pass's start
    bool nextPassStarted = false;
    // changes whenever another geometry is handed to the renderer in a
    // drawing pass; the pieces of one decomposed geometry share it
    TQ3Uns32 geometrySerial = 0;
    std::vector<Q3ViewState> stack;
    std::vector<size_t> groupMarks; // stack depth at each Q3Push_Submit
    Q3Announced announced{};

    // matrices of the pass
    TQ3Matrix4x4 worldToFrustum{};
    TQ3Matrix4x4 frustumToWindow{};
    TQ3Matrix4x4 worldToWindow{};
    TQ3Point3D eye{};
    bool orthographic = false;
    float paneWidth = 0.0f, paneHeight = 0.0f;

    // picking
    TQ3PickObject pick = nullptr; // reference
    std::vector<Q3Hit> passHits;
    TQ3GroupObject pathRoot = nullptr; // not a reference (alive while submitted)
    std::vector<TQ3GroupPosition> path;

    // bounding
    bool boundEmpty = true;
    TQ3Point3D boundMin{}, boundMax{};
    // sphere passes: balls that enclose what was submitted (points have
    // radius 0; a whole ellipsoid is one ball around its centre)
    struct Ball {
        TQ3Point3D centre;
        float radius;
    };
    std::vector<Ball> boundBalls;

    ~Q3View() override;
};

Q3View *q3_view(TQ3ViewObject view);
// The view in a pass, or null with an error posted.
Q3View *q3_view_in_pass(TQ3ViewObject view);
inline Q3ViewState &q3_view_state(Q3View *v) { return v->stack.back(); }

// --- renderer dispatch (q3_renderer_dispatch.cpp) -----------------------------
TQ3XFunctionPointer rd_method(TQ3RendererObject renderer, TQ3XMethodType type);
TQ3XFunctionPointer rd_sub_method(TQ3RendererObject renderer, TQ3XMethodType metaType, TQ3Int32 key);
void *rd_private(TQ3RendererObject renderer);
// Tells the view's renderer one update (no-op without a method).
void rd_update(Q3View *v, TQ3XMethodType metaType, TQ3Int32 key, const void *value);
// Tells the renderer the whole current state (pass start).
void rd_announce_all(Q3View *v);
// Tells the renderer what differs between two states (after a pop).
void rd_announce_changes(Q3View *v, const Q3ViewState &from, const Q3ViewState &to);
void rd_announce_matrix(Q3View *v);
// Announces the attributes of the current set that differ from those
// last announced.
void rd_announce_attributes(Q3View *v);
// Announces one style or shader of the current state.
void rd_announce_style(Q3View *v, TQ3Int32 key);
void rd_announce_shader(Q3View *v, bool illumination);
// Lets go of the sets held for announced attribute values (pass end).
void rd_announced_release(Q3View *v);
// Delivers a geometry to the renderer, decomposing it when needed.
TQ3Status rd_submit_geometry(Q3View *v, TQ3GeometryObject geometry);

// --- picking and bounding (q3_pick_pass.cpp, q3_bounds_pass.cpp) ---------------
TQ3Status pk_geometry(Q3View *v, TQ3GeometryObject geometry);
void pk_pass_end(Q3View *v);
TQ3Status bd_geometry(Q3View *v, TQ3GeometryObject geometry);

// Every member of a group with its position, each with a new reference
// (defined with the groups).
void q3_group_members(TQ3GroupObject group, std::vector<std::pair<TQ3GroupPosition, TQ3Object>> &out);

// Releases the references a state holds.
void q3_state_release(Q3ViewState &s);

// The camera's view-to-frustum matrix for a pane of that size: as
// Q3Camera_GetViewToFrustum, except that an orthographic frame is placed
// as the kernel renderer places it (its shorter side across the picture's
// shorter side, one scale both ways, centred), so that the interactive
// renderers and picking show what the kernel renderer draws. Without a
// pane size (0), the frame fills the square.
TQ3Status q3_camera_view_to_pane_frustum(TQ3CameraObject camera, float paneWidth, float paneHeight, TQ3Matrix4x4 *m);
Q3ViewState q3_state_copy(const Q3ViewState &s);

// Installs the view, pick and renderer factories and the library's own
// renderer classes (called once the class tree exists).
void q3_view_layer_install();

#endif
