// WGWorld: an offscreen pixel buffer, a top-down DIB section selected into a
// memory device context, with the pixel map record (base address, 16-bit
// row bytes, bounds) through which the back view renders into it and
// composites it. KGWorld is the 3D kit's name for it. StColorState is the
// stack object that saves the colour state around drawing: there is none to
// save on this platform.
//
// Rows are padded to 4 bytes. The row bytes are a 16-bit field whose top bit
// is a flag, so a buffer needing more than 32767 bytes a row (wider than 8191
// pixels at 32 bits) is refused rather than given a wrapped stride.
#pragma once

#include <cstdint>

#include "framework/ApplicationServices.h"
#include "win32/win_base.h"

class WGWorld {
public:
    // bounds: top, left, bottom, right; depth: bits per pixel (the back view
    // asks for 32). Without a window the top-level window's DC is the model.
    // Every failure throws 'nilP' and leaves nothing behind.
    WGWorld(const PIRect& bounds, std::int16_t depth, HWND window);
    virtual ~WGWorld();
    WGWorld(const WGWorld&) = delete;
    WGWorld& operator=(const WGWorld&) = delete;

    // Copies the buffer from (0, 0) into the window at the rectangle's
    // top-left, the rectangle's size; the mode is not used.
    void CopyToWindow(HWND window, const RECT& rect, std::int32_t mode);
    void CopyToWindow(HWND window, const RECT& rect, std::int32_t mode, const void* unused1,
                      const void* unused2);
    // Copies the other buffer into this one at the other's bounds; answers 0.
    std::int32_t CopyFrom(const WGWorld& other);

    // Pixels never move: true. Drawing needs no bracket: nothing.
    bool LockPixels(bool) { return true; }
    void BeginDrawing() {}
    void EndDrawing() {}

    const PixMapRecord& GetPixMap() const { return fPixMap; }
    const PIRect& GetBounds() const { return fPixMap.bounds; }
    void GetBoundsRect(PIRect& out) const { out = fPixMap.bounds; }
    std::uint32_t* GetBaseAddress() const { return fPixMap.baseAddr; }
    std::int16_t GetRowBytes() const { return fPixMap.rowBytes; }
    std::int16_t GetWidth() const {
        return static_cast<std::int16_t>(fPixMap.bounds.right - fPixMap.bounds.left);
    }
    std::int16_t GetHeight() const {
        return static_cast<std::int16_t>(fPixMap.bounds.bottom - fPixMap.bounds.top);
    }
    HDC GetMemoryDC() const { return fMemoryDC; }

    // The row bytes of a row of the width at the depth, padded to 4 bytes;
    // -1 when they do not fit the 16-bit field.
    static std::int32_t RowBytesFor(std::int32_t width, std::int32_t depth);
    // The widest buffer at the depth whose rows fit the 16-bit field (8191
    // pixels at 32 bits).
    static std::int32_t WidestFor(std::int32_t depth);

private:
    void Release();

    HDC fMemoryDC = nullptr;
    HBITMAP fSection = nullptr;
    HGDIOBJ fPrevious = nullptr;
    void* fBits = nullptr;
    PixMapRecord fPixMap{};
};

class KGWorld : public WGWorld {
public:
    KGWorld(const PIRect& bounds, std::int16_t depth, HWND window)
        : WGWorld(bounds, depth, window) {}
};

class StColorState {
public:
    StColorState() = default;
    virtual ~StColorState() = default;
};
