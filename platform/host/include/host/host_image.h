// An image as the host keeps it: 8-bit channels, interleaved, rows packed
// top to bottom. Three channels are RGB, four RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h * c) {}
    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * channels; }
    std::uint8_t *Pixel(int x, int y) {
        return pixels.data() + y * RowBytes() + static_cast<std::size_t>(x) * channels;
    }
    const std::uint8_t *Pixel(int x, int y) const {
        return pixels.data() + y * RowBytes() + static_cast<std::size_t>(x) * channels;
    }
    bool operator==(const Image &) const = default;
};

} // namespace host
