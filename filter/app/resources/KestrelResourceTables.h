// The parts of the filter's resource table, each authored in a file of its
// own, and the module they are registered under.
#pragma once

#include "win32/win_resources.h"

#include <span>

// The face and size of the dialogs' font.
inline constexpr const char* kDialogFontName = "MS Sans Serif";
inline constexpr WORD kDialogFontPoints = 8;

std::span<const W32StringResource> KestrelStringTable();
std::span<const W32DialogTemplate> KestrelDialogTemplates();
std::span<const W32MenuTemplate> KestrelMenus();
std::span<const W32AcceleratorTable> KestrelAcceleratorTables();
// The pictures of the dialogs and the built-in textures.
std::span<const W32BitmapResource> KestrelBitmaps();
