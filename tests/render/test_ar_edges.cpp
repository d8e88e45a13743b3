// The per-row update of the A-buffer's active edge list: after edges
// moved, the list is back in ascending x, ties by ascending dx/dy, edges
// with equal keys in their previous order, and the row's bucket merged in
// in front of active edges with equal keys. The expected order comes from
// a stable sort of the same keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ar_edges.h"
#include "ar_state_fixture.h"

namespace {

struct Key {
  CtInt32 x;
  CtFloat dxdy;
};

class ArActiveListTest : public ArStateTest {
protected:
  std::vector<SrEdge> edges;
  ArBucket buckets[2] = {};

  void SetUp() override {
    ArStateTest::SetUp();
    ar_state->buckets = buckets;
    ar_state->bucket_count = 2;
    ar_state->active = SrEdgeList{nullptr, nullptr};
  }
  void TearDown() override {
    ar_state->buckets = nullptr;
    ar_state->bucket_count = 0;
    ArStateTest::TearDown();
  }

  // The active list and bucket 1, in the order given.
  void build(const std::vector<Key> &active, const std::vector<Key> &bucket) {
    edges.assign(active.size() + bucket.size(), SrEdge{});
    SrEdgeList b{nullptr, nullptr};
    for (size_t i = 0; i < edges.size(); i++) {
      const Key &k = i < active.size() ? active[i] : bucket[i - active.size()];
      edges[i].x = k.x;
      edges[i].dxdy = k.dxdy;
      sr_edge_append(i < active.size() ? &ar_state->active : &b, &edges[i]);
    }
    buckets[1].head = b.head;
    buckets[1].tail = b.tail;
  }

  // Indices of the edges in the active list, head to tail, with the
  // back links checked on the way.
  std::vector<size_t> order() {
    std::vector<size_t> out;
    SrEdge *prev = nullptr;
    for (SrEdge *e = ar_state->active.head; e; prev = e, e = e->next) {
      EXPECT_EQ(e->prev, prev);
      out.push_back((size_t)(e - edges.data()));
    }
    EXPECT_EQ(ar_state->active.tail, prev);
    return out;
  }
};

// The indices of keys in a stable sort of them, starting from idx.
std::vector<size_t> stable_order(const std::vector<Key> &keys, std::vector<size_t> idx) {
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    return keys[a].x < keys[b].x || (keys[a].x == keys[b].x && keys[a].dxdy < keys[b].dxdy);
  });
  return idx;
}

TEST_F(ArActiveListTest, SortsMovedEdgesStablyAndMergesTheBucketBeforeEqualKeys) {
  // Edges that crossed far (the last one must travel to the front), ties
  // on x broken by dx/dy, and several fully equal keys whose order must
  // survive; the bucket holds keys equal to active ones.
  std::vector<Key> active = {{512, 0.5f}, {300, 0.0f}, {300, -2.0f}, {700, 1e20f}, {300, 0.0f},
                             {512, 0.5f}, {900, 1.0f}, {100, 3.0f},  {300, 0.0f}, {-40, 0.0f}};
  std::vector<Key> bucket = {{-40, 0.0f}, {300, 0.0f}, {300, 0.5f}, {1000, -1.0f}};
  build(active, bucket);
  SrPoly *no_polygons = nullptr;
  ar_row_update(1, &no_polygons);

  std::vector<Key> all = active;
  all.insert(all.end(), bucket.begin(), bucket.end());
  // Active edges sorted stably, and each bucket edge after every active
  // edge with a smaller key but before those with an equal one: a stable
  // sort of the bucket followed by the active list.
  std::vector<size_t> start;
  for (size_t i = 0; i < bucket.size(); i++) start.push_back(active.size() + i);
  for (size_t i = 0; i < active.size(); i++) start.push_back(i);
  EXPECT_EQ(order(), stable_order(all, start));
  EXPECT_EQ(buckets[1].head, nullptr);
}

TEST_F(ArActiveListTest, ReversedListComesOutAscending) {
  std::vector<Key> active;
  for (CtInt32 i = 0; i < 40; i++) active.push_back({(40 - i) * 256, (CtFloat)(i % 3)});
  build(active, {});
  SrPoly *no_polygons = nullptr;
  ar_row_update(1, &no_polygons);
  std::vector<size_t> start;
  for (size_t i = 0; i < active.size(); i++) start.push_back(i);
  EXPECT_EQ(order(), stable_order(active, start));
}

} // namespace
