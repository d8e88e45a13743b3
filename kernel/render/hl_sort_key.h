/* hl_sort_key.h - an index sorted by the bits of what it stands for.
 *
 * Hidden line groups edges, views and segments that lie in the same place
 * by sorting their indices under the exact bits of their coordinates:
 * equal keys are one place, and the index breaks ties so that members
 * keep their list order. */
#ifndef HL_SORT_KEY_H
#define HL_SORT_KEY_H

#include <cstdint>
#include <cstring>

template <int N>
struct HlSortKey {
  uint32_t key[N];
  uint32_t index;
  bool operator<(const HlSortKey &o) const {
    for (int k = 0; k < N; k++)
      if (key[k] != o.key[k]) return key[k] < o.key[k];
    return index < o.index;
  }
  bool same_key(const HlSortKey &o) const { return memcmp(key, o.key, sizeof key) == 0; }
};

#endif
