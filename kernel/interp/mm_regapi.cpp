/* mm_regapi.cpp - the memory module's API as the interpreter sees it: the
 * heap calls and the memory controls. */
#include "ci_interp.h"
#include "ci_rows.h"
#include "core/mm_alloc.h"
#include "core/ss_handle.h"

/* The blocks are recorded as memory blocks, so that the free and the
 * resize take nothing else (an element of a free list, a handle). */
static void CvAllocate_wrapper(CtData *a, CtData *r) {
  void *block = mm_alloc(a[0].value.n32);
  ss_handle_born(block, SS_KIND_MEMORY);
  CvDataSetGenericPtr(r, block);
}
static void free_block(void *block) {
  ss_handle_died(block);
  mm_free(block);
}

/* Every block a script allocated and still holds goes back to the heap. */
void mm_free_script_blocks(void) { ss_handle_each_heap(SS_KIND_MEMORY, free_block); }

static void CvDeallocate_wrapper(CtData *a, CtData *) {
  if (ss_handle_check(a[0].value.ptr, SS_KIND_MEMORY, "CvDeallocate")) return;
  free_block(a[0].value.ptr);
}
static void CvReallocate_wrapper(CtData *a, CtData *r) {
  void *block = a[0].value.ptr;
  if (ss_handle_check(block, SS_KIND_MEMORY, "CvReallocate")) {
    ci_fail_handle(r);
    return;
  }
  void *moved = mm_realloc(block, a[1].value.n32);
  if (moved || a[1].value.n32 == 0) {
    ss_handle_died(block);
    ss_handle_born(moved, SS_KIND_MEMORY);
  }
  CvDataSetGenericPtr(r, moved);
}

CtStatus mm_register_api(void) {
  static const struct {
    CtString name;
    CtInt32 value;
  } controls[] = {
      {"CV_CONTROL_MEMORY_LIMIT_BLOCKS", 0x110001}, {"CV_CONTROL_MEMORY_LIMIT_BYTES", 0x110002},
      {"CV_CONTROL_MEMORY_LIMIT_SIZE", 0x110003},   {"CV_CONTROL_MEMORY_ACTUAL_BLOCKS", 0x110004},
      {"CV_CONTROL_MEMORY_ACTUAL_BYTES", 0x110005}, {"CV_CONTROL_MEMORY_ACTUAL_SIZE", 0x110006},
  };
  for (const auto &c : controls) ci_register_const("CtControl", c.name, c.value);
  ci_register_function("CvAllocate", "CtGenericPtr", nullptr, CvAllocate_wrapper, 0x110001);
  ci_register_arg("CvAllocate", "CtNat32", 0);
  ci_register_function("CvDeallocate", "CtVoid", nullptr, CvDeallocate_wrapper, 0x110002);
  ci_register_arg("CvDeallocate", "CtGenericPtr", 0);
  ci_register_function("CvReallocate", "CtGenericPtr", nullptr, CvReallocate_wrapper, 0x110003);
  ci_register_arg("CvReallocate", "CtGenericPtr", 0);
  ci_register_arg("CvReallocate", "CtNat32", 0);
  return CV_STATUS_OK;
}
