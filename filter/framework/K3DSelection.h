// K3DSelection: the ordered set of selected scene objects, each wrapped in a
// selection entry (K3DSelectedObject) that carries the object's widget. The
// selection owns its entries: taking an entry out of it deletes the entry.
// Manipulators select and deselect through it, set the widget kind of all
// entries when they become active, and apply their drags to every entry.
#pragma once

#include <cstdint>

#include "framework/KList.h"

class K3DObject;
class K3DSelectedObject;

class K3DSelection {
public:
    K3DSelection() = default;
    virtual ~K3DSelection() = default;
    K3DSelection(const K3DSelection&) = delete;
    K3DSelection& operator=(const K3DSelection&) = delete;

    // A null object clears the selection. An unselected object is added (the
    // rest cleared first unless extend is set); a selected one is toggled off
    // with extend and otherwise left as it is.
    virtual void Select(K3DObject* object, std::uint32_t widgetKind, bool extend);
    // Makes the entry of an object.
    virtual K3DSelectedObject* CreateEntry(K3DObject* object, std::uint32_t widgetKind) = 0;

    // Deletes the object's entry; nothing for a null or unselected object.
    void Remove(K3DObject* object);
    // Deletes every entry, last first.
    void Clear();
    // CreateEntry, appended at the end.
    K3DSelectedObject* AddEntry(K3DObject* object, std::uint32_t widgetKind);
    // The first entry of the object, or null.
    K3DSelectedObject* Find(const K3DObject* object) const;
    // The functoid with every entry, last first.
    void ForEach(KListFunctoid& functoid, KListArgument argument) const;
    // The only entry when exactly one object is selected, else null.
    K3DSelectedObject* GetSingle() const;
    // SetWidgetKind on every entry.
    void SetWidgetKind(std::uint32_t kind);
    // Takes the entry out and deletes it.
    void RemoveEntry(K3DSelectedObject* entry);
    std::uint32_t GetCount() const { return fEntries.GetCount(); }
    // Entry 1 to GetCount, in selection order (null outside).
    K3DSelectedObject* GetEntry(std::uint32_t index) const;
    // Counts every entry deleted so far: an entry taken while the count was
    // n still exists as long as the count is n.
    std::uint32_t GetRemovalCount() const { return fRemovals; }

private:
    KList fEntries;
    std::uint32_t fRemovals = 0;
};
