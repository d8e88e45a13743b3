// Words drawn in the dialogs' font onto a picture through a memory context.
#include "app/resources/DialogTextCanvas.h"

#include "app/resources/KestrelResourceTables.h"

#include <algorithm>
#include <cstring>

// The constructor copies the caller's pixels into a bitmap that GDI and plain code can both write
// to. The font is selected before the metrics are read, so lineHeight_ is that font's.
DialogTextCanvas::DialogTextCanvas(const DWORD* pixels, INT width, INT height)
    : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top first, so bits_ matches the caller's row order and
    // plain copies work.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    picture_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    font_ = W32CreateDialogFont(kDialogFontName, kDialogFontPoints);
    // bits_ stays null on this path, so Ready() answers false, while the destructor still frees
    // whatever was made.
    if (!dc_ || !picture_ || !bits || !font_) return;
    bits_ = static_cast<DWORD*>(bits);
    std::copy(pixels, pixels + static_cast<size_t>(width) * height, bits_);
    oldBitmap_ = SelectObject(dc_, picture_);
    oldFont_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    lineHeight_ = metrics.tmHeight;
}

DialogTextCanvas::~DialogTextCanvas() {
    // The old objects go back first, because a bitmap or font should not be deleted while selected
    // into a context.
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (font_) DeleteObject(font_);
    if (picture_) DeleteObject(picture_);
    if (dc_) DeleteDC(dc_);
}

int DialogTextCanvas::WrappedHeight(const char* text, int left, int right) {
    // DT_CALCRECT draws nothing; it only moves the bottom of r down to fit the wrapped text.
    RECT r{left, 0, right, 0};
    DrawTextA(dc_, text, static_cast<int>(std::strlen(text)), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return r.bottom - r.top;
}

int DialogTextCanvas::DrawWrapped(const char* text, int left, int top, int right, COLORREF ink) {
    const int length = static_cast<int>(std::strlen(text));
    const int height = WrappedHeight(text, left, right);
    RECT r{left, top, right, top + height};
    SetTextColor(dc_, ink);
    DrawTextA(dc_, text, length, &r, DT_WORDBREAK | DT_NOPREFIX);
    return height;
}

DWORD* DialogTextCanvas::Bits() {
    // GDI may batch its drawing, so it is flushed before the pixels are touched directly.
    GdiFlush();
    return bits_;
}

void DialogTextCanvas::CopyTo(DWORD* pixels) const {
    GdiFlush();
    std::copy(bits_, bits_ + static_cast<size_t>(width_) * height_, pixels);
}
