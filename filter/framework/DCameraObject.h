// DCameraObject: the base of the camera wrappers. Each owns one 3D system
// camera and mirrors its placement, range and view port in the current data,
// so that callers read and change the camera point by point; the setters write
// the whole current data each time (the camera's answer is not reported: a
// placement it refuses stays in the current data only). The saved data is the
// camera at construction or at the last Save, which Restore returns to.
//
// View-oriented edits work on row vectors (x, y, z, 1) through the view
// rotation W (the camera's world-to-view matrix without its translation) and
// its inverse W': Rotate(M) turns location, point of interest and up vector by
// W x M^-1 x W', so M is a rotation seen from the camera, and keeps the product
// of the inverse rotations since the last Restore; Translate(M) moves location
// and point of interest the same way; Scale(f) divides both by the factors
// (a zero factor changes nothing).
//
// Kinds: 0 the base, 1 angle-aspect (perspective), 2 orthographic, 3 view
// plane; each kind's constructor sets it last.
#pragma once

#include <cstdint>

#include "framework/DArea.h"
#include "framework/DObject.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

class DCameraObject : public DShapeObject {
public:
    ~DCameraObject() override;
    TQ3Object GetQ3Object() const override { return fCamera; }

    // Degrees; the base answers 45.
    virtual float GetFieldOfView();
    virtual float GetAspectRatio();
    virtual void SetFieldOfView(float degrees);
    virtual void SetFrame(const DArea& rectangle);
    virtual void Scale(const KVector3D& factors);
    virtual void Rotate(const KMatrix4x4& m);
    virtual void Translate(KMatrix4x4 m);
    virtual void Restore();
    virtual void Save();
    virtual void ScaleZoom(float sx, float sy);
    virtual void SetZoom(float sx, float sy);
    virtual void FitZoom(float width, float height);
    virtual void SetAspectRatio(float ratio);

    std::int32_t GetKind() const { return fKind; }

    // x, y, z of the current data; the vector's w is unchanged.
    void GetLocation(KVector3D& out) const;
    void GetPointOfInterest(KVector3D& out) const;
    void GetUpVector(KVector3D& out) const;
    // The location with w = 1.
    KVector3D GetLocationPoint() const;
    void SetLocation(const KVector3D& v);
    void SetPointOfInterest(const KVector3D& v);
    void SetUpVector(const KVector3D& v);
    void SetRange(float hither, float yon);

    // 'q3Fl' when the camera refuses.
    void GetWorldToView(KMatrix4x4& out) const;
    void GetRotation(KMatrix4x4& out) const { out = fRotation; }
    void SetRotation(const KMatrix4x4& m) { fRotation = m; }

    const TQ3CameraData& GetData() const { return fCurrent; }

protected:
    // Location (0, 0, 30) looking at the origin, up +Y, range 0.001 to 1000,
    // the whole view port.
    DCameraObject();
    // Takes over a camera just made (null throws 'nilP') and saves it.
    void Adopt(TQ3CameraObject made);
    // Writes the current data to the camera; the status is not reported.
    void WriteCurrent();

    std::int32_t fKind = 0;
    TQ3CameraObject fCamera = nullptr;
    TQ3CameraData fCurrent;
    TQ3CameraData fSaved;
    KMatrix4x4 fRotation;

private:
    // v x W x R x W' for the three given placement points.
    void TurnInView(const KMatrix4x4& r, bool withUpVector);
};
