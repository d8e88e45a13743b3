// The picture size a program takes on its command line (--size WxH): the
// one check every program that takes a size makes, so that a size no run
// could hold is refused with a message and exit 2 before any memory is
// asked for it, rather than ending the program when the allocation fails.
#pragma once

#include <cstdio>

namespace host {

// The largest width and height a program renders.
constexpr unsigned kMaxImageSide = 16384;

// Reads "WxH" (each 1 to kMaxImageSide, nothing after) into width and
// height; false, leaving them as they were, for anything else.
inline bool ParseImageSize(const char *text, unsigned &width, unsigned &height) {
    unsigned w = 0, h = 0;
    int used = 0;
    if (!text || std::sscanf(text, "%5ux%5u%n", &w, &h, &used) != 2 || text[used] != '\0' || text[0] < '0' ||
        text[0] > '9' || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    width = w;
    height = h;
    return true;
}

// What a refused size is told with: "--size takes WxH, each 1 to 16384".
constexpr const char *kImageSizeRule = "--size takes WxH, each 1 to 16384";

} // namespace host
