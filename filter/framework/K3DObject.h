// K3DObject: a scene object that the user can pick, select and change with a
// manipulator (a model, a light, a selection entry). Every operation has a
// harmless base form, so a class overrides only what it supports and a
// manipulator may call any operation on any object: an action does nothing,
// a query leaves the caller's value as it was passed (callers start from a
// default KVector3D (0, 0, 0, 1) or the identity matrix) and a question
// answers false. GetScaleFactors alone is computed here, from GetTransform.
//
// The hooks without a meaning in the framework (EndTranslate, the point
// editing brackets, PickPoint, DeletePickedPoint) are for the curve editors.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "qd3d.h"

class K3DObject : public KListEntry {
public:
    // GetTransform without the scale factors.
    static constexpr std::int32_t kTransformWithoutScale = 1;
    // GetTransform with everything.
    static constexpr std::int32_t kTransformComplete = 0;

    // Moves the object by the delta's x, y, z in its parent's space.
    virtual void Translate(const KVector3D& delta);
    // A drag of the object has ended.
    virtual void EndTranslate() {}
    // The matrix of the position translation.
    virtual void GetTranslationMatrix(KMatrix4x4& out) const;
    virtual void GetRotationMatrix(KMatrix4x4& out) const;
    virtual void GetScaleMatrix(KMatrix4x4& out) const;
    // The object-to-parent matrix; kTransformWithoutScale leaves the scale out.
    virtual void GetTransform(KMatrix4x4& out, std::int32_t mode) const;
    // Copies of the cached bounds.
    virtual void GetBoundingBox(TQ3BoundingBox& out) const;
    // Replaces the scale factors / the rotation (angles about X, Y, Z in
    // radians, in x, y, z).
    virtual void SetScale(const KVector3D& factors);
    virtual void SetRotation(const KVector3D& angles);
    // Multiplies the scale factors component by component.
    virtual void Scale(const KVector3D& factors);
    virtual void GetBoundingSphere(TQ3BoundingSphere& out) const;
    // The centre of the cached sphere, w = 1.
    virtual void GetCenter(KVector3D& out) const;
    // Turns the object about an axis through its rotation origin.
    virtual void RotateAboutAxis(const KVector3D& axis, float radians);
    // x, y, z: the lengths of rows 0, 1 and 2 of GetTransform's complete
    // matrix (the scale along the object's own axes, whatever its rotation);
    // w is not written.
    virtual void GetScaleFactors(KVector3D& out) const;
    // The position translation.
    virtual void GetTranslation(KVector3D& out) const;
    // A point tool / a drawing tool has become active.
    virtual void BeginPointEditing() {}
    virtual void EndPointEditing() {}
    // Whether a point of the object is under the last pick; whether the
    // picked point was deleted.
    virtual bool PickPoint(bool handleMode);
    virtual bool DeletePickedPoint(bool remove);
};
