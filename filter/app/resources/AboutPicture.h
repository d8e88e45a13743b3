// The about picture (bitmap 158): the filter's name, what it is, its
// version and how to close the box, drawn in the dialogs' font over a dusk
// with a band of light and a blue block.
#pragma once

#include "win32/win_base.h"

// The picture's margin in pixels, and the colour of the panel behind the
// name at its top.
inline constexpr int kAboutMargin = 10;
inline constexpr DWORD kAboutPanel = 0x142060;

// Where the words went: the bottom of the name, description and version
// block, and the top and bottom of the closing line.
struct AboutLayout {
    int wordsBottom = 0;
    int closingTop = 0;
    int closingBottom = 0;
};

AboutLayout DrawAboutPicture(DWORD* pixels, INT width, INT height);
void PaintAboutPicture(DWORD* pixels, INT width, INT height);
