// Texts of several lines along every path preset, read back from the
// characters the text group places: no letter may overlap another, of its
// own line or of another, whatever the path's parameters, and no letter may
// go missing at the preset's own parameters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "filter/model/curves/curve_test_support.h"
#include "filter/model/text/aligned_text_fixture.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "model/paths/AnalyticPaths.h"
#include "model/paths/VNurbsCurvePath.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "model/text/VLetterSpacer.h"

namespace {

using texttest::AlignedText;

// A placed letter (one outer contour of a character with its holes), in its
// own coordinates, and the matrices between those and the world.
struct Letter {
  const OutlineContour* outline = nullptr;
  std::int32_t code = 0;
  int line = 0;
  TQ3Matrix4x4 toWorld{}, toLocal{};
  float zLo = 0.0f, zHi = 0.0f;
  TQ3Point3D lo{}, hi{}; // its world bounds
};

// Whether (x, y) lies inside the outline and outside its holes.
bool Inside(const OutlineContour& outline, float x, float y) {
  bool in = false;
  auto cross = [&](const FlatContour& c) {
    for (std::uint32_t i = 0, j = c.count - 1; i < c.count; j = i++) {
      const ContourPoint a = c.points[i], b = c.points[j];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x)) in = !in;
    }
  };
  cross(outline);
  for (const HoleContour* h = outline.holes; h; h = h->next) cross(*h);
  return in;
}

TQ3Point3D Apply(const TQ3Point3D& p, const TQ3Matrix4x4& m) {
  TQ3Point3D out;
  Q3Point3D_Transform(&p, &m, &out);
  return out;
}

// The first point of a grid over a's face (front, middle and back) that
// lies inside b's solid, with its place in b's own coordinates; none when
// the two do not meet. The grid has 24 steps over the letter's smaller side.
bool Overlap(const Letter& a, const Letter& b, TQ3Point3D& where) {
  if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.y > b.hi.y || b.lo.y > a.hi.y || a.lo.z > b.hi.z ||
      b.lo.z > a.hi.z)
    return false;
  float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (std::uint32_t i = 0; i < a.outline->count; ++i) {
    x0 = std::fmin(x0, a.outline->points[i].x), x1 = std::fmax(x1, a.outline->points[i].x);
    y0 = std::fmin(y0, a.outline->points[i].y), y1 = std::fmax(y1, a.outline->points[i].y);
  }
  const float step = std::fmin(x1 - x0, y1 - y0) / 24.0f;
  const float margin = 1e-3f;
  for (float y = y0 + step / 2; y < y1; y += step)
    for (float x = x0 + step / 2; x < x1; x += step) {
      if (!Inside(*a.outline, x, y)) continue;
      for (const float z : {a.zLo, (a.zLo + a.zHi) / 2, a.zHi}) {
        const TQ3Point3D q = Apply(Apply({x, y, z}, a.toWorld), b.toLocal);
        if (q.z > b.zLo - margin && q.z < b.zHi + margin && Inside(*b.outline, q.x, q.y)) {
          where = q;
          return true;
        }
      }
    }
  return false;
}

// The text's glyph outlines in a font of the list (DejaVu Sans unless told),
// left aligned unless told.
class Glyphs {
 public:
  explicit Glyphs(const char* text, const char* font = "DejaVu Sans", int alignment = kAlignLeft) {
    std::uint32_t current = 0;
    BuildFontList(&current);
    KList* list = GetFontList();
    bool found = false;
    for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
      if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, font) == 0)
        SelectFont(p), found = true;
    EXPECT_TRUE(found) << font;
    EXPECT_TRUE(BuildTextOutlines(text, 1, 0, 0, 1.0f, alignment, &head));
  }
  ~Glyphs() {
    FreeGlyphOutlines(head);
    FreeFontList();
  }
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;
  GlyphOutline* head = nullptr;
};

// A preset of the path menu as the view makes it, and the setter of its two
// parameters with their ranges, which the window fills from percentages.
struct Preset {
  const char* name;
  std::function<std::unique_ptr<VCurve>()> make;
  std::function<void(VCurve&, float, float)> set; // null: no parameters
  float lo1, hi1, lo2, hi2;
};

float InRange(float percent, float lo, float hi) { return percent / 100.0f * (hi - lo) + lo; }

template <typename C>
std::function<void(VCurve&, float, float)> Setter(void (C::*first)(float),
                                                  void (C::*second)(float)) {
  return [=](VCurve& c, float a, float b) {
    (static_cast<C&>(c).*first)(a);
    (static_cast<C&>(c).*second)(b);
  };
}

const Preset kPresets[] = {
    {"Line", [] { return std::make_unique<VCurveAxis>(-24.0f, 24.0f, 24.0f); }, nullptr, 0, 0, 0,
     0},
    {"Ellipse", [] { return std::make_unique<VCurveEllipse>(6.0f, 4.0f, 90.0f, 450.0f, 2.0f); },
     Setter(&VCurveEllipse::SetYRadius, &VCurveEllipse::SetXRadius), 0, 10, 0, 10},
    {"Wave", [] { return std::make_unique<VCurveSinCurve>(3.0f, 8.0f, -540.0f, 540.0f, 10.0f); },
     Setter(&VCurveSinCurve::SetAmplitude, &VCurveSinCurve::SetWavelength), 0, 10, 0, 10},
    {"Decaying Wave",
     [] { return std::make_unique<VCurveDecayingSin>(1.8f, 7.0f, 0.003f, -540.0f, 900.0f, 10.0f); },
     Setter(&VCurveDecayingSin::SetAmplitude, &VCurveDecayingSin::SetWavelength), 0, 4, 1, 10},
    {"Bump", [] { return std::make_unique<VCurveNormal>(4.0f, 0.06f, -20.0f, 20.0f, 0.2f); },
     Setter(&VCurveNormal::SetHeight, &VCurveNormal::SetWidthFactor), 0, 10, 0.2f, 0.01f},
    {"Helix", [] { return std::make_unique<VCurveHelix>(2.0f, 4.0f, -720.0f, 720.0f, 10.0f); },
     Setter(&VCurveHelix::SetPitch, &VCurveHelix::SetRadius), 0, 5, 0, 10},
    {"Spherical Helix",
     [] { return std::make_unique<VCurveSphericalHelix>(4.0f, 2.0f, -718.0f, 718.0f, 8.0f); },
     [](VCurve& c, float a, float b) {
       static_cast<VCurveSphericalHelix&>(c).SetPitch(a);
       static_cast<VCurveSphericalHelix&>(c).SetRadius(b);
     },
     1, 10, 1, 10},
    {"Vortex", [] { return std::make_unique<VCurveVortex>(0.15f, 0.07f, -360.0f, 1440.0f, 10.0f); },
     Setter(&VCurveVortex::SetRise, &VCurveVortex::SetGrowth), 0.1f, 0.5f, 0.02f, 0.2f},
};

// Whether the placed member's own points have the contour's bounds.
bool SameBounds(const std::vector<TQ3Point3D>& local, const OutlineContour& c) {
  float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const TQ3Point3D& p : local)
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x), y0 = std::fmin(y0, p.y),
    y1 = std::fmax(y1, p.y);
  float u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
  for (std::uint32_t i = 0; i < c.count; ++i)
    u0 = std::fmin(u0, c.points[i].x), u1 = std::fmax(u1, c.points[i].x),
    v0 = std::fmin(v0, c.points[i].y), v1 = std::fmax(v1, c.points[i].y);
  const float e = 1e-5f;
  return std::fabs(x0 - u0) < e && std::fabs(x1 - u1) < e && std::fabs(y0 - v0) < e &&
         std::fabs(y1 - v1) < e;
}

// The placed members in text order, each matched to its contour: a
// character left out has none.
template <typename Members>
std::vector<Letter> ReadLetters(const Members& members, const GlyphOutline* glyphs) {
  std::vector<Letter> letters;
  int line = 0;
  std::size_t k = 0;
  for (const GlyphOutline* g = glyphs; g && k < members.size(); g = g->next) {
    for (const OutlineContour* c = g->outlines; c && k < members.size(); c = c->next) {
      if (!SameBounds(members[k].local, *c)) continue;
      Letter& l = letters.emplace_back();
      l.outline = c;
      l.code = g->code;
      l.line = line;
      l.toWorld = members[k].localToWorld;
      Q3Matrix4x4_Invert(&l.toWorld, &l.toLocal);
      l.zLo = INFINITY, l.zHi = -INFINITY;
      l.lo = {INFINITY, INFINITY, INFINITY}, l.hi = {-INFINITY, -INFINITY, -INFINITY};
      for (const TQ3Point3D& p : members[k].local) {
        l.zLo = std::fmin(l.zLo, p.z), l.zHi = std::fmax(l.zHi, p.z);
        const TQ3Point3D w = Apply(p, l.toWorld);
        l.lo = {std::fmin(l.lo.x, w.x), std::fmin(l.lo.y, w.y), std::fmin(l.lo.z, w.z)};
        l.hi = {std::fmax(l.hi.x, w.x), std::fmax(l.hi.y, w.y), std::fmax(l.hi.z, w.z)};
      }
      ++k;
    }
    if (g->code == '\n') ++line;
  }
  return letters;
}

// A failure for every pair of letters that meet.
void ExpectNoneMeet(const std::vector<Letter>& letters) {
  for (std::size_t i = 0; i < letters.size(); ++i)
    for (std::size_t j = 0; j < letters.size(); ++j) {
      TQ3Point3D at;
      if (i != j && Overlap(letters[i], letters[j], at))
        ADD_FAILURE() << "'" << char(letters[i].code) << "' of line " << letters[i].line + 1
                      << " reaches into '" << char(letters[j].code) << "' of line "
                      << letters[j].line + 1 << " at (" << at.x << ", " << at.y << ", " << at.z
                      << ") of the latter";
    }
}

// Two letters that meet, by their outlines, the earlier in the text first.
using Pair = std::pair<const OutlineContour*, const OutlineContour*>;

bool Meet(const Letter& a, const Letter& b) {
  TQ3Point3D at;
  return Overlap(a, b, at) || Overlap(b, a, at);
}

// Letters on a straight line closer than this (in world units, a
// hundredth of a letter's height) touch there: on a curve they may meet.
constexpr float kTouch = 0.015f;

// The distance from p to segment ab.
double PointToSegment(const ContourPoint& p, const ContourPoint& a, const ContourPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::fmin(1.0, std::fmax(0.0, t));
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Whether segments ab and cd come closer than `within`.
bool SegmentsMeet(const ContourPoint& a, const ContourPoint& b, const ContourPoint& c,
                  const ContourPoint& d, double within) {
  auto side = [](const ContourPoint& o, const ContourPoint& p, const ContourPoint& q) {
    const double cross =
        double(p.x - o.x) * double(q.y - o.y) - double(p.y - o.y) * double(q.x - o.x);
    return (cross > 0.0) - (cross < 0.0);
  };
  if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
  return PointToSegment(a, c, d) < within || PointToSegment(b, c, d) < within ||
         PointToSegment(c, a, b) < within || PointToSegment(d, a, b) < within;
}

// Whether two letters that differ by a shift alone, as on a straight line,
// meet or touch: an edge of one comes within kTouch of an edge of the
// other, or one lies within the other. Unlike the sampled test this misses
// no sliver, so a pair that barely meets on the straight line counts.
bool MeetOnALine(const Letter& a, const Letter& b) {
  if (a.lo.x > b.hi.x + kTouch || b.lo.x > a.hi.x + kTouch || a.lo.y > b.hi.y + kTouch ||
      b.lo.y > a.hi.y + kTouch || a.lo.z > b.hi.z || b.lo.z > a.hi.z)
    return false;
  // b's contours in a's coordinates.
  std::vector<std::vector<ContourPoint>> bs;
  auto take = [&](const FlatContour& c) {
    auto& out = bs.emplace_back();
    for (std::uint32_t i = 0; i < c.count; ++i) {
      const TQ3Point3D q = Apply(Apply({c.points[i].x, c.points[i].y, 0.0f}, b.toWorld), a.toLocal);
      out.push_back({q.x, q.y});
    }
  };
  take(*b.outline);
  for (const HoleContour* h = b.outline->holes; h; h = h->next) take(*h);
  // kTouch in a's own units (a line lays every letter alike).
  const TQ3Point3D o = Apply({0.0f, 0.0f, 0.0f}, a.toLocal),
                   u = Apply({kTouch, 0.0f, 0.0f}, a.toLocal);
  const double within = std::hypot(u.x - o.x, u.y - o.y);
  std::vector<const FlatContour*> as = {a.outline};
  for (const HoleContour* h = a.outline->holes; h; h = h->next) as.push_back(h);
  for (const FlatContour* c : as)
    for (std::uint32_t i = 0; i + 1 < c->count; ++i)
      for (const auto& d : bs)
        for (std::size_t j = 0; j + 1 < d.size(); ++j)
          if (SegmentsMeet(c->points[i], c->points[i + 1], d[j], d[j + 1], within)) return true;
  // No edges meet: one holds the other whole, or they are apart.
  bool inB = false;
  const ContourPoint p = a.outline->points[0];
  for (const auto& d : bs)
    for (std::size_t i = 0, j = d.size() - 1; i < d.size(); j = i++)
      if ((d[i].y > p.y) != (d[j].y > p.y) &&
          p.x < d[i].x + (p.y - d[i].y) / (d[j].y - d[i].y) * (d[j].x - d[i].x))
        inB = !inB;
  return inB || Inside(*a.outline, bs[0][0].x, bs[0][0].y);
}

// The pairs of letters (in text order) that meet on a straight line.
std::set<Pair> MeetingPairsOnALine(const std::vector<Letter>& letters) {
  std::set<Pair> pairs;
  for (std::size_t i = 0; i < letters.size(); ++i)
    for (std::size_t j = i + 1; j < letters.size(); ++j)
      if (MeetOnALine(letters[i], letters[j]))
        pairs.insert({letters[i].outline, letters[j].outline});
  return pairs;
}

// A failure for every pair of letters (in text order) that meet but are not
// among the pairs `allowed`.
void ExpectNoOtherMeet(const std::vector<Letter>& letters, const std::set<Pair>& allowed) {
  for (std::size_t i = 0; i < letters.size(); ++i)
    for (std::size_t j = i + 1; j < letters.size(); ++j)
      if (!allowed.count({letters[i].outline, letters[j].outline}) &&
          Meet(letters[i], letters[j])) {
        TQ3Point3D at{};
        const bool ab = Overlap(letters[i], letters[j], at);
        const Letter& b = ab ? letters[j] : letters[i];
        if (!ab) Overlap(letters[j], letters[i], at);
        ADD_FAILURE() << "'" << char(letters[i].code) << "' of line " << letters[i].line + 1
                      << " meets '" << char(letters[j].code) << "' of line " << letters[j].line + 1
                      << ", which it does not on a straight line, at (" << at.x << ", " << at.y
                      << ", " << at.z << ") within " << b.zLo << " to " << b.zHi;
      }
}

// A straight line long enough for any text of the tables.
std::unique_ptr<VCurve> LongLine() { return std::make_unique<VCurveAxis>(-240.0f, 240.0f, 24.0f); }

TEST_F(AlignedText, LinesOnEveryPresetLayNoLetterOverAnother) {
  // Each parameter at the ends of its range and near its low end, where
  // waves are tightest and ellipses and helices smallest: the three lines
  // on a finer grid than the two, whose first two lines lie alike.
  struct Case {
    const char* text;
    std::vector<float> ends;
  };
  const Case cases[] = {{"Line1\nLine2", {15.0f, 100.0f}},
                        {"Line1\nLine2\nLine3", {0.0f, 15.0f, 100.0f}}};
  std::mt19937 random(87);
  std::uniform_real_distribution<float> anywhere(0.0f, 100.0f), loose(30.0f, 100.0f);
  for (const Case& c : cases) {
    const char* text = c.text;
    const std::size_t ends = c.ends.size(), grid = ends * ends;
    Glyphs glyphs(text);
    ASSERT_NE(glyphs.head, nullptr);
    std::size_t outlines = 0, firstLine = 0;
    bool first = true;
    for (const GlyphOutline* g = glyphs.head; g; g = g->next) {
      for (const OutlineContour* o = g->outlines; o; o = o->next) ++outlines, firstLine += first;
      if (g->code == '\n') first = false;
    }
    for (const Preset& preset : kPresets) {
      // The preset as it comes, on the grid, then at parameters drawn at
      // random from 30 % of the ranges on.
      for (std::size_t trial = 0; trial < (preset.set ? grid + 2 : 1); ++trial) {
        float p1 = 0.0f, p2 = 0.0f;
        if (trial >= 1 && trial <= grid) {
          p1 = c.ends[(trial - 1) / ends], p2 = c.ends[(trial - 1) % ends];
        } else if (trial > grid) {
          p1 = loose(random), p2 = loose(random);
        }
        const float slide = anywhere(random);
        std::unique_ptr<VCurve> path = preset.make();
        if (trial > 0)
          preset.set(*path, InRange(p1, preset.lo1, preset.hi1),
                     InRange(p2, preset.lo2, preset.hi2));
        SCOPED_TRACE(std::string(preset.name) + " " + text +
                     (trial ? " at " + std::to_string(p1) + " %, " + std::to_string(p2) +
                                  " %, slide " + std::to_string(slide)
                            : " as it comes"));
        VCurveData placement(path.get());
        placement.position = trial ? slide : 50.0f;
        VAlignedText built;
        built.Build(glyphs.head, placement, false, 1.0f, nullptr);
        const auto members = PlacedMembers(built);
        // Every letter is there at the preset's own parameters, and the
        // first line keeps all of its letters from 30 % of the ranges on.
        // Elsewhere a line may lose the letters its line has no room for
        // (all on a path of no length).
        if (trial == 0) {
          ASSERT_EQ(members.size(), outlines);
        } else if (p1 >= 30.0f && p2 >= 30.0f) {
          EXPECT_GE(members.size(), firstLine);
        }
        const std::vector<Letter> letters = ReadLetters(members, glyphs.head);
        ASSERT_EQ(letters.size(), members.size()) << "a placed member matches no letter";
        ExpectNoneMeet(letters);
      }
    }
  }
}

TEST_F(AlignedText, EveryLineOfATextIsPlacedOrToldOnEveryPreset) {
  // Texts of one to five lines of eight letters, each line its own letter,
  // on every preset with both parameters at 0, 15, 30, 50 and 100 % of
  // their ranges, at spacings from -0.25 to 2. No two letters meet on a
  // curve that do not meet on a straight line.
  const float percents[] = {0.0f, 15.0f, 30.0f, 50.0f, 100.0f};
  const float spacings[] = {-0.25f, 0.0f, 2.0f};
  const std::set<std::string> flat = {"Line", "Ellipse", "Wave", "Decaying Wave", "Bump"};
  const std::set<std::string> noLength = {"Ellipse", "Wave", "Helix"};
  std::string text;
  for (int lines = 1; lines <= 5; ++lines) {
    text += std::string(lines > 1 ? "\n" : "") + std::string(8, char('A' + lines - 1));
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);
    std::vector<std::set<Pair>> meetOnTheLine;
    for (const float spacing : spacings) {
      const std::unique_ptr<VCurve> line = LongLine();
      VCurveData placement(line.get());
      placement.spacing = spacing;
      VAlignedText built;
      built.Build(glyphs.head, placement, false, 1.0f, nullptr);
      meetOnTheLine.push_back(MeetingPairsOnALine(ReadLetters(PlacedMembers(built), glyphs.head)));
    }
    for (const Preset& preset : kPresets)
      for (const float percent : percents) {
        if (!preset.set && percent > 0.0f) continue;
        for (std::size_t sp = 0; sp < std::size(spacings); ++sp) {
          const float spacing = spacings[sp];
          std::unique_ptr<VCurve> path = preset.make();
          if (preset.set)
            preset.set(*path, InRange(percent, preset.lo1, preset.hi1),
                       InRange(percent, preset.lo2, preset.hi2));
          SCOPED_TRACE(std::string(preset.name) + " at " + std::to_string(percent) +
                       " %, spacing " + std::to_string(spacing) + ", " + std::to_string(lines) +
                       " lines");
          VCurveData placement(path.get());
          placement.spacing = spacing;
          VAlignedText built;
          built.Build(glyphs.head, placement, false, 1.0f, nullptr);
          const auto members = PlacedMembers(built);
          const std::vector<Letter> letters = ReadLetters(members, glyphs.head);
          ASSERT_EQ(letters.size(), members.size()) << "a placed member matches no letter";
          // Each line's letters are in the picture or told as left out.
          std::vector<int> placed(lines, 0), told(lines, 0);
          for (const Letter& l : letters) ++placed[l.line];
          for (const std::int32_t code : built.LeftOutCharacters()) ++told[code - 'A'];
          EXPECT_EQ(built.PlacedCharacters(), letters.size());
          for (int line = 0; line < lines; ++line) {
            EXPECT_EQ(placed[line] + told[line], 8) << "line " << line + 1;
            // From 30 % on, a line keeps every letter unless it is longer
            // than a closed path it would go round.
            const float straight =
                8.0f * placement.widthScale * glyphs.head->advance + 7.0f * spacing;
            if (percent >= 30.0f && !(path->IsClosed() && straight > path->Length())) {
              EXPECT_EQ(placed[line], 8) << "line " << line + 1;
            }
          }
          // A path of no length places nothing, and says so.
          if (percent == 0.0f && noLength.count(preset.name)) {
            EXPECT_TRUE(letters.empty());
          }
          // Letters stay apart on the flat paths.
          if (flat.count(preset.name) && spacing >= 0.0f) ExpectNoneMeet(letters);
          ExpectNoOtherMeet(letters, meetOnTheLine[sp]);
        }
      }
  }
}

TEST_F(AlignedText, LettersOnACurveMeetOnlyWhereTheyMeetOnAStraightLine) {
  // The layouts where letters once met, each as a row; then texts whose
  // letters differ in shape (descenders, slanted sides, narrow stems), on
  // every curve with both parameters at 0, 15, 30, 50 and 100 % of their
  // ranges and as it comes, each at two of the spacings -0.25, 0, 0.6 and
  // 2 and slid to an end or the middle, drawn at random (a seeded sample of
  // a sixth of the 2 016 layouts that covers every text, curve and
  // parameter).
  struct Text {
    const char* text;
    const char* font;
    int alignment;
  };
  const Text texts[] = {
      {"Longerline\nA\nBB\nCCCC", "DejaVu Sans", kAlignLeft},
      {"WAVE\nVW\nAVAW", "DejaVu Sans", kAlignRight},
      {"Line1\nLine2", "DejaVu Sans", kAlignCentred},
      {"AAAAAAAA\nBBBBBBBB\nCCCCCCCC\nDDDDDDDD", "DejaVu Sans Mono", kAlignLeft},
  };
  struct Row {
    std::size_t text;
    const char* preset;
    float p1, p2; // percent of the ranges; below 0, as the preset comes
    float slide, spacing;
  };
  std::vector<Row> rows = {
      {0, "Vortex", -1.0f, -1.0f, 0.0f, 0.0f},         {1, "Vortex", -1.0f, -1.0f, 0.0f, 0.6f},
      {2, "Spherical Helix", 5.0f, 0.0f, 50.0f, 0.6f}, {0, "Wave", -1.0f, -1.0f, 50.0f, -0.25f},
      {3, "Wave", 100.0f, 100.0f, 50.0f, 0.0f},
  };
  const float percents[] = {-1.0f, 0.0f, 15.0f, 30.0f, 50.0f, 100.0f};
  const float slides[] = {0.0f, 50.0f, 100.0f};
  std::vector<float> spacings = {-0.25f, 0.0f, 0.6f, 2.0f};
  std::mt19937 random(98);
  for (std::size_t t = 0; t < std::size(texts); ++t)
    for (std::size_t p = 1; p < std::size(kPresets); ++p)
      for (const float percent : percents) {
        std::shuffle(spacings.begin(), spacings.end(), random);
        for (std::size_t k = 0; k < 2; ++k)
          rows.push_back(
              {t, kPresets[p].name, percent, percent, slides[random() % 3], spacings[k]});
      }

  for (std::size_t t = 0; t < std::size(texts); ++t) {
    Glyphs glyphs(texts[t].text, texts[t].font, texts[t].alignment);
    ASSERT_NE(glyphs.head, nullptr);
    std::size_t outlines = 0, characters = 0;
    for (const GlyphOutline* g = glyphs.head; g; g = g->next) {
      characters += g->outlines != nullptr;
      for (const OutlineContour* o = g->outlines; o; o = o->next) ++outlines;
    }
    // The pairs that meet on a straight line, at each spacing.
    std::vector<std::pair<float, std::set<Pair>>> meetOnTheLine;
    auto onTheLine = [&](float spacing) -> const std::set<Pair>& {
      for (const auto& [at, pairs] : meetOnTheLine)
        if (at == spacing) return pairs;
      const std::unique_ptr<VCurve> line = LongLine();
      VCurveData placement(line.get());
      placement.spacing = spacing;
      VAlignedText built;
      built.Build(glyphs.head, placement, false, 1.0f, nullptr);
      const std::vector<Letter> letters = ReadLetters(PlacedMembers(built), glyphs.head);
      EXPECT_EQ(letters.size(), outlines);
      return meetOnTheLine.emplace_back(spacing, MeetingPairsOnALine(letters)).second;
    };
    for (const Row& row : rows) {
      if (row.text != t) continue;
      const Preset* preset = nullptr;
      for (const Preset& candidate : kPresets)
        if (std::strcmp(candidate.name, row.preset) == 0) preset = &candidate;
      ASSERT_NE(preset, nullptr) << row.preset;
      std::unique_ptr<VCurve> path = preset->make();
      if (row.p1 >= 0.0f)
        preset->set(*path, InRange(row.p1, preset->lo1, preset->hi1),
                    InRange(row.p2, preset->lo2, preset->hi2));
      SCOPED_TRACE(std::string(row.preset) + " at " +
                   (row.p1 < 0.0f
                        ? std::string("its own parameters")
                        : std::to_string(row.p1) + " %, " + std::to_string(row.p2) + " %") +
                   ", slide " + std::to_string(row.slide) + ", spacing " +
                   std::to_string(row.spacing) + ", \"" + texts[t].text + "\"");
      VCurveData placement(path.get());
      placement.position = row.slide;
      placement.spacing = row.spacing;
      VAlignedText built;
      built.Build(glyphs.head, placement, false, 1.0f, nullptr);
      const std::vector<Letter> letters = ReadLetters(PlacedMembers(built), glyphs.head);
      // Every letter is placed or told as left out.
      EXPECT_EQ(built.PlacedCharacters() + built.LeftOutCharacters().size(), characters);
      ExpectNoOtherMeet(letters, onTheLine(row.spacing));
    }
  }
}

TEST_F(AlignedText, TheSpacerTestingNeighboursPlacesLettersAsTestingEveryPair) {
  // Seeded texts of several lines, each line's letters laid on the path's
  // own lengths beside each other, on every curve at random parameters,
  // spacings (some negative, so that letters reach over their neighbours)
  // and slides: the spacer that tests a letter against the letters near it
  // places each letter where the one that tests every pair does, to the
  // bit. Rows where the path moved some letter keep the comparison from
  // passing on texts the spacer never had to space.
  std::mt19937 random(114);
  const char alphabet[] = "abcdefgWAVMiljQy";
  std::size_t rowsMoved = 0;
  for (int row = 0; row < 24; ++row) {
    std::string text;
    const int lines = 1 + int(random() % 4);
    for (int l = 0; l < lines; ++l) {
      if (l > 0) text += '\n';
      const int length = 4 + int(random() % 14);
      for (int c = 0; c < length; ++c) text += alphabet[random() % (sizeof alphabet - 1)];
    }
    const Preset& preset = kPresets[1 + random() % (std::size(kPresets) - 1)];
    std::unique_ptr<VCurve> path = preset.make();
    const float p1 = float(random() % 101), p2 = float(random() % 101);
    if (preset.set)
      preset.set(*path, InRange(p1, preset.lo1, preset.hi1), InRange(p2, preset.lo2, preset.hi2));
    VCurveData placement(path.get());
    const float spacings[] = {-0.4f, -0.1f, 0.0f, 0.5f};
    placement.spacing = spacings[random() % std::size(spacings)];
    const float slide = float(random() % 101) / 100.0f;
    SCOPED_TRACE(std::string(preset.name) + " at " + std::to_string(p1) + " %, " +
                 std::to_string(p2) + " %, spacing " + std::to_string(placement.spacing) +
                 ", slide " + std::to_string(slide) + ", \"" + text + "\"");
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);

    // The lines' letters, each line below the one before.
    std::vector<std::vector<VLetterSpacer::Letter>> byLine(1);
    float origin = 0.0f, lineOffset = 0.0f;
    for (const GlyphOutline* g = glyphs.head; g; g = g->next) {
      if (g->code == '\n') {
        byLine.emplace_back();
        origin = 0.0f;
        lineOffset -= 1.2f * placement.heightScale;
        continue;
      }
      VLetterSpacer::Letter& letter = byLine.back().emplace_back();
      letter.glyph = g;
      letter.centre = (g->minX + g->maxX) / 2.0f * placement.widthScale;
      letter.straightX = origin + letter.centre;
      letter.into = letter.straightX - byLine.back().front().straightX;
      letter.verticalOffset = lineOffset;
      origin += g->advance * placement.widthScale + placement.spacing;
    }
    auto lay = [&](VLetterSpacer::Pairs pairs) {
      std::vector<std::vector<VLetterSpacer::Letter>> laid = byLine;
      VLetterSpacer spacer(*path, placement, pairs);
      for (std::vector<VLetterSpacer::Letter>& line : laid)
        spacer.Lay(line, nullptr, slide * path->Length() / 2.0f, 0.0f);
      return laid;
    };
    const auto near = lay(VLetterSpacer::Pairs::kNear);
    const auto every = lay(VLetterSpacer::Pairs::kEvery);
    bool moved = false;
    for (std::size_t l = 0; l < every.size(); ++l)
      for (std::size_t k = 0; k < every[l].size(); ++k) {
        const VLetterSpacer::Letter &a = near[l][k], &b = every[l][k];
        EXPECT_EQ(a.placed, b.placed) << "line " << l + 1 << ", letter " << k + 1;
        if (a.placed && b.placed) {
          EXPECT_EQ(a.at, b.at) << "line " << l + 1 << ", letter " << k + 1;
        }
        const float unmoved = slide * path->Length() / 2.0f + b.into;
        moved = moved || (b.placed && std::fabs(b.at - unmoved) > 1e-3f);
      }
    rowsMoved += moved;
  }
  EXPECT_GT(rowsMoved, 0u);
}

TEST_F(AlignedText, ATextBuiltAgainWithOtherLettersSpacesThemByTheirOwnShapes) {
  // One text object built again and again, as the view does, with seeded
  // texts of narrow and wide letters on bending paths, each text's glyphs
  // gone before the next is made (so that the next may take their memory):
  // no letter meets another it does not meet on a straight line.
  std::mt19937 random(1140);
  const char* const alphabets[] = {"iljtf", "WMmwQ"};
  const char* const presets[] = {"Wave", "Helix", "Decaying Wave"};
  VAlignedText built;
  for (int row = 0; row < 8; ++row) {
    std::string text;
    const char* alphabet = alphabets[row % 2];
    const int length = 6 + int(random() % 10);
    for (int c = 0; c < length; ++c) text += alphabet[random() % std::strlen(alphabet)];
    const char* name = presets[random() % std::size(presets)];
    const Preset* preset = nullptr;
    for (const Preset& candidate : kPresets)
      if (std::strcmp(candidate.name, name) == 0) preset = &candidate;
    ASSERT_NE(preset, nullptr);
    std::unique_ptr<VCurve> path = preset->make();
    const float p1 = float(random() % 31), p2 = float(random() % 31);
    preset->set(*path, InRange(p1, preset->lo1, preset->hi1),
                InRange(p2, preset->lo2, preset->hi2));
    SCOPED_TRACE(std::string(preset->name) + " at " + std::to_string(p1) + " %, " +
                 std::to_string(p2) + " %, \"" + text + "\"");
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);
    const std::unique_ptr<VCurve> line = LongLine();
    VCurveData straight(line.get());
    VAlignedText onTheLine;
    onTheLine.Build(glyphs.head, straight, false, 1.0f, nullptr);
    const std::set<Pair> allowed =
        MeetingPairsOnALine(ReadLetters(PlacedMembers(onTheLine), glyphs.head));
    VCurveData placement(path.get());
    built.Build(glyphs.head, placement, false, 1.0f, nullptr);
    ExpectNoOtherMeet(ReadLetters(PlacedMembers(built), glyphs.head), allowed);
  }
}

// The control points of a drawn path: a wavy stroke of seven points.
std::vector<KVector3D> DrawnPoints(std::mt19937& random) {
  std::uniform_real_distribution<float> wobble(-3.0f, 3.0f);
  std::vector<KVector3D> points;
  for (int i = 0; i < 7; ++i) points.emplace_back(-30.0f + 10.0f * float(i), wobble(random), 0.0f);
  return points;
}

// A failure naming the first letter that does not sit, to the bit, where
// the expected build put it.
template <typename Members>
void ExpectSamePlaces(const Members& got, const Members& expected) {
  ASSERT_EQ(got.size(), expected.size()) << "letters placed";
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(
        std::memcmp(&got[k].localToWorld, &expected[k].localToWorld, sizeof got[k].localToWorld), 0)
        << "letter " << k + 1 << " sits elsewhere";
    ASSERT_EQ(got[k].local.size(), expected[k].local.size()) << "letter " << k + 1;
  }
}

TEST_F(AlignedText, ATextChangedAgainAndAgainPlacesItsLettersAsAFreshBuildDoes) {
  // One text object built again after each change a person makes, in a
  // seeded order: lines added or taken away, the spacing, the path's
  // parameters or a drawn path's points (or all of them, turned over), its
  // start frame, the depth, the text's height, its
  // rotations and its slide, some changes then undone. On the Line, the
  // Wave, the Helix and a drawn path, every letter sits where a text built
  // afresh with the same settings puts it, to the bit.
  std::mt19937 random(1121);
  const char* const kinds[] = {"Line", "Wave", "Helix", "drawn"};
  // The first two words reach below the line no more than the others do,
  // so that a line of the others moves the band of the lines before it.
  const char* const words[] = {"Wavo", "Mix", "jolt", "fQy"};
  for (const char* kind : kinds) {
    const Preset* preset = nullptr;
    for (const Preset& candidate : kPresets)
      if (std::strcmp(candidate.name, kind) == 0) preset = &candidate;
    std::unique_ptr<VCNurbsCurve> curve;
    std::unique_ptr<VCurve> path;
    std::vector<KVector3D> points = DrawnPoints(random);
    if (preset != nullptr) {
      path = preset->make();
    } else {
      curve = curvetest::MakeCurve(3, points, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
      auto drawn = std::make_unique<VNurbsCurvePath>();
      drawn->SetCurve(curve.get());
      drawn->Resample();
      path = std::move(drawn);
    }
    VCurveData placement(path.get());
    std::vector<std::string> lines = {words[0], words[1]};
    VAlignedText kept;
    for (int step = 0; step < 18; ++step) {
      std::string change;
      // Each change once, in turn, then at random.
      switch (step == 0 ? 99 : step <= 9 ? step - 1 : int(random() % 10)) {
      case 0:
        if (step == 1 || lines.size() < 5 || random() % 2 == 0) {
          lines.push_back(words[step == 1 ? 2 : random() % std::size(words)]);
          change = "a line added";
        } else {
          lines.pop_back();
          change = "a line taken away";
        }
        break;
      case 1:
        placement.spacing = float(int(random() % 7) - 2) / 4.0f;
        change = "spacing " + std::to_string(placement.spacing);
        break;
      case 2:
        if (preset != nullptr && preset->set != nullptr) {
          const float p1 = float(30 + random() % 71), p2 = float(30 + random() % 71);
          preset->set(*path, InRange(p1, preset->lo1, preset->hi1),
                      InRange(p2, preset->lo2, preset->hi2));
          change = "path at " + std::to_string(p1) + " %, " + std::to_string(p2) + " %";
        } else if (preset == nullptr) {
          const int moved = 1 + int(random() % 5);
          points[std::size_t(moved)].y += float(int(random() % 9) - 4);
          ASSERT_EQ(curve->SetControlPoint(moved, points[std::size_t(moved)]), kCurveOk);
          path->Resample();
          change = "point " + std::to_string(moved) + " moved";
        }
        break;
      case 3:
        placement.depth = float(1 + random() % 8);
        change = "depth " + std::to_string(placement.depth);
        break;
      case 4:
        placement.heightScale = 1.5f + float(random() % 4) / 4.0f;
        change = "height " + std::to_string(placement.heightScale);
        break;
      case 5: {
        float* angles[] = {&placement.rotation1, &placement.rotation2, &placement.rotation3};
        float* angle = angles[random() % 3];
        *angle = *angle != 0.0f && random() % 2 ? 0.0f : float(int(random() % 61) - 30);
        change = "rotations " + std::to_string(placement.rotation1) + ", " +
                 std::to_string(placement.rotation2) + ", " + std::to_string(placement.rotation3);
        break;
      }
      case 7:
        // A drawn path turned over: the same length, the bends the other way.
        if (preset == nullptr) {
          for (std::size_t i = 0; i < points.size(); ++i) {
            points[i].y = -points[i].y;
            ASSERT_EQ(curve->SetControlPoint(int(i), points[i]), kCurveOk);
          }
          path->Resample();
          change = "path turned over";
        }
        break;
      case 8: {
        // The path set again with its start frame turned about the tangent,
        // as a path read back with its frame is: the same shape and length.
        KVector3D t, n;
        path->GetStartFrame(t, n);
        const float turn = float(20 + random() % 140) * kDegreesToRadians;
        const float c = std::cos(turn), sn = std::sin(turn);
        const KVector3D b(t.y * n.z - t.z * n.y, t.z * n.x - t.x * n.z, t.x * n.y - t.y * n.x);
        path->SetArcLengthTable(
            t, KVector3D(c * n.x + sn * b.x, c * n.y + sn * b.y, c * n.z + sn * b.z, 0.0f));
        change = "start frame turned";
        break;
      }
      case 6:
        placement.position = float(random() % 101);
        change = "slide " + std::to_string(placement.position);
        break;
      default: change = "built again as it was"; break;
      }
      std::string text;
      for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
      SCOPED_TRACE(std::string(kind) + ", step " + std::to_string(step) + ": " + change + ", \"" +
                   text + "\"");
      Glyphs glyphs(text.c_str());
      ASSERT_NE(glyphs.head, nullptr);
      kept.Build(glyphs.head, placement, step % 3 == 2, 1.0f, nullptr);
      VAlignedText fresh;
      fresh.Build(glyphs.head, placement, step % 3 == 2, 1.0f, nullptr);
      ExpectSamePlaces(PlacedMembers(kept), PlacedMembers(fresh));
    }
  }
}

TEST_F(AlignedText, EachFurtherLineOnACircleIsSpacedByItsOwnInnerEdge) {
  // Lines of round letters on a circle, at seeded radii and spacings: each
  // further line's letters lie on a circle of their own, and the arc
  // between two neighbours, measured on the innermost edge of their band
  // (their feet or their tops, whichever lies nearer the centre), is the
  // advance and spacing they have on a straight line. Every line is
  // measured on its own distance from the path, none on another's.
  std::mt19937 random(1122);
  for (int row = 0; row < 4; ++row) {
    const float radius = 11.0f + float(random() % 8);
    auto path = std::make_unique<VCurveEllipse>(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
    path->SetXRadius(radius);
    path->SetYRadius(radius);
    VCurveData placement(path.get());
    placement.spacing = float(random() % 3) / 4.0f;
    const int lines = 3 + int(random() % 2);
    std::string text;
    for (int l = 0; l < lines; ++l) text += std::string(l ? "\n" : "") + "ooooo";
    SCOPED_TRACE("radius " + std::to_string(radius) + ", spacing " +
                 std::to_string(placement.spacing) + ", " + std::to_string(lines) + " lines");
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);
    float yMin = INFINITY, yMax = -INFINITY, advance = 0.0f;
    for (const GlyphOutline* g = glyphs.head; g; g = g->next) {
      yMin = std::fmin(yMin, g->minY), yMax = std::fmax(yMax, g->maxY);
      if (g->code == 'o') advance = g->advance;
    }
    const float below = -placement.heightScale * std::fmin(yMin, 0.0f);
    const float above = placement.heightScale * std::fmax(yMax, 0.0f);
    const float gap = placement.widthScale * advance + placement.spacing;
    VAlignedText built;
    built.Build(glyphs.head, placement, false, 1.0f, nullptr);
    const std::vector<Letter> letters = ReadLetters(PlacedMembers(built), glyphs.head);
    ASSERT_EQ(letters.size(), std::size_t(5 * lines));
    // Each letter's centre on its line, in the circle's plane.
    const GlyphOutline* o = glyphs.head;
    const TQ3Point3D local{(o->minX + o->maxX) / 2.0f, 0.0f, 0.0f};
    std::vector<float> rho, theta;
    for (const Letter& l : letters) {
      const TQ3Point3D w = Apply(local, l.toWorld);
      rho.push_back(std::hypot(w.x, w.y));
      theta.push_back(std::atan2(w.y, w.x));
    }
    // The lines run towards the centre when the letters' up points out.
    const bool upOut = rho[5] < rho[0];
    for (int l = 1; l < lines; ++l)
      for (int k = 0; k + 1 < 5; ++k) {
        const std::size_t a = std::size_t(5 * l + k), b = a + 1;
        float turn = std::fabs(theta[b] - theta[a]);
        if (turn > 3.14159265f) turn = 2.0f * 3.14159265f - turn;
        const float inner = (rho[a] + rho[b]) / 2.0f - (upOut ? below : above);
        EXPECT_NEAR(turn * inner, gap, 0.01f * gap)
            << "line " << l + 1 << ", letters " << k + 1 << " and " << k + 2;
      }
  }
}

TEST_F(AlignedText, LettersTurnedAboutTheirUpAndOutAxesMeetOnABendOnlyWhereTheyMeetOnTheAxis) {
  // Seeded texts on bending paths, their letters turned about the path's
  // second and third axes as well as its tangent: each letter is kept
  // clear where it stands, so none meets another it does not meet laid
  // the same way along the x axis.
  std::mt19937 random(1141);
  const char* const alphabet = "WMmwQoDHilj";
  const char* const presets[] = {"Wave", "Helix", "Ellipse"};
  std::uniform_real_distribution<float> turn(-60.0f, 60.0f);
  for (int row = 0; row < 9; ++row) {
    std::string text;
    const int length = 6 + int(random() % 8);
    for (int c = 0; c < length; ++c) text += alphabet[random() % std::strlen(alphabet)];
    const char* name = presets[row % std::size(presets)];
    const Preset* preset = nullptr;
    for (const Preset& candidate : kPresets)
      if (std::strcmp(candidate.name, name) == 0) preset = &candidate;
    ASSERT_NE(preset, nullptr);
    std::unique_ptr<VCurve> path = preset->make();
    const float p1 = float(random() % 61), p2 = float(random() % 61);
    preset->set(*path, InRange(p1, preset->lo1, preset->hi1),
                InRange(p2, preset->lo2, preset->hi2));
    const std::unique_ptr<VCurve> axis = LongLine();
    VCurveData placement(path.get()), onTheAxis(axis.get());
    placement.rotation1 = onTheAxis.rotation1 = turn(random);
    placement.rotation2 = onTheAxis.rotation2 = turn(random);
    placement.rotation3 = onTheAxis.rotation3 = turn(random);
    SCOPED_TRACE(std::string(preset->name) + " at " + std::to_string(p1) + " %, " +
                 std::to_string(p2) + " %, turns " + std::to_string(placement.rotation1) + ", " +
                 std::to_string(placement.rotation2) + ", " + std::to_string(placement.rotation3) +
                 ", \"" + text + "\"");
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);
    VAlignedText straight, built;
    straight.Build(glyphs.head, onTheAxis, false, 1.0f, nullptr);
    built.Build(glyphs.head, placement, false, 1.0f, nullptr);
    ExpectNoOtherMeet(ReadLetters(PlacedMembers(built), glyphs.head),
                      MeetingPairsOnALine(ReadLetters(PlacedMembers(straight), glyphs.head)));
  }
}

// A straight line through the origin at `degrees` from the x axis, in the
// plane of x and y.
class TurnedLine : public VCurveAnalytic2D {
 public:
  explicit TurnedLine(float degrees)
      : VCurveAnalytic2D(-240.0f, 240.0f, 24.0f),
        fX(std::cos(degrees * float(M_PI) / 180.0f)),
        fY(std::sin(degrees * float(M_PI) / 180.0f)) {
    Init();
  }
  void Evaluate(float t, KVector3D& point) const override { point.Set(t * fX, t * fY, 0.0f, 1.0f); }

 private:
  float fX, fY;
};

TEST_F(AlignedText, LettersOnAStraightLineInAnyDirectionMeetOnlyWhereTheyMeetOnTheAxis) {
  // Seeded texts on straight lines turned every way, their letters turned
  // with the line and about its tangent, at spacings that set them apart,
  // touching and over each other: no letter meets another it does not meet
  // laid by the same placement along the x axis, and each letter stays
  // where the line's lengths put it.
  struct Case {
    float degrees;
    std::int32_t plane;
  };
  const Case cases[] = {
      {0.0f, kPlaneAlongX},   {30.0f, kPlaneAlongX},  {90.0f, kPlaneAlongY},
      {135.0f, kPlaneAlongZ}, {200.0f, kPlaneAlongX}, {300.0f, kPlaneAlongY},
  };
  std::mt19937 random(2024);
  const char* const alphabet = "WMmwQoDHilj";
  std::uniform_real_distribution<float> spacing(-0.4f, 0.6f), turn(-60.0f, 60.0f);
  for (const Case& k : cases)
    for (int trial = 0; trial < 3; ++trial) {
      std::string text;
      const int length = 5 + int(random() % 6);
      for (int c = 0; c < length; ++c) text += alphabet[random() % std::strlen(alphabet)];
      Glyphs glyphs(text.c_str());
      ASSERT_NE(glyphs.head, nullptr);
      TurnedLine path(k.degrees);
      const std::unique_ptr<VCurve> axis = LongLine();
      VCurveData placement(&path), onTheAxis(axis.get());
      placement.orientationPlane = onTheAxis.orientationPlane = k.plane;
      placement.spacing = onTheAxis.spacing = spacing(random);
      placement.rotation1 = onTheAxis.rotation1 = turn(random);
      SCOPED_TRACE("\"" + text + "\" on a line at " + std::to_string(k.degrees) +
                   " degrees, plane " + std::to_string(k.plane) + ", spacing " +
                   std::to_string(placement.spacing));
      VAlignedText straight, built;
      straight.Build(glyphs.head, onTheAxis, false, 1.0f, nullptr);
      built.Build(glyphs.head, placement, false, 1.0f, nullptr);
      const std::vector<Letter> onTheLine = ReadLetters(PlacedMembers(built), glyphs.head),
                                alongTheAxis = ReadLetters(PlacedMembers(straight), glyphs.head);
      ExpectNoOtherMeet(onTheLine, MeetingPairsOnALine(alongTheAxis));
      // As far from the first letter as along the axis.
      ASSERT_EQ(onTheLine.size(), alongTheAxis.size());
      const auto apart = [](const Letter& a, const Letter& b) {
        return std::hypot(a.toWorld.value[3][0] - b.toWorld.value[3][0],
                          a.toWorld.value[3][1] - b.toWorld.value[3][1],
                          a.toWorld.value[3][2] - b.toWorld.value[3][2]);
      };
      for (std::size_t i = 1; i < onTheLine.size(); ++i)
        EXPECT_NEAR(apart(onTheLine[i], onTheLine[0]), apart(alongTheAxis[i], alongTheAxis[0]),
                    1e-3f)
            << "letter " << i;
    }
}

} // namespace
