/*
 * Manages the scene's models, lights and floor on top of VCSceneManager. One scene scale drives
 * the size of the lights: a change to it is followed by a pass over the existing lights, and a new
 * light takes its size from the current value. The factory methods draw an object id first, build
 * the model and then append it to the scene. Models are shielded from the general command and
 * delete checks and are removed through RemoveModel.
 */
#include "app/scene/VKestrelSceneManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/window/Alerts.h"
#include "app/window/KestrelStrings.h"
#include "framework/K3DSelection.h"
#include "framework/K3DView.h"
#include "framework/VCLight.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"

namespace {

constexpr float kSmallestFactor = 1.1920929e-7f;

// A null pointer gives false, so the two permission checks below answer true for it.
bool IsModel(K3DObject* object) {
    return dynamic_cast<VCModel*>(object) != nullptr;
}

// Sets every light's scale to the scene scale / 10.
class light_scaling_functoid : public KListFunctoid {
public:
    // The argument must point to a live float and the entries must be lights, since neither cast
    // is checked. A scene scale of 5 gives lights a scale of 0.5.
    void operator()(KListEntry* entry, KListArgument argument) override {
        const float s = *reinterpret_cast<const float*>(argument) / 10.0f;
        static_cast<VCLight*>(entry)->SetScale(KVector3D(s, s, s));
    }
};

} // namespace

VKestrelSceneManager::VKestrelSceneManager() {
    fFloor.SetExtent(tuple_3d(-10.0f, 0.0f, -10.0f, 1.0f), tuple_3d(10.0f, 0.0f, 10.0f, 1.0f),
                     20.0f);
}

VKestrelSceneManager::~VKestrelSceneManager() = default;

void VKestrelSceneManager::ResetTools(K3DView* view) {
    if (auto* broadcaster = dynamic_cast<WBroadcaster*>(view))
        broadcaster->BroadcastMessage(kMessageResetTools, nullptr);
}

void VKestrelSceneManager::Submit(DViewerObject& viewer) {
    VCSceneManager::Submit(viewer);
    if (fShowFloor) fFloor.SubmitToViewer(viewer);
}

bool VKestrelSceneManager::IsCommandAllowed(K3DObject* object) {
    return !IsModel(object);
}

bool VKestrelSceneManager::CanDelete(K3DObject* object) {
    return !IsModel(object);
}

void VKestrelSceneManager::ReportLightLimit() {
    ShowAlert(kestrel_strings::kLightLimit, GetActiveWindow());
}

VCLight* VKestrelSceneManager::AddLight(K3DView* view) {
    // Checked before the base class creates anything, so at the limit the user gets the alert and
    // the caller gets null.
    if (GetLightCount() >= kMaxLights) {
        ReportLightLimit();
        return nullptr;
    }
    VCLight* light = VCLightManager::AddLight(view);
    if (light != nullptr) {
        const float s = fSceneScale / 10.0f;
        light->SetScale(KVector3D(s, s, s));
    }
    return light;
}

void VKestrelSceneManager::RescaleLights() {
    light_scaling_functoid functoid;
    ForEachLightBackward(functoid, reinterpret_cast<KListArgument>(&fSceneScale));
}

void VKestrelSceneManager::ScaleScene(float factor) {
    // Written as a negated comparison so that NaN is rejected along with zero, negative and tiny
    // factors; the scale is multiplied up, and such a factor would spoil it for good.
    if (!(factor > kSmallestFactor)) return;
    fSceneScale *= factor;
    RescaleLights();
}

void VKestrelSceneManager::SetSceneScaleFromSphere(const TQ3BoundingSphere& sphere) {
    fSceneScale = sphere.radius;
    RescaleLights();
}

void VKestrelSceneManager::FitFloorToObject(const K3DObject& object) {
    TQ3BoundingBox box{};
    object.GetBoundingBox(box);
    // The largest distance from the origin in y or z sets the floor's half side: if it is 1, the
    // floor reaches from -1.3 to 1.3 in x and z. Its first corner lies 0.02 below the box.
    const float m = std::max(
        {std::fabs(box.min.y), std::fabs(box.min.z), std::fabs(box.max.y), std::fabs(box.max.z)});
    const tuple_3d first(-1.3f * m, box.min.y - 0.02f, -1.3f * m, 1.0f);
    const tuple_3d second(1.3f * m, box.max.y, 1.3f * m, 1.0f);
    fFloor.SetExtent(first, second, 20.0f);
}

VKestrelModel* VKestrelSceneManager::NewModel(const DObject& content) {
    const std::uint32_t id = NextObjectId();
    if (id == 0) return nullptr;
    auto* model = new (std::nothrow) VKestrelModel(content, id);
    if (model != nullptr) AppendModel(model);
    return model;
}

VKestrelModel* VKestrelSceneManager::NewModelFromGroup(const DObject& group) {
    return NewModel(group);
}

VCNURBSCurveModel* VKestrelSceneManager::NewNurbsCurveModel(DNURBSCurveObject* displayCurve) {
    // Takes ownership at once, so the curve is deleted on each early return. It is released only
    // after the model exists; NewBezierCurveModel follows the same pattern.
    std::unique_ptr<DNURBSCurveObject> owned(displayCurve);
    const std::uint32_t id = NextObjectId();
    if (id == 0 || !owned) return nullptr;
    auto* model = new (std::nothrow) VCNURBSCurveModel(owned.get(), id);
    if (model == nullptr) return nullptr;
    owned.release();
    AppendModel(model);
    return model;
}

VCBezierCurveModel* VKestrelSceneManager::NewBezierCurveModel(DDisplayGroup* pathGroup) {
    std::unique_ptr<DDisplayGroup> owned(pathGroup);
    const std::uint32_t id = NextObjectId();
    if (id == 0 || !owned) return nullptr;
    auto* model = new (std::nothrow) VCBezierCurveModel(owned.get(), id);
    if (model == nullptr) return nullptr;
    owned.release();
    AppendModel(model);
    return model;
}

void VKestrelSceneManager::RemoveModel(VCModel* model) {
    if (model == nullptr) return;
    // The selection has to let go of the model first, or it would be left holding a pointer to a
    // deleted one.
    GetSelection()->Remove(model);
    DeleteModel(model);
}
