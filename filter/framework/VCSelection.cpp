/*
 * Makes the selection's entries, finds them by pick id and runs over them to rebuild, show or
 * delete. Entry indices start at 1, so the downward loops stop at 0 before the unsigned index
 * could wrap. A lookup also changes state, since it stores the id in the entry it finds.
 */
#include "framework/VCSelection.h"

#include <algorithm>

#include "framework/FailureCodes.h"
#include "framework/K3DViewAdorner.h"
#include "framework/VC3DObject.h"
#include "framework/VCModel.h"
#include "framework/VCSceneManager.h"
#include "framework/VCSelectedObject.h"

K3DSelectedObject* VCSelection::CreateEntry(K3DObject* object, std::uint32_t widgetKind) {
    auto* sceneObject = dynamic_cast<VC3DObject*>(object);
    FailIfNil(sceneObject);
    VCSelectedObject* entry = NewSelectedObject(object, sceneObject->GetObjectId() | kSelectionBit);
    if (dynamic_cast<VCModel*>(object) == nullptr) {
        try {
            entry->SetWidgetKind(widgetKind);
        } catch (...) {
            // Nobody else has the entry yet, so it is deleted here before the error travels on.
            delete entry;
            throw;
        }
    }
    return entry;
}

VCSelectedObject* VCSelection::NewSelectedObject(K3DObject* object, std::uint32_t handleId) {
    return new VCSelectedObject(object, handleId);
}

VCSelectedObject* VCSelection::FindByHandleId(std::uint32_t id) const {
    if (id < kFirstHandleId) return nullptr;
    for (std::uint32_t i = 1; i <= GetCount(); ++i) {
        auto* entry = static_cast<VCSelectedObject*>(GetEntry(i));
        // XOR leaves the differing bits: entry 0x80000005 against id 0x83000005 gives 0x03000000,
        // whose low 24 bits are 0, so they match.
        if (((entry->GetHandleId() ^ id) & VC3DObject::kMaxObjectId) == 0) {
            entry->SetPickedId(id);
            return entry;
        }
    }
    return nullptr;
}

void VCSelection::UpdateWidgets() {
    for (std::uint32_t i = GetCount(); i >= 1; --i) GetEntry(i)->UpdateWidget();
}

void VCSelection::ShowWidgets(bool visible) {
    for (std::uint32_t i = GetCount(); i >= 1; --i) GetEntry(i)->ShowWidget(visible);
}

// If deleting the fifth of five entries takes two more along, the count is 2 and the index goes
// from 5 to min(4, 2) = 2.
void VCSelection::DeleteSelected(VCSceneManager& sceneManager) {
    // A deletion may take further entries with it, so the next index never
    // lies past the count.
    for (std::uint32_t i = GetCount(); i >= 1; i = std::min(i - 1, GetCount())) {
        K3DSelectedObject* entry = GetEntry(i);
        K3DObject* object = entry->GetObject();
        if (!sceneManager.CanDelete(object)) continue;
        // The entry goes while its object still exists, because its widget hangs in that object's
        // group.
        RemoveEntry(entry);
        sceneManager.DeleteObject(object);
    }
}

void VCSelection::ListenToMessage(std::uint32_t message, void*) {
    if (message == kMessageViewTransformChanged) UpdateWidgets();
}
