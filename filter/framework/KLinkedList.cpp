/*
 * Keeps neighbour links in step with list order while entries are added. The links are set only by
 * calls made through this class, because the base Append and InsertAt are not virtual.
 */
#include "framework/KLinkedList.h"

KLinkedListEntry* KLinkedList::LinkedAt(std::uint32_t index) const {
    return static_cast<KLinkedListEntry*>(GetAt(index));
}

KLinkedListEntry* KLinkedList::Append(KLinkedListEntry* entry) {
    // Taken before the insertion, so it still denotes the old last entry.
    const std::uint32_t count = GetCount();
    KLinkedListEntry* last = count > 0 ? LinkedAt(count) : nullptr;
    KList::Append(entry);
    if (last != nullptr) {
        last->fNext = entry;
        entry->fPrevious = last;
    }
    return entry;
}

void KLinkedList::InsertAt(std::uint32_t index, KLinkedListEntry* entry) {
    if (index <= 1) {
        KLinkedListEntry* first = GetCount() > 0 ? LinkedAt(1) : nullptr;
        KList::InsertAt(index, entry);
        entry->fNext = first;
        if (first != nullptr) first->fPrevious = entry;
    } else if (index > GetCount()) {
        Append(entry);
    } else {
        KLinkedListEntry* before = LinkedAt(index - 1);
        KList::InsertAt(index, entry);
        entry->fPrevious = before;
        // Inserting X between A and B reads B from A's link, so that link is overwritten last.
        if (before->fNext != nullptr) {
            entry->fNext = before->fNext;
            entry->fNext->fPrevious = entry;
        }
        before->fNext = entry;
    }
}
