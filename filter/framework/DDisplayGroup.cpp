/*
 * Creates, submits and hides display groups, and keeps an attribute set as a member of the
 * coloured kinds. The group refers to the same set as fAttributes, so a later colour or name shows
 * without adding the set again. Emptying a group drops the set too, so each Empty override puts it
 * back.
 */
#include "framework/DDisplayGroup.h"

#include "framework/DScopedReference.h"
#include "framework/DViewerObject.h"
#include "framework/NameTagAttributes.h"

DDisplayGroup::DDisplayGroup() {
    // During construction the base version runs whatever a subclass overrides, so an ordered group
    // first gets a plain group and swaps it in its own constructor.
    DDisplayGroup::NewGroup();
}

DDisplayGroup::DDisplayGroup(TQ3GroupObject group) {
    Adopt(group);
}

void DDisplayGroup::NewGroup() {
    if (fGroup == nullptr) Adopt(Q3DisplayGroup_New());
}

void DDisplayGroup::Submit(TQ3ViewObject view) {
    CheckStatus(Q3DisplayGroup_Submit(fGroup, view));
}

void DDisplayGroup::SubmitToViewer(const DViewerObject& viewer) {
    Submit(viewer.GetQ3Object());
}

void DDisplayGroup::SetVisible(bool visible) {
    TQ3DisplayGroupState state = 0;
    // The state is read first so that changing the one bit keeps the others.
    CheckStatus(Q3DisplayGroup_GetState(fGroup, &state));
    if (visible) {
        state |= kQ3DisplayGroupStateMaskIsDrawn;
    } else {
        state &= ~static_cast<TQ3DisplayGroupState>(kQ3DisplayGroupStateMaskIsDrawn);
    }
    CheckStatus(Q3DisplayGroup_SetState(fGroup, state));
}

DColorGroup::DColorGroup() {
    DGroupObject::AddObject(fAttributes.GetQ3Object());
}

void DColorGroup::SetColor(float r, float g, float b) {
    const TQ3ColorRGB colour{r, g, b};
    fAttributes.Add(kQ3AttributeTypeDiffuseColor, &colour);
}

void DColorGroup::Empty() {
    DGroupObject::Empty();
    DGroupObject::AddObject(fAttributes.GetQ3Object());
}

DAttributeDisplayGroup::DAttributeDisplayGroup() {
    fSetPosition = DGroupObject::AddObject(fAttributes.GetQ3Object());
}

TQ3GroupPosition DAttributeDisplayGroup::AddObject(TQ3Object object) {
    return DGroupObject::AddObject(object);
}

void DAttributeDisplayGroup::Empty() {
    DGroupObject::Empty();
    fSetPosition = DGroupObject::AddObject(fAttributes.GetQ3Object());
}

void DAttributeDisplayGroup::AddAttribute(TQ3AttributeType type, const void* data) {
    fAttributes.Add(type, data);
}

void DAttributeDisplayGroup::SetDiffuseColor(float r, float g, float b) {
    const TQ3ColorRGB colour{r, g, b};
    AddAttribute(kQ3AttributeTypeDiffuseColor, &colour);
}

void DAttributeDisplayGroup::SetName(const char* name) {
    // The scoped reference lets the string go when the method ends, also when adding the attribute
    // throws.
    DScopedReference string(Q3CString_New(name));
    CheckNil(string.Get());
    // The set's element takes a reference of its own.
    const NameAttributeElement element{string.Get()};
    AddAttribute(name_attribute_type, &element);
}

void DAttributeDisplayGroup::AddColorMember(float r, float g, float b) {
    // This local set gives up its reference on return; the group's own reference keeps the member
    // alive.
    DAttributeSet colour;
    const TQ3ColorRGB diffuse{r, g, b};
    colour.Add(kQ3AttributeTypeDiffuseColor, &diffuse);
    AddObject(colour.GetQ3Object());
}

DAttributeOrderedDisplayGroup::DAttributeOrderedDisplayGroup() {
    NewGroup();
}

void DAttributeOrderedDisplayGroup::NewGroup() {
    TQ3GroupObject ordered = Q3OrderedDisplayGroup_New();
    // Checked before the old group is disposed of, so a failure leaves the wrapper with the group
    // it had.
    CheckNil(ordered);
    if (fGroup != nullptr) Q3Object_Dispose(fGroup);
    fGroup = ordered;
    // The old position belonged to the disposed group and must be renewed. The attribute set
    // itself lives on in fAttributes, with its colour and name.
    fSetPosition = DGroupObject::AddObject(fAttributes.GetQ3Object());
}
