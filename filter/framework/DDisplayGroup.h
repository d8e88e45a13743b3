// DDisplayGroup: the drawable group that models, characters, widgets and curve
// displays are made of. DColorGroup and DAttributeDisplayGroup keep an
// attribute set as their first member, so that a colour or a name set on the
// group applies to everything drawn after it; emptying them leaves exactly
// that member, so the colour and name survive a rebuild.
#pragma once

#include <cstdint>

#include "framework/DAttributeSet.h"
#include "framework/DGroupObject.h"

class DViewerObject;

class DDisplayGroup : public DGroupObject {
public:
    // A new display group.
    DDisplayGroup();
    // Takes the reference over without adding one; null throws 'nilP'.
    explicit DDisplayGroup(TQ3GroupObject group);

    // Each throws 'q3Fl' when the view refuses (outside a pass, for one).
    virtual void Submit(TQ3ViewObject view);
    virtual void SubmitToViewer(const DViewerObject& viewer);
    // Makes the group when none is held yet ('nilP' when none is made).
    virtual void NewGroup();

    // Sets or clears the is-drawn bit of the group's state, no other bit; an
    // undrawn group is neither drawn, picked nor bounded ('q3Fl').
    void SetVisible(bool visible);
};

class DColorGroup : public DDisplayGroup {
public:
    DColorGroup();
    // The diffuse colour of what follows the set ('q3Fl').
    void SetColor(float r, float g, float b);
    void Empty() override;

private:
    DAttributeSet fAttributes;
};

class DAttributeDisplayGroup : public DDisplayGroup {
public:
    DAttributeDisplayGroup();

    TQ3GroupPosition AddObject(TQ3Object object) override;
    // Empties the group and puts the attribute set back as its first member.
    void Empty() override;

    // Into the group's attribute set ('q3Fl' when refused).
    void AddAttribute(TQ3AttributeType type, const void* data);
    void SetDiffuseColor(float r, float g, float b);
    // A name element in the group's attribute set ('nilP' / 'q3Fl').
    void SetName(const char* name);
    // A separate set of that diffuse colour at the end of the group: it
    // colours only what is added after it.
    void AddColorMember(float r, float g, float b);

    void SetUserValue(std::int32_t value) { fUserValue = value; }
    std::int32_t GetUserValue() const { return fUserValue; }
    const DAttributeSet& GetAttributeSet() const { return fAttributes; }

protected:
    // Where the attribute set sits in the group.
    TQ3GroupPosition fSetPosition = nullptr;
    DAttributeSet fAttributes;
    std::int32_t fUserValue = 0;
};

// An attribute display group whose members are drawn in the ordered group's
// order (transforms, styles, attributes, shaders, geometry, ...). It is
// ordered from construction on, with its attribute set as a member.
class DAttributeOrderedDisplayGroup : public DAttributeDisplayGroup {
public:
    DAttributeOrderedDisplayGroup();
    // Replaces the group held so far by a new ordered display group (the
    // members are dropped) and puts the attribute set back into it.
    void NewGroup() override;
};
