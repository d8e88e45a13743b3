// The alerts about the custom paths: a custom paths file that is damaged
// when it is loaded, what the save that replaced it kept, and a custom path
// that cannot be built when it is chosen.
#pragma once

#include "win32/win_windows.h"

class VKestrelWorkspace;

// After a load: when the file was damaged, which file, why and how many
// paths were read.
void AlertDamagedCustomPathsLoad(HWND owner, const VKestrelWorkspace& workspace);
// After a save that met a damaged file: where the file was kept, or that
// it could not be kept and nothing was saved.
void AlertDamagedCustomPathsSave(HWND owner, const VKestrelWorkspace& workspace, bool saved);
// A save of the settings that failed: the file and the reason.
void AlertSettingsNotSaved(HWND owner, const VKestrelWorkspace& workspace);
// A custom path that cannot be built, with the reason.
void AlertCustomPathNotBuilt(HWND owner, const char* name, const char* why);
