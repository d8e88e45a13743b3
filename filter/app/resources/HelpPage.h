// The help page (bitmap 157): what each tab, control, tool and key does, the
// paths and the views, drawn in the dialogs' font on a white page, each
// tool's paragraph led by its button's face.
#pragma once

#include "win32/win_base.h"

#include <span>

// One piece of the page: a heading, or a paragraph (led by the face of the
// bitmap `face` when it is not 0).
struct HelpPiece {
    bool heading;
    int face;
    const char* text;
};

// The page's pieces from top to bottom.
std::span<const HelpPiece> HelpPageText();

// The page's margins and spacing in pixels.
inline constexpr int kHelpMargin = 12;
inline constexpr int kHelpFaceWidth = 33;
inline constexpr int kHelpFaceGap = 8;

// Draws the page into width x height pixels (0x00RRGGBB, top row first);
// answers the bottom of the last line (past the height when it overflows).
int DrawHelpPage(DWORD* pixels, INT width, INT height);
// The height the page's text takes laid out `width` pixels wide, from the
// top margin to the margin below its last line (0 when it cannot be laid
// out).
int HelpPageHeight(INT width);
void PaintHelpPage(DWORD* pixels, INT width, INT height);
