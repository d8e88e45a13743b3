// The surface combo's four built-in textures, bitmap resources 9000 to 9003
// of the filter module: Clouds, Leopard Skin, Neon and Sunflower. They are
// painted when loaded, each 128 x 128 and seamless when tiled.
#pragma once

#include "win32/win_resources.h"

inline constexpr int kFirstTextureBitmap = 9000;
inline constexpr int kTextureBitmapCount = 4;
inline constexpr int kTextureBitmapSize = 128;

// The painters of the module's bitmap table, in the order of the numbers.
void PaintCloudsTexture(DWORD* pixels, INT width, INT height);
void PaintLeopardTexture(DWORD* pixels, INT width, INT height);
void PaintNeonTexture(DWORD* pixels, INT width, INT height);
void PaintSunflowerTexture(DWORD* pixels, INT width, INT height);
