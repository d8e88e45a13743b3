#include "framework/K3DSystem.h"

#include <cmath>
#include <numbers>

#include "framework/DBounds.h"
#include "framework/DCameraObject.h"
#include "framework/FailureCodes.h"
#include "framework/KernelRendererBinding.h"
#include "framework/NameTagAttributes.h"
#include "framework/QD3DPresence.h"

namespace {

// Registers the kernel renderer when its library is bound; both answers are
// ignored.
void RegisterKernelRenderer() {
    const KernelRendererEntries& entries = GetKernelRendererEntries();
    if (entries.registerClass == nullptr) return;
    // A renderer that fails to register is simply not among the classes.
    entries.registerClass(kKernelRendererClassName, kKernelRendererNickname,
                          kKernelRendererNickname, nullptr);
    if (entries.initialise != nullptr) entries.initialise();
}

void UnregisterKernelRenderer() {
    const KernelRendererEntries& entries = GetKernelRendererEntries();
    if (entries.unregisterClass != nullptr) entries.unregisterClass();
}

// The placement shared by both fits; the far end of the range is
// farFactor x r beyond the distance.
void FitCamera(DCameraObject& camera, KVector3D centre, float r, float farFactor) {
    r *= 1.2f;
    KVector3D location(centre.x, centre.y, centre.z + 2.0f * r);
    KVector3D direction = KVector3D(location - centre);
    const float distance = direction.Length();
    direction.Normalize();
    KVector3D up = direction.Cross(KVector3D(1.0f, 0.0f, 0.0f));
    float fieldOfView = 2.0f * std::atan(r / distance) * 180.0f / std::numbers::pi_v<float>;
    if (camera.GetAspectRatio() > 1.0f) fieldOfView *= camera.GetAspectRatio();
    camera.SetFieldOfView(fieldOfView);
    camera.SetLocation(location);
    camera.SetPointOfInterest(centre);
    camera.SetUpVector(up);
    camera.SetRange(0.001f, farFactor * r + distance);
}

} // namespace

K3DSystem::K3DSystem() : Singleton(this) {
    Q3Initialize();
    RegisterKernelRenderer();
    bool nameRegistered = false;
    try {
        if (!RegisterNameAttribute()) CheckStatus(kQ3Failure);
        nameRegistered = true;
        if (!RegisterTagAttribute()) CheckStatus(kQ3Failure);
    } catch (...) {
        // Leave the 3D system as it was before: a second start-up must not
        // find the renderer registered twice.
        UnregisterKernelRenderer();
        if (nameRegistered) UnregisterNameAttribute();
        Q3Exit();
        ClearInstance();
        throw;
    }
}

K3DSystem::~K3DSystem() {
    try {
        UnregisterKernelRenderer();
        CheckStatus(UnregisterNameAttribute());
        CheckStatus(UnregisterTagAttribute());
    } catch (...) {
        // Shutdown reports nothing.
    }
    Q3Exit();
}

bool K3DSystem::CheckMemory(std::size_t) {
    return true;
}

bool K3DSystem::RecoverMemory(std::size_t bytes) {
    if (!fLowMemory) return true;
    if (!CheckMemory(bytes)) return false;
    fLowMemory = false;
    return true;
}

bool K3DSystem::IsPresent() {
    return QD3DIsPresent();
}

std::uint32_t K3DSystem::GetVersion() {
    return QD3DVersion();
}

void K3DSystem::FitCameraToScene(DCameraObject& camera, const DBoundingSphere& sphere,
                                 KLightReach* lights) {
    KVector3D centre;
    float r = 0.0f;
    sphere.GetCenterRadius(centre, r);
    if (lights != nullptr) {
        const float d = lights->MaxLightDistance(centre);
        if (d > r) r = d;
    }
    FitCamera(camera, centre, r, 3.0f);
}

void K3DSystem::FitCameraToSphere(DCameraObject& camera, const DBoundingSphere& sphere) {
    KVector3D centre;
    float r = 0.0f;
    sphere.GetCenterRadius(centre, r);
    FitCamera(camera, centre, r, 2.0f);
}
