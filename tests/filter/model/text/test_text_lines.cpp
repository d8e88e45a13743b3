// Texts of several lines along every path preset, read back from the
// characters the text group places: no letter may overlap another, of its
// own line or of another, whatever the path's parameters, and no letter may
// go missing at the preset's own parameters.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "filter/model/text/aligned_text_fixture.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "model/paths/AnalyticPaths.h"
#include "model/text/VAlignedText.h"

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

// The text's glyph outlines in DejaVu Sans, left aligned.
class Glyphs {
 public:
  explicit Glyphs(const char* text) {
    std::uint32_t current = 0;
    BuildFontList(&current);
    KList* list = GetFontList();
    for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
      if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, "DejaVu Sans") == 0)
        SelectFont(p);
    EXPECT_TRUE(BuildTextOutlines(text, 1, 0, 0, 1.0f, kAlignLeft, &head));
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
  // their ranges, at spacings from -0.25 to 2.
  const float percents[] = {0.0f, 15.0f, 30.0f, 50.0f, 100.0f};
  const float spacings[] = {-0.25f, 0.0f, 2.0f};
  const std::set<std::string> flat = {"Line", "Ellipse", "Wave", "Decaying Wave", "Bump"};
  const std::set<std::string> noLength = {"Ellipse", "Wave", "Helix"};
  std::string text;
  for (int lines = 1; lines <= 5; ++lines) {
    text += std::string(lines > 1 ? "\n" : "") + std::string(8, char('A' + lines - 1));
    Glyphs glyphs(text.c_str());
    ASSERT_NE(glyphs.head, nullptr);
    for (const Preset& preset : kPresets)
      for (const float percent : percents) {
        if (!preset.set && percent > 0.0f) continue;
        for (const float spacing : spacings) {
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
        }
      }
  }
}

} // namespace
