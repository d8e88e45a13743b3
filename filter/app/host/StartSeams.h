// What Start and the other selectors call of the application that is not
// built yet. Each seam carries the name and the signature of the routine that
// replaces it and does the least that keeps the selectors' contract:
// - gBackViewUsesHostBuffers: the back view's own-buffer switch, a byte.
#pragma once

#include "framework/ApplicationServices.h"
#include "framework/VColorPicker.h"
#include "host/filter_record.h"
#include "win32/win_base.h"

#include <cstdint>

// gBackViewUsesHostBuffers is declared with the framework's application
// services.
