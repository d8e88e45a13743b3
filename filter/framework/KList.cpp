/*
 * Stores entry pointers as the raw items of a WList and deletes the remaining ones on destruction.
 * Public pointer operations check the item size first and then go through EntryAt or the WList
 * calls. Positions start at 1, which lets the unsigned backward loops end at 0 without wrapping.
 */
#include "framework/KList.h"

#include <algorithm>

#include "framework/FailureCodes.h"

KList::KList() : WList(kPointerItemSize) {}

KList::KList(std::uint32_t itemSize) : WList(itemSize) {}

KList::~KList() {
    DeleteAll();
}

KListEntry* KList::EntryAt(std::uint32_t position) const {
    // Stays null when GetItem delivers nothing. The item size is not checked here, so callers must
    // have done it.
    KListEntry* entry = nullptr;
    WList::GetItem(position, &entry);
    return entry;
}

void KList::Append(KListEntry* entry) {
    InsertAt(kListEnd, entry);
}

void KList::InsertAt(std::uint32_t index, KListEntry* entry) {
    FailUnless(HoldsPointers());
    // The item is the pointer itself, hence its address is passed.
    InsertItems(1, index, &entry);
}

KListEntry* KList::GetAt(std::uint32_t index) const {
    FailUnless(HoldsPointers());
    return EntryAt(index);
}

void KList::Remove(KListEntry* entry) {
    FailUnless(HoldsPointers());
    WList::Remove(&entry);
}

void KList::RemoveAll() {
    for (std::uint32_t index = GetCount(); index >= 1; --index) RemoveItems(1, index);
}

void KList::DeleteAll() {
    if (!HoldsPointers()) {
        RemoveAll();
        return;
    }
    // An entry's destructor may take other entries out of this list, so the
    // next index never lies past the current count.
    for (std::uint32_t index = GetCount(); index >= 1; index = std::min(index - 1, GetCount())) {
        KListEntry* entry = EntryAt(index);
        // Taken out before the delete, so a destructor that looks at this list no longer finds the
        // dying entry.
        RemoveItems(1, index);
        delete entry;
    }
}

void KList::ForEach(KListFunctoid& functoid, KListArgument argument) const {
    FailUnless(HoldsPointers());
    const std::uint32_t count = GetCount();
    for (std::uint32_t index = 1; index <= count; ++index) functoid(EntryAt(index), argument);
}

void KList::ForEachBackward(KListFunctoid& functoid, KListArgument argument) const {
    FailUnless(HoldsPointers());
    for (std::uint32_t index = GetCount(); index >= 1; --index) functoid(EntryAt(index), argument);
}

KListEntry* KList::FindFirst(KListTestoid& testoid, KListArgument argument) const {
    FailUnless(HoldsPointers());
    const std::uint32_t count = GetCount();
    for (std::uint32_t index = 1; index <= count; ++index) {
        KListEntry* entry = EntryAt(index);
        // Stops at the first match; later entries are not asked.
        if (testoid(entry, argument)) return entry;
    }
    return nullptr;
}
