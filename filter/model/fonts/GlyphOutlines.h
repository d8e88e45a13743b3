// Turning a text's raw character contours into flattened glyph outlines, and
// freeing both kinds of list.
#pragma once

#include "framework/KList.h"
#include "model/fonts/GlyphContours.h"

// Font kinds of the font list.
inline constexpr int kFontKindTrueType = 0;
inline constexpr int kFontKindType1 = 2;

// One GlyphOutline per CharContours entry of the list, in order: every
// contour flattened (cubic walk for Type 1, quadratic otherwise) as it runs,
// and the non-zero fill of them all resolved into outer contours with their
// holes (ContourUnion.h). A glyph whose contours fill nothing has no
// outlines; one past the work a glyph may cost (GlyphWork.h) is marked
// refused and drawn as the missing-glyph box. On failure (memory) nothing
// is handed over and *head is null. The list stays the caller's.
bool BuildGlyphOutlines(const KList& characters, int fontKind, GlyphOutline** head);

// The bounding box of every point of every outline and hole, per character;
// all zero for a character without points.
void ComputeGlyphBounds(GlyphOutline* head);

void FreeGlyphOutlines(GlyphOutline* head);

// Deletes a list of CharContours entries with their contours (null is fine).
void FreeCharContoursList(KList* characters);
