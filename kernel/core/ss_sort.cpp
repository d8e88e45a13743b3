/* ss_sort.cpp - heapsort with a caller's ranking.
 *
 * The heap is built by sifting each element up, then the top is swapped
 * to the end of the shrinking heap and the new root sifted down; the last
 * two elements are ordered by one final comparison. Indices are 1-based
 * inside, as heap arithmetic is simplest that way. */
#include "ss_sort.h"

void ss_sort_heap(CtWord *array, CtInt32 n, SsSortCompare ranks_above) {
  if (!array || n < 2) return;
  auto at = [array](CtInt32 k) -> CtWord & { return array[k - 1]; };
  auto swap = [&](CtInt32 i, CtInt32 j) {
    CtWord t = at(i);
    at(i) = at(j);
    at(j) = t;
  };
  for (CtInt32 i = 2; i <= n; i++)
    for (CtInt32 j = i; j > 1 && !ranks_above(at(j / 2), at(j)); j /= 2) swap(j / 2, j);
  for (CtInt32 last = n; last > 2; last--) {
    swap(1, last);
    CtInt32 size = last - 1;
    for (CtInt32 j = 1; 2 * j <= size;) {
      CtInt32 child = 2 * j;
      if (child + 1 <= size && ranks_above(at(child + 1), at(child))) child++;
      if (!ranks_above(at(child), at(j))) break;
      swap(child, j);
      j = child;
    }
  }
  if (!ranks_above(at(2), at(1))) swap(1, 2);
}
