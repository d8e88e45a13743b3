/*
 * Builds a GDI bitmap whose pixels can be reached both through a memory device context and
 * directly through the pixel map, and blits it to windows or other buffers. The constructor checks
 * the size first, then creates the section, the context and the selection. Release undoes these in
 * reverse and serves both the destructor and a failed construction.
 */
#include "framework/WGWorld.h"

#include "framework/FailureCodes.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_dc.h"
#include "win32/win_gdi_text.h"

namespace {
constexpr std::int32_t kMaxRowBytes = 0x7FFF;
}

std::int32_t WGWorld::RowBytesFor(std::int32_t width, std::int32_t depth) {
    // The 64-bit product cannot overflow. At 24 bits, 3 pixels give 9 bytes, rounded up to 12; at
    // 32 bits, 8192 pixels give 32768, over the limit, so -1.
    const std::int64_t rowBytes = (std::int64_t{width} * depth / 8 + 3) & ~std::int64_t{3};
    return rowBytes > kMaxRowBytes ? -1 : static_cast<std::int32_t>(rowBytes);
}

std::int32_t WGWorld::WidestFor(std::int32_t depth) {
    return depth > 0 ? (kMaxRowBytes & ~3) * 8 / depth : 0;
}

WGWorld::WGWorld(const PIRect& bounds, std::int16_t depth, HWND window) {
    const std::int32_t width = bounds.right - bounds.left;
    const std::int32_t height = bounds.bottom - bounds.top;
    const std::int32_t rowBytes = RowBytesFor(width, depth);
    if (width <= 0 || height <= 0 || rowBytes < 0) ThrowFailure(kFailNil);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes GDI store the top row first, so the base address is that of the
    // top-left pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    info.bmiHeader.biCompression = BI_RGB;

    if (window == nullptr) window = GetTopWindow(nullptr);
    FailIfNil(window);
    HDC dc = GetDC(window);
    FailIfNil(dc);
    fSection = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &fBits, nullptr, 0);
    if (fSection != nullptr) fMemoryDC = CreateCompatibleDC(dc);
    if (fMemoryDC != nullptr) fPrevious = SelectObject(fMemoryDC, fSection);
    const bool released = ReleaseDC(window, dc) != 0;
    if (fSection == nullptr || fMemoryDC == nullptr || !released) {
        // A constructor that throws never gets its destructor run, so the handles are freed here.
        Release();
        ThrowFailure(kFailNil);
    }
    fPixMap.baseAddr = static_cast<std::uint32_t*>(fBits);
    fPixMap.rowBytes = static_cast<std::int16_t>(rowBytes);
    fPixMap.bounds = bounds;
}

WGWorld::~WGWorld() {
    Release();
}

void WGWorld::Release() {
    if (fMemoryDC != nullptr) {
        // A bitmap still selected into a context cannot be deleted, so the former one goes back
        // first.
        if (fPrevious != nullptr) SelectObject(fMemoryDC, fPrevious);
        DeleteDC(fMemoryDC);
        fMemoryDC = nullptr;
    }
    if (fSection != nullptr) {
        DeleteObject(fSection);
        fSection = nullptr;
    }
}

void WGWorld::CopyToWindow(HWND window, const RECT& rect, std::int32_t) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, fMemoryDC, 0, 0,
           SRCCOPY);
    GdiFlush();
    ReleaseDC(window, dc);
}

void WGWorld::CopyToWindow(HWND window, const RECT& rect, std::int32_t mode, const void*,
                           const void*) {
    CopyToWindow(window, rect, mode);
}

std::int32_t WGWorld::CopyFrom(const WGWorld& other) {
    const PIRect& b = other.GetBounds();
    BitBlt(fMemoryDC, b.left, b.top, b.right - b.left, b.bottom - b.top, other.fMemoryDC, 0, 0,
           SRCCOPY);
    // GDI may batch calls; flushing completes the copy before code reads the pixels through the
    // base address.
    GdiFlush();
    return 0;
}
