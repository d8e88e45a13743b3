// The preview stage's visibility sweep along one row: which span (or the
// background) each pixel goes to, worked out by hand from the depths and
// the tie rules, and that every pixel is written exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ar_zsweep.h"

namespace {

struct SpanDef {
  char name;
  CtInt32 first, last;
  CtInt64 z; // depth at the first pixel
  CtInt32 gx;
};

std::string g_row;
int g_calls_overlapping = 0;

void put(CtInt32 a, CtInt32 b, char c) {
  for (CtInt32 x = a; x <= b; x++) {
    if (g_row[x] != ' ') g_calls_overlapping++;
    g_row[x] = c;
  }
}
void span_writer(ArZSpan *s, CtInt32 a, CtInt32 b) {
  EXPECT_LE(a, b);
  EXPECT_GE(a, s->first);
  EXPECT_LE(b, s->last);
  put(a, b, *static_cast<const char *>(s->poly));
}
void background_writer(CtInt32 a, CtInt32 b) {
  EXPECT_LE(a, b);
  put(a, b, '.');
}

// Runs the sweep over a row of width pixels and answers the owners, '.'
// for background, ' ' for pixels left to the caller.
std::string sweep(std::vector<SpanDef> defs, CtInt32 width, CtInt32 *end = nullptr) {
  std::vector<ArZSpan> spans(defs.size());
  for (size_t i = 0; i < defs.size(); i++) {
    ArZSpan &s = spans[i];
    s = ArZSpan{};
    s.poly = &defs[i].name;
    s.first = defs[i].first;
    s.last = defs[i].last;
    s.zx = defs[i].first;
    s.z = defs[i].z;
    s.gx = defs[i].gx;
    s.next = i + 1 < defs.size() ? &spans[i + 1] : nullptr;
  }
  g_row.assign(width, ' ');
  g_calls_overlapping = 0;
  CtInt32 e = ar_zsweep(defs.empty() ? nullptr : &spans[0], 0, span_writer, background_writer);
  if (end) *end = e;
  EXPECT_EQ(g_calls_overlapping, 0) << "a pixel was written twice";
  return g_row;
}

struct Case {
  const char *what;
  std::vector<SpanDef> spans;
  const char *row;
};

TEST(PreviewSweep, PixelsGoToTheNearestSpan) {
  const Case cases[] = {
      {"disjoint spans with background between",
       {{'A', 2, 4, 100, 0}, {'B', 7, 9, 50, 0}},
       "..AAA..BBB  "},
      {"nearer span opening inside a farther one",
       {{'A', 2, 11, 100, 0}, {'B', 5, 8, 50, 0}},
       "..AAABBBBAAA"},
      {"farther span opening inside a nearer one stays hidden",
       {{'A', 2, 11, 50, 0}, {'B', 5, 8, 100, 0}},
       "..AAAAAAAAAA"},
      // Depths 100 x and 500 - 100 x cross between pixels 2 and 3.
      {"interpenetrating spans split where the depths cross",
       {{'A', 0, 9, 0, 100}, {'B', 0, 9, 500, -100}},
       "AAABBBBBBB  "},
      {"a span behind ends inside a nearer one",
       {{'A', 0, 5, 100, 0}, {'B', 3, 9, 50, 0}},
       "AAABBBBBBB  "},
  };
  for (const Case &c : cases) {
    CtInt32 end = 0;
    std::string row = sweep(c.spans, 12, &end);
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(end, (CtInt32)row.find_last_not_of(' ') + 1) << c.what;
  }
}

TEST(PreviewSweep, TieRules) {
  const Case cases[] = {
      // Equal depths. At the event where B opens, A stays nearest (B is not
      // strictly nearer); when A ends the nearest changes, so pixels 5..8
      // are resolved one by one and the later open span (B, ending later)
      // wins them.
      {"coplanar overlap", {{'A', 2, 8, 100, 0}, {'B', 5, 11, 100, 0}}, "..AAABBBBBBB"},
      // B inside A: A is nearest at every event, so it keeps the whole run.
      {"coplanar span inside another", {{'A', 2, 11, 100, 0}, {'B', 5, 8, 100, 0}}, "..AAAAAAAAAA"},
      // Depths 100 x and 400 - 100 x tie at pixel 2; resolved pixel by
      // pixel the later open span wins: B, which ends later.
      {"depths tying at a pixel", {{'A', 0, 8, 0, 100}, {'B', 0, 9, 400, -100}}, "AABBBBBBBB  "},
      // A and B open together at equal depth: the later in list order (B)
      // becomes nearest and keeps the run over C's events; when both end
      // the pixels since the last event are resolved one by one, where A,
      // later in the open list, wins.
      {"equal openers", {{'A', 3, 10, 10, 0}, {'B', 3, 10, 10, 0}, {'C', 6, 6, 1000, 0}},
       "...BBBBAAAA "},
  };
  for (const Case &c : cases) EXPECT_EQ(sweep(c.spans, 12), c.row) << c.what;
}

TEST(PreviewSweep, EmptyRowWritesNothing) {
  CtInt32 end = -1;
  EXPECT_EQ(sweep({}, 4, &end), "    ");
  EXPECT_EQ(end, 0);
}

} // namespace
