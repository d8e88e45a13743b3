/* ss_flist.h - the system side of the free lists: registry-wide purge and
 * destruction, and the block-release mode. */
#ifndef SS_FLIST_H
#define SS_FLIST_H

#include "cv.h"

CtStatus ss_flist_purge_all(void);
CtStatus ss_flist_destroy_all(void);
/* CV_CONTROL_FREE_LIST_DEALLOCATE: true frees released blocks to the heap
 * (and empties the spare cache), false keeps them as spares. */
void ss_flist_set_deallocate(CtBoolean deallocate);
/* count elements, chained through their first words from first to last
 * (a reference ring's nodes are), go back to their list at once, their
 * handle records having died already (ss_ring_retire):
 * CvFreeListDeallocate without the records' check. */
void ss_flist_give_back(CtFreeList list, CtPointer first, CtPointer last, CtNat32 count);
/* CvFreeListDeallocate for a list of the kernel's own, live while its
 * module is (the reference pool, a module's pools of primitives, blocks,
 * shaders): the element's record is checked and retired, the list's is
 * not looked at. */
CtStatus ss_flist_deallocate_own(CtFreeList list, CtPointer element);
/* CvFreeListAllocate for such a list: its record is not looked at. */
CtPointer ss_flist_allocate_own(CtFreeList list);

#endif
