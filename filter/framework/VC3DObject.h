// VC3DObject: a scene object with an identity. Its object id comes from the
// scene manager's counter (1 to 0xFFFFFF, never reused) and is also the pick
// id under which its geometry is drawn, so a pick hit finds the object again
// (VCSceneManager.h gives the whole identifier scheme). The group operations
// are how a selection entry hangs its widget into the object's display group.
#pragma once

#include <cstdint>

#include "framework/K3DObject.h"

class DExtViewer;
class DObject;
class VCVisitor;

class VC3DObject : public K3DObject {
public:
    // The largest object id: the bits above it belong to selection handles.
    static constexpr std::uint32_t kMaxObjectId = 0xFFFFFF;

    explicit VC3DObject(std::uint32_t id) : fObjectId(id) {}

    std::uint32_t GetObjectId() const { return fObjectId; }

    // Appends the wrapper's object to the object's display group / removes
    // its first occurrence ('nilP' when the group does not hold it).
    virtual void AddToGroup(const DObject& wrapper) = 0;
    virtual void RemoveFromGroup(const DObject& wrapper) = 0;
    // Recomputes the cached bounding sphere through a bounding pass.
    virtual void ComputeBoundingSphere(DExtViewer* view) = 0;
    // Puts the wrapper's object directly after the rotation transform: it
    // turns with the object but is not scaled with it.
    virtual void InsertAfterRotation(const DObject& wrapper) = 0;
    // The visitor's VisitObject; models answer VisitModel.
    virtual void Accept(VCVisitor& visitor);

private:
    std::uint32_t fObjectId;
};
