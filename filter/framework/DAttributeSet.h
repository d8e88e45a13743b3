// DSetObject and DAttributeSet: wrappers of a 3D system set and attribute set.
// An attribute set carries the surface attributes (colour, normal,
// transparency) and the filter's name and tag elements; groups keep one as
// their first member, geometries and vertices name one in their data.
//
// The wrapper owns one reference of its set and disposes of it when it goes;
// whoever the set was handed to (a group, a geometry) keeps a reference of
// its own.
#pragma once

#include "framework/DObject.h"

class DSetObject : public DSharable {
public:
    ~DSetObject() override;
    TQ3Object GetQ3Object() const override { return fSet; }

protected:
    // No set until a subclass makes or shares one.
    DSetObject() = default;

    TQ3SetObject fSet = nullptr;
};

class DAttributeSet : public DSetObject {
public:
    // A new empty set ('nilP' when none is made).
    DAttributeSet();
    // Shares the set: a reference of its own.
    explicit DAttributeSet(TQ3AttributeSet set);

    // Each throws 'q3Fl' when the 3D system refuses. Adding a type again
    // replaces its value.
    void Add(TQ3AttributeType type, const void* data);
    void Clear(TQ3AttributeType type);
    void Empty();
    // True when the set holds the type (its value copied into data).
    bool Get(TQ3AttributeType type, void* data) const;
    // The set becomes this set's attributes with the child's laid over them.
    void Inherit(const DAttributeSet& child);

    // One-sided comparison of the standard attributes: every standard type
    // this set holds that the other holds too has the same value (colours,
    // normals, parameters and tangents bytewise, coefficients and controls as
    // floats, shaders by reference). Types only the other set holds, and
    // custom elements, are not looked at. 'nilP' when this set lists a type it
    // then does not deliver.
    bool IsEqual(const DAttributeSet& other) const;
};
