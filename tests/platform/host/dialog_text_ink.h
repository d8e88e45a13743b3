// The ink of a line of text as the filter's dialogs draw it: the glyphs a
// text sets in the dialog font, black on white, cut to the ink's bounds.
#pragma once

#include "win32/win32.h"

#include <algorithm>
#include <string>
#include <vector>

namespace emberline_test {

// Rows of true where a glyph of `text` sets a pixel.
inline std::vector<std::vector<bool>> InkOf(const std::string &text) {
    constexpr int kWidth = 200, kHeight = 30;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = W32CreateDialogFont("MS Sans Serif", 8); // the filter's dialog font
    HGDIOBJ oldFont = SelectObject(dc, font);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 2, 2, text.data(), int(text.size()));
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (GetPixel(dc, x, y) == RGB(0, 0, 0))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    std::vector<std::vector<bool>> rows;
    for (int y = top; y <= bottom; ++y) {
        rows.emplace_back();
        for (int x = left; x <= right; ++x)
            rows.back().push_back(GetPixel(dc, x, y) == RGB(0, 0, 0));
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return rows;
}

} // namespace emberline_test
