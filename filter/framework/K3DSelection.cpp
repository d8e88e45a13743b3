/*
 * Keeps the selected objects as a list of entries it owns and counts the entries it deletes.
 * Select and Remove look the object up with Find, then change the list through AddEntry,
 * RemoveEntry or Clear. Both deleting paths raise fRemovals, so a holder of an entry pointer can
 * compare counts before using it.
 */
#include "framework/K3DSelection.h"

#include "framework/K3DSelectedObject.h"

void K3DSelection::Select(K3DObject* object, std::uint32_t widgetKind, bool extend) {
    if (object == nullptr) {
        Clear();
        return;
    }
    K3DSelectedObject* entry = Find(object);
    if (entry == nullptr) {
        if (!extend) Clear();
        AddEntry(object, widgetKind);
    } else if (extend) {
        RemoveEntry(entry);
    }
}

void K3DSelection::Remove(K3DObject* object) {
    if (object == nullptr) return;
    if (K3DSelectedObject* entry = Find(object)) RemoveEntry(entry);
}

void K3DSelection::Clear() {
    // The count is read before DeleteAll empties the list; afterwards it would add 0.
    fRemovals += fEntries.GetCount();
    fEntries.DeleteAll();
}

K3DSelectedObject* K3DSelection::AddEntry(K3DObject* object, std::uint32_t widgetKind) {
    K3DSelectedObject* entry = CreateEntry(object, widgetKind);
    fEntries.Append(entry);
    return entry;
}

K3DSelectedObject* K3DSelection::GetEntry(std::uint32_t index) const {
    return static_cast<K3DSelectedObject*>(fEntries.GetAt(index));
}

K3DSelectedObject* K3DSelection::Find(const K3DObject* object) const {
    for (std::uint32_t i = 1; i <= GetCount(); ++i) {
        K3DSelectedObject* entry = GetEntry(i);
        if (entry->GetObject() == object) return entry;
    }
    return nullptr;
}

void K3DSelection::ForEach(KListFunctoid& functoid, KListArgument argument) const {
    fEntries.ForEachBackward(functoid, argument);
}

K3DSelectedObject* K3DSelection::GetSingle() const {
    return GetCount() == 1 ? GetEntry(1) : nullptr;
}

void K3DSelection::SetWidgetKind(std::uint32_t kind) {
    // Positions start at 1, so the unsigned index stops at 0 without wrapping, also when the
    // selection is empty.
    for (std::uint32_t i = GetCount(); i >= 1; --i) GetEntry(i)->SetWidgetKind(kind);
}

void K3DSelection::RemoveEntry(K3DSelectedObject* entry) {
    KListEntry* item = entry;
    // An entry that is not in this list (position 0) is neither deleted nor counted.
    if (entry == nullptr || fEntries.IndexOf(&item) == 0) return;
    fEntries.Remove(item);
    ++fRemovals;
    delete entry;
}
