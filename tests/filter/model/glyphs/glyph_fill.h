// Glyphs filled as the 3D text builds them and as FreeType fills them from
// the font, on one small canvas, for comparing pixel by pixel.
//
// The 3D text makes one solid per outer contour, less the holes given to it;
// the solids together are the letter. What it shows from the front are the
// solids' front caps, as the drawing pass cuts them into triangles: those
// triangles are filled. FreeType fills the font's own outline with the font
// format's rule. Both are rasterised with anti-aliasing; a pixel differs
// when the two coverages differ by more than half a pixel.
#pragma once

#include "filter/framework/ViewerRig.h"
#include "filter/model/text/text_test_support.h"
#include "model/fonts/GlyphContours.h"
#include "model/text/VSolidChar.h"
#include "qd3d/q3_recording_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace glyph_fill {

inline constexpr int kPixelsPerEm = 24;
// The canvas spans 3 em each way, the origin 1 em in from the left and the
// bottom, so that descenders, accents and italic overhangs fit.
inline constexpr int kCanvas = 3 * kPixelsPerEm;
inline constexpr int kOrigin = kPixelsPerEm;
// Pixels whose coverages differ by more than half; flattening the curves
// moves an edge by a few hundredths of a pixel at this size.
inline constexpr int kMostDifferentPixels = 2;

inline constexpr char kType1Suffix[] = " (Type 1)";

struct FontFile {
  std::string path;
  int index = 0;
};

// The file fontconfig lists for a full name in a format: the first by path,
// as the font sets take it.
inline bool FindFontFile(const std::string& fullName, const char* format, FontFile& found) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
  FcPatternAddString(pattern.get(), FC_FULLNAME,
                     reinterpret_cast<const FcChar8*>(fullName.c_str()));
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(format));
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
      FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
  bool any = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    if (!any || path < found.path || (path == found.path && index < found.index))
      found = {path, index};
    any = true;
  }
  return any;
}

// A coverage picture of the canvas, row 0 at the top.
using Picture = std::vector<unsigned char>;

// Fills an outline (26.6 pixels, origin already placed) into a picture.
inline void Fill(FT_Library library, FT_Outline& outline, Picture& picture) {
  picture.assign(size_t(kCanvas) * kCanvas, 0);
  FT_Bitmap bitmap{};
  bitmap.rows = kCanvas;
  bitmap.width = kCanvas;
  bitmap.pitch = kCanvas;
  bitmap.buffer = picture.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
}

// Fills points with their tags, contours ending at ends, by the non-zero
// rule (TrueType's; 26.6 pixels, origin already placed).
inline void FillNonZero(FT_Library library, std::vector<FT_Vector>& points, std::vector<char>& tags,
                        std::vector<short>& ends, Picture& picture) {
  FT_Outline outline{};
  outline.n_points = short(points.size());
  outline.n_contours = short(ends.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  outline.flags = FT_OUTLINE_NONE;
  Fill(library, outline, picture);
}

// The faces the extruder builds for a glyph: each outer contour with its
// holes made into a solid character without depth, whose front cap reaches
// a recording renderer as the triangles the drawing pass cuts it into. The
// triangles, each turned counter-clockwise, are filled together; they add
// up (coverage of disjoint faces adds), and their area is kept for seeing
// that no two overlap. Q3 must be initialised while one lives.
class ExtruderFill {
 public:
  explicit ExtruderFill(FT_Library library) : library_(library) {
    const TQ3ObjectType types[] = {kQ3GeometryTypeTriangle};
    class_ = Q3RecordingRenderer_Register("Test:GlyphFaces", nullptr, types, 1, &type_);
    EXPECT_NE(class_, nullptr);
    renderer_ = Q3Renderer_NewFromType(type_);
    EXPECT_NE(renderer_, nullptr);
    rig_ = std::make_unique<ViewerRig>(8, 8);
    rig_->viewer.SetRenderer(renderer_);
  }
  ~ExtruderFill() {
    rig_.reset();
    Q3Object_Dispose(renderer_);
    EXPECT_EQ(Q3RecordingRenderer_Unregister(class_), kQ3Success);
  }
  ExtruderFill(const ExtruderFill&) = delete;
  ExtruderFill& operator=(const ExtruderFill&) = delete;

  // The fill of the glyph's front faces; *area their area in em squared.
  void Draw(const GlyphOutline& g, Picture& out, double* area) {
    out.assign(size_t(kCanvas) * kCanvas, 0);
    *area = 0.0;
    Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer_);
    log->clear();
    TQ3ViewObject view = rig_->viewer.GetQ3Object();
    ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
    for (const OutlineContour* o = g.outlines; o; o = o->next) {
      VSolidChar solid(*o, 0.0f, g.minY, g.maxY, 1.0f, nullptr);
      texttest::Members m(solid.GetQ3Object());
      // the translation, then the front cap
      ASSERT_GE(m.size(), 2u);
      ASSERT_EQ(Q3Object_GetLeafType(m[1]), kQ3GeometryTypeGeneralPolygon);
      ASSERT_EQ(Q3Object_Submit(m[1], view), kQ3Success);
    }
    ASSERT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
    points_.clear();
    ends_.clear();
    for (const Q3RecordedCall* call : log->geometry()) {
      if (call->points.size() != 3) continue;
      const TQ3Point3D a = call->points[0], b = call->points[1], c = call->points[2];
      const double twice =
          (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
      *area += std::fabs(twice) / 2.0;
      const TQ3Point3D* corners[3] = {&a, twice < 0 ? &c : &b, twice < 0 ? &b : &c};
      for (const TQ3Point3D* p : corners)
        points_.push_back({FT_Pos(std::lround((p->x * kPixelsPerEm + kOrigin) * 64.0)),
                           FT_Pos(std::lround((p->y * kPixelsPerEm + kOrigin) * 64.0))});
      ends_.push_back(short(points_.size() - 1));
      if (points_.size() >= kMostPoints) Flush(out);
    }
    Flush(out);
  }

 private:
  // FreeType counts an outline's points in a short: the triangles go in
  // batches.
  static constexpr size_t kMostPoints = 30000;

  void Flush(Picture& out) {
    if (ends_.empty()) return;
    tags_.assign(points_.size(), FT_CURVE_TAG_ON);
    FillNonZero(library_, points_, tags_, ends_, one_);
    // Plain pointers: the loop runs over every pixel, in unoptimised and
    // sanitized builds too.
    unsigned char* all = out.data();
    const unsigned char* one = one_.data();
    for (size_t i = 0, n = out.size(); i < n; ++i)
      all[i] = (unsigned char)std::min(255, all[i] + one[i]);
    points_.clear();
    ends_.clear();
  }

  FT_Library library_;
  TQ3XObjectClass class_ = nullptr;
  TQ3ObjectType type_ = 0;
  TQ3RendererObject renderer_ = nullptr;
  std::unique_ptr<ViewerRig> rig_;
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> ends_;
  Picture one_;
};

// The area the glyph's contours enclose: outer contours less their holes.
inline double ContourArea(const GlyphOutline& g) {
  auto area = [](const FlatContour& c) {
    double s = 0;
    for (std::uint32_t i = 0; i + 1 < c.count; ++i)
      s += double(c.points[i].x) * c.points[i + 1].y - double(c.points[i + 1].x) * c.points[i].y;
    return s / 2;
  };
  double total = 0;
  for (const OutlineContour* o = g.outlines; o; o = o->next) {
    total -= area(*o);
    for (const HoleContour* h = o->holes; h; h = h->next) total -= area(*h);
  }
  return total;
}

// Pixels whose coverages differ by more than half.
inline int DifferingPixels(const Picture& a, const Picture& b) {
  int n = 0;
  const unsigned char *pa = a.data(), *pb = b.data();
  for (size_t i = 0, size = std::min(a.size(), b.size()); i < size; ++i) {
    const int d = int(pa[i]) - int(pb[i]);
    n += d > 128 || d < -128;
  }
  return n;
}

// FreeType's fill of the glyph loaded into the face's slot, the face set
// to kPixelsPerEm.
inline void FillLoaded(FT_Library library, FT_Face face, Picture& picture) {
  FT_Outline_Translate(&face->glyph->outline, kOrigin * 64, kOrigin * 64);
  Fill(library, face->glyph->outline, picture);
}

} // namespace glyph_fill
