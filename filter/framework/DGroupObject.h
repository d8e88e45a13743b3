// DGroupObject: the wrapper of a 3D system group, with the add, insert, find
// and remove operations the scene objects use; DLightGroup holds a view's
// lights and DPlainGroup is a plain group.
//
// A group holds its own reference of every member, so a wrapper whose object
// was added may go at once; removing a member drops the group's reference.
#pragma once

#include <cstdint>

#include "framework/DObject.h"

class DGroupObject : public DShapeObject {
public:
    ~DGroupObject() override;
    TQ3Object GetQ3Object() const override { return fGroup; }

    // At the end; the position the 3D system answers (null when refused).
    virtual TQ3GroupPosition AddObject(TQ3Object object);
    // Before the first member (at the end of an empty group); 'q3Fl' when the
    // group cannot be read.
    virtual TQ3GroupPosition AddObjectFirst(TQ3Object object);
    // No members left ('q3Fl' when refused).
    virtual void Empty();

    // The object a wrapper owns, at the end / first.
    TQ3GroupPosition Add(const DObject& wrapper) { return AddObject(wrapper.GetQ3Object()); }
    TQ3GroupPosition AddFirst(const DObject& wrapper) {
        return AddObjectFirst(wrapper.GetQ3Object());
    }
    TQ3GroupPosition AddFirst(TQ3Object object) { return AddObjectFirst(object); }
    TQ3GroupPosition AddObjectAfter(TQ3Object object, TQ3GroupPosition position);
    // After the first place of the existing wrapper's object ('q3Fl' when the
    // group cannot be read).
    TQ3GroupPosition AddAfter(const DObject& existing, const DObject& added);

    // Removes the first place of the wrapper's object; 'nilP' when the group
    // does not hold it.
    void Remove(const DObject& wrapper);
    // Removes the member at the position and drops the group's reference.
    void RemovePosition(TQ3GroupPosition position);

    // Each throws 'q3Fl' when refused.
    TQ3GroupPosition GetFirstPosition() const;
    // Null when the group does not hold the object.
    TQ3GroupPosition GetFirstObjectPosition(TQ3Object object) const;
    std::uint32_t CountObjects() const;
    void EmptyObjectsOfType(TQ3ObjectType type);

protected:
    DGroupObject() = default;
    // Takes over a group just made; null throws 'nilP'.
    void Adopt(TQ3GroupObject made);

    TQ3GroupObject fGroup = nullptr;
};

class DLightGroup : public DGroupObject {
public:
    DLightGroup();
    // A view's default lighting, in this order: ambient 0.2, directional
    // towards (10, 0, 10) at 0.2, point at (-10, 0, 10) at 1.0.
    void AddDefaultLights();
};

class DPlainGroup : public DGroupObject {
public:
    DPlainGroup();
};
