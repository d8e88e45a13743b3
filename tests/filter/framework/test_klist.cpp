// KList and KLinkedList: owned entries, function objects, neighbour links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FailureCodes.h"
#include "framework/KLinkedList.h"
#include "framework/KList.h"

namespace {

// An entry that records its destruction and whether it was still listed then.
struct TrackedEntry : KListEntry {
    TrackedEntry(int id, std::vector<int>& log, const KList* list = nullptr) : id(id), log(log), list(list) {}
    ~TrackedEntry() override {
        log.push_back(id);
        // IndexOf counts from 1 and answers 0 for an absent item, so anything else means that the
        // entry was still listed while being destroyed. That adds -id to the log, and a comparison
        // with the plain ids then fails.
        if (list != nullptr) stillListed = list->IndexOf(&self) != 0;
        if (stillListed) log.push_back(-id);
    }
    int id;
    std::vector<int>& log;
    const KList* list;
    // The list stores pointers and IndexOf takes the address of an item, so the entry's own
    // pointer has to sit in a variable whose address can be passed.
    KListEntry* self = this;
    bool stillListed = false;
};

struct RecordIds : KListFunctoid {
    void operator()(KListEntry* entry, KListArgument argument) override {
        // Multiplying by the argument lets one list of numbers show both the order of the calls
        // and the argument each one received.
        ids.push_back(static_cast<TrackedEntry*>(entry)->id * static_cast<int>(argument));
    }
    std::vector<int> ids;
};

struct IdAtLeast : KListTestoid {
    bool operator()(KListEntry* entry, KListArgument argument) override {
        // Counting the calls lets a test see where the search stopped, not just what it found.
        ++calls;
        return static_cast<TrackedEntry*>(entry)->id >= argument;
    }
    int calls = 0;
};

template <class Body>
void ExpectFailure(std::int32_t expected, Body body) {
    // A body that returns normally is reported as a failure. Only a thrown std::int32_t is caught
    // here, so an exception of another type goes on to the test framework.
    try {
        body();
        ADD_FAILURE() << "no failure";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, expected);
    }
}

}  // namespace

TEST(KList, PointerListsHoldPointerSizedItems) {
    KList list;
    EXPECT_EQ(list.GetItemSize(), sizeof(void*));
    EXPECT_TRUE(list.HoldsPointers());
    // Whether a list holds pointers depends on the item size alone: 4 bytes count as pointers only
    // where a pointer has 4 bytes.
    EXPECT_EQ(KList(4).HoldsPointers(), sizeof(void*) == 4);
}

TEST(KList, PositionsOfAppendInsertAndGet) {
    std::vector<int> log;
    TrackedEntry a(1, log), b(2, log), c(3, log);
    KList list;
    list.Append(&b);
    // Positions count from 1. Inserting at 0 puts the entry in front, while reading at 0 or past
    // the count answers null.
    list.InsertAt(0, &a);
    list.InsertAt(kListEnd, &c);
    EXPECT_EQ(list.GetAt(1), &a);
    EXPECT_EQ(list.GetAt(2), &b);
    EXPECT_EQ(list.GetAt(kListEnd), &c);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
    list.Remove(&b);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(2), &c);
    list.Remove(&b);  // absent: nothing
    EXPECT_EQ(list.GetCount(), 2u);
    list.RemoveAll();  // borrowed entries: the list must not delete them
    EXPECT_TRUE(log.empty());
}

TEST(KList, DeleteAllDeletesEachEntryOnceAfterTakingItOut) {
    std::vector<int> log;
    KList list;
    // Each entry is given the list, so its destructor can check whether it has been taken out
    // already.
    for (int id = 1; id <= 3; ++id) list.Append(new TrackedEntry(id, log, &list));
    list.DeleteAll();
    // Last first; no entry was still in the list when its destructor ran.
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(KList, RemoveAllLeavesEntriesAlive) {
    std::vector<int> log;
    TrackedEntry a(1, log), b(2, log);
    {
        // The list ends with the inner block while the log is still in use, so a deletion by
        // RemoveAll or by the list's destructor would show up in the check below.
        KList list;
        list.Append(&a);
        list.Append(&b);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0u);
    }
    EXPECT_TRUE(log.empty());
}

TEST(KList, DestroyingAListDeletesItsEntries) {
    std::vector<int> log;
    {
        // Ending the block runs the list's destructor, which deletes the entries from last to
        // first, as DeleteAll does.
        KList list;
        list.Append(new TrackedEntry(1, log));
        list.Append(new TrackedEntry(2, log));
    }
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST(KList, ForEachRunsInOrderAndBackward) {
    std::vector<int> log;
    KList list;
    for (int id = 1; id <= 3; ++id) list.Append(new TrackedEntry(id, log));
    RecordIds forward;
    list.ForEach(forward, 10);
    EXPECT_EQ(forward.ids, (std::vector<int>{10, 20, 30}));
    RecordIds backward;
    list.ForEachBackward(backward, -1);
    // The entries are visited as 3, 2, 1 and multiplied by -1, giving -3, -2, -1.
    EXPECT_EQ(backward.ids, (std::vector<int>{-3, -2, -1}));
}

TEST(KList, FindFirstAnswersTheFirstMatch) {
    std::vector<int> log;
    KList list;
    IdAtLeast empty;
    // With no entries the test object is never called, even though an argument of 0 would match
    // the ids used here.
    EXPECT_EQ(list.FindFirst(empty, 0), nullptr);
    EXPECT_EQ(empty.calls, 0);

    for (int id : {1, 5, 7}) list.Append(new TrackedEntry(id, log));
    IdAtLeast atLeastFour;
    // Id 1 is below 4 and id 5 matches, so the answer is the entry at position 2 and id 7 is never
    // asked.
    EXPECT_EQ(list.FindFirst(atLeastFour, 4), list.GetAt(2));
    EXPECT_EQ(atLeastFour.calls, 2);  // stops at the match
    EXPECT_EQ(list.FindFirst(IdAtLeast(), 8), nullptr);
}

TEST(KList, ValueListsRefuseEntryOperationsAndOnlyRemoveOnDestruction) {
    std::vector<int> log;
    TrackedEntry a(1, log);
    // Items of 2 bytes can't be entry pointers. Append, GetAt and ForEach throw kFailAssert on
    // such a list instead of treating its bytes as addresses.
    KList values(2);
    const std::uint16_t item = 0xffff;
    values.InsertItems(3, 1, &item);  // bytes that are no pointer
    ExpectFailure(kFailAssert, [&] { values.Append(&a); });
    ExpectFailure(kFailAssert, [&] { values.GetAt(1); });
    ExpectFailure(kFailAssert, [&] { values.ForEach(RecordIds(), 0); });
    values.DeleteAll();  // removes, deletes nothing
    EXPECT_EQ(values.GetCount(), 0u);
    EXPECT_TRUE(log.empty());
}

namespace {

struct Node : KLinkedListEntry {
    explicit Node(char name) : name(name) {}
    char name;
};

// The names along the next links from the first entry, and back from the last.
std::string Forward(KLinkedList& list) {
    std::string names;
    // Only the first entry is fetched by position and the rest are reached through the links, so a
    // wrong next link changes the string or cuts it short.
    for (auto* n = static_cast<Node*>(list.GetAt(1)); n != nullptr; n = static_cast<Node*>(n->GetNext()))
        names += n->name;
    return names;
}
std::string Backward(KLinkedList& list) {
    std::string names;
    // The same walk from the other end depends on the previous links alone, so together the two
    // strings cover both directions.
    for (auto* n = static_cast<Node*>(list.GetAt(kListEnd)); n != nullptr; n = static_cast<Node*>(n->GetPrevious()))
        names += n->name;
    return names;
}

}  // namespace

TEST(KLinkedList, InsertionsLinkNeighbours) {
    KLinkedList list;
    auto* b = new Node('b');
    list.InsertAt(1, b);
    // A lone entry has no neighbour on either side.
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(b->GetPrevious(), nullptr);

    list.Append(new Node('d'));
    // The list grows from "bd" to "abd", and inserting at position 3 then pushes d back and gives
    // "abcd".
    list.InsertAt(0, new Node('a'));
    list.InsertAt(3, new Node('c'));          // between b and d
    list.InsertAt(kListEnd, new Node('e'));   // past the count: appended
    EXPECT_EQ(Forward(list), "abcde");
    EXPECT_EQ(Backward(list), "edcba");
    // Position and link order must agree as well. Positions start at 1 and the string at 0, hence
    // i - 1.
    for (std::uint32_t i = 1; i <= list.GetCount(); ++i)
        EXPECT_EQ(static_cast<Node*>(list.GetAt(i))->name, "abcde"[i - 1]);
}
