// Bitmaps with palettes for the dialogs: drawing with a transparent colour,
// loading a bitmap resource with the palette of its colour table.
#include "app/window/DialogControls.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct MemoryDC {
    // dc must stay declared before previous, whose initialiser selects the bitmap into it.
    HDC dc;
    HGDIOBJ previous;
    MemoryDC(HDC like, HBITMAP bitmap)
        : dc(CreateCompatibleDC(like)), previous(SelectObject(dc, bitmap)) {}
    // The DC gets its first object back before it goes, which frees the bitmap for deletion or for
    // another DC.
    ~MemoryDC() {
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    // A copy would delete the same DC a second time.
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
};

} // namespace

void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return;
    const int w = info.bmWidth, h = info.bmHeight;
    // One bit per pixel: copying a colour bitmap into it gives 1 where the source has its DC's
    // background colour and 0 elsewhere.
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP inverted = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP background = CreateCompatibleBitmap(dc, w, h);
    HBITMAP picture = CreateCompatibleBitmap(dc, w, h);
    {
        // The inner block ends these DCs before the bitmaps are deleted below; a bitmap still
        // selected into a DC cannot be deleted.
        MemoryDC source(dc, bitmap), maskDC(dc, mask), invertedDC(dc, inverted);
        MemoryDC backgroundDC(dc, background), pictureDC(dc, picture);
        // The mask is white where the picture has the transparent colour.
        const COLORREF oldBack = SetBkColor(source.dc, transparent);
        BitBlt(maskDC.dc, 0, 0, w, h, source.dc, 0, 0, SRCCOPY);
        SetBkColor(source.dc, oldBack);
        BitBlt(invertedDC.dc, 0, 0, w, h, maskDC.dc, 0, 0, NOTSRCCOPY);
        BitBlt(pictureDC.dc, 0, 0, w, h, source.dc, 0, 0, SRCCOPY);
        BitBlt(backgroundDC.dc, 0, 0, w, h, dc, x, y, SRCCOPY);
        // Keep the background where the picture is transparent, the picture
        // elsewhere, then paint the two together.
        BitBlt(backgroundDC.dc, 0, 0, w, h, maskDC.dc, 0, 0, SRCAND);
        // At a transparent pixel the inverted mask is black, so the picture drops to 0 and the OR
        // below leaves the background. At the other pixels the background is already 0 and the
        // picture's colour comes through.
        BitBlt(pictureDC.dc, 0, 0, w, h, invertedDC.dc, 0, 0, SRCAND);
        BitBlt(backgroundDC.dc, 0, 0, w, h, pictureDC.dc, 0, 0, SRCPAINT);
        // The target changes only in this one copy, so no half-made step shows.
        BitBlt(dc, x, y, w, h, backgroundDC.dc, 0, 0, SRCCOPY);
    }
    DeleteObject(mask);
    DeleteObject(inverted);
    DeleteObject(background);
    DeleteObject(picture);
}

HPALETTE PaletteFromBitmapInfo(const BITMAPINFOHEADER* header, int* colourCount) {
    // A depth of 4 gives 16 colours and a depth of 24 gives 0; a non-zero biClrUsed overrides
    // either. The count is reported even when no palette is made.
    int count = header->biBitCount <= 8 ? 1 << header->biBitCount : 0;
    if (header->biClrUsed != 0) count = static_cast<int>(header->biClrUsed);
    if (colourCount) *colourCount = count;
    if (count <= 0 || count > 256) return nullptr;
    const auto* table = reinterpret_cast<const RGBQUAD*>(
        reinterpret_cast<const std::byte*>(header) + header->biSize);
    // LOGPALETTE already holds one entry, so this leaves room for one more than count.
    std::vector<std::byte> storage(sizeof(LOGPALETTE) +
                                   sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        palette->palPalEntry[i] =
            PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return CreatePalette(palette);
}

// The result is a copy in the screen's format that the caller must delete, or null when the
// resource is absent or cannot be loaded or copied.
HBITMAP LoadBitmapWithPalette(HINSTANCE instance, LPCSTR name, HPALETTE* palette) {
    if (palette) *palette = nullptr;
    if (!FindResourceA(instance, name, RT_BITMAP)) return nullptr;
    // The module's pictures are drawn in true colour: they carry no colour
    // table, so there is no palette to realise.
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap) return nullptr;
    HDC screen = GetDC(nullptr);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HBITMAP device = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
    if (device) {
        MemoryDC from(screen, bitmap), to(screen, device);
        BitBlt(to.dc, 0, 0, info.bmWidth, info.bmHeight, from.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return device;
}
