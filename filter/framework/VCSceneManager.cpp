/*
 * Ties the model and light managers, the selection and the id counter into one scene. DeleteObject
 * sorts by type and ends in DeleteModel or DeleteLight, which drop the selection entry before the
 * base manager deletes the object. Picking runs from an id to an entry, a model or a light.
 */
#include "framework/VCSceneManager.h"

#include "framework/DHitData.h"
#include "framework/FailureCodes.h"
#include "framework/K3DView.h"
#include "framework/K3DViewAdorner.h"
#include "framework/VCLight.h"
#include "framework/VCModel.h"
#include "framework/VCSelectedObject.h"

VCSceneManager::VCSceneManager() : VCModelManager(this), VCLightManager(this) {}

VCSceneManager::~VCSceneManager() = default;

std::uint32_t VCSceneManager::NextObjectId() {
    // At the limit the counter stays where it is, so later calls answer 0 as well.
    if (fLastId >= VC3DObject::kMaxObjectId) return 0;
    return ++fLastId;
}

void VCSceneManager::Submit(DViewerObject& viewer) {
    if (fSubmitLights) SubmitLights(viewer);
    if (fSubmitModels) SubmitWithStyles(viewer);
}

void VCSceneManager::DeleteObject(K3DObject* object) {
    if (auto* light = dynamic_cast<VCLight*>(object)) {
        DeleteLight(light);
    } else if (auto* model = dynamic_cast<VCModel*>(object)) {
        DeleteModel(model);
    }
}

bool VCSceneManager::CanDelete(K3DObject*) {
    return true;
}

bool VCSceneManager::DoCommand(std::uint32_t command, void* parameter) {
    if (command != kCommandAddLight) return K3DSceneManager::DoCommand(command, parameter);
    FailIfNil(parameter);
    auto& record = *static_cast<VCAddLightRecord*>(parameter);
    // The command counts as handled even when no light was added; the caller has to look at
    // record.light.
    record.light = AddLight(record.view);
    return true;
}

void VCSceneManager::DeleteAllModels() {
    // Entries have widgets hung in their objects' groups, so they go while the objects still
    // exist. Selected lights lose their entries too.
    fSelection.Clear();
    VCModelManager::DeleteAllModels();
}

void VCSceneManager::DeleteModel(VCModel* model) {
    fSelection.Remove(model);
    VCModelManager::DeleteModel(model);
}

void VCSceneManager::DeleteLight(VCLight* light) {
    fSelection.Remove(light);
    VCLightManager::DeleteLight(light);
}

bool VCSceneManager::FindPicked(const DHitData& hit, K3DObject*& object,
                                K3DSelectedObject*& entry) {
    const std::uint32_t id = hit.GetPickID();
    // The selection is asked first because a model also matches by the low 24 bits: with object 5
    // selected, 0x80000005 would otherwise give the model instead of its entry.
    if (VCSelectedObject* found = fSelection.FindByHandleId(id)) {
        entry = found;
        return true;
    }
    if (VCModel* model = FindModelById(id)) {
        object = model;
        return true;
    }
    if (VCLight* light = FindLightById(id)) {
        object = light;
        return true;
    }
    return false;
}

K3DSelectedObject* VCSceneManager::FindSelectionEntry(K3DObject* object) {
    auto* sceneObject = dynamic_cast<VC3DObject*>(object);
    if (sceneObject == nullptr) return nullptr;
    // The lookup overwrites the entry's picked id with the bare handle id, so a part or handle
    // index recorded by an earlier hit is lost.
    return fSelection.FindByHandleId(sceneObject->GetObjectId() | VCSelection::kSelectionBit);
}

void VCSceneManager::AttachSelectionToView(K3DView* view) {
    if (auto* adorner = dynamic_cast<K3DViewAdorner*>(view)) adorner->AddListener(&fSelection);
}
