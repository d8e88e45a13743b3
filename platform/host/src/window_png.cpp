// A window's picture, and that picture as a PNG output.
#include "host/window_png.h"

#include "host/png_io.h"
#include "win32/win_windows.h"

#include <vector>

namespace host {

// The image is replaced only after both window calls succeed, so a failure leaves it as it was and
// sets error.
bool WindowPicture(HWND window, Image &image, std::string &error) {
    RECT client = {};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
        error = "the window has no picture to write";
        return false;
    }
    // A client rectangle starts at 0, 0, so right and bottom are the size.
    const int width = client.right, height = client.bottom;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!W32WindowPicture(window, pixels.data(), width, height)) {
        error = "the window's picture could not be read";
        return false;
    }
    image = Image(width, height, 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00FF8040 becomes 255,
        // 128, 64.
        image.pixels[i * 3] = static_cast<std::uint8_t>(pixels[i] >> 16);
        image.pixels[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        image.pixels[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    return true;
}

// If the picture fails, nothing is written and its error stands.
bool WriteWindowPng(HWND window, const std::string &named, std::string &error) {
    Image image;
    return WindowPicture(window, image, error) && WritePng(named, image, error);
}

} // namespace host
