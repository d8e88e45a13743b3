/* cv_memory.h - free lists and the memory manager's controls.
 *
 * A free list hands out fixed-size elements carved from blocks of one
 * common size, never returns single elements to the heap, and gives whole
 * blocks back only when purged or destroyed. Every block holds
 * CV_FREE_LIST_BYTES bytes of elements; an element is at least a pointer
 * wide, since free elements are chained through their first word. */
#ifndef CV_MEMORY_H
#define CV_MEMORY_H

#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

#define CV_FREE_LIST_BYTES 1012u /* bytes of elements in every block */

typedef struct SsFreeList *CtFreeList;

/* Pool ids: owning module id << 16 | index. The system's own pools. */
#define CV_POOL_DATA 0x10001u
#define CV_POOL_GREF 0x10002u
#define CV_POOL_RAND 0x10003u

/* Null for an element of 0 bytes or of more than CV_FREE_LIST_BYTES. */
CV_API CtFreeList CvFreeListCreate(CtNat32 pool_id, CtNat32 element_size);
/* Null: nothing, 0. */
CV_API CtStatus CvFreeListDestroy(CtFreeList list);
/* An element with whatever contents its block held; null when out of heap. */
CV_API CtPointer CvFreeListAllocate(CtFreeList list);
CV_API CtStatus CvFreeListDeallocate(CtFreeList list, CtPointer element);
/* Gives every block back, but only when no element is in use. */
CV_API CtStatus CvFreeListPurge(CtFreeList list);
/* The element stride and the elements per block of a list. */
CV_API CtNat32 CvFreeListElementSize(CtFreeList list);
CV_API CtNat32 CvFreeListElementsPerBlock(CtFreeList list);
/* Reports lists (debug 293) and totals (debug 294). filter 0: every list;
 * else the lists of module filter >> 16, only pool filter & 0xFFFF when
 * that is not 0. */
CV_API CtStatus CvMemoryDiagnostic(CtNat32 filter);

/* The memory manager's controls: named in the interface, without effect. */
#define CV_CONTROL_MEMORY_LIMIT_BLOCKS 0x110001u
#define CV_CONTROL_MEMORY_LIMIT_BYTES 0x110002u
#define CV_CONTROL_MEMORY_LIMIT_SIZE 0x110003u
#define CV_CONTROL_MEMORY_ACTUAL_BLOCKS 0x110004u
#define CV_CONTROL_MEMORY_ACTUAL_BYTES 0x110005u
#define CV_CONTROL_MEMORY_ACTUAL_SIZE 0x110006u

/* The memory report hook, called at the end of CvMemoryDiagnostic. */
#define CV_CALL_MEMORY_REPORT 0x110001u

CV_API CtStatus mm_module_query(CtNat32 code, CtData *answer);

#endif
