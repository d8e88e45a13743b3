// A TrueType font made by the test: glyphs given as point contours, written
// as a font file of the tables the font list and the outline reader use, in
// a folder of its own that the font configuration lists alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace made_font {

// Coordinates and the step from one point to the next must fit in signed 16 bits, since GlyphData
// keeps only the low 16. A point off the curve is a quadratic control point.
struct Point {
  int x, y;
  bool onCurve = true;
};
using Contour = std::vector<Point>;

// One character's glyph: its contours (y up, 1000 units to the em) and
// advance.
struct Glyph {
  // Codes must be distinct and below 0xFFFF: each becomes a cmap segment of its own, and the
  // closing segment takes 0xFFFF.
  std::uint16_t code;
  int advance;
  std::vector<Contour> contours;
};

namespace detail {

using Bytes = std::vector<std::uint8_t>;

// High byte first, as TrueType stores numbers; bits above the low 16 are dropped.
inline void U16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
inline void U32(Bytes& b, std::uint32_t v) {
  U16(b, v >> 16);
  U16(b, v & 0xFFFF);
}
inline void Pad(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// Sums big-endian words modulo 2^32, reading absent bytes as zero, so a table sums the same before
// and after padding: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
inline std::uint32_t CheckSum(const Bytes& b) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < b.size() ? b[i + k] : 0);
    sum += word;
  }
  return sum;
}

// A simple glyph: contour ends, no instructions, a flag per point, and the
// coordinates as 16-bit steps.
inline Bytes GlyphData(const Glyph& g, int& xMin, int& yMin, int& xMax, int& yMax) {
  Bytes b;
  // No bytes at all, not even a header: two equal loca offsets then mark the glyph as empty, and
  // the caller's zero bounds stay.
  if (g.contours.empty()) return b;
  xMin = yMin = 32767;
  xMax = yMax = -32768;
  for (const Contour& c : g.contours)
    for (const Point& p : c) {
      xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
  U16(b, unsigned(g.contours.size()));
  for (int v : {xMin, yMin, xMax, yMax}) U16(b, unsigned(v) & 0xFFFF);
  unsigned end = 0;
  // Stores the index of each contour's last point, counted across the glyph: two contours of 4
  // points give 3 and 7. Each contour therefore needs at least one point.
  for (const Contour& c : g.contours) U16(b, (end += unsigned(c.size())) - 1);
  U16(b, 0);
  // Only the on-curve bit is ever set. With the short and repeat bits clear, the reader expects
  // one flag per point and a two-byte step for every coordinate, even a zero one.
  for (const Contour& c : g.contours)
    for (const Point& p : c) b.push_back(p.onCurve ? 1 : 0);
  // All x steps come before all y steps. The position restarts at 0 for each axis but carries over
  // from contour to contour: x values 100, 100, 500, 500 become 100, 0, 400, 0.
  for (const bool x : {true, false}) {
    int at = 0;
    for (const Contour& c : g.contours)
      for (const Point& p : c) {
        const int v = x ? p.x : p.y;
        U16(b, unsigned(v - at) & 0xFFFF);
        at = v;
      }
  }
  return b;
}

// Widens each byte to one code unit, so the text must be ASCII; UTF-8 sequences would come out as
// separate characters.
inline Bytes Utf16(const std::string& s) {
  Bytes b;
  for (const char c : s) U16(b, std::uint8_t(c));
  return b;
}

} // namespace detail

// Writes the font of family `family`, style Regular, to path: glyph 0 an
// empty .notdef 500 units wide, then the glyphs in the order given, each the
// glyph of its code. False when the file cannot be written.
inline bool Write(const std::string& path, const std::string& family,
                  const std::vector<Glyph>& glyphs) {
  using namespace detail;
  std::vector<Glyph> all = {{0, 500, {}}};
  all.insert(all.end(), glyphs.begin(), glyphs.end());
  const unsigned count = unsigned(all.size());

  Bytes glyf, loca, hmtx;
  int fxMin = 0, fyMin = 0, fxMax = 0, fyMax = 0, mostAdvance = 0;
  std::size_t mostPoints = 0, mostContours = 0;
  for (const Glyph& g : all) {
    // Taken before the data is appended, so it is the glyph's start; the extra entry after the
    // loop ends the last glyph.
    U32(loca, std::uint32_t(glyf.size()));
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    Bytes data = GlyphData(g, xMin, yMin, xMax, yMax);
    glyf.insert(glyf.end(), data.begin(), data.end());
    Pad(glyf);
    fxMin = std::min(fxMin, xMin), fyMin = std::min(fyMin, yMin);
    fxMax = std::max(fxMax, xMax), fyMax = std::max(fyMax, yMax);
    mostAdvance = std::max(mostAdvance, g.advance);
    std::size_t points = 0;
    for (const Contour& c : g.contours) points += c.size();
    mostPoints = std::max(mostPoints, points);
    mostContours = std::max(mostContours, g.contours.size());
    U16(hmtx, unsigned(g.advance));
    U16(hmtx, unsigned(xMin) & 0xFFFF);
  }
  U32(loca, std::uint32_t(glyf.size()));

  Bytes head;
  U32(head, 0x00010000), U32(head, 0x00010000), U32(head, 0), U32(head, 0x5F0F3CF5);
  U16(head, 0x000B), U16(head, 1000);
  for (int i = 0; i < 4; ++i) U32(head, 0); // created, modified
  for (int v : {fxMin, fyMin, fxMax, fyMax}) U16(head, unsigned(v) & 0xFFFF);
  // The 1 before the final 0 selects 32-bit loca offsets and must agree with the U32 calls that
  // fill loca.
  U16(head, 0), U16(head, 8), U16(head, 2), U16(head, 1), U16(head, 0);

  Bytes hhea;
  U32(hhea, 0x00010000), U16(hhea, 800), U16(hhea, unsigned(-200) & 0xFFFF), U16(hhea, 0);
  U16(hhea, unsigned(mostAdvance)), U16(hhea, 0), U16(hhea, 0), U16(hhea, unsigned(fxMax));
  U16(hhea, 1), U16(hhea, 0), U16(hhea, 0);
  for (int i = 0; i < 5; ++i) U16(hhea, 0);
  // Equal to the glyph count because hmtx holds a full advance and bearing pair for each glyph.
  U16(hhea, count);

  Bytes maxp;
  U32(maxp, 0x00010000), U16(maxp, count), U16(maxp, unsigned(mostPoints)),
      U16(maxp, unsigned(mostContours)), U16(maxp, 0), U16(maxp, 0), U16(maxp, 2);
  for (int i = 0; i < 8; ++i) U16(maxp, 0);

  // cmap: one format 4 subtable, a segment per character and the last.
  std::vector<std::pair<unsigned, unsigned>> map; // code, glyph
  for (unsigned g = 1; g < count; ++g) map.push_back({all[g].code, g});
  // Format 4 segments must ascend by code; OS/2 below also takes its first and last character from
  // the ends of this order.
  std::sort(map.begin(), map.end());
  const unsigned segments = unsigned(map.size()) + 1;
  // Ends as twice the largest power of two not above the segment count, with its exponent in
  // selector: 6 segments give 8 and 2, leaving a range shift of 12 - 8 = 4.
  unsigned searchRange = 2, selector = 0;
  while (searchRange * 2 <= segments * 2) searchRange *= 2, ++selector;
  Bytes cmap;
  U16(cmap, 0), U16(cmap, 1), U16(cmap, 3), U16(cmap, 1), U32(cmap, 12);
  U16(cmap, 4), U16(cmap, 16 + 8 * segments), U16(cmap, 0), U16(cmap, segments * 2);
  U16(cmap, searchRange), U16(cmap, selector), U16(cmap, segments * 2 - searchRange);
  // End codes, a padding word, then start codes; both lists are the same because a segment spans
  // one character.
  for (const auto& [code, g] : map) U16(cmap, code);
  U16(cmap, 0xFFFF), U16(cmap, 0);
  for (const auto& [code, g] : map) U16(cmap, code);
  U16(cmap, 0xFFFF);
  // The reader adds this to the code modulo 65536: code 120 for glyph 1 stores 0xFF89, which is
  // -119. The closing segment's 1 turns 0xFFFF into glyph 0.
  for (const auto& [code, g] : map) U16(cmap, (g - code) & 0xFFFF);
  U16(cmap, 1);
  for (unsigned i = 0; i < segments; ++i) U16(cmap, 0);

  // name: family, style, full name and PostScript name, Windows Unicode.
  std::string postScript;
  for (const char c : family)
    if (c != ' ') postScript += c;
  const std::pair<unsigned, std::string> names[] = {
      {1, family}, {2, "Regular"}, {4, family + " Regular"}, {6, postScript + "-Regular"}};
  Bytes name, strings;
  // The strings start after the 6-byte header and four 12-byte records, so the 4s must follow the
  // number of names.
  U16(name, 0), U16(name, 4), U16(name, 6 + 12 * 4);
  for (const auto& [id, text] : names) {
    const Bytes s = Utf16(text);
    U16(name, 3), U16(name, 1), U16(name, 0x409), U16(name, id), U16(name, unsigned(s.size()));
    U16(name, unsigned(strings.size()));
    strings.insert(strings.end(), s.begin(), s.end());
  }
  name.insert(name.end(), strings.begin(), strings.end());

  Bytes os2;
  U16(os2, 4), U16(os2, 500), U16(os2, 400), U16(os2, 5), U16(os2, 0);
  for (int i = 0; i < 10; ++i) U16(os2, 0); // sub- and superscripts, strikeout
  U16(os2, 0);                              // family class
  for (int i = 0; i < 10; ++i) os2.push_back(0);
  for (int i = 0; i < 4; ++i) U32(os2, i == 0 ? 1 : 0);
  for (const char c : std::string("NONE")) os2.push_back(std::uint8_t(c));
  U16(os2, 0x40), U16(os2, map.empty() ? 0 : map.front().first);
  U16(os2, map.empty() ? 0 : map.back().first);
  U16(os2, 800), U16(os2, unsigned(-200) & 0xFFFF), U16(os2, 0), U16(os2, 800), U16(os2, 200);
  U32(os2, 1), U32(os2, 0);
  U16(os2, 500), U16(os2, 700), U16(os2, 0), U16(os2, 32), U16(os2, 1);

  Bytes post;
  U32(post, 0x00030000), U32(post, 0), U16(post, unsigned(-100) & 0xFFFF), U16(post, 50);
  for (int i = 0; i < 5; ++i) U32(post, 0);

  // Kept in ascending byte order of tag, capitals first, as the table directory requires.
  const std::pair<const char*, const Bytes*> tables[] = {
      {"OS/2", &os2},  {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post}};
  const unsigned n = sizeof tables / sizeof tables[0];
  Bytes file;
  // The search fields 128 and 3 hold for 8 to 15 tables; 10 tables leave 160 - 128 = 32.
  U32(file, 0x00010000), U16(file, n), U16(file, 128), U16(file, 3), U16(file, n * 16 - 128);
  std::uint32_t at = 12 + 16 * n;
  for (const auto& [tag, table] : tables) {
    for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(tag[i]));
    U32(file, CheckSum(*table)), U32(file, at), U32(file, std::uint32_t(table->size()));
    // Rounds up just as Pad does when the tables are written below in the same order; the recorded
    // length stays unpadded.
    at += std::uint32_t((table->size() + 3) / 4 * 4);
  }
  for (const auto& [tag, table] : tables) {
    file.insert(file.end(), table->begin(), table->end());
    Pad(file);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}

} // namespace made_font
