/*
 * Narrows the hits of a pick down to one scene object or selection entry. BeginHits looks over the
 * hits once and leaves flags that AcceptHit filters by, so it has to run first. AcceptHit leaves
 * its match in the picked fields, which HitChosen reads to pass a point id on to the model.
 */
#include "framework/VCPicker.h"

#include "framework/DHitData.h"
#include "framework/K3DObject.h"
#include "framework/K3DView.h"
#include "framework/VCModel.h"
#include "framework/VCPickedPointTarget.h"
#include "framework/VCSceneManager.h"

void VCPicker::SetViewer(DExtViewer* viewer) {
    K3DPicker::SetViewer(viewer);
    auto* view = dynamic_cast<K3DView*>(viewer);
    fSceneManager =
        view != nullptr ? dynamic_cast<VCSceneManager*>(view->GetSceneManager()) : nullptr;
}

void VCPicker::Pick(const WPoint* points) {
    // Cleared before the base class picks, so a press that hits nothing does not keep the previous
    // pick's result.
    fPickedObject = nullptr;
    fPickedSelection = nullptr;
    K3DPicker::Pick(points);
}

void VCPicker::HitChosen(DHitData& hit) {
    if (auto* target = dynamic_cast<VCPickedPointTarget*>(fPickedObject)) {
        // A chosen selection entry leaves fPickedObject null, so the cast fails and no id is sent.
        // The marker's id goes before this hit's own, which may belong to another part of the same
        // model.
        target->SetPickedPointId(fMarkerModel == fPickedObject ? fMarkerHitId : hit.GetPickID());
    }
}

void VCPicker::BeginHits() {
    fNearestIsEntryHandle = false;
    fMarkerHitId = 0;
    fMarkerModel = nullptr;
    if (fSceneManager == nullptr) return;
    DHitData nearest;
    fPickObject->GetHit(0, nearest);
    fNearestIsEntryHandle =
        fSceneManager->GetSceneSelection().FindByHandleId(nearest.GetPickID()) != nullptr;
    if (fNearestIsEntryHandle) return;
    // A control point's marker is a handle of a model that takes picked
    // points (not a selection's handle).
    const std::uint32_t count = GetNumHits();
    for (std::uint32_t i = 0; i < count; ++i) {
        DHitData hit;
        fPickObject->GetHit(i, hit);
        const std::uint32_t id = hit.GetPickID();
        // Plain object ids and the handles of selected objects cannot be markers, so both are
        // skipped.
        if ((id & kHandleBits) == 0 ||
            fSceneManager->GetSceneSelection().FindByHandleId(id) != nullptr)
            continue;
        VCModel* model = fSceneManager->ModelWithId(id);
        if (dynamic_cast<VCPickedPointTarget*>(model) == nullptr) continue;
        fMarkerHitId = id;
        fMarkerModel = model;
        return;
    }
}

bool VCPicker::AcceptHit(DHitData& hit) {
    // FindPicked writes just one of the two fields, and only on a match, so whatever an earlier
    // hit left has to go first.
    fPickedObject = nullptr;
    fPickedSelection = nullptr;
    if (fSceneManager == nullptr) return false;
    // Objects under a grabbed handle are passed over, so the loop comes back
    // to the handle itself.
    if (fNearestIsEntryHandle && (hit.GetPickID() & kHandleBits) == 0) return false;
    // Under a marker, drawn over them, other objects are passed over.
    if (fMarkerModel != nullptr && fSceneManager->ModelWithId(hit.GetPickID()) != fMarkerModel)
        return false;
    return fSceneManager->FindPicked(hit, fPickedObject, fPickedSelection);
}

K3DSelectedObject* VCPicker::FindSelectedObject(K3DObject* object) {
    return fSceneManager != nullptr ? fSceneManager->FindSelectionEntry(object) : nullptr;
}
