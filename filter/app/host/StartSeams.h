// What Start and the other selectors call of the application that is not
// built yet. Each seam carries the name and the signature of the routine that
// replaces it and does the least that keeps the selectors' contract:
// - RunMainWindow: the main window and its message loop. Until they exist it
//   answers "rendered" without touching the output, so a run applies the
//   identity.
// - VColorPicker (declared with the framework, VColorPicker.h): keeps the
//   process-wide picker procedure and divisor that Start installs (the host's
//   colour services through their trampoline). Until the colour dialog
//   exists, PickColor answers as a user who cancels.
// - gBackViewUsesHostBuffers: the back view's own-buffer switch, a byte.
// - ShowAlert and ShowAboutBox: message boxes with the alerts' texts.
#pragma once

#include "framework/ApplicationServices.h"
#include "framework/VColorPicker.h"
#include "host/filter_record.h"
#include "win32/win_base.h"

#include <cstdint>

bool RunMainWindow(void* platformData, std::int16_t runState);

// gBackViewUsesHostBuffers is declared with the framework's application
// services.

// The alert's text in a task-modal stop box captioned "Emberline Alert";
// answers the box's result.
int ShowAlert(int stringId, HWND owner);
// Answers true when the box was closed with its button.
bool ShowAboutBox(HWND owner, bool usePluginModule);

// The texts the seams show.
const char* AlertText(int stringId);
