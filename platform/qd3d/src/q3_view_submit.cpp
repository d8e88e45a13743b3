// Submitting objects into a view's pass: geometry goes to the pass kind
// (renderer, pick, bounds); transforms, styles, shaders and attribute sets
// change the top of the state stack and, in drawing passes, are announced
// to the renderer; display groups push and pop the state around their
// members and extend the hit path with each member's position.
#include "q3_view.h"

#include <cstring>

namespace {

TQ3Status sb_fail(TQ3Error error) {
    q3_post(error);
    return kQ3Failure;
}

// The view in a pass that still takes submissions; null for a cancelled
// pass (*skip set) or a bad view.
Q3View *sb_view(TQ3ViewObject view, bool *skip) {
    *skip = false;
    Q3View *v = q3_view_in_pass(view);
    // A submit into a cancelled pass is dropped but reported as success, so the application's
    // traversal runs on to its end call without errors.
    if (v && v->cancelled) {
        *skip = true;
        return nullptr;
    }
    return v;
}

// The new matrix goes on the left, so it acts on a point before those already in the state. With a
// translation by x 10 in place, submitting a scale by 2 takes x 1 to 2 and then to 12.
void sb_matrix(Q3View *v, const TQ3Matrix4x4 &m) {
    Q3ViewState &s = q3_view_state(v);
    Q3Matrix4x4_Multiply(&m, &s.localToWorld, &s.localToWorld);
    if (v->pass == kQ3PassRender)
        rd_announce_matrix(v);
}

// q3_state_copy finishes its copy before push_back may move the entries, so the reference into the
// stack is not read after a reallocation.
void sb_push(Q3View *v) { v->stack.push_back(q3_state_copy(q3_view_state(v))); }

// The popped state's references are kept until the renderer has heard the differences, because the
// comparison still reads its handles. There must be an entry below to become the new top.
void sb_pop(Q3View *v) {
    Q3ViewState popped = v->stack.back();
    v->stack.pop_back();
    if (v->pass == kQ3PassRender)
        rd_announce_changes(v, popped, q3_view_state(v));
    q3_state_release(popped);
}

// A display group being submitted: its members (each with a reference,
// dropped when the group is left), the next one to submit, and what leaving
// it undoes.
struct SbOpenGroup {
    std::vector<std::pair<TQ3GroupPosition, TQ3Object>> members;
    size_t next = 0;
    bool scoped = false;
    size_t marks = 0; // explicit pushes inside the group cannot outlive it
};

// Enters a display group that is drawn: pushes the state unless it is
// inline and opens it. False (nothing entered) for a group not drawn.
bool sb_enter(Q3View *v, TQ3GroupObject group, std::vector<SbOpenGroup> &open) {
    TQ3DisplayGroupState state = 0;
    Q3DisplayGroup_GetState(group, &state);
    if (!(state & kQ3DisplayGroupStateMaskIsDrawn))
        return false;
    SbOpenGroup g;
    g.scoped = !(state & kQ3DisplayGroupStateMaskIsInline);
    if (g.scoped)
        sb_push(v);
    g.marks = v->groupMarks.size();
    q3_group_members(group, g.members);
    open.push_back(std::move(g));
    return true;
}

// Undoes the group from the inside out: explicit pushes still open within it first, then the
// group's own scope, which lies beneath them on the stack.
void sb_leave(Q3View *v, SbOpenGroup &g) {
    for (auto &member : g.members)
        Q3Object_Dispose(member.second);
    while (v->groupMarks.size() > g.marks) {
        v->groupMarks.pop_back();
        sb_pop(v);
    }
    if (g.scoped)
        sb_pop(v);
}

template <class T> void sb_style(Q3View *v, T Q3ViewState::*field, T value, TQ3Int32 key) {
    q3_view_state(v).*field = value;
    if (v->pass == kQ3PassRender)
        rd_announce_style(v, key);
}

} // namespace

extern "C" {

TQ3Status Q3Geometry_Submit(TQ3GeometryObject geometry, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!q3_check(geometry, kQ3ShapeTypeGeometry))
        return kQ3Failure;
    switch (v->pass) {
    case kQ3PassRender:
        return rd_submit_geometry(v, geometry);
    case kQ3PassPick:
        return pk_geometry(v, geometry);
    // Both bounding kinds end up here; sb_view has already ruled out a view that is not in a pass.
    default:
        return bd_geometry(v, geometry);
    }
}

TQ3Status Q3Style_Submit(TQ3StyleObject style, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!q3_check(style, kQ3ShapeTypeStyle))
        return kQ3Failure;
    switch (Q3Style_GetType(style)) {
    case kQ3StyleTypeBackfacing: {
        TQ3BackfacingStyle s;
        Q3BackfacingStyle_Get(style, &s);
        sb_style(v, &Q3ViewState::backfacing, s, kQ3StyleTypeBackfacing);
        break;
    }
    case kQ3StyleTypeOrientation: {
        TQ3OrientationStyle s;
        Q3OrientationStyle_Get(style, &s);
        sb_style(v, &Q3ViewState::orientation, s, kQ3StyleTypeOrientation);
        break;
    }
    case kQ3StyleTypeInterpolation: {
        TQ3InterpolationStyle s;
        Q3InterpolationStyle_Get(style, &s);
        sb_style(v, &Q3ViewState::interpolation, s, kQ3StyleTypeInterpolation);
        break;
    }
    case kQ3StyleTypeFill: {
        TQ3FillStyle s;
        Q3FillStyle_Get(style, &s);
        sb_style(v, &Q3ViewState::fill, s, kQ3StyleTypeFill);
        break;
    }
    case kQ3StyleTypeReceiveShadows: {
        TQ3Boolean s;
        Q3ReceiveShadowsStyle_Get(style, &s);
        sb_style(v, &Q3ViewState::receiveShadows, s, kQ3StyleTypeReceiveShadows);
        break;
    }
    case kQ3StyleTypeAntiAlias: {
        TQ3AntiAliasStyleData s;
        Q3AntiAliasStyle_GetData(style, &s);
        sb_style(v, &Q3ViewState::antiAlias, s, kQ3StyleTypeAntiAlias);
        break;
    }
    // The pick ID and the subdivision are written straight into the state and not announced here;
    // the state getters read them back.
    case kQ3StyleTypePickID:
        Q3PickIDStyle_Get(style, &q3_view_state(v).pickID);
        break;
    case kQ3StyleTypeSubdivision:
        Q3SubdivisionStyle_GetData(style, &q3_view_state(v).subdivision);
        break;
    case kQ3StyleTypeHighlight: {
        TQ3AttributeSet set = nullptr;
        Q3HighlightStyle_Get(style, &set);
        // The old set is let go before the slot takes the new one. A q3_ref on the new set would
        // be one too many and leak it.
        q3_release(q3_view_state(v).highlight);
        q3_view_state(v).highlight = set; // Get handed out a reference
        if (v->pass == kQ3PassRender)
            rd_announce_style(v, kQ3StyleTypeHighlight);
        break;
    }
    default:
        return sb_fail(kQ3ErrorInvalidObject);
    }
    return kQ3Success;
}

TQ3Status Q3Shader_Submit(TQ3ShaderObject shader, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!q3_check(shader, kQ3ShapeTypeShader))
        return kQ3Failure;
    // A state has one slot for illumination shaders and one for the rest, so submitting a surface
    // shader leaves the illumination in force.
    bool illumination = Q3Object_IsType(shader, kQ3ShaderTypeIllumination);
    TQ3ShaderObject &slot = illumination ? q3_view_state(v).illumination : q3_view_state(v).surface;
    q3_assign(slot, shader);
    if (v->pass == kQ3PassRender)
        rd_announce_shader(v, illumination);
    return kQ3Success;
}

TQ3Status Q3Transform_Submit(TQ3TransformObject transform, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    TQ3Matrix4x4 m;
    if (Q3Transform_GetMatrix(transform, &m) != kQ3Success)
        return kQ3Failure;
    sb_matrix(v, m);
    return kQ3Success;
}

TQ3Status Q3MatrixTransform_Submit(const TQ3Matrix4x4 *matrix, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!matrix)
        return sb_fail(kQ3ErrorNULLParameter);
    // An infinite or NaN value would spread through the product to what is submitted after it,
    // until the state is popped.
    if (!q3_finite(*matrix))
        return kQ3Failure;
    sb_matrix(v, *matrix);
    return kQ3Success;
}

TQ3Status Q3TranslateTransform_Submit(const TQ3Vector3D *translate, TQ3ViewObject view) {
    // Checked before the view, so a null vector fails even in a cancelled pass, where
    // Q3MatrixTransform_Submit would report success.
    if (!translate)
        return sb_fail(kQ3ErrorNULLParameter);
    TQ3Matrix4x4 m;
    Q3Matrix4x4_SetTranslate(&m, translate->x, translate->y, translate->z);
    return Q3MatrixTransform_Submit(&m, view);
}

TQ3Status Q3ScaleTransform_Submit(const TQ3Vector3D *scale, TQ3ViewObject view) {
    if (!scale)
        return sb_fail(kQ3ErrorNULLParameter);
    TQ3Matrix4x4 m;
    Q3Matrix4x4_SetScale(&m, scale->x, scale->y, scale->z);
    return Q3MatrixTransform_Submit(&m, view);
}

TQ3Status Q3AttributeSet_Submit(TQ3AttributeSet attributeSet, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!q3_check(attributeSet, kQ3SetTypeAttribute))
        return kQ3Failure;
    Q3ViewState &s = q3_view_state(v);
    // States on the stack share their attribute set by reference (q3_state_copy), so merging into
    // the current set would also change the states below and outlast the pop. The submitted set's
    // values win over the inherited ones.
    TQ3AttributeSet merged = Q3AttributeSet_New();
    if (!merged || Q3AttributeSet_Inherit(s.attributes, attributeSet, merged) != kQ3Success) {
        q3_release(merged);
        return kQ3Failure;
    }
    TQ3AttributeSet before = s.attributes;
    s.attributes = merged;
    if (v->pass == kQ3PassRender)
        rd_announce_attributes(v);
    // Released after the announcement, so the old set outlives the step in which the renderer
    // moves to the new values.
    q3_release(before);
    return kQ3Success;
}

TQ3Status Q3Push_Submit(TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    sb_push(v);
    // The mark is the depth after the push. Q3Pop_Submit compares it with the current depth to
    // tell whether the top entry belongs to this push.
    v->groupMarks.push_back(v->stack.size());
    return kQ3Success;
}

TQ3Status Q3Pop_Submit(TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    // Refused unless the top entry came from an explicit push. After a push to depth 2 and a
    // scoped group entered at depth 3, a pop inside the group finds 2 against 3 and cannot take
    // the group's own entry.
    if (v->groupMarks.empty() || v->groupMarks.back() != v->stack.size())
        return sb_fail(kQ3ErrorAccessRestricted);
    v->groupMarks.pop_back();
    sb_pop(v);
    return kQ3Success;
}

TQ3Status Q3DisplayGroup_Submit(TQ3GroupObject group, TQ3ViewObject view) {
    bool skip;
    Q3View *v = sb_view(view, &skip);
    if (!v)
        return skip ? kQ3Success : kQ3Failure;
    if (!q3_check(group, kQ3GroupTypeDisplay))
        return kQ3Failure;
    // The outermost group becomes the root of the hit path; a group submitted while one is open
    // keeps that root and extends the same path.
    bool top = v->pathRoot == nullptr;
    if (top)
        v->pathRoot = group;
    // Nested display groups are entered on this loop's own stack of open
    // groups, not by recursion: a chain of any depth the heap holds is
    // submitted. The path holds the position of every open nested group.
    std::vector<SbOpenGroup> open;
    TQ3Status status = kQ3Success;
    // For a group that is not drawn nothing is opened, the loop does not run and the result is
    // success.
    sb_enter(v, group, open);
    while (!open.empty()) {
        SbOpenGroup &g = open.back();
        // After a failure or a cancellation no further members are submitted, but the loop goes on
        // leaving the open groups, so their references and pushed states are still undone.
        if (g.next < g.members.size() && status == kQ3Success && !v->cancelled) {
            // A copy, not a reference: sb_enter may grow open and move the groups, after which g
            // is no longer valid.
            auto [position, member] = g.members[g.next++];
            v->path.push_back(position);
            if (Q3Object_IsType(member, kQ3GroupTypeDisplay)) {
                if (!sb_enter(v, member, open))
                    v->path.pop_back(); // not drawn: nothing was entered
                continue;
            }
            status = Q3Object_Submit(member, view);
            v->path.pop_back();
            continue;
        }
        sb_leave(v, open.back());
        open.pop_back();
        // Takes off the position under which this group was entered in its parent; the outermost
        // group has none.
        if (!open.empty())
            v->path.pop_back();
    }
    if (top)
        v->pathRoot = nullptr;
    return status;
}

TQ3Status Q3Object_Submit(TQ3Object object, TQ3ViewObject view) {
    if (!q3_check(object, kQ3ObjectTypeInvalid))
        return kQ3Failure;
    if (Q3Object_IsType(object, kQ3ShapeTypeGeometry))
        return Q3Geometry_Submit(object, view);
    if (Q3Object_IsType(object, kQ3GroupTypeDisplay))
        return Q3DisplayGroup_Submit(object, view);
    if (Q3Object_IsType(object, kQ3ShapeTypeTransform))
        return Q3Transform_Submit(object, view);
    if (Q3Object_IsType(object, kQ3ShapeTypeStyle))
        return Q3Style_Submit(object, view);
    if (Q3Object_IsType(object, kQ3ShapeTypeShader))
        return Q3Shader_Submit(object, view);
    if (Q3Object_IsType(object, kQ3SetTypeAttribute))
        return Q3AttributeSet_Submit(object, view);
    // Reached by objects that cannot be submitted, such as cameras, lights and groups that are not
    // display groups.
    return sb_fail(kQ3ErrorInvalidObject);
}

} // extern "C"
