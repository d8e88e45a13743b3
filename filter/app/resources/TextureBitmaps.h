// The surface combo's four built-in textures, bitmap resources 9000 to 9003
// of the filter module: Clouds, Leopard Skin, Neon and Sunflower. They are
// painted when loaded, each 128 x 128 and seamless when tiled.
#pragma once

#include "win32/win_resources.h"

inline constexpr int kFirstTextureBitmap = 9000;
inline constexpr int kTextureBitmapCount = 4;
inline constexpr int kTextureBitmapSize = 128;

extern const W32BitmapResource kTextureBitmaps[kTextureBitmapCount];
