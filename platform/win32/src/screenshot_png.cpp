// Win32 stand-in: a window's screenshot: what the X server shows of it, or
// headless, its composed pixels; and that picture as a PNG file.
#include "user_state.h"

#include "win32/win_display.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

using namespace w32;

extern "C" BOOL W32WindowPicture(HWND hwnd, DWORD *pixels, INT width, INT height) {
    Window *w = window_of(hwnd);
    if (!w || !pixels || width != client_width(w) || height != client_height(w) || width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool shown = W32DisplayIsVisible() && W32X11WindowOf(hwnd);
    return (shown ? W32DisplayScreenshot : W32ComposeWindow)(hwnd, pixels, width, height);
}

extern "C" BOOL W32WriteScreenshotPNG(HWND hwnd, LPCSTR path) {
    Window *w = window_of(hwnd);
    if (!w || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int width = client_width(w), height = client_height(w);
    if (width <= 0 || height <= 0)
        return FALSE;
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    if (!W32WindowPicture(hwnd, pixels.data(), width, height))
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
    // Into the file the path names, whatever it is (a device stays one, a
    // link stays and its file keeps its owner and mode).
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return FALSE;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), width * 3, nullptr) != 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written)
        errno = error;
    return written && closed;
}
