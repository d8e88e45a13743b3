/*
 * Turns two messages into work on a stored transform: one submits it to the 3D system for the
 * current pass, the other multiplies it onto a caller's matrix. Both routes read the same member,
 * so the drawn and the computed transform agree.
 */
#include "framework/KAdorner.h"

#include "framework/DObject.h"
#include "framework/DViewerObject.h"
#include "framework/K3DView.h"
#include "framework/Q3Matrix.h"

void KAdorner::Perform(std::uint32_t message, void* parameter) {
    // Assumes the message is handled; the last branch takes that back for unknown ones.
    SetHostContinues(false);
    if (message == kMessageViewPass) {
        Submit(static_cast<DViewerObject*>(parameter));
    } else if (message == kMessageAppendTransform) {
        AppendTo(*static_cast<KMatrix4x4*>(parameter));
    } else {
        SetHostContinues(true);
    }
}

void KMatrixAdorner::Submit(DViewerObject* viewer) {
    const TQ3Matrix4x4 matrix = ToQ3Matrix(fMatrix);
    CheckStatus(Q3MatrixTransform_Submit(&matrix, viewer->GetQ3Object()));
}

void KScaleAdorner::Submit(DViewerObject* viewer) {
    const TQ3Vector3D scale{fScale.x, fScale.y, fScale.z};
    CheckStatus(Q3ScaleTransform_Submit(&scale, viewer->GetQ3Object()));
}

void KScaleAdorner::AppendTo(KMatrix4x4& m) const {
    // Starts as the identity, so only the diagonal needs filling.
    KMatrix4x4 scale;
    scale.Set(0, 0, fScale.x);
    scale.Set(1, 1, fScale.y);
    scale.Set(2, 2, fScale.z);
    m *= scale;
}

void KScaleAdorner::Concatenate(const KVector3D& value) {
    fScale.x *= value.x;
    fScale.y *= value.y;
    fScale.z *= value.z;
}

// Rotation in the matrix is not separated out: a quarter turn about Z has a diagonal of about 0,
// 0, 1, which becomes the scale.
void KScaleAdorner::Set(const KMatrix4x4& m) {
    fScale = KVector3D(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void KTranslateAdorner::Submit(DViewerObject* viewer) {
    const TQ3Vector3D offset{fOffset.x, fOffset.y, fOffset.z};
    CheckStatus(Q3TranslateTransform_Submit(&offset, viewer->GetQ3Object()));
}

void KTranslateAdorner::AppendTo(KMatrix4x4& m) const {
    KMatrix4x4 translation;
    translation.SetTranslation(fOffset.x, fOffset.y, fOffset.z);
    m *= translation;
}

void KTranslateAdorner::Concatenate(const KVector3D& value) {
    // Translations combine by adding: 1 and then 2 along x gives 3.
    fOffset.x += value.x;
    fOffset.y += value.y;
    fOffset.z += value.z;
}

void KTranslateAdorner::Set(const KMatrix4x4& m) {
    fOffset = KVector3D(m.Get(3, 0), m.Get(3, 1), m.Get(3, 2));
}
