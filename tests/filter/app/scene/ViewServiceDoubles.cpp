// The application services the main view's tests do not take from the
// application itself: the pixel transfer and compositing are the real ones
// (the host image module), the open-file dialog cancels, the instance is
// none and the back view's external-background switch a plain variable.
#include "framework/ApplicationServices.h"

HINSTANCE gFilterModuleInstance = nullptr;
std::uint8_t gBackViewUsesHostBuffers = 0;

bool ShowOpenFileDialog(HWND, char*, const char*) {
    return false;
}
