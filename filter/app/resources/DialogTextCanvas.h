// A picture's pixels under a memory context with the dialogs' font
// selected, for drawing words onto the pictures the dialogs show.
#pragma once

#include "win32/win32.h"

// Takes a copy of width x height pixels (0x00RRGGBB, top row first) to draw
// text on; CopyTo hands the result back.
class DialogTextCanvas {
public:
    DialogTextCanvas(const DWORD* pixels, INT width, INT height);
    ~DialogTextCanvas();
    DialogTextCanvas(const DialogTextCanvas&) = delete;
    DialogTextCanvas& operator=(const DialogTextCanvas&) = delete;

    // False when the context, the picture or the font could not be made.
    bool Ready() const { return bits_ != nullptr && font_ != nullptr; }
    // The font's line height in pixels.
    int LineHeight() const { return lineHeight_; }
    // Draws the text into [left, right) from `top`, word-wrapped; answers
    // the height it took.
    int DrawWrapped(const char* text, int left, int top, int right, COLORREF ink);
    // The height the text takes word-wrapped into [left, right).
    int WrappedHeight(const char* text, int left, int right);
    // The pixels drawn so far, to paint on directly.
    DWORD* Bits();
    void CopyTo(DWORD* pixels) const;

private:
    INT width_, height_;
    HDC dc_ = nullptr;
    HBITMAP picture_ = nullptr;
    HFONT font_ = nullptr;
    DWORD* bits_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr, oldFont_ = nullptr;
    int lineHeight_ = 0;
};
