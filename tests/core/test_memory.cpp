// Free lists: element sizes and elements per block, block growth, purge,
// the spare-block cache and the memory diagnostic.
#include <cstdlib>
#include <cstring>
#include <set>

#include "ss_handle.h"
#include "support/kernel_fixture.h"

using namespace cvtest;

namespace {

// Expected stride: rounded up to 4 bytes, at least a pointer (the chain link).
CtNat32 stride(CtNat32 size) {
  CtNat32 s = (size + 3) / 4 * 4;
  return s < sizeof(void *) ? (CtNat32)sizeof(void *) : s;
}

struct ListReport {
  std::string name;
  CtInt32 index;
  CtNat32 size;
  CtInt32 in_use, blocks;
};
struct Totals {
  CtInt32 heap, spare, in_lists;
};

class FreeListTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    install_recorder();
    clear_log();
  }
  // Runs the memory diagnostic and reads back its reports.
  std::vector<ListReport> report(CtNat32 filter, Totals *totals = nullptr) {
    clear_log();
    CvMemoryDiagnostic(filter);
    std::vector<ListReport> out;
    for (const Posted &p : log().diagnostics) {
      if (p.number == 293)
        out.push_back({p.strings[0], p.args[1].value.i32, p.args[2].value.n32, p.args[3].value.i32,
                       p.args[4].value.i32});
      if (p.number == 294 && totals)
        *totals = {p.args[0].value.i32, p.args[1].value.i32, p.args[2].value.i32};
    }
    return out;
  }
  Totals totals() {
    Totals t{};
    report(0, &t);
    return t;
  }
};

TEST_F(FreeListTest, ElementSizesAndElementsPerBlock) {
  const CtNat32 sizes[] = {1, 4, 6, 8, 12, 20, 24, 32, 100, 506, 507, 1012};
  for (CtNat32 size : sizes) {
    CtFreeList list = CvFreeListCreate(0x300001, size);
    ASSERT_NE(list, nullptr) << size;
    EXPECT_EQ(CvFreeListElementSize(list), stride(size)) << size;
    EXPECT_EQ(CvFreeListElementsPerBlock(list), 1012 / stride(size)) << size;
    CvFreeListDestroy(list);
  }
  EXPECT_EQ(CvFreeListElementsPerBlock(CvFreeListCreate(0x300001, 1012)), 1u);
  for (CtNat32 refused : {0u, 1013u, 1016u, 5000u})
    EXPECT_EQ(CvFreeListCreate(0x300001, refused), nullptr) << refused;
}

TEST_F(FreeListTest, ElementsAreDistinctAndOneMoreThanABlockTakesTwoBlocks) {
  for (CtNat32 size : {8u, 12u, 24u, 500u}) {
    CtFreeList list = CvFreeListCreate(0x300002, size);
    CtNat32 per = CvFreeListElementsPerBlock(list);
    Totals before = totals();
    std::vector<unsigned char *> elements;
    for (CtNat32 k = 0; k < per + 1; k++) {
      auto *e = (unsigned char *)CvFreeListAllocate(list);
      ASSERT_NE(e, nullptr);
      memset(e, (int)(k & 0xFF), size); // the whole element is usable
      elements.push_back(e);
    }
    for (CtNat32 k = 0; k < per + 1; k++)
      for (CtNat32 b = 0; b < size; b++) ASSERT_EQ(elements[k][b], (unsigned char)(k & 0xFF));
    std::set<unsigned char *> distinct(elements.begin(), elements.end());
    EXPECT_EQ(distinct.size(), elements.size());

    Totals after{};
    std::vector<ListReport> r = report(0x300002, &after);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].blocks, 2);
    EXPECT_EQ(r[0].in_use, (CtInt32)per + 1);
    EXPECT_EQ(r[0].size, stride(size));
    EXPECT_EQ(r[0].index, 2);
    EXPECT_EQ(after.heap, before.heap + 2);
    CvFreeListDestroy(list);
    EXPECT_EQ(totals().heap, before.heap);
  }
}

TEST_F(FreeListTest, PurgeWaitsForEveryElementToComeBack) {
  CtFreeList list = CvFreeListCreate(0x300003, 16);
  void *e = CvFreeListAllocate(list);
  Totals with_block = totals();
  CvFreeListPurge(list);
  EXPECT_EQ(report(0x300003).at(0).blocks, 1);
  CvFreeListDeallocate(list, e);
  CvFreeListDeallocate(list, e); // nothing in use: ignored
  EXPECT_EQ(report(0x300003).at(0).in_use, 0);
  CvFreeListPurge(list);
  EXPECT_TRUE(report(0x300003).empty()); // no blocks: not reported
  EXPECT_EQ(totals().heap, with_block.heap - 1);
  // The list still works after a purge.
  EXPECT_NE(CvFreeListAllocate(list), nullptr);
  CvFreeListDestroy(list);
}

TEST_F(FreeListTest, SpareBlocksAreReusedAcrossListsWhenNotDeallocating) {
  CtData off;
  CvDataSetBoolean(&off, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FREE_LIST_DEALLOCATE, &off), 0u);
  CtFreeList a = CvFreeListCreate(0x300004, 16);
  void *e1 = CvFreeListAllocate(a);
  CtNat32 per = CvFreeListElementsPerBlock(a);
  for (CtNat32 k = 0; k < per; k++) CvFreeListAllocate(a); // a second block
  Totals two = totals();
  // Destroying a list frees its blocks straight to the heap, whatever the mode.
  CvFreeListDestroy(a);
  EXPECT_EQ(totals().heap, two.heap - 2); // destroy always frees to the heap
  a = CvFreeListCreate(0x300004, 16);
  e1 = CvFreeListAllocate(a);
  CvFreeListDeallocate(a, e1);
  Totals before = totals();
  CvFreeListPurge(a);
  Totals purged = totals();
  EXPECT_EQ(purged.spare, before.spare + 1);
  EXPECT_EQ(purged.heap, before.heap); // still held, as a spare
  EXPECT_EQ(purged.in_lists, before.in_lists - 1);

  CtFreeList b = CvFreeListCreate(0x300005, 100); // another element size
  EXPECT_NE(CvFreeListAllocate(b), nullptr);
  Totals reused = totals();
  EXPECT_EQ(reused.heap, purged.heap); // no heap call
  EXPECT_EQ(reused.spare, purged.spare - 1);

  // Switching back to deallocation empties the spare cache to the heap.
  CvFreeListPurge(a);
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FREE_LIST_DEALLOCATE, &on), 0u);
  EXPECT_EQ(totals().spare, 0);
  CvFreeListDestroy(a);
  CvFreeListDestroy(b);
}

TEST_F(FreeListTest, MemoryDiagnosticFiltersByModuleAndPool) {
  CtFreeList lists[] = {CvFreeListCreate(0x20001, 16), CvFreeListCreate(0x20002, 16),
                        CvFreeListCreate(0x110003, 16), CvFreeListCreate(0x20003, 16)};
  for (int k = 0; k < 3; k++) CvFreeListAllocate(lists[k]); // the fourth stays empty
  struct Case {
    CtNat32 filter;
    std::vector<CtInt32> indices;
  } cases[] = {{0x20000, {2, 1}}, {0x20001, {1}}, {0x20003, {}}, {0x110000, {3}}, {0x90000, {}}};
  for (const Case &c : cases) {
    Totals t{};
    std::vector<ListReport> r = report(c.filter, &t);
    std::vector<CtInt32> indices;
    for (const ListReport &l : r) indices.push_back(l.index);
    EXPECT_EQ(indices, c.indices) << std::hex << c.filter;
    EXPECT_EQ(numbers().back(), 294);
  }
  std::vector<ListReport> all = report(0);
  ASSERT_GE(all.size(), 3u);
  // Newest first; module names of initialised modules, "?" for others.
  EXPECT_EQ(all[0].name, "cvmemman");
  EXPECT_EQ(all[1].name, "?");
  bool system_pool = false;
  for (const ListReport &l : all) system_pool |= l.name == "cvsystem";
  EXPECT_TRUE(system_pool); // the random generator's states
  for (CtFreeList l : lists) CvFreeListDestroy(l);
}

// Without the memory manager (its id beyond the slot array) the diagnostic
// reports the lists and totals and asks nothing of module 17.
TEST_F(KernelTest, MemoryDiagnosticWithoutTheMemoryManagerPostsOnlyItsReports) {
  ASSERT_EQ(ss_system_open(), 0u);
  FakeSpec other;
  other.id = 5;
  other.name = "cvother";
  ASSERT_EQ(ss_module_register(fake_module(0, other)), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u); // the system pools exist now
  install_recorder();
  clear_log();
  EXPECT_EQ(CvMemoryDiagnostic(0), 0u);
  std::vector<CtInt32> posted = numbers();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), 294);
  for (CtInt32 n : posted) EXPECT_TRUE(n == 293 || n == 294) << n;
}

TEST_F(FreeListTest, PurgeOfTheSystemPurgesEveryList) {
  CtFreeList a = CvFreeListCreate(0x300006, 16), b = CvFreeListCreate(0x300007, 16);
  CvFreeListDeallocate(a, CvFreeListAllocate(a));
  void *kept = CvFreeListAllocate(b);
  EXPECT_EQ(CvSystemPurge(), 0u);
  EXPECT_TRUE(report(0x300006).empty());
  EXPECT_EQ(report(0x300007).size(), 1u);
  CvFreeListDeallocate(b, kept);
}

// A pool block keeps its elements' records: only an element's own address
// answers for it, an address the table knew dead before the block came is
// forgotten, what the block forgets answers as never known, and blocks stay
// found while others around them come and go.
TEST_F(FreeListTest, APoolBlockAnswersForItsElementsOnly) {
  // Blocks side by side from the middle of a page on, so that each one
  // reaches into the page where the next starts.
  constexpr size_t kBytes = SS_HANDLE_BLOCK_BYTES, kBlocks = 127;
  constexpr CtNat32 kStride = 24, kCount = CV_FREE_LIST_BYTES / kStride;
  auto *memory = (unsigned char *)malloc(kBytes * (kBlocks + 1));
  ASSERT_NE(memory, nullptr);
  unsigned char *start = memory + (kBytes + kBytes / 2 - (uintptr_t)memory % kBytes) % kBytes;
  auto block = [&](size_t b) { return start + b * kBytes; };

  unsigned char *first = block(0), *second = first + kStride;
  ss_handle_born(second, SS_KIND_IMAGE); // a heap object there before
  ss_handle_died(second);
  EXPECT_TRUE(ss_handle_dead(second));
  for (size_t b = 0; b < kBlocks; b++) ASSERT_TRUE(ss_handle_block_add(block(b), kStride, kCount));
  EXPECT_FALSE(ss_handle_dead(second));

  ss_handle_born(first, SS_KIND_DATA);
  ss_handle_born(second, SS_KIND_PRIM);
  struct Row {
    const void *p;
    SsKind kind;
    bool foreign_data_passes;
  } rows[] = {
      {first, SS_KIND_DATA, true},
      {second, SS_KIND_PRIM, false},
      {first + 4, SS_KIND_NONE, true},                        // inside an element
      {first + kStride * 2, SS_KIND_NONE, true},              // an element never handed out
      {first + (size_t)kStride * kCount, SS_KIND_NONE, true}, // past the last element
  };
  for (const Row &row : rows) {
    EXPECT_EQ(ss_handle_kind(row.p), row.kind) << row.p;
    EXPECT_EQ(ss_handle_check_foreign(row.p, SS_KIND_DATA, "test") == CV_STATUS_OK,
              row.foreign_data_passes)
        << row.p;
  }
  // The same answers after a look at another block.
  EXPECT_EQ(ss_handle_kind(block(5)), SS_KIND_NONE);
  EXPECT_EQ(ss_handle_kind(second), SS_KIND_PRIM);
  ss_handle_died(first);
  EXPECT_TRUE(ss_handle_dead(first));
  EXPECT_NE(ss_handle_check_foreign(first, SS_KIND_DATA, "test"), CV_STATUS_OK);

  // Every other block goes; the rest are still found, the gone ones not,
  // those looked at last first.
  for (size_t b = 0; b < kBlocks; b++) ss_handle_born(block(b) + kStride * 30, SS_KIND_REF);
  for (size_t b = 0; b < kBlocks; b += 2) ss_handle_block_forget(block(b), kStride, kCount);
  for (size_t b = kBlocks; b-- > 0;)
    EXPECT_EQ(ss_handle_kind(block(b) + kStride * 30), b % 2 ? SS_KIND_REF : SS_KIND_NONE) << b;
  EXPECT_EQ(ss_handle_kind(second), SS_KIND_NONE);
  EXPECT_FALSE(ss_handle_dead(second));
  EXPECT_FALSE(ss_handle_dead(first));
  EXPECT_EQ(ss_handle_check_foreign(first, SS_KIND_DATA, "test"), CV_STATUS_OK);
  for (size_t b = 1; b < kBlocks; b += 2) ss_handle_block_forget(block(b), kStride, kCount);
  free(memory);
}

// The pages looked at lately name no block for good: a block that leaves
// answers no more, another of a different stride at its place answers for
// its own elements at once, and so does a block that comes to a page looked
// at while it held none.
TEST_F(FreeListTest, ABlockAtAPlaceLookedAtLatelyAnswersForItsOwnElements) {
  constexpr size_t kBytes = SS_HANDLE_BLOCK_BYTES, kBlocks = 4;
  auto *memory = (unsigned char *)malloc(kBytes * (kBlocks + 1));
  ASSERT_NE(memory, nullptr);
  unsigned char *start = memory + (kBytes - (uintptr_t)memory % kBytes) % kBytes;
  unsigned char *a = start, *b = start + kBytes, *c = start + 2 * kBytes;
  struct Stride {
    CtNat32 stride, count;
  } const strides[] = {{24, CV_FREE_LIST_BYTES / 24}, {40, CV_FREE_LIST_BYTES / 40}};
  ASSERT_TRUE(ss_handle_block_add(b, 16, CV_FREE_LIST_BYTES / 16));
  EXPECT_EQ(ss_handle_kind(c + 16), SS_KIND_NONE); // c's page, with no block yet
  for (const Stride &one : strides) {
    ASSERT_TRUE(ss_handle_block_add(a, one.stride, one.count));
    ASSERT_TRUE(ss_handle_block_add(c, one.stride, one.count));
    for (unsigned char *base : {a, c}) {
      ss_handle_born(base + one.stride, SS_KIND_PRIM);
      EXPECT_EQ(ss_handle_kind(base + one.stride), SS_KIND_PRIM) << one.stride;
      EXPECT_EQ(ss_handle_kind(base + 16), SS_KIND_NONE) << one.stride; // no element there
      EXPECT_EQ(ss_handle_check(base + one.stride, SS_KIND_REF, "test"),
                CV_STATUS_WARNING_ARGUMENT);
    }
    ss_handle_born(b + 16, SS_KIND_REF); // the block between, looked at in turns
    EXPECT_EQ(ss_handle_kind(b + 16), SS_KIND_REF);
    ss_handle_block_forget(a, one.stride, one.count);
    ss_handle_block_forget(c, one.stride, one.count);
    for (unsigned char *base : {a, c}) {
      EXPECT_EQ(ss_handle_kind(base + one.stride), SS_KIND_NONE) << one.stride;
      EXPECT_FALSE(ss_handle_dead(base + one.stride)) << one.stride;
    }
  }
  ss_handle_block_forget(b, 16, CV_FREE_LIST_BYTES / 16);
  free(memory);
}

} // namespace
