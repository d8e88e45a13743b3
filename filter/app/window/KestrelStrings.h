// The filter's string table and the module that carries it: the filter's
// resources registered once with the platform under the module name
// "EmberlineFilter", the instance that LoadStringA reads from.
#pragma once

#include "win32/win_resources.h"

namespace kestrel_strings {

inline constexpr UINT kLightLimit = 17001;
inline constexpr UINT kAlertCaption = 18008;

} // namespace kestrel_strings

// The filter's module instance (registered on first use, for the process).
HINSTANCE KestrelResourceModule();
