// KAdorner and its kinds: attachments of a 3D view that submit a transform at
// the start of every drawing pass (message 2000, the viewer object as
// parameter), before the scene, and append it to a matrix (message 2001).
// Other messages pass through. Orbit and pan adorners hold a matrix, scale
// and translate adorners a vector; matrices are row-major with points as row
// vectors, so appending M gives m x M. A submit the 3D system refuses throws
// 'q3Fl' out of the pass.
#pragma once

#include <cstdint>

#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "framework/WAttachment.h"

class DViewerObject;

// Asks an adorner to append its transform to the KMatrix4x4 parameter.
inline constexpr std::uint32_t kMessageAppendTransform = 2001;

class KAdorner : public WAttachment {
public:
    KAdorner() : WAttachment(kAnyMessage, true) {}

    // 2000: Submit; 2001: AppendTo; both stop the host. Others: nothing.
    void Perform(std::uint32_t message, void* parameter) override;

    virtual void Submit(DViewerObject* viewer) = 0;
    // m = m x the adorner's transform.
    virtual void AppendTo(KMatrix4x4&) const {}
    // The value after the adorner's transform; the kind of value the adorner
    // does not hold is ignored.
    virtual void Concatenate(const KMatrix4x4&) {}
    virtual void Concatenate(const KVector3D&) {}
    virtual void Set(const KMatrix4x4&) {}
    virtual void Reset() {}
};

class KMatrixAdorner : public KAdorner {
public:
    void Submit(DViewerObject* viewer) override;
    void AppendTo(KMatrix4x4& m) const override { m *= fMatrix; }
    void Concatenate(const KMatrix4x4& value) override { fMatrix *= value; }
    void Set(const KMatrix4x4& m) override { fMatrix = m; }
    void Reset() override { fMatrix.SetIdentity(); }

    const KMatrix4x4& GetMatrix() const { return fMatrix; }

private:
    KMatrix4x4 fMatrix;
};

class KOrbitAdorner : public KMatrixAdorner {};
class KPanAdorner : public KMatrixAdorner {};

class KScaleAdorner : public KAdorner {
public:
    void Submit(DViewerObject* viewer) override;
    void AppendTo(KMatrix4x4& m) const override;
    // Component-wise product.
    void Concatenate(const KVector3D& value) override;
    // The diagonal.
    void Set(const KMatrix4x4& m) override;
    void Reset() override { fScale = KVector3D(1.0f, 1.0f, 1.0f); }

    const KVector3D& GetScale() const { return fScale; }

private:
    KVector3D fScale{1.0f, 1.0f, 1.0f};
};

class KTranslateAdorner : public KAdorner {
public:
    void Submit(DViewerObject* viewer) override;
    void AppendTo(KMatrix4x4& m) const override;
    void Concatenate(const KVector3D& value) override;
    // The last row's translation.
    void Set(const KMatrix4x4& m) override;
    void Reset() override { fOffset = KVector3D(0.0f, 0.0f, 0.0f); }

    const KVector3D& GetOffset() const { return fOffset; }

private:
    KVector3D fOffset{0.0f, 0.0f, 0.0f};
};
