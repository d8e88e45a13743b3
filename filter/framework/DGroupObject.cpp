/*
 * Forwards each operation to a 3D system group, which itself keeps the members and their order.
 * Additions hand back the position as answered, null included, while queries and emptying throw
 * through CheckStatus. AddAfter and Remove take wrappers, look up the position of the object and
 * continue with the position calls. A derived constructor must adopt a group before any of this
 * works.
 */
#include "framework/DGroupObject.h"

#include "framework/DLightObject.h"
#include "framework/FailureCodes.h"

DGroupObject::~DGroupObject() {
    if (fGroup != nullptr) Q3Object_Dispose(fGroup);
}

void DGroupObject::Adopt(TQ3GroupObject made) {
    // Checked before storing, so a failed creation leaves fGroup null and the destructor has
    // nothing to dispose of. A group held earlier is not released, so this is meant for a wrapper
    // that has none yet.
    CheckNil(made);
    fGroup = made;
}

TQ3GroupPosition DGroupObject::AddObject(TQ3Object object) {
    return Q3Group_AddObject(fGroup, object);
}

TQ3GroupPosition DGroupObject::AddObjectFirst(TQ3Object object) {
    return Q3Group_AddObjectBefore(fGroup, GetFirstPosition(), object);
}

void DGroupObject::Empty() {
    CheckStatus(Q3Group_EmptyObjects(fGroup));
}

TQ3GroupPosition DGroupObject::AddObjectAfter(TQ3Object object, TQ3GroupPosition position) {
    return Q3Group_AddObjectAfter(fGroup, position, object);
}

TQ3GroupPosition DGroupObject::AddAfter(const DObject& existing, const DObject& added) {
    // The existing object should already be a member: a search that finds nothing gives null,
    // which is passed on as it is.
    return AddObjectAfter(added.GetQ3Object(), GetFirstObjectPosition(existing.GetQ3Object()));
}

void DGroupObject::Remove(const DObject& wrapper) {
    const TQ3GroupPosition position = GetFirstObjectPosition(wrapper.GetQ3Object());
    FailIfNil(position);
    RemovePosition(position);
}

void DGroupObject::RemovePosition(TQ3GroupPosition position) {
    // Removal hands the group's reference to the caller, so without the dispose the object would
    // never be freed.
    if (TQ3Object removed = Q3Group_RemovePosition(fGroup, position)) Q3Object_Dispose(removed);
}

TQ3GroupPosition DGroupObject::GetFirstPosition() const {
    TQ3GroupPosition position = nullptr;
    CheckStatus(Q3Group_GetFirstPosition(fGroup, &position));
    return position;
}

TQ3GroupPosition DGroupObject::GetFirstObjectPosition(TQ3Object object) const {
    TQ3GroupPosition position = nullptr;
    CheckStatus(Q3Group_GetFirstObjectPosition(fGroup, object, &position));
    return position;
}

std::uint32_t DGroupObject::CountObjects() const {
    TQ3Uns32 count = 0;
    CheckStatus(Q3Group_CountObjects(fGroup, &count));
    return count;
}

void DGroupObject::EmptyObjectsOfType(TQ3ObjectType type) {
    CheckStatus(Q3Group_EmptyObjectsOfType(fGroup, type));
}

DLightGroup::DLightGroup() {
    Adopt(Q3LightGroup_New());
}

void DLightGroup::AddDefaultLights() {
    // The group keeps each light; the wrappers go at once.
    Add(DAmbientLight(0.2f));
    Add(DDirectionalLight(nullptr, 0.2f));
    Add(DPointLight(kDefaultPointLightLocation));
}

DPlainGroup::DPlainGroup() {
    Adopt(Q3Group_New());
}
