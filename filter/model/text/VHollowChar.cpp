/*
 * Builds an outer contour and its holes as line figures inside this group. The depth setting picks
 * the form once, at construction: 0 or less gives flat polylines, more gives bands, with two
 * styles ahead of them. Holes are walked as a linked list and treated like the outer contour.
 */
#include "model/text/VHollowChar.h"

#include <vector>

#include "framework/DPolyLine.h"
#include "framework/DStyleObject.h"
#include "framework/DTriGrid.h"

VHollowChar::VHollowChar(const OutlineContour& outline, float depthSetting)
    : fThickness(depthSetting / 10.0f) {
  if (fThickness <= 0.0f)
    BuildOutlines(outline);
  else
    BuildRibbons(outline);
}

VHollowChar::VHollowChar() = default;

VHollowChar::VHollowChar(const OutlineContour& outline) { BuildOutlines(outline); }

void VHollowChar::BuildOutlines(const OutlineContour& outline) {
  AddPolyline(outline.points, outline.count);
  for (const HoleContour* hole = outline.holes; hole; hole = hole->next)
    AddPolyline(hole->points, hole->count);
}

void VHollowChar::AddPolyline(const ContourPoint* points, std::uint32_t count) {
  if (count < 2) return; // no line through fewer than two points
  DPolyLine line(static_cast<std::int32_t>(count));
  for (std::uint32_t i = 0; i < count; ++i)
    line.AddVertex(tuple_3d(points[i].x, points[i].y, 0.0f, 1.0f), nullptr);
  // Open: the repeated last point already closes the figure.
  line.Create(false);
  Add(line);
}

void VHollowChar::BuildRibbons(const OutlineContour& outline) {
  // A style in a group acts on what follows it, so both styles go in before the first band.
  DFillStyle edges;
  edges.Set(kQ3FillStyleEdges);
  Add(edges);
  // The text group removes back faces; this style keeps the parts of a band that turn away.
  DBackfacingStyle both;
  both.Set(kQ3BackfacingStyleBoth);
  Add(both);
  BuildRibbon(outline.count, outline.points);
  for (const HoleContour* hole = outline.holes; hole; hole = hole->next)
    BuildRibbon(hole->count, hole->points);
}

void VHollowChar::BuildRibbon(std::uint32_t count, const ContourPoint* points) {
  if (count < 2) return; // no band along fewer than two points
  // Both rows share one array: of 5 points, point 2 stands at index 2 with +thickness and at 7
  // with -thickness.
  std::vector<TQ3Vertex3D> grid(2 * std::size_t{count});
  for (std::uint32_t i = 0; i < count; ++i) {
    grid[i] = {{points[i].x, points[i].y, fThickness}, nullptr};
    grid[count + i] = {{points[i].x, points[i].y, -fThickness}, nullptr};
  }
  DTriGrid ribbon(static_cast<std::int32_t>(count), 2, grid.data(), 1.0f);
  Add(ribbon);
}
