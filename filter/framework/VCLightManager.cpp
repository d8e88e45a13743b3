/*
 * Holds the scene's lights in a list indexed from 1 and mirrors each one in a view's light group.
 * AddLight enters a light in both places and DeleteLight takes it out of both. In between, adorner
 * messages carry each new view transform to the lights. The ambient light is a member, with its
 * brightness and channels kept beside it so that the getters need not ask the 3D system.
 */
#include "framework/VCLightManager.h"

#include <algorithm>
#include <memory>

#include "framework/K3DView.h"
#include "framework/K3DViewAdorner.h"
#include "framework/VCLight.h"
#include "framework/VCSceneManager.h"

VCLightManager::VCLightManager(VCSceneManager* sceneManager) : fSceneManager(sceneManager) {}

VCLightManager::~VCLightManager() = default;

void VCLightManager::ListenToMessage(std::uint32_t message, void* parameter) {
    if (message != kMessageViewTransformChanged || parameter == nullptr) return;
    const auto& viewTransform = *static_cast<const KMatrix4x4*>(parameter);
    // Counting down to 1 suits the unsigned index: an empty list starts at 0 and the loop body
    // never runs.
    for (std::uint32_t i = GetLightCount(); i >= 1; --i)
        GetLight(i)->SetViewTransform(viewTransform);
}

VCLight* VCLightManager::AddLight(K3DView* view) {
    DObject::CheckNil(view);
    const std::uint32_t id = fSceneManager->NextObjectId();
    // Id 0 means the scene has none left, so nothing is built.
    if (id == 0) return nullptr;
    KMatrix4x4 viewTransform;
    view->GetViewTransform(viewTransform);
    auto light = std::make_unique<VCPointLight>(id, viewTransform);
    // The light joins the group before its bounds are measured. If the bounding pass throws, the
    // handler takes it out again before the unique_ptr deletes it, so the group does not keep an
    // entry for a deleted light.
    view->GetLightGroup().Add(*light->GetLight());
    try {
        light->ComputeBounds(view);
    } catch (...) {
        view->GetLightGroup().Remove(*light->GetLight());
        throw;
    }
    fLights.Append(light.get());
    return light.release();
}

void VCLightManager::AttachToView(K3DView* view) {
    DObject::CheckNil(view);
    DLightGroup& group = view->GetLightGroup();
    // Emptying also drops lights added earlier, which stay in the manager's list. Attach the view
    // before adding lights to it.
    group.Empty();
    group.Add(fAmbient);
    // A view that is not an adorner sends no messages here, so its lights keep the transform they
    // were given in AddLight.
    if (auto* adorner = dynamic_cast<K3DViewAdorner*>(view)) adorner->AddListener(this);
}

void VCLightManager::SubmitLights(DViewerObject& viewer) {
    for (std::uint32_t i = GetLightCount(); i >= 1; --i) GetLight(i)->SubmitToViewer(viewer);
}

VCLight* VCLightManager::GetLight(std::uint32_t index) const {
    return static_cast<VCLight*>(fLights.GetAt(index));
}

VCLight* VCLightManager::FindLightById(std::uint32_t id) const {
    for (std::uint32_t i = 1; i <= GetLightCount(); ++i) {
        if (GetLight(i)->GetObjectId() == id) return GetLight(i);
    }
    return nullptr;
}

void VCLightManager::DeleteLight(VCLight* light) {
    KListEntry* entry = light;
    // IndexOf takes the address of a KListEntry pointer, hence the converted copy. It answers 0
    // for an entry that is not in the list.
    if (entry == nullptr || fLights.IndexOf(&entry) == 0) return;
    fLights.Remove(entry);
    // The light stays alive until the function returns, because the group lookup below still needs
    // its 3D system object.
    std::unique_ptr<VCLight> owned(light);
    if (K3DView* view = K3DView::GetCurrent()) {
        DLightGroup& group = view->GetLightGroup();
        const TQ3GroupPosition position =
            group.GetFirstObjectPosition(light->GetLight()->GetQ3Object());
        if (position != nullptr) group.RemovePosition(position);
    }
}

void VCLightManager::DeleteAllLights() {
    // Each step goes to the lower of the next index and the count left. Three lights give 3, 2, 1,
    // then 0 ends the loop. The count matters if an override of the virtual DeleteLight removes
    // more than one.
    for (std::uint32_t i = GetLightCount(); i >= 1; i = std::min(i - 1, GetLightCount())) {
        DeleteLight(GetLight(i));
    }
}

void VCLightManager::ForEachLightBackward(KListFunctoid& functoid, KListArgument argument) const {
    fLights.ForEachBackward(functoid, argument);
}

void VCLightManager::SetAmbientBrightness(float brightness) {
    fAmbient.SetBrightness(brightness);
    fAmbientBrightness = brightness;
}

void VCLightManager::SetAmbientColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    fAmbient.SetColor(r / 65535.0f, g / 65535.0f, b / 65535.0f);
    fAmbientColor[0] = r;
    fAmbientColor[1] = g;
    fAmbientColor[2] = b;
}

void VCLightManager::SetAmbientColorF(float r, float g, float b) {
    fAmbient.SetColor(r, g, b);
    // Clamping comes before the cast because converting an out-of-range float to an unsigned
    // integer is undefined. 0.5 gives 32767.5, stored as 32767; 1.2 is stored as 65535, though the
    // light itself receives 1.2.
    const auto channel = [](float v) {
        return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f);
    };
    fAmbientColor[0] = channel(r);
    fAmbientColor[1] = channel(g);
    fAmbientColor[2] = channel(b);
}

void VCLightManager::GetAmbientColor(std::uint16_t& r, std::uint16_t& g, std::uint16_t& b) const {
    r = fAmbientColor[0];
    g = fAmbientColor[1];
    b = fAmbientColor[2];
}

// Distances use the widget positions, before the view transform. From the origin, lights at (3, 0,
// 0) and (0, 4, 0) give 4.
float VCLightManager::MaxLightDistance(const KVector3D& point) {
    float largest = 0.0f;
    for (std::uint32_t i = 1; i <= GetLightCount(); ++i) {
        KVector3D position;
        GetLight(i)->GetTranslation(position);
        largest = std::max(largest, (vector_3d(position) - point).Length());
    }
    return largest;
}
