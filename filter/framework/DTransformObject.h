// DTransformObject and the simple transform kinds. Each wrapper owns one 3D
// system transform; models, lights, widgets and the text layout submit or add
// them in front of their geometry (a transform acts on what follows it).
//
// Axis codes: 0 X, 1 Y, 2 Z, 3 Z. Axis letters: 'X'/'x', 'Y'/'y', 'Z'/'z' and
// 'W' (Z); the rotate transform also takes 'w'. Any other code or letter names
// no axis, and the constructor throws 'nilP' as for a transform not made.
#pragma once

#include "framework/DObject.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

class DViewerObject;

class DTransformObject : public DShapeObject {
public:
    // No transform yet.
    DTransformObject() = default;
    // A matrix transform of m.
    explicit DTransformObject(const TQ3Matrix4x4& m);
    ~DTransformObject() override;
    TQ3Object GetQ3Object() const override { return fTransform; }

    // Throws 'q3Fl' when the view refuses it.
    void Submit(DViewerObject* viewer);
    // The transform's matrix; a failed read leaves out as it was.
    void GetMatrix(TQ3Matrix4x4* out) const;
    void GetMatrix(KMatrix4x4& out) const;

protected:
    // Takes over a transform just made; null throws 'nilP'.
    void Adopt(TQ3TransformObject made);
    // The axis of a code or letter; one that names no axis throws 'nilP'.
    static TQ3Axis AxisOfCode(int code);
    static TQ3Axis AxisOfLetter(char letter, bool lowerCaseW);

    TQ3TransformObject fTransform = nullptr;
};

class DRotateAboutTransform : public DTransformObject {
public:
    // About the axis (x, y, z of the vector) through the origin.
    DRotateAboutTransform(const KVector3D& axis, float radians);
    // About a coordinate axis through the point (0, 0, 0) (SetCenter moves it).
    DRotateAboutTransform(char axis, float radians);

    // The about-point or origin, the angle.
    void SetCenter(float x, float y, float z);
    void SetAngle(float radians);
    float GetAngle() const;

private:
    bool AboutPoint() const;
};

class DTranslateTransform : public DTransformObject {
public:
    DTranslateTransform(float x, float y, float z);

    void Set(const KVector3D& v);
    void Set(float x, float y, float z);
    // x, y, z of the translation; w unchanged.
    void Get(KVector3D& out) const;
    // Writes only through the pointers that are not null.
    void Get(float* x, float* y, float* z) const;
    // Adds the vector's x, y, z to the translation.
    void Add(const KVector3D& v);
};

class DScaleTransform : public DTransformObject {
public:
    DScaleTransform();
    DScaleTransform(float x, float y, float z);

    // Set and Get do not report a refused call.
    void Set(const KVector3D& v);
    void Get(KVector3D& out) const;
    // The scale multiplied component by component by the vector's x, y, z.
    void Multiply(const KVector3D& v);
};

class DRotateTransform : public DTransformObject {
public:
    DRotateTransform(int axis, float radians);
    DRotateTransform(char axis, float radians);
};
