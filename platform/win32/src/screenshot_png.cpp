// Win32 stand-in: a window's screenshot as a PNG file: what the X server
// shows of it, or headless, its composed pixels.
#include "user_state.h"

#include "win32/win_display.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace w32;

extern "C" BOOL W32WriteScreenshotPNG(HWND hwnd, LPCSTR path) {
    Window *w = window_of(hwnd);
    if (!w || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int width = client_width(w), height = client_height(w);
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    if (width <= 0 || height <= 0)
        return FALSE;
    const bool shown = W32DisplayIsVisible() && W32X11WindowOf(hwnd);
    if (!(shown ? W32DisplayScreenshot : W32ComposeWindow)(hwnd, pixels.data(), width, height))
        return FALSE;
    std::vector<png_byte> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3] = png_byte(pixels[i] >> 16);
        rgb[i * 3 + 1] = png_byte(pixels[i] >> 8);
        rgb[i * 3 + 2] = png_byte(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const std::string temp = std::string(path) + ".tmp" + std::to_string(getpid());
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        std::remove(temp.c_str());
        return FALSE;
    }
    if (std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
