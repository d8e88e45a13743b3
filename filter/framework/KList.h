// KList: a WList of pointers to KListEntry objects, which it owns, and the
// function objects that work over its entries.
//
// A pointer list (the default constructor) deletes the entries still in it
// when it is destroyed; RemoveAll takes entries out without deleting them, so
// a list of borrowed pointers is emptied that way first. Lists of other item
// sizes (KList(size)) hold plain values: their destructor and DeleteAll only
// remove, and the pointer operations (Append, GetAt, ForEach, ...) refuse them
// with 'asrt', since an entry pointer would not fit or would be cut short.
//
// Per-entry work is done by small function objects: a KListFunctoid is called
// for every entry, a KListTestoid answers a question about one. Their argument
// is pointer-sized because it often carries a pointer (a view, a matrix).
#pragma once

#include <cstdint>

#include "framework/WList.h"

// Base of every object kept in a pointer list: the list deletes its entries
// through this virtual destructor without knowing their class.
class KListEntry {
public:
    virtual ~KListEntry() = default;
};

// The argument handed through ForEach and FindFirst to every call.
using KListArgument = std::intptr_t;

class KListFunctoid {
public:
    virtual ~KListFunctoid() = default;
    virtual void operator()(KListEntry* entry, KListArgument argument) = 0;
};

class KListTestoid {
public:
    virtual ~KListTestoid() = default;
    virtual bool operator()(KListEntry* entry, KListArgument argument) = 0;
};

class KList : public WList {
public:
    // The item size of a list of entry pointers.
    static constexpr std::uint32_t kPointerItemSize = sizeof(KListEntry*);

    // A list of entry pointers that owns its entries.
    KList();
    // A list of items of that many bytes; pointer lists pass kPointerItemSize.
    explicit KList(std::uint32_t itemSize);
    ~KList() override;

    // Whether the items are entry pointers.
    bool HoldsPointers() const { return GetItemSize() == kPointerItemSize; }

    // Inserts the entry after the last item.
    void Append(KListEntry* entry);
    // Inserts the entry before index (0 or 1 first, above the count last).
    void InsertAt(std::uint32_t index, KListEntry* entry);
    // The entry at a valid index (kListEnd: the last), null otherwise.
    KListEntry* GetAt(std::uint32_t index) const;
    // Removes the first occurrence of the entry, without deleting it.
    void Remove(KListEntry* entry);
    // Removing by the address of an item stays available too.
    using WList::Remove;
    // Removes every item, last first, deleting nothing.
    void RemoveAll();
    // Removes every item, last first, and deletes each entry after it is out
    // of the list (plain-value lists only remove).
    void DeleteAll();

    // Calls the functoid with every entry, first to last / last to first. The
    // count is taken once: the functoid must not insert into or remove from
    // this list.
    void ForEach(KListFunctoid& functoid, KListArgument argument) const;
    void ForEach(KListFunctoid&& functoid, KListArgument argument) const { ForEach(functoid, argument); }
    void ForEachBackward(KListFunctoid& functoid, KListArgument argument) const;
    void ForEachBackward(KListFunctoid&& functoid, KListArgument argument) const {
        ForEachBackward(functoid, argument);
    }
    // The first entry for which the testoid answers true, null when none does.
    KListEntry* FindFirst(KListTestoid& testoid, KListArgument argument) const;
    KListEntry* FindFirst(KListTestoid&& testoid, KListArgument argument) const {
        return FindFirst(testoid, argument);
    }

private:
    KListEntry* EntryAt(std::uint32_t position) const;
};
