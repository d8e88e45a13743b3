// seed_font.cpp: builds the seed font table by table: the table
// directory, then head, hhea, maxp, OS/2, hmtx, cmap (format 4), loca
// (short), glyf, name and post, each 4-byte aligned with its checksum.
#include "seed_font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Builds a small TrueType font in memory and returns its bytes. Outlines are encoded first,
// because the glyph count and the glyph offsets feed the later tables. Each table is filled as its
// own big-endian byte vector, then a directory of checksums, offsets and lengths is written,
// followed by the padded tables in the same order. The last step patches a checksum of the whole
// font into the head table, so nothing may change after it.
typedef std::vector<std::uint8_t> Bytes;

void u16(Bytes &b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
void u32(Bytes &b, std::uint32_t v) {
  u16(b, v >> 16);
  u16(b, v & 0xffff);
}
void i16(Bytes &b, int v) { u16(b, unsigned(v) & 0xffff); }

struct Point {
  int x, y;
  bool on;
};
typedef std::vector<Point> Contour;

// A simple glyph: contours of points, coordinates as 16-bit deltas.
Bytes glyph(const std::vector<Contour> &contours) {
  Bytes g;
  if (contours.empty()) return g;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
  for (const Contour &c : contours)
    for (const Point &p : c) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  i16(g, int(contours.size()));
  i16(g, x0), i16(g, y0), i16(g, x1), i16(g, y1);
  unsigned end = 0;
  // Each entry is the index of a contour's last point, counted across the glyph: two contours of 4
  // points give 3 and 7.
  for (const Contour &c : contours) u16(g, (end += unsigned(c.size())) - 1);
  u16(g, 0); // no instructions
  // Only the on-curve bit is set. With the short and repeat bits clear, a reader expects one flag
  // per point and 16-bit deltas.
  for (const Contour &c : contours)
    for (const Point &p : c) g.push_back(p.on ? 1 : 0);
  // The deltas run on from one contour to the next; only the glyph's first point is measured from
  // 0.
  int last = 0;
  for (const Contour &c : contours)
    for (const Point &p : c) i16(g, p.x - last), last = p.x;
  last = 0;
  for (const Contour &c : contours)
    for (const Point &p : c) i16(g, p.y - last), last = p.y;
  // The short loca format stores offsets divided by two, so each glyph must have an even length.
  if (g.size() & 1) g.push_back(0);
  return g;
}

Contour box(int x0, int y0, int x1, int y1, bool clockwise) {
  // With y pointing up, this order is clockwise. A hole is wound against its outer contour so that
  // the non-zero rule leaves it empty.
  Contour c{{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}};
  if (!clockwise) std::reverse(c.begin(), c.end());
  return c;
}

// A ring of four quadratic arcs (off-curve corners).
Contour ring(int cx, int cy, int r, bool clockwise) {
  Contour c{{cx - r, cy, true},      {cx - r, cy + r, false}, {cx, cy + r, true},
            {cx + r, cy + r, false}, {cx + r, cy, true},      {cx + r, cy - r, false},
            {cx, cy - r, true},      {cx - r, cy - r, false}};
  if (!clockwise) std::reverse(c.begin(), c.end());
  return c;
}

Bytes name_table() {
  const std::pair<unsigned, std::string> names[] = {
      {1, "Seed Sans"}, {2, "Regular"}, {4, "Seed Sans Regular"}, {6, "SeedSans-Regular"}};
  Bytes strings, t;
  u16(t, 0);
  u16(t, 4);
  // String storage starts after the 6-byte header and four 12-byte records, at 54; a fifth name
  // must change both counts.
  u16(t, 6 + 4 * 12);
  for (const auto &n : names) {
    u16(t, 3), u16(t, 1), u16(t, 0x409), u16(t, n.first);
    u16(t, unsigned(2 * n.second.size()));
    u16(t, unsigned(strings.size()));
    // Windows Unicode names are UTF-16, so each ASCII character takes two bytes and the record
    // length is doubled: "Seed Sans" gives 18.
    for (char ch : n.second) u16(strings, unsigned(static_cast<unsigned char>(ch)));
  }
  t.insert(t.end(), strings.begin(), strings.end());
  return t;
}

std::uint32_t checksum(const Bytes &t) {
  std::uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t word = 0;
    // Bytes past the end count as zero, so an unpadded table sums the same as its padded copy in
    // the font.
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < t.size() ? t[i + k] : 0);
    sum += word;
  }
  return sum;
}

} // namespace

std::vector<std::uint8_t> seed_font() {
  // Glyphs: 0 .notdef (empty), 1 'A' (box with a hole), 2 'o' (curved
  // ring with a hole), 3 'B' (two holes).
  const std::vector<Bytes> glyphs = {
      glyph({}),
      glyph({box(50, 0, 550, 700, true), box(150, 100, 450, 600, false)}),
      glyph({ring(300, 250, 250, true), ring(300, 250, 150, false)}),
      glyph({box(50, 0, 550, 700, true), box(150, 100, 450, 300, false),
             box(150, 400, 450, 600, false)}),
  };
  const unsigned count = unsigned(glyphs.size());
  const unsigned codes[] = {'A', 'B', 'o'}, ids[] = {1, 3, 2};

  Bytes head, hhea, maxp, os2, hmtx, cmap, loca, glyf, post;
  // The third word is the checksum adjustment, kept at 0 while the sums are taken.
  u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
  u16(head, 0x000B), u16(head, 1000);
  for (int i = 0; i < 4; ++i) u32(head, 0); // created, modified
  i16(head, 0), i16(head, 0), i16(head, 600), i16(head, 700);
  u16(head, 0), u16(head, 8), i16(head, 2), i16(head, 0), i16(head, 0);

  u32(hhea, 0x00010000), i16(hhea, 800), i16(hhea, -200), i16(hhea, 0), u16(hhea, 600);
  i16(hhea, 0), i16(hhea, 0), i16(hhea, 550), i16(hhea, 1), i16(hhea, 0), i16(hhea, 0);
  for (int i = 0; i < 4; ++i) i16(hhea, 0);
  i16(hhea, 0), u16(hhea, count);

  // The limits come from the glyphs: 16 points from the two 8-point rings of 'o', 3 contours from
  // 'B'.
  u32(maxp, 0x00010000), u16(maxp, count), u16(maxp, 16), u16(maxp, 3), u16(maxp, 0), u16(maxp, 0);
  u16(maxp, 2);
  for (int i = 0; i < 8; ++i) u16(maxp, 0);

  u16(os2, 1), i16(os2, 500), u16(os2, 400), u16(os2, 5), u16(os2, 0);
  for (int i = 0; i < 10; ++i) i16(os2, i < 8 ? 100 : 50);
  i16(os2, 0);
  for (int i = 0; i < 10; ++i) os2.push_back(0); // panose
  u32(os2, 1), u32(os2, 0), u32(os2, 0), u32(os2, 0);
  os2.insert(os2.end(), {'S', 'E', 'E', 'D'});
  u16(os2, 0x40), u16(os2, 'A'), u16(os2, 'o');
  i16(os2, 800), i16(os2, -200), i16(os2, 0), u16(os2, 800), u16(os2, 200);
  u32(os2, 1), u32(os2, 0);

  for (unsigned i = 0; i < count; ++i) u16(hmtx, 600), i16(hmtx, 50);

  // cmap: one Windows Unicode subtable of format 4, a segment per code.
  const unsigned segments = 4;
  Bytes sub;
  // The length is 48 for 4 segments: 16 fixed bytes plus four 2-byte arrays.
  u16(sub, 4), u16(sub, 16 + 8 * segments), u16(sub, 0), u16(sub, 2 * segments);
  u16(sub, 8), u16(sub, 2), u16(sub, 0);
  for (unsigned c : codes) u16(sub, c);
  u16(sub, 0xffff), u16(sub, 0);
  for (unsigned c : codes) u16(sub, c);
  u16(sub, 0xffff);
  // The delta is added to the code modulo 65536: 'A' is 65 and its glyph 1, so 0xFFC0 is stored.
  // Codes must ascend, hence the ids 1, 3, 2.
  for (int k = 0; k < 3; ++k) u16(sub, (ids[k] - codes[k]) & 0xffff);
  // The closing segment 0xFFFF plus 1 wraps to glyph 0.
  u16(sub, 1);
  for (unsigned s = 0; s < segments; ++s) u16(sub, 0);
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());

  for (const Bytes &g : glyphs) {
    u16(loca, unsigned(glyf.size() / 2));
    glyf.insert(glyf.end(), g.begin(), g.end());
  }
  // One extra offset ends the last glyph; equal neighbours mark an empty one, as for glyph 0.
  u16(loca, unsigned(glyf.size() / 2));

  u32(post, 0x00030000), u32(post, 0), i16(post, -100), i16(post, 50);
  for (int i = 0; i < 5; ++i) u32(post, 0);

  // Directory entries must be sorted by tag, and capitals sort before small letters.
  const std::pair<const char *, Bytes> tables[] = {
      {"OS/2", os2},  {"cmap", cmap}, {"glyf", glyf}, {"head", head},         {"hhea", hhea},
      {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}, {"name", name_table()}, {"post", post}};
  const unsigned n = sizeof tables / sizeof tables[0];
  Bytes font;
  // The search fields suit 8 to 15 tables: 128 is 16 times 8, 3 is log2 of 8, and ten tables leave
  // 32.
  u32(font, 0x00010000), u16(font, n), u16(font, 128), u16(font, 3), u16(font, n * 16 - 128);
  std::uint32_t offset = 12 + 16 * n;
  for (const auto &t : tables) {
    font.insert(font.end(), t.first, t.first + 4);
    u32(font, checksum(t.second)), u32(font, offset), u32(font, std::uint32_t(t.second.size()));
    // The directory keeps the unpadded length, while the offset advances by the padded size to
    // match the loop below.
    offset += (std::uint32_t(t.second.size()) + 3) & ~3u;
  }
  for (const auto &t : tables) {
    font.insert(font.end(), t.second.begin(), t.second.end());
    while (font.size() & 3) font.push_back(0);
  }
  // The whole font sums to 0xB1B0AFBA once the adjustment is in.
  const std::uint32_t adjust = 0xB1B0AFBAu - checksum(font);
  // Finds the adjustment, 8 bytes into head, by skipping the directory and the three padded tables
  // before it. Reordering the tables must change this sum too.
  const size_t at = 12 + 16 * n + (os2.size() + 3) / 4 * 4 + (cmap.size() + 3) / 4 * 4 +
                    (glyf.size() + 3) / 4 * 4 + 8;
  for (int k = 0; k < 4; ++k) font[at + size_t(k)] = std::uint8_t(adjust >> (24 - 8 * k));
  return font;
}
