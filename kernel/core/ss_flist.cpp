/* ss_flist.cpp - typed free lists over blocks of one common size.
 *
 * Every block holds CV_FREE_LIST_BYTES bytes of elements followed by the
 * link to the list's next block, so blocks released by one list can serve
 * any other through the spare-block cache. Free elements are chained
 * through their first word; there is no per-element header. The element
 * stride is the requested size rounded up to 4 bytes and at least one
 * pointer wide (the chain link); links are read and written with memcpy
 * since a stride of 12 leaves some elements only 4-byte aligned. */
#include <string.h>

#include "mm_alloc.h"
#include "ss_diagn.h"
#include "ss_flist.h"
#include "ss_handle.h"
#include "ss_module.h"
#include "ss_msgs.h"
#include "ss_vars.h"
#include "ss_modules.h"

typedef struct SsFreeListBlock {
  alignas(16) unsigned char elements[CV_FREE_LIST_BYTES];
  struct SsFreeListBlock *next;
} SsFreeListBlock;
/* The handle records find an element's block by its address, for blocks
 * of this one size (ss_handle_block_add). */
static_assert(sizeof(SsFreeListBlock) == SS_HANDLE_BLOCK_BYTES, "blocks of the records' size");

struct SsFreeList {
  /* Holder rule: the kernel's own. */
  struct SsFreeList *older, *newer;
  CtNat32 pool_id;
  CtNat32 element_size;
  CtNat32 per_block;
  void *free_chain;
  CtInt32 in_use;
  SsFreeListBlock *blocks;
  CtInt32 block_count;
  SsKind kind; /* of the elements: handles the kernel records, or none */
};

static void *ss_link_get(const void *element) {
  void *next;
  memcpy(&next, element, sizeof next);
  return next;
}

static void ss_link_set(void *element, void *next) { memcpy(element, &next, sizeof next); }

CtFreeList CvFreeListCreate(CtNat32 pool_id, CtNat32 element_size) {
  if (!ss_state || element_size == 0 || element_size > CV_FREE_LIST_BYTES) return nullptr;
  CtNat32 size = (element_size + 3u) & ~3u;
  if (size < sizeof(void *)) size = sizeof(void *);
  CtFreeList list = (CtFreeList)mm_alloc(sizeof *list);
  if (!list) return nullptr;
  memset(list, 0, sizeof *list);
  list->pool_id = pool_id;
  list->element_size = size;
  list->per_block = CV_FREE_LIST_BYTES / size;
  list->kind = ss_handle_pool_claim(pool_id);
  ss_handle_born(list, SS_KIND_FREE_LIST);
  list->older = ss_state->newest_list;
  if (list->older) list->older->newer = list;
  ss_state->newest_list = list;
  return list;
}

CtNat32 CvFreeListElementSize(CtFreeList list) {
  if (ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListElementSize")) return 0;
  return list ? list->element_size : 0;
}

CtNat32 CvFreeListElementsPerBlock(CtFreeList list) {
  if (ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListElementsPerBlock")) return 0;
  return list ? list->per_block : 0;
}

static SsFreeListBlock *ss_block_take(void) {
  if (ss_state->spare_blocks) {
    SsFreeListBlock *block = (SsFreeListBlock *)ss_state->spare_blocks;
    ss_state->spare_blocks = ss_link_get(block);
    ss_state->spare_count--;
    return block;
  }
  SsFreeListBlock *block = (SsFreeListBlock *)mm_alloc(sizeof(SsFreeListBlock));
  if (block) ss_state->heap_blocks++;
  return block;
}

static void ss_block_to_heap(SsFreeListBlock *block) {
  mm_free(block);
  ss_state->heap_blocks--;
}

static void ss_block_release(SsFreeListBlock *block) {
  if (ss_state->deallocate) {
    ss_block_to_heap(block);
    return;
  }
  ss_link_set(block, ss_state->spare_blocks);
  ss_state->spare_blocks = block;
  ss_state->spare_count++;
}

static void ss_spares_to_heap(void) {
  while (ss_state->spare_blocks) {
    SsFreeListBlock *block = (SsFreeListBlock *)ss_state->spare_blocks;
    ss_state->spare_blocks = ss_link_get(block);
    ss_state->spare_count--;
    ss_block_to_heap(block);
  }
}

/* A fresh block for the list, its elements chained: once a block, kept
 * out of the way of the element taken every time. */
[[gnu::noinline]] static bool ss_list_refill(CtFreeList list) {
  SsFreeListBlock *block = ss_block_take();
  if (!block) return false;
  block->next = list->blocks;
  list->blocks = block;
  list->block_count++;
  if (list->kind) ss_handle_block_add(block, list->element_size, list->per_block);
  unsigned char *element = block->elements;
  for (CtNat32 k = 0; k + 1 < list->per_block; k++, element += list->element_size)
    ss_link_set(element, element + list->element_size);
  ss_link_set(element, nullptr);
  list->free_chain = block->elements;
  return true;
}

CtPointer CvFreeListAllocate(CtFreeList list) {
  if (!list || !ss_state) return nullptr;
  /* One look at the list's record: a destroyed list's memory went back to
   * the heap, and another kind's is no list. */
  if (ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListAllocate")) return nullptr;
  return ss_flist_allocate_own(list);
}

/* ss_flist_allocate_own of a list whose chain is empty: out of the way
 * of the element taken every time, which then needs no room of its own. */
[[gnu::noinline]] static CtPointer ss_list_allocate_refilled(CtFreeList list) {
  return ss_list_refill(list) ? ss_flist_allocate_own(list) : nullptr;
}

CtPointer ss_flist_allocate_own(CtFreeList list) {
  if (!list || !ss_state) return nullptr;
  void *element = list->free_chain;
  if (!element) return ss_list_allocate_refilled(list);
  list->free_chain = ss_link_get(element);
  list->in_use++;
  /* Taking an element of a list of plain elements calls nothing. */
  return list->kind ? ss_handle_element_born(element, list->kind) : element;
}

/* A handle's record goes back once, and only to its own list. */
[[gnu::noinline]] static CtStatus ss_element_retire(CtFreeList list, CtPointer element) {
  if (CtStatus s = ss_handle_retire(element, list->kind, "CvFreeListDeallocate")) return s;
  ss_flist_give_back(list, element, element, 1);
  return 0;
}

CtStatus ss_flist_deallocate_own(CtFreeList list, CtPointer element) {
  if (!list || !element || list->in_use == 0) return 0;
  if (list->kind) return ss_element_retire(list, element);
  ss_flist_give_back(list, element, element, 1);
  return 0;
}

CtStatus CvFreeListDeallocate(CtFreeList list, CtPointer element) {
  if (!list) return 0;
  if (CtStatus s = ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListDeallocate")) return s;
  return ss_flist_deallocate_own(list, element);
}

void ss_flist_give_back(CtFreeList list, CtPointer first, CtPointer last, CtNat32 count) {
  if (!list || !first || !last || (CtNat32)list->in_use < count) return;
  ss_link_set(last, list->free_chain);
  list->free_chain = first;
  list->in_use -= (CtInt32)count;
}

/* The handles a list's block held die with it, and their addresses are
 * forgotten: the block may serve any list from now on. */
static void ss_block_elements_die(CtFreeList list, SsFreeListBlock *block) {
  if (list->kind) ss_handle_block_forget(block, list->element_size, list->per_block);
}

CtStatus CvFreeListPurge(CtFreeList list) {
  if (CtStatus s = ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListPurge")) return s;
  if (!list || !ss_state || list->in_use != 0) return 0;
  while (list->blocks) {
    SsFreeListBlock *block = list->blocks;
    list->blocks = block->next;
    list->block_count--;
    ss_block_elements_die(list, block);
    ss_block_release(block);
  }
  list->free_chain = nullptr;
  return 0;
}

CtStatus CvFreeListDestroy(CtFreeList list) {
  if (!list) return 0;
  if (!ss_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (CtStatus s = ss_handle_check(list, SS_KIND_FREE_LIST, "CvFreeListDestroy")) return s;
  ss_handle_died(list);
  ss_handle_pool_unclaim(list->kind);
  while (list->blocks) {
    SsFreeListBlock *block = list->blocks;
    list->blocks = block->next;
    ss_block_elements_die(list, block);
    ss_block_to_heap(block);
  }
  if (list->newer)
    list->newer->older = list->older;
  else
    ss_state->newest_list = list->older;
  if (list->older) list->older->newer = list->newer;
  mm_free(list);
  return 0;
}

CtStatus ss_flist_purge_all(void) {
  if (!ss_state) return 0;
  CtStatus result = 0;
  for (CtFreeList list = ss_state->newest_list; list; list = list->older)
    result |= CvFreeListPurge(list);
  return result;
}

CtStatus ss_flist_destroy_all(void) {
  if (!ss_state) return 0;
  while (ss_state->newest_list) CvFreeListDestroy(ss_state->newest_list);
  ss_spares_to_heap();
  ss_state->spare_blocks = nullptr;
  ss_state->spare_count = 0;
  ss_state->heap_blocks = 0;
  return 0;
}

void ss_flist_set_deallocate(CtBoolean deallocate) {
  if (!ss_state) return;
  ss_state->deallocate = deallocate ? CV_TRUE : CV_FALSE;
  if (deallocate) ss_spares_to_heap();
}

CtStatus CvMemoryDiagnostic(CtNat32 filter) {
  if (!ss_state) return 0;
  CtInt32 in_lists = 0;
  for (CtFreeList list = ss_state->newest_list; list; list = list->older) {
    in_lists += list->block_count;
    if (list->block_count < 1) continue;
    CtNat32 module = CV_ID_MODULE(list->pool_id), index = CV_ID_ITEM(list->pool_id);
    bool wanted = filter == 0 ||
                  (CV_ID_MODULE(filter) == module &&
                   (CV_ID_ITEM(filter) == 0 || CV_ID_ITEM(filter) == index));
    if (!wanted) continue;
    ss_diag_begin(CV_SEVERITY_DEBUG, SS_MSG_FREE_LIST, CV_MODULE_SYSTEM);
    ss_diag_arg_string(ss_module_name(module));
    ss_diag_arg_int((CtInt32)index);
    ss_diag_arg_nat(list->element_size);
    ss_diag_arg_int(list->in_use);
    ss_diag_arg_int(list->block_count);
    ss_diag_post();
  }
  ss_diag_begin(CV_SEVERITY_DEBUG, SS_MSG_FREE_LIST_TOTALS, CV_MODULE_SYSTEM);
  ss_diag_arg_int(ss_state->heap_blocks);
  ss_diag_arg_int(ss_state->spare_count);
  ss_diag_arg_int(in_lists);
  ss_diag_post();
  /* Asked of the table directly: a kernel without the memory manager may
   * not reach its id, and that is no reason for a warning. */
  if (ss_module_owner(CV_CALL_MEMORY_REPORT)) {
    CtModuleHandler report = (CtModuleHandler)CvCallBackGet(CV_CALL_MEMORY_REPORT);
    if (report) report();
  }
  return 0;
}
