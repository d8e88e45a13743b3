// Groups: an ordered list of member references with positions.
//
// A position is a list node; every call checks that the node belongs to
// the group by looking its address up in the group's set of live nodes
// (never dereferencing it first), so a stale position is refused rather
// than followed, and walking a group by positions stays linear.
#include "q3_core.h"

#include <deque>
#include <unordered_set>
#include <vector>

struct OpaqueTQ3GroupPosition {
    OpaqueTQ3GroupPosition *prev = nullptr;
    OpaqueTQ3GroupPosition *next = nullptr;
    TQ3Object object = nullptr;
};

namespace {

struct Q3Group : Q3Shape {
    OpaqueTQ3GroupPosition *first = nullptr;
    OpaqueTQ3GroupPosition *last = nullptr;
    std::unordered_set<const OpaqueTQ3GroupPosition *> nodes;
    TQ3DisplayGroupState state = kQ3DisplayGroupStateMaskIsDrawn;
    uint32_t holders = 0; // positions in groups that hold this group

    ~Q3Group() override;
};

// Counts a group's holders as positions take it (+1) or let it go (-1).
void gp_held(TQ3Object object, int change) {
    if (object && q3_class_is(object->cls, kQ3ShapeTypeGroup))
        static_cast<Q3Group *>(object)->holders += uint32_t(change);
}

// The members a group being destroyed lets go of. A group destroyed while
// another is being destroyed adds its members here, and the outermost one
// releases them one by one: a chain of any depth is freed without
// recursion.
std::deque<TQ3Object> *gp_releasing = nullptr;

Q3Group::~Q3Group() {
    std::deque<TQ3Object> mine;
    const bool outermost = gp_releasing == nullptr;
    if (outermost)
        gp_releasing = &mine;
    while (first) {
        OpaqueTQ3GroupPosition *node = first;
        first = node->next;
        gp_held(node->object, -1);
        gp_releasing->push_back(node->object);
        delete node;
    }
    if (!outermost)
        return;
    while (!mine.empty()) {
        TQ3Object object = mine.front();
        mine.pop_front();
        Q3Object_Dispose(object);
    }
    gp_releasing = nullptr;
}

Q3Group *gp_group(TQ3GroupObject group) { return q3_as<Q3Group>(group, kQ3ShapeTypeGroup); }

bool gp_owns(Q3Group *g, TQ3GroupPosition position) {
    if (g->nodes.count(position))
        return true;
    q3_post(kQ3ErrorInvalidPosition);
    return false;
}

// Whether `object` is `target` or a group holding it at any depth. A group
// no position holds is inside no other (the common case of a chain built
// from the bottom up, answered at once); otherwise each group is walked
// once, however many times the groups below hold it.
bool gp_reaches(TQ3Object object, const Q3Group *target) {
    if (object == target)
        return true;
    if (target->holders == 0)
        return false;
    std::vector<TQ3Object> todo{object};
    std::unordered_set<TQ3Object> seen{object};
    while (!todo.empty()) {
        TQ3Object o = todo.back();
        todo.pop_back();
        if (o == target)
            return true;
        if (!q3_class_is(o->cls, kQ3ShapeTypeGroup))
            continue;
        for (auto *node = static_cast<Q3Group *>(o)->first; node; node = node->next)
            if (seen.insert(node->object).second)
                todo.push_back(node->object);
    }
    return false;
}

// Whether a kind of group accepts the object as a member. A group that
// would contain itself (a reference cycle nothing could free) is refused.
bool gp_accepts(Q3Group *g, TQ3Object object) {
    if (!q3_check(object, kQ3ObjectTypeInvalid))
        return false;
    if (gp_reaches(object, g)) {
        q3_post(kQ3ErrorInvalidParameter);
        return false;
    }
    bool ok = true;
    if (q3_class_is(g->cls, kQ3GroupTypeLight))
        ok = q3_class_is(object->cls, kQ3ShapeTypeLight);
    else if (q3_class_is(g->cls, kQ3GroupTypeDisplay))
        ok = Q3Object_IsDrawable(object) == kQ3True;
    if (!ok)
        q3_post(kQ3ErrorInvalidObject);
    return ok;
}

// Inserts before `before` (at the end when null).
TQ3GroupPosition gp_insert(Q3Group *g, OpaqueTQ3GroupPosition *before, TQ3Object object) {
    auto *node = new OpaqueTQ3GroupPosition();
    g->nodes.insert(node);
    node->object = q3_ref(object);
    gp_held(object, +1);
    node->next = before;
    node->prev = before ? before->prev : g->last;
    if (node->prev)
        node->prev->next = node;
    else
        g->first = node;
    if (before)
        before->prev = node;
    else
        g->last = node;
    return node;
}

void gp_unlink(Q3Group *g, OpaqueTQ3GroupPosition *node) {
    g->nodes.erase(node);
    if (node->prev)
        node->prev->next = node->next;
    else
        g->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        g->last = node->prev;
}

TQ3Status gp_walk(TQ3GroupObject group, TQ3GroupPosition *position, bool forward, TQ3ObjectType isType) {
    Q3Group *g = gp_group(group);
    if (!g || !position) {
        if (g)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    if (!*position || !gp_owns(g, *position))
        return kQ3Failure;
    OpaqueTQ3GroupPosition *node = forward ? (*position)->next : (*position)->prev;
    while (node && isType != kQ3ObjectTypeInvalid && !q3_class_is(node->object->cls, isType))
        node = forward ? node->next : node->prev;
    *position = node;
    return kQ3Success;
}

TQ3GroupObject gp_new(TQ3ObjectType type) { return q3_make<Q3Group>(type); }

} // namespace

extern "C" {

TQ3GroupObject Q3Group_New(void) { return gp_new(kQ3ShapeTypeGroup); }
TQ3GroupObject Q3LightGroup_New(void) { return gp_new(kQ3GroupTypeLight); }
TQ3GroupObject Q3DisplayGroup_New(void) { return gp_new(kQ3GroupTypeDisplay); }
TQ3GroupObject Q3OrderedDisplayGroup_New(void) { return gp_new(kQ3DisplayGroupTypeOrdered); }

TQ3ObjectType Q3Group_GetType(TQ3GroupObject group) { return q3_type_below(group, kQ3ShapeTypeGroup); }

TQ3GroupPosition Q3Group_AddObject(TQ3GroupObject group, TQ3Object object) {
    Q3Group *g = gp_group(group);
    if (!g || !gp_accepts(g, object))
        return nullptr;
    return gp_insert(g, nullptr, object);
}

TQ3GroupPosition Q3Group_AddObjectBefore(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object) {
    Q3Group *g = gp_group(group);
    if (!g || (position && !gp_owns(g, position)) || !gp_accepts(g, object))
        return nullptr;
    return gp_insert(g, position, object);
}

TQ3GroupPosition Q3Group_AddObjectAfter(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object) {
    Q3Group *g = gp_group(group);
    if (!g || (position && !gp_owns(g, position)) || !gp_accepts(g, object))
        return nullptr;
    return gp_insert(g, position ? position->next : nullptr, object);
}

TQ3Status Q3Group_GetFirstPosition(TQ3GroupObject group, TQ3GroupPosition *position) {
    Q3Group *g = gp_group(group);
    if (!g || !q3_nonnull(position))
        return kQ3Failure;
    *position = g->first;
    return kQ3Success;
}

TQ3Status Q3Group_GetLastPosition(TQ3GroupObject group, TQ3GroupPosition *position) {
    Q3Group *g = gp_group(group);
    if (!g || !q3_nonnull(position))
        return kQ3Failure;
    *position = g->last;
    return kQ3Success;
}

TQ3Status Q3Group_GetNextPosition(TQ3GroupObject group, TQ3GroupPosition *position) {
    return gp_walk(group, position, true, kQ3ObjectTypeInvalid);
}

TQ3Status Q3Group_GetPreviousPosition(TQ3GroupObject group, TQ3GroupPosition *position) {
    return gp_walk(group, position, false, kQ3ObjectTypeInvalid);
}

TQ3Status Q3Group_GetFirstPositionOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3GroupPosition *position) {
    Q3Group *g = gp_group(group);
    if (!g || !q3_nonnull(position))
        return kQ3Failure;
    OpaqueTQ3GroupPosition *node = g->first;
    while (node && !q3_class_is(node->object->cls, isType))
        node = node->next;
    *position = node;
    return kQ3Success;
}

TQ3Status Q3Group_GetNextPositionOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3GroupPosition *position) {
    return gp_walk(group, position, true, isType);
}

TQ3Status Q3Group_GetFirstObjectPosition(TQ3GroupObject group, TQ3Object object, TQ3GroupPosition *position) {
    Q3Group *g = gp_group(group);
    if (!g || !q3_nonnull(position))
        return kQ3Failure;
    OpaqueTQ3GroupPosition *node = g->first;
    while (node && node->object != object)
        node = node->next;
    *position = node;
    return kQ3Success;
}

TQ3Status Q3Group_GetPositionObject(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object *object) {
    Q3Group *g = gp_group(group);
    if (!g || !object || !position || !gp_owns(g, position)) {
        if (g && (!object || !position))
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *object = q3_ref(position->object);
    return kQ3Success;
}

TQ3Status Q3Group_SetPositionObject(TQ3GroupObject group, TQ3GroupPosition position, TQ3Object object) {
    Q3Group *g = gp_group(group);
    if (!g || !position || !gp_owns(g, position) || !gp_accepts(g, object))
        return kQ3Failure;
    gp_held(object, +1);
    gp_held(position->object, -1);
    q3_assign(position->object, object);
    return kQ3Success;
}

TQ3Object Q3Group_RemovePosition(TQ3GroupObject group, TQ3GroupPosition position) {
    Q3Group *g = gp_group(group);
    if (!g || !position || !gp_owns(g, position))
        return nullptr;
    gp_unlink(g, position);
    TQ3Object object = position->object;
    gp_held(object, -1);
    delete position;
    return object;
}

TQ3Status Q3Group_CountObjects(TQ3GroupObject group, TQ3Uns32 *nObjects) {
    return Q3Group_CountObjectsOfType(group, kQ3ObjectTypeInvalid, nObjects);
}

TQ3Status Q3Group_CountObjectsOfType(TQ3GroupObject group, TQ3ObjectType isType, TQ3Uns32 *nObjects) {
    Q3Group *g = gp_group(group);
    if (!g || !q3_nonnull(nObjects))
        return kQ3Failure;
    TQ3Uns32 n = 0;
    for (auto *node = g->first; node; node = node->next)
        if (isType == kQ3ObjectTypeInvalid || q3_class_is(node->object->cls, isType))
            ++n;
    *nObjects = n;
    return kQ3Success;
}

TQ3Status Q3Group_EmptyObjects(TQ3GroupObject group) {
    return Q3Group_EmptyObjectsOfType(group, kQ3ObjectTypeInvalid);
}

TQ3Status Q3Group_EmptyObjectsOfType(TQ3GroupObject group, TQ3ObjectType isType) {
    Q3Group *g = gp_group(group);
    if (!g)
        return kQ3Failure;
    // Unlink first, release after: a member's disposal must not meet a
    // half-emptied list.
    std::vector<TQ3Object> removed;
    for (auto *node = g->first; node;) {
        OpaqueTQ3GroupPosition *next = node->next;
        if (isType == kQ3ObjectTypeInvalid || q3_class_is(node->object->cls, isType)) {
            gp_unlink(g, node);
            gp_held(node->object, -1);
            removed.push_back(node->object);
            delete node;
        }
        node = next;
    }
    for (TQ3Object &object : removed)
        q3_release(object);
    return kQ3Success;
}

TQ3Status Q3DisplayGroup_GetState(TQ3GroupObject group, TQ3DisplayGroupState *state) {
    auto *g = q3_as<Q3Group>(group, kQ3GroupTypeDisplay);
    if (!g || !q3_nonnull(state))
        return kQ3Failure;
    *state = g->state;
    return kQ3Success;
}

TQ3Status Q3DisplayGroup_SetState(TQ3GroupObject group, TQ3DisplayGroupState state) {
    auto *g = q3_as<Q3Group>(group, kQ3GroupTypeDisplay);
    if (!g)
        return kQ3Failure;
    g->state = state;
    return kQ3Success;
}

} // extern "C"

// For the views: every member with its position, in order, in one walk (a
// traversal through the checked position calls would be quadratic).
// Each member comes with a new reference.
void q3_group_members(TQ3GroupObject group, std::vector<std::pair<TQ3GroupPosition, TQ3Object>> &out) {
    out.clear();
    if (Q3Group *g = gp_group(group))
        for (auto *node = g->first; node; node = node->next)
            out.emplace_back(node, q3_ref(node->object));
}
