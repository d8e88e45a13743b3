// What Start and the other selectors call of the application that is not
// built yet. Each seam carries the name and the signature of the routine that
// replaces it and does the least that keeps the selectors' contract:
// - gBackViewUsesHostBuffers: the back view's own-buffer switch, a byte.
// - TestHostProc: the host-suite test; a missing procedure gets a warning.
#pragma once

#include "framework/ApplicationServices.h"
#include "framework/VColorPicker.h"
#include "host/filter_record.h"
#include "win32/win_base.h"

#include <cstdint>

// gBackViewUsesHostBuffers is declared with the framework's application
// services.

// True when the procedure is there; else a warning naming the host version
// the filter needs ("3.0" for advanceState), and false.
bool TestHostProc(const void* procedure, const char* requiredVersion);
