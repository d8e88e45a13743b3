// KLinkedList: a pointer list whose entries also know their neighbours.
//
// Appending and inserting link the new entry to the entries beside it, so an
// entry can walk to its neighbours without the list. Removing an entry does not
// relink anything: the links describe the list as it was built.
#pragma once

#include "framework/KList.h"

class KLinkedListEntry : public KListEntry {
public:
    KLinkedListEntry* GetNext() const { return fNext; }
    KLinkedListEntry* GetPrevious() const { return fPrevious; }

private:
    friend class KLinkedList;
    KLinkedListEntry* fNext = nullptr;
    KLinkedListEntry* fPrevious = nullptr;
};

class KLinkedList : public KList {
public:
    KLinkedList() = default;

    // Appends the entry after the last one and links the two; returns the entry.
    virtual KLinkedListEntry* Append(KLinkedListEntry* entry);
    // Inserts the entry before index and links it between its neighbours.
    virtual void InsertAt(std::uint32_t index, KLinkedListEntry* entry);

private:
    KLinkedListEntry* LinkedAt(std::uint32_t index) const;
};
