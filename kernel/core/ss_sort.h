/* ss_sort.h - heapsort of pointer-sized values. */
#ifndef SS_SORT_H
#define SS_SORT_H

#include "cv.h"

/* Non-zero when p ranks above q. */
typedef CtInt32 (*SsSortCompare)(CtWord p, CtWord q);

/* Sorts a[0..n-1] in place so that the values rank upward. */
void ss_sort_heap(CtWord *a, CtInt32 n, SsSortCompare ranks_above);

#endif
