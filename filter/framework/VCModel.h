// VCModel: one piece of user geometry placed in the scene (the application's
// text model is one). Its display group holds, in order: a pick-id style with
// the model's id, the pivot translation, the position translation, the
// rotation, the scale, the centring translation and the geometry, so a point
// p of the geometry is placed at
//
//   p x centring x scale x rotation x position x pivot   (row vectors).
//
// Recentre moves the geometry's centre to the origin (centring -c) and back
// (pivot +c), so that rotation and scale act about the geometry's centre
// while the placement stays the same. The cached bounds lie about the
// model's own origin: the sphere pass leaves the position out.
#pragma once

#include <cstdint>

#include "framework/DBounds.h"
#include "framework/DDisplayGroup.h"
#include "framework/DMatrixTransform.h"
#include "framework/DTransformObject.h"
#include "framework/VC3DObject.h"

class VCModel : public VC3DObject, public DDisplayGroup {
public:
    // The group filled around the content's 3D system object.
    VCModel(const DObject& content, std::uint32_t id);
    // The members only; the group stays empty.
    explicit VCModel(std::uint32_t id);

    // K3DObject
    void Translate(const KVector3D& delta) override;
    void GetTranslationMatrix(KMatrix4x4& out) const override;
    void GetRotationMatrix(KMatrix4x4& out) const override;
    void GetScaleMatrix(KMatrix4x4& out) const override;
    // identity x centring x scale (left out for kTransformWithoutScale) x
    // rotation x position x pivot.
    void GetTransform(KMatrix4x4& out, std::int32_t mode) const override;
    void GetBoundingBox(TQ3BoundingBox& out) const override { out = fBox; }
    void SetScale(const KVector3D& factors) override;
    void SetRotation(const KVector3D& angles) override;
    void Scale(const KVector3D& factors) override;
    void GetBoundingSphere(TQ3BoundingSphere& out) const override { out = fSphere; }
    void GetCenter(KVector3D& out) const override;
    // Turns the rotation further about the axis: q(axis, angle) x q.
    void RotateAboutAxis(const KVector3D& axis, float radians) override;
    void GetTranslation(KVector3D& out) const override;

    // VC3DObject
    void AddToGroup(const DObject& wrapper) override;
    void RemoveFromGroup(const DObject& wrapper) override;
    void ComputeBoundingSphere(DExtViewer* view) override;
    void InsertAfterRotation(const DObject& wrapper) override;
    void Accept(VCVisitor& visitor) override;

    // A bounding pass of the whole group (position included).
    virtual void ComputeBoundingBox(DExtViewer* view);
    // Centring -c and pivot +c for the sphere's centre c.
    virtual void Recentre(DExtViewer* view);
    // ComputeBoundingBox, then ComputeBoundingSphere.
    void UpdateBounds(DExtViewer* view);

    // The rotation becomes the matrix, its angles derived from it.
    void SetMatrix(const KMatrix4x4& m);
    void SetTranslation(const KVector3D& v);
    void GetScale(KVector3D& out) const;
    // Puts the wrapper's object after the centring translation, before the
    // geometry.
    void AddAfterCentring(const DObject& wrapper);

    // The full pick id of the last lookup that matched this model.
    std::uint32_t GetPickedId() const { return fPickedId; }
    void SetPickedId(std::uint32_t id) { fPickedId = id; }

    void GetCentring(KVector3D& out) const { fCentring.Get(out); }
    void GetPivot(KVector3D& out) const { fPivot.Get(out); }

protected:
    // Fills the group around the object.
    void Init(TQ3Object object);

private:
    DBoundingBox fBox;
    DBoundingSphere fSphere;
    DTranslateTransform fPosition{0.0f, 0.0f, 0.0f};
    DTranslateTransform fCentring{0.0f, 0.0f, 0.0f};
    DTranslateTransform fPivot{0.0f, 0.0f, 0.0f};
    DMatrixTransform fRotation;
    DScaleTransform fScale;
    TQ3GroupPosition fRotationPosition = nullptr;
    std::uint32_t fPickedId = 0;
};
